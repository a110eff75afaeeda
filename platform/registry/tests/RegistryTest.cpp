/*
 * Drives the public registry functions against a settings file in a test environment, checking the
 * status codes and, where the format matters, the file's exact text. The first test is one long
 * script of steps, each relying on what the earlier ones stored. The others cover the file written
 * and read by hand, the raw byte form, files that cannot be parsed or written, and several
 * processes writing at once. Small helpers build values with just one data field filled, which
 * lets the comparisons check that the other fields stay empty.
 */
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/debugout/DebugOut.h"
#include "platform/registry/Registry.h"
#include "testsupport/TestEnvironment.h"

namespace reg = platform::registry;

namespace {

// Leaves the other data fields at their defaults; the queries below compare all of them.
reg::Value text(std::string t) {
  reg::Value v;
  v.type = reg::Type::String;
  v.text = std::move(t);
  return v;
}

reg::Value dword(uint32_t d) {
  reg::Value v;
  v.type = reg::Type::DWord;
  v.dword = d;
  return v;
}

reg::Value binary(std::vector<uint8_t> b) {
  reg::Value v;
  v.type = reg::Type::Binary;
  v.bytes = std::move(b);
  return v;
}

constexpr const char* kLumo = "SOFTWARE\\Tillwarden\\TWLumo";

}  // namespace

TEST(Registry, KeysAndValuesWithoutRegardToCase) {
  testsupport::TestEnvironment env;
  enum Op { Set, Query, DeleteValue, DeleteKey, Exists };
  struct Step {
    Op op;
    const char* key;
    const char* name;
    reg::Value value;  // to write, or expected on a successful query
    // For Exists, kSuccess stands for true and any other status for false.
    long status;
  };
  // The order matters: the first rows need an empty registry, and the deletions near the end need
  // the keys set before. TempsAbort is written in two spellings that must reach one value, first
  // as 45, then as 0xFFFFFFFF, then as text. ConfigPath holds backslashes, quotes, a line break
  // and a euro sign, so it passes through every kind of escape in the file and back.
  const Step steps[] = {
      {Query, kLumo, "500", {}, reg::kFileNotFound},
      {Exists, "SOFTWARE\\Tillwarden", "", {}, reg::kFileNotFound},
      {Set, kLumo, "500", dword(0), reg::kSuccess},
      {Exists, "software\\TILLWARDEN", "", {}, reg::kSuccess},  // parents are created too
      {Exists, "\\SOFTWARE\\\\Tillwarden\\", "", {}, reg::kSuccess},
      {Query, "software\\tillwarden\\twlumo", "500", dword(0), reg::kSuccess},
      {Query, kLumo, "501", {}, reg::kFileNotFound},
      {Set, kLumo, "TempsAbort", dword(45), reg::kSuccess},
      {Set, "SOFTWARE\\TILLWARDEN\\TWLUMO", "TEMPSABORT", dword(0xFFFFFFFF), reg::kSuccess},
      {Query, kLumo, "tempsabort", dword(0xFFFFFFFF), reg::kSuccess},
      {Set, kLumo, "TempsAbort", text("45"), reg::kSuccess},  // a new type replaces the old
      {Query, kLumo, "TempsAbort", text("45"), reg::kSuccess},
      {Set, "SOFTWARE\\Tillwarden", "ConfigPath", text("C:\\TWarden \"Ñandú\"\r\n€"), reg::kSuccess},
      {Query, "SOFTWARE\\Tillwarden", "CONFIGPATH", text("C:\\TWarden \"Ñandú\"\r\n€"), reg::kSuccess},
      {Set, "SOFTWARE\\Tillwarden", "", text("default"), reg::kSuccess},
      {Query, "SOFTWARE\\Tillwarden", "", text("default"), reg::kSuccess},
      {Set, "SOFTWARE\\Tillwarden", "Flag", binary({0x01, 0x00}), reg::kSuccess},
      {Query, "SOFTWARE\\Tillwarden", "flag", binary({0x01, 0x00}), reg::kSuccess},
      {Set, "SOFTWARE\\Tillwarden", "Empty", binary({}), reg::kSuccess},
      {Query, "SOFTWARE\\Tillwarden", "Empty", binary({}), reg::kSuccess},
      {Set, "SOFTWARE\\Año\\Ñ", "Ü", text("ü"), reg::kSuccess},
      {Query, "software\\AÑO\\ñ", "ü", text("ü"), reg::kSuccess},
      {Set, "SOFTWARE\\bad\nkey", "x", text("y"), reg::kInvalidParameter},
      {DeleteValue, kLumo, "missing", {}, reg::kFileNotFound},
      {DeleteValue, kLumo, "TEMPSABORT", {}, reg::kSuccess},
      {Query, kLumo, "TempsAbort", {}, reg::kFileNotFound},
      {Query, kLumo, "500", dword(0), reg::kSuccess},
      {DeleteKey, "software\\tillwarden", "", {}, reg::kSuccess},  // with its subkeys
      {Exists, kLumo, "", {}, reg::kFileNotFound},
      {Exists, "SOFTWARE\\Año", "", {}, reg::kSuccess},
      {DeleteKey, "software\\tillwarden", "", {}, reg::kFileNotFound},
      {DeleteKey, "", "", {}, reg::kAccessDenied},
  };
  int index = 0;
  for (const auto& s : steps) {
    // Names the step in any failure message, since all steps share the same few checks.
    SCOPED_TRACE("step " + std::to_string(index++) + " " + s.key + " / " + s.name);
    switch (s.op) {
      case Set:
        EXPECT_EQ(reg::setValue(s.key, s.name, s.value), s.status);
        break;
      case Query: {
        reg::Value got;
        // Ends the test on a mismatch, since `got` would hold nothing worth comparing.
        ASSERT_EQ(reg::queryValue(s.key, s.name, got), s.status);
        // A query that is meant to fail has no value to compare.
        if (s.status != reg::kSuccess) break;
        EXPECT_EQ(int(got.type), int(s.value.type));
        EXPECT_EQ(got.text, s.value.text);
        // Compared for text values as well: once TempsAbort changes from a number to "45", the old
        // number must be gone and this must read 0.
        EXPECT_EQ(got.dword, s.value.dword);
        EXPECT_EQ(got.bytes, s.value.bytes);
        break;
      }
      case DeleteValue:
        EXPECT_EQ(reg::deleteValue(s.key, s.name), s.status);
        break;
      case DeleteKey:
        EXPECT_EQ(reg::deleteKey(s.key), s.status);
        break;
      case Exists:
        EXPECT_EQ(reg::keyExists(s.key), s.status == reg::kSuccess);
        break;
    }
  }
}

