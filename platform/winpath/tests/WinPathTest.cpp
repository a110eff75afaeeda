#include <dlfcn.h>
#include <gtest/gtest.h>
#include <malloc.h>

#include <cstdlib>
#include <optional>
#include <string>

#include "platform/winpath/WinPath.h"
#include "testsupport/FolderListings.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

namespace wp = platform::winpath;
namespace fs = std::filesystem;

namespace {

class WinPath : public testing::Test {
 protected:
  void SetUp() override {
    env.writeFile("drive_c/PX/PXDatos.MDB", "");
    env.writeFile("drive_c/Año/Ñandú.txt", "");
    env.writeFile("share/Dir/F.txt", "");
    env.mapDevice("lpt1", env.root() / "printer.out");  // a file that printing creates
    env.mapDevice("com2", "/dev/pts/7");
    env.mapDevice("com3", env.root() / "com3");
    env.mapDevice("unc/host/share", env.root() / "share");
  }
  testsupport::TestEnvironment env;
};

}  // namespace

TEST_F(WinPath, ResolvesDrivesDevicesSharesAndRelativePaths) {
  struct Case {
    const char* windows;
    const char* base;      // below the root; empty: the program folder
    const char* expected;  // below the root, or absolute
  };
  const Case cases[] = {
      {"C:\\PX\\PXDatos.MDB", "", "drive_c/PX/PXDatos.MDB"},
      {"c:\\px\\pxdatos.mdb", "", "drive_c/PX/PXDatos.MDB"},
      {"C:/px/PXDATOS.mdb", "", "drive_c/PX/PXDatos.MDB"},
      {"C:\\AÑO\\ñandú.TXT", "", "drive_c/Año/Ñandú.txt"},
      {"C:\\px\\Nuevo\\Fichero.txt", "", "drive_c/PX/Nuevo/Fichero.txt"},
      {"C:\\px\\..\\PX\\.\\pxdatos.mdb", "", "drive_c/PX/PXDatos.MDB"},
      {"C:\\..\\..\\px\\", "", "drive_c/PX"},
      {"C:", "", "drive_c"},
      {"\\\\?\\C:\\PX", "", "drive_c/PX"},
      {"LPT1", "", "printer.out"},
      {"lpt1:", "", "printer.out"},
      {"COM3:", "", "com3"},
      {"\\\\.\\COM2", "", "/dev/pts/7"},
      {"\\\\HOST\\Share\\dir\\f.TXT", "", "share/Dir/F.txt"},
      {"\\\\host\\share", "", "share"},
      {"pxdatos.mdb", "drive_c/PX", "drive_c/PX/PXDatos.MDB"},
      {"sub\\File.txt", "", "program/sub/File.txt"},
      {"\\PX\\PXDatos.MDB", "", "drive_c/PX/PXDatos.MDB"},
      {"/tmp/x/../y", "", "/tmp/y"},
  };
  for (const auto& c : cases) {
    const fs::path base = *c.base ? env.root() / c.base : fs::path();
    const auto resolved = wp::resolve(c.windows, base);
    ASSERT_TRUE(resolved) << c.windows << ": " << resolved.error;
    const fs::path expected = c.expected[0] == '/' ? fs::path(c.expected) : env.root() / c.expected;
    EXPECT_EQ(*resolved.path, expected) << c.windows;
  }
}

// A name's trailing dots and blanks are not part of it on Windows, whether the
// name is there or not yet, on a drive, a share or below a folder; dots and
// blanks inside or in front of a name are.
TEST_F(WinPath, NamesLoseTheirTrailingDotsAndBlanks) {
  env.writeFile("drive_c/PX/.oculto", "");
  struct Case {
    const char* windows;
    const char* expected;  // below the root
  };
  const Case cases[] = {
      {"C:\\USB.", "drive_c/USB"},
      {"C:\\USB. .\\COPIA.ZIP ", "drive_c/USB/COPIA.ZIP"},
      {"C:\\px.\\pxdatos.mdb...", "drive_c/PX/PXDatos.MDB"},
      {"C:\\PX \\Nuevo.\\Fichero.txt.", "drive_c/PX/Nuevo/Fichero.txt"},
      {"C:\\PX\\...\\ \\PXDatos.MDB", "drive_c/PX/PXDatos.MDB"},
      {"C:\\PX\\Sub\\..\\.\\PXDatos.MDB", "drive_c/PX/PXDatos.MDB"},
      {"C:\\PX\\.. \\PXDatos.MDB", "drive_c/PX/PXDatos.MDB"},
      {"C:\\PX\\.oculto", "drive_c/PX/.oculto"},
      {"C:\\PX\\a . b.txt", "drive_c/PX/a . b.txt"},
      {"\\\\host.\\share \\dir.\\f.TXT.", "share/Dir/F.txt"},
      {"px.\\pxdatos.mdb.", "drive_c/PX/PXDatos.MDB"},
  };
  for (const auto& c : cases) {
    const auto resolved = wp::resolve(c.windows, env.driveC());
    ASSERT_TRUE(resolved) << c.windows << ": " << resolved.error;
    EXPECT_EQ(*resolved.path, env.root() / c.expected) << c.windows;
  }
  EXPECT_EQ(wp::inFolder(env.driveC(), "PX.\\PXDatos.MDB "), env.root() / "drive_c/PX/PXDatos.MDB");
}

