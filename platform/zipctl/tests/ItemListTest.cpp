/*
 * Checks how a list of Windows file specifications becomes archive entries. Three table-driven
 * tests each feed one function: splitting the list, matching a name against a wildcard, and
 * turning a path into its stored form. The last test writes real files into a test environment and
 * runs a whole list through the expansion.
 */
#include <gtest/gtest.h>

#include "platform/zipctl/ItemList.h"
#include "testsupport/TestEnvironment.h"

namespace zc = platform::zipctl;

// Quotes keep blanks inside a specification, and runs of blanks between bare ones count as one
// separator. An empty pair of quotes yields nothing, and an unclosed quote runs to the end of the
// list.
TEST(ItemList, SplitsQuotedAndBareSpecifications) {
  struct Case {
    const char* list;
    std::vector<std::string> specs;
  } cases[] = {
      {"\"C:\\PX\\PX*.MDB\" \"C:\\PX\\IMGGRU\\*.*\"", {"C:\\PX\\PX*.MDB", "C:\\PX\\IMGGRU\\*.*"}},
      {"\"C:\\Mis datos\\a b.txt\"", {"C:\\Mis datos\\a b.txt"}},
      {"*.*", {"*.*"}},
      {"  a.txt   b.txt ", {"a.txt", "b.txt"}},
      {"\"\" \"unclosed", {"unclosed"}},
      {"", {}},
  };
  for (const auto& c : cases) EXPECT_EQ(zc::splitItemList(c.list), c.specs) << c.list;
}

// A star also crosses slashes, so PX/PX*.MDB takes PX/PXsub/a.MDB, and *.* takes names without a
// dot.
TEST(ItemList, MatchesWildcardsWithoutRegardToCase) {
  struct Case {
    const char* pattern;
    const char* name;
    bool matches;
  } cases[] = {
      {"PX*.MDB", "PXDatos.MDB", true},
      {"PX*.MDB", "pxtransi.mdb", true},
      {"PX*.MDB", "SUCESOS.MDB", false},
      {"PX*.MDB", "PXDatos.MDB.bak", false},
      {"*.*", "README", true},
      {"*.*", "a.b.c", true},
      {"*", "", true},
      {"?.BMP", "Ñ.bmp", true},
      {"?.BMP", "ab.bmp", false},
      {"PX/IMGGRU/*.*", "px/imggru/01.BMP", true},
      {"PX/PX*.MDB", "PX/PXsub/a.MDB", true},
      {"PX/PX*.MDB", "OTRO/PXDatos.MDB", false},
  };
  for (const auto& c : cases)
    EXPECT_EQ(zc::matchesWildcard(c.pattern, c.name), c.matches) << c.pattern << " " << c.name;
}

// A network path loses both host and share, as a local one loses its drive letter.
TEST(ItemList, StoresPathsWithoutTheDrive) {
  struct Case {
    const char* windows;
    const char* stored;
  } cases[] = {
      {"C:\\PX", "PX"},
      {"D:\\Tpv\\Datos\\", "Tpv/Datos"},
      {"C:\\", ""},
      {"\\\\host\\share\\PX", "PX"},
      {"PX\\IMGGRU", "PX/IMGGRU"},
      {"", ""},
  };
  for (const auto& c : cases) EXPECT_EQ(zc::withoutDrive(c.windows), c.stored) << c.windows;
}

TEST(ItemList, ExpandsEachSpecificationInOrderAndSkipsMissingFolders) {
  testsupport::TestEnvironment env;
  env.writeFile("drive_c/PX/PXDatos.MDB", "datos");
  env.writeFile("drive_c/PX/pxtransi.mdb", "transi");
  env.writeFile("drive_c/PX/SUCESOS.MDB", "log");
  env.writeFile("drive_c/PX/imggru/01.BMP", "bmp");
  std::filesystem::create_directories(env.driveC() / "PX/imggru/sub");
  const auto files = zc::expandItemList("\"C:\\PX\\PX*.MDB\" \"C:\\PX\\IMGGRU\\*.*\" \"C:\\PX\\IMGPLA\\*.*\"");
  std::vector<std::string> names;
  for (const auto& f : files) names.push_back(f.entryName);
  // The folder keeps the specification's spelling (IMGGRU, though the disk has imggru), while the
  // file name keeps the disk's. The subfolder sub gives no entry.
  EXPECT_EQ(names, (std::vector<std::string>{"PX/PXDatos.MDB", "PX/pxtransi.mdb", "PX/IMGGRU/01.BMP"}));
  EXPECT_EQ(files[1].size, 6u);
}