TEST(Registry, TheFileKeepsTheCaseOfCreationAndReadsByHand) {
  testsupport::TestEnvironment env;
  ASSERT_EQ(reg::createKey("SOFTWARE\\Tillwarden"), reg::kSuccess);
  ASSERT_EQ(reg::setValue("software\\tillwarden", "LogMaster", text("S")), reg::kSuccess);
  ASSERT_EQ(reg::setValue("SOFTWARE\\Tillwarden\\TWLumo", "TempsAbort", dword(45)), reg::kSuccess);
  ASSERT_EQ(reg::setValue("SOFTWARE\\TILLWARDEN", "LOGMASTER", text("N")), reg::kSuccess);
  // The later spellings changed the data but not the names: "LogMaster" keeps its first form and
  // holds "N". `SOFTWARE` has a line of its own although it was only created as a parent, and 45
  // appears as hexadecimal 2d.
  EXPECT_EQ(env.readFile(env.registryFile()),
            "; HKEY_LOCAL_MACHINE\n"
            "\n[SOFTWARE]\n"
            "\n[SOFTWARE\\Tillwarden]\n\"LogMaster\"=\"N\"\n"
            "\n[SOFTWARE\\Tillwarden\\TWLumo]\n\"TempsAbort\"=dword:0000002d\n");

  // A file written by hand: comments, CR LF, a child before its parent.
  env.writeFile("registry.ini",
                "; machine settings\r\n[SOFTWARE\\Tillwarden\\TWLumo]\r\n\"500\"=dword:0000000A\r\n"
                "[SOFTWARE\\Tillwarden]\r\n\"ForceCoinCashBox\"=\"1\"\r\n@=\"tab\\x09here\"\r\n");
  // The file was replaced without going through the registry, and the next call already sees it,
  // because each call loads the file again.
  EXPECT_EQ(reg::readString("software\\tillwarden", "forcecoincashbox"), "1");
  // `@` is the value with the empty name, and the escape `\x09` in the file comes back as a real
  // tab.
  EXPECT_EQ(reg::readString("software\\tillwarden", ""), "tab\there");
  EXPECT_EQ(reg::readString("SOFTWARE\\Tillwarden\\TWLumo", "500"), std::nullopt);  // not a string
  reg::Value level;
  ASSERT_EQ(reg::queryValue("SOFTWARE\\Tillwarden\\TWLumo", "500", level), reg::kSuccess);
  // Hexadecimal digits may be upper case: 0000000A is 10.
  EXPECT_EQ(level.dword, 10u);
}