// A name is found by its exact spelling, else as the first name in sorted
// order that matches without case, whether a listing scope lives or not.
// Under one a folder is listed once however many names are looked up in
// it, and a name the operation made after looking it up is found again in
// another case, even in a folder listed before it was made.
TEST_F(WinPath, ALookUpTakesTheExactSpellingElseTheFirstSortedAndListsOnceAScope) {
  for (const char* name : {"drive_c/Dup/Lang.ini", "drive_c/Dup/LANG.INI", "drive_c/Dup/lang.ini"})
    env.writeFile(name, "");
  const struct {
    const char* name;
    const char* expected;  // below drive C's folder
  } cases[] = {
      {"dup\\Lang.ini", "Dup/Lang.ini"},   {"DUP\\lang.ini", "Dup/lang.ini"},     {"Dup\\Lang.INI", "Dup/LANG.INI"},
      {"dup\\nuevo.TXT", "Dup/nuevo.TXT"}, {"px\\pxdatos.mdb", "PX/PXDatos.MDB"},
  };
  for (const bool scoped : {false, true}) {
    std::optional<wp::ListingScope> scope;
    if (scoped) scope.emplace();
    for (const auto& c : cases)
      EXPECT_EQ(wp::inFolder(env.driveC(), c.name), env.driveC() / c.expected) << c.name << (scoped ? ", scoped" : "");
  }

  testsupport::FolderListings listings(env.driveC() / "PX");
  if (!listings.watching()) TW_SKIP_FOR_WANT_OF("inotify, to see a folder listed");
  {
    const wp::ListingScope scope;
    for (int i = 0; i < 20; ++i)
      EXPECT_EQ(wp::inFolder(env.driveC(), "px\\Nuevo" + std::to_string(i)),
                env.driveC() / "PX" / ("Nuevo" + std::to_string(i)));
    EXPECT_EQ(listings.taken(), 1);
    // Made after PX was listed, then named in another case.
    const fs::path made = env.writeFile("drive_c/PX/Nuevo3/F.txt", "");
    EXPECT_EQ(wp::inFolder(env.driveC(), "PX\\NUEVO3\\f.TXT"), made);
  }
  wp::inFolder(env.driveC(), "PX\\otro1");
  wp::inFolder(env.driveC(), "PX\\otro2");
  EXPECT_EQ(listings.taken(), 2) << "without a scope";
}

TEST_F(WinPath, NamesWithoutALinkAreErrors) {
  struct Case {
    const char* windows;
    const char* message;
  };
  const Case cases[] = {
      {"D:\\x", "the drive D: is not mapped"},
      {"COM4", "the device COM4 is not mapped"},
      {"\\\\.\\COM10", "the device COM10 is not mapped"},
      {"\\\\other\\share\\f", "the share \\\\other\\share is not mapped"},
      {"\\\\host", "a network path needs a host and a share"},
      {"\\\\host\\..\\unc\\host\\share", "a network path needs a host and a share"},
      {"\\\\...\\share", "a network path needs a host and a share"},
      {"", "empty path"},
  };
  for (const auto& c : cases) {
    const auto resolved = wp::resolve(c.windows);
    EXPECT_FALSE(resolved) << c.windows;
    EXPECT_NE(resolved.error.find(c.message), std::string::npos) << c.windows << ": " << resolved.error;
  }
}

