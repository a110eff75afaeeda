// The payment library's registry values: typed reads, the open rules, and a
// settings file that cannot be written.
#include <gtest/gtest.h>

#include "payment/core/RegisterHelp.h"
#include "platform/registry/Registry.h"
#include "testsupport/TestEnvironment.h"

namespace lumo {
namespace {

namespace registry = platform::registry;

// Exercises the registry wrapper against values written or read back directly through the registry
// layer, so the wrapper is not checked only against itself. Each test first creates its own
// environment, then covers one side of the contract: how stored bytes become numbers or text, how
// opening and closing decide what works, and what is returned when the store cannot be opened.
const char* const kLumoPath = "SOFTWARE\\Tillwarden\\TWLumo";

void put(const std::string& name, registry::Value value) {
  // A failed assertion here leaves only this helper; the calling test carries on.
  ASSERT_EQ(registry::setValue(kLumoPath, name, value), registry::kSuccess);
}
registry::Value dword(std::uint32_t v) { return {registry::Type::DWord, {}, v, {}}; }
registry::Value text(std::string t) { return {registry::Type::String, std::move(t), 0, {}}; }
registry::Value binary(std::vector<std::uint8_t> b) { return {registry::Type::Binary, {}, 0, std::move(b)}; }

TEST(RegisterHelp, ReadsValuesByTheirBytesNotTheirType) {
  testsupport::TestEnvironment env;
  put("dword", dword(1));
  // All 32 bits set read back as the signed value -1.
  put("negative", dword(0xFFFFFFFF));
  put("text", text("1"));  // '1', NUL: two bytes
  // Short data is filled with zeros above and read lowest byte first: 1, 2, 3 gives 0x030201.
  put("three", binary({1, 2, 3}));
  // Five bytes exceed a 32-bit number, so the default is returned rather than the first four
  // bytes.
  put("five", binary({1, 2, 3, 4, 5}));
  put("long text", text("123"));  // four bytes with its NUL
  // ReadValueDW with default -7, ReadValueSTR with default "default".
  struct Case {
    const char* name;
    std::int32_t dw;
    const char* str;
  } cases[] = {
      {"dword", 1, "default"},        {"negative", -1, "default"}, {"text", 0x31, "1"},
      {"three", 0x030201, "default"}, {"five", -7, "default"},     {"long text", 0x00333231, "123"},
      {"missing", -7, "default"},
  };
  RegisterHelp help;
  ASSERT_TRUE(help.OpenKey(kLumoKey));
  for (const auto& c : cases) {
    EXPECT_EQ(help.ReadValueDW(c.name, -7), c.dw) << c.name;
    EXPECT_EQ(help.ReadValueSTR(c.name, "default"), c.str) << c.name;
  }
}

TEST(RegisterHelp, OpenCreatesTheKeyAndRefusesASecondOpen) {
  testsupport::TestEnvironment env;
  ASSERT_FALSE(registry::keyExists(kLumoPath));
  RegisterHelp help;
  EXPECT_FALSE(help.OpenExistingKey(kLumoKey));
  ASSERT_TRUE(help.OpenKey(kLumoKey));
  EXPECT_TRUE(registry::keyExists(kLumoPath));
  EXPECT_FALSE(help.OpenKey(""));  // the first key stays open and usable
  EXPECT_TRUE(help.WriteValueDW("TempsAbort", 30));
  EXPECT_EQ(help.ReadValueDW("TempsAbort", 45), 30);
  registry::Value stored;
  ASSERT_EQ(registry::queryValue(kLumoPath, "TempsAbort", stored), registry::kSuccess);
  EXPECT_EQ(stored.type, registry::Type::DWord);
  // With no key open, the write fails and the read falls back to its default, although 30 was
  // stored.
  help.CloseKey();
  EXPECT_FALSE(help.WriteValueDW("TempsAbort", 31));
  EXPECT_EQ(help.ReadValueDW("TempsAbort", 45), 45);
  // The empty name opens the parent key, which is why the value is then found one level above
  // kLumoPath and DeleteKey can remove kLumoKey as a child.
  ASSERT_TRUE(help.OpenKey(""));
  EXPECT_TRUE(help.WriteValueSTR("ForceCoinCashBox", "1"));
  EXPECT_EQ(registry::readString("SOFTWARE\\Tillwarden", "ForceCoinCashBox"), "1");
  EXPECT_TRUE(help.DeleteValue("ForceCoinCashBox"));
  EXPECT_TRUE(help.DeleteKey(kLumoKey));
  EXPECT_FALSE(registry::keyExists(kLumoPath));
}

TEST(RegisterHelp, ASettingsFileThatCannotBeWrittenGivesTheDefaults) {
  testsupport::TestEnvironment env;
  // A settings file below a plain file can be neither created nor locked.
  const auto blocker = env.writeFile("blocker", "");
  setenv(registry::kFileVariable, (blocker / "registry.ini").c_str(), 1);
  RegisterHelp help;
  // The failed open leaves the object usable: reads give the caller's default and writes report
  // false.
  EXPECT_FALSE(help.OpenKey(kLumoKey));
  EXPECT_EQ(help.ReadValueDW("TempsAbort", 45), 45);
  EXPECT_FALSE(help.WriteValueDW("TempsAbort", 1));
}

}  // namespace
}  // namespace lumo