TEST(Registry, RawBytesAsWindowsStoresThem) {
  // The euro sign is three bytes in UTF-8 but the single byte 0x80 in Windows-1252.
  EXPECT_EQ(text("5€").raw(), (std::vector<uint8_t>{'5', 0x80, 0}));
  EXPECT_EQ(text("").raw(), (std::vector<uint8_t>{0}));
  EXPECT_EQ(dword(0x0102032D).raw(), (std::vector<uint8_t>{0x2D, 0x03, 0x02, 0x01}));
  EXPECT_EQ(binary({1, 0}).raw(), (std::vector<uint8_t>{1, 0}));
}

TEST(Registry, AnUnreadableFileIsLeftAsItIs) {
  testsupport::TestEnvironment env;
  std::vector<std::string> lines;
  // The sink refers to the local `lines`, so it has to be removed before that vector goes out of
  // scope.
  platform::debugout::setSink([&](std::string_view line) { lines.emplace_back(line); });
  // Only the third line is bad, as its quote is never closed. The valid LogMaster above it must
  // still not be readable, because the file is refused as a whole.
  const std::string broken = "[SOFTWARE\\Tillwarden]\n\"LogMaster\"=\"S\"\n\"Cut\"=\"no end\n";
  env.writeFile("registry.ini", broken);
  reg::Value value;
  EXPECT_EQ(reg::queryValue("SOFTWARE\\Tillwarden", "LogMaster", value), reg::kBadDb);
  EXPECT_EQ(reg::setValue("SOFTWARE\\Tillwarden", "LogMaster", text("N")), reg::kBadDb);
  // The refused write must leave every byte as it was.
  EXPECT_EQ(env.readFile(env.registryFile()), broken);
  platform::debugout::setSink({});
  ASSERT_FALSE(lines.empty());
  EXPECT_NE(lines[0].find("line 3"), std::string::npos) << lines[0];

  // A settings file that cannot be written: its folder is a file.
  env.writeFile("blocker", "");
  setenv(reg::kFileVariable, (env.root() / "blocker" / "registry.ini").c_str(), 1);
  // No folder can be created below a regular file, so the lock file cannot be opened and the write
  // gives up.
  EXPECT_EQ(reg::setValue("SOFTWARE\\Tillwarden", "LogMaster", text("N")), reg::kAccessDenied);
  // A read takes the unreachable file for a missing one, so the hive is empty and the value is
  // simply not found.
  EXPECT_EQ(reg::queryValue("SOFTWARE\\Tillwarden", "LogMaster", value), reg::kFileNotFound);
}

TEST(Registry, OtherProcessesSeeEveryWriteAtOnce) {
  testsupport::TestEnvironment env;
  constexpr int kProcesses = 4;
  constexpr int kWrites = 40;
  std::vector<pid_t> children;
  for (int p = 0; p < kProcesses; ++p) {
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
      bool ok = true;
      // Each process uses its own range of names; process 2 writes 2000 to 2039. The 4 * 40 = 160
      // values never collide, so a missing one can only be a lost write.
      for (int i = 0; i < kWrites; ++i) {
        // A failure is remembered while the remaining writes still run.
        ok &= reg::setValue(kLumo, std::to_string(p * 1000 + i), dword(uint32_t(i))) == reg::kSuccess;
      }
      // Leaves without running destructors or GoogleTest's own ending, which belong to the parent.
      _exit(ok ? 0 : 1);
    }
    children.push_back(pid);
  }
  for (const pid_t pid : children) {
    int status = 0;
    // All children have to end before the check below, which expects their complete output.
    waitpid(pid, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
  }
  // No write was lost to another process's write of the whole file.
  for (int p = 0; p < kProcesses; ++p) {
    for (int i = 0; i < kWrites; ++i) {
      reg::Value value;
      ASSERT_EQ(reg::queryValue(kLumo, std::to_string(p * 1000 + i), value), reg::kSuccess) << p << " " << i;
      EXPECT_EQ(value.dword, uint32_t(i));
    }
  }
}