// A port text as Linux tools write it (a line feed with no carriage return)
// or as Windows also takes it names the device; a name that Windows could
// not create is refused as a bad file name and never made into a file.
TEST_F(WinPath, DeviceNamesAreReadAsWindowsReadsThem) {
  struct Case {
    const char* windows;
    const char* expected;  // below the root; empty: refused as a bad name
  };
  const Case cases[] = {
      {"LPT1\n", "printer.out"},
      {"LPT1\r\n", "printer.out"},
      {"LPT1 \t\n", "printer.out"},
      {"LPT1.", "printer.out"},
      {"LPT1 :", "printer.out"},
      {"lpt1: \r\n", "printer.out"},
      {"COM3.\n", "com3"},
      {"LPTX\n", ""},
      {"LPT1\nLPT2", ""},
      {"LPT1:x", ""},
      {"sub\\a?b.txt", ""},
      {"C:\\PX\\a*b", ""},
      {"C:\\PX\\a\"b", ""},
      {"C:\\P|X\\f", ""},
      {"\\\\host\\share\\a<b>", ""},
      {"C:\\PX\\a\tb", ""},
  };
  for (const auto& c : cases) {
    const auto resolved = wp::resolve(c.windows);
    if (*c.expected) {
      ASSERT_TRUE(resolved) << c.windows << ": " << resolved.error;
      EXPECT_EQ(*resolved.path, env.root() / c.expected) << c.windows;
      EXPECT_TRUE(resolved.device) << c.windows;
    } else {
      EXPECT_FALSE(resolved) << c.windows << " resolved to " << resolved.path->string();
      EXPECT_TRUE(resolved.badName) << c.windows;
      EXPECT_NE(resolved.error.find("not a valid file name"), std::string::npos) << resolved.error;
    }
  }
}

TEST_F(WinPath, LinuxPathsInTheWindowsSpelling) {
  env.mapDevice("p:", env.driveC() / "PX");  // deeper than c:, so it wins below it
  struct Case {
    const char* path;  // below the root
    const char* windows;
  };
  const Case cases[] = {
      {"drive_c/Año/Ñandú.txt", "C:\\Año\\Ñandú.txt"},
      {"drive_c", "C:\\"},
      {"drive_c/PX/PXDatos.MDB", "P:\\PXDatos.MDB"},
      {"share/Dir", "\\\\host\\share\\Dir"},
  };
  for (const auto& c : cases) EXPECT_EQ(wp::toWindows(env.root() / c.path), c.windows) << c.path;
  // A till names its own folder on C: whatever deeper letter covers it too.
  EXPECT_EQ(wp::toWindowsOnDriveC(env.root() / "drive_c/PX/PXDatos.MDB"), "C:\\PX\\PXDatos.MDB");
  EXPECT_EQ(wp::toWindowsOnDriveC(env.root() / "share/Dir"), "\\\\host\\share\\Dir");
  const fs::path outside = fs::weakly_canonical(env.programFolder());
  EXPECT_EQ(wp::toWindows(outside), outside.string());
}

TEST(WinPathNames, CompareWithoutCaseForEveryLetter) {
  struct Case {
    const char* a;
    const char* b;
    bool same;
  };
  const Case cases[] = {
      {"PXDatos.MDB", "pxdatos.mdb", true},
      {"Ñandú", "ÑANDÚ", true},
      {"Çà", "çÀ", true},
      {"σς", "ΣΣ", true},
      {"Straße", "STRASSE", false},  // letter by letter, as Windows compares
      {"a", "b", false},
      {"\xFF", "\xFF", true},
      {"\xFF", "\xFE", false},
  };
  for (const auto& c : cases) EXPECT_EQ(wp::sameName(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// A library that folds names and is then unloaded gives back what the
// folding took (the Unicode locale), load after load. The loader's own cost
// of a load and unload is measured apart and taken off.
TEST(WinPathNames, ALibraryUnloadedKeepsNothingOfTheFolding) {
  const char* bin = std::getenv("TW_BIN_DIR");
  const std::string path = std::string(bin ? bin : ".") + "/libwinpath_folding.so";
  const auto growth = [&](bool fold) {
    const auto cycle = [&] {
      void* library = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
      if (!library) return false;
      const auto folded = reinterpret_cast<int (*)(const char*)>(dlsym(library, "tw_folded_size"));
      const bool ok = folded && (!fold || folded("\u00f1and\u00fa") == 7);
      dlclose(library);
      return ok;
    };
    EXPECT_TRUE(cycle()) << dlerror();  // the first time's own costs
    const size_t before = mallinfo2().uordblks;
    for (int i = 0; i < 50; ++i) cycle();
    return static_cast<long>(mallinfo2().uordblks - before);
  };
  const long loading = growth(false);
  const long folding = growth(true);
  EXPECT_LT(folding - loading, 1000) << "loading alone " << loading << ", folding " << folding;
}

TEST(WinPathFolders, ProgramFolderAndItsOverride) {
  testsupport::TestEnvironment env;
  EXPECT_EQ(wp::programFolder(), env.programFolder());
  unsetenv(wp::kProgramFolderVariable);
  EXPECT_EQ(wp::programFolder(), fs::read_symlink("/proc/self/exe").parent_path());
  EXPECT_EQ(wp::moduleFolder(reinterpret_cast<const void*>(&wp::programFolder)), wp::programFolder());
}
