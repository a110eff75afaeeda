#include <gtest/gtest.h>

#include <fstream>

#include "maintenance/app/BackupForm.h"
#include "maintenance/app/RestoreForms.h"
#include "maintenance/tests/MaintenanceTestSupport.h"
#include "platform/zipctl/RemovableMedium.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
namespace pf = platform::forms;
using namespace maintenance_test;

namespace {

// What the disk prompt adds, after the folder, for a drive that holds no disk.
constexpr const char* kNoDisk =
    ", a la que lleva la unidad, no tiene ningún disco montado; una unidad que sea una carpeta se nombra en "
    "TW_FOLDER_DRIVES.";

class BackupDrives : public testing::Test {
 protected:
  void SetUp() override { set = pos.fill(); }

  // The window's run with `typed` as the remembered drive; true when the program ended.
  template <class Form>
  bool run(const std::string& typed) {
    pos.write("UNIDAD.BCK", typed + "\r\n");
    Form form(pos.programFolder());
    form.loadWindow();
    form.Ejecuta->click();
    return form.ended();
  }

  static std::vector<std::string> texts(const Boxes& boxes) {
    std::vector<std::string> shown;
    for (const auto& box : boxes.shown) shown.push_back(box.title + ": " + box.prompt);
    return shown;
  }

  // The backup set in `archive`, by its place below the program folder.
  static std::map<std::string, std::string> storedIn(const fs::path& archive) {
    std::map<std::string, std::string> stored;
    for (const auto& [name, bytes] : zipctl_test::readArchive(archive))
      stored[name.substr(std::string("TPV/").size())] = bytes;
    return stored;
  }

  // The set's place in the program folder open to another user, who backs it up.
  void openToAnotherUser() const {
    fs::permissions(pos.env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                        fs::perms::others_read | fs::perms::others_exec);
    for (const fs::path& open : {pos.env.dosDevices(), pos.env.driveC(), pos.folder()})
      fs::permissions(open, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(pos.folder()))
      fs::permissions(entry.path(), fs::perms::all);
  }

  // A: linked to `folder` and remembered as the drive, and the set open to
  // another user, who backs it up: the file that user writes the boxes to.
  fs::path driveAForAnotherUser(const fs::path& folder) {
    pos.env.mapDevice("a:", folder);
    pos.write("UNIDAD.BCK", "A:\r\n");
    openToAnotherUser();
    const fs::path told = pos.env.writeFile("boxes.txt", "");
    fs::permissions(told, fs::perms::all);
    return told;
  }

  // One BACKUP run, its window not shown: a child forked from a process
  // whose painting used threads would wait for them for ever if it painted.
  // True when the copy ended the program.
  bool backUpUnshown() {
    maintenance::BackupForm form(pos.programFolder());
    form.loadWindow();
    form.Ejecuta->click();
    return form.ended();
  }

  zipctl_test::FolderDrive noFolderDrives{nullptr};
  PointOfSale pos;
  std::map<std::string, std::string> set;
};

}  // namespace

// The drive that holds the program folder is the hard disk, a folder: a
// copy typed as a folder of it is written there over last week's, with no
// disk asked for, and RESTORE reads it back from there.
TEST_F(BackupDrives, TheProgramFoldersDriveIsAFolderThatTakesTheCopyAndGivesItBack) {
  const fs::path copies = pos.env.driveC() / "COPIAS";
  fs::create_directories(copies);
  for (const std::string typed : {"C:\\COPIAS", "c:\\copias"}) {
    SCOPED_TRACE(typed);
    zipctl_test::writeArchive(copies / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    {
      // A disk asked for is not given: the copy ends there.
      Boxes boxes([](const pf::MessageBoxRequest& box, int) {
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      ASSERT_TRUE(run<maintenance::BackupForm>(typed));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
    }
    EXPECT_TRUE(storedIn(copies / "COPIA.ZIP") == set) << "the whole set";
    pos.write("PXDatos.MDB", "damaged");
    {
      Boxes boxes;
      ASSERT_TRUE(run<maintenance::RestoreForm>(typed));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Restauración de copia: Restauración concluida"});
    }
    const auto now = PointOfSale::files(pos.folder());
    for (const auto& [name, bytes] : set) EXPECT_TRUE(now.at(name) == bytes) << name;
  }
}

// Any other drive is removable. One whose folder lies on the system disk
// (what an empty mount point is, and a plain folder as much) holds no disk:
// it is asked for again with the reason and the setting that makes it a
// folder, and Cancel leaves last week's copy there. A word of the setting
// that names no drive is told in that box. Named in the setting, with or
// without its colon, the drive takes the copy.
TEST_F(BackupDrives, AFolderOfTheSystemDiskIsAskedForWithWhyTillTheSettingNamesItsDrive) {
  const fs::path folder = pos.env.root() / "backups";
  fs::create_directories(folder);
  pos.env.mapDevice("a:", folder);
  const std::string asked =
      "Copia de seguridad: Introduzca disco 1 en la unidad A:. La carpeta " + folder.string() + kNoDisk;
  struct Case {
    const char* drives;  // TW_FOLDER_DRIVES; null: not set
    std::string prompt;  // the disk prompt, shown twice before Cancel; empty: the copy taken
  } cases[] = {
      {nullptr, asked},
      {"B:", asked},
      {"foo", asked + " TW_FOLDER_DRIVES no nombra ninguna unidad con \"foo\"."},
      {"1: foo A:\\", asked + " TW_FOLDER_DRIVES no nombra ninguna unidad con \"1:\", \"foo\", \"A:\\\"."},
      {"A:", ""},
      {"a", ""},
      {"C:, B A", ""},
      {"B:A:", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.drives ? c.drives : "not set");
    zipctl_test::FolderDrive drives(c.drives);
    zipctl_test::writeArchive(folder / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    const std::string lastWeek = testsupport::TestEnvironment::readFile(folder / "COPIA.ZIP");
    Boxes boxes([](const pf::MessageBoxRequest&, int call) { return int(call == 1 ? pf::vbOK : pf::vbCancel); });
    const bool ended = run<maintenance::BackupForm>("A:");
    if (c.prompt.empty()) {
      EXPECT_TRUE(ended);
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
      EXPECT_TRUE(storedIn(folder / "COPIA.ZIP") == set) << "the whole set";
      continue;
    }
    EXPECT_FALSE(ended);
    EXPECT_EQ(texts(boxes),
              (std::vector<std::string>{c.prompt, c.prompt, "Copia de seguridad: Ha ocurrido un error nº 5"}));
    EXPECT_TRUE(testsupport::TestEnvironment::readFile(folder / "COPIA.ZIP") == lastWeek) << "last week's copy kept";
    EXPECT_FALSE(fs::exists(platform::zipctl::RemovableMedium::partName(folder / "COPIA.ZIP")));
  }
}

// A folder on a stick is no disk by itself: with the stick in or out it
// looks as a folder of the hard disk does, so the stick is asked for with
// the reason and nothing is written on the hard disk, until the setting
// names the drive as a folder; then the copy goes there. As a normal user,
// the stick a loop-mounted ext4 disk taken out and put back.
TEST_F(BackupDrives, AFolderOnAStickTakesTheCopyOnceTheSettingNamesItsDrive) {
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path folder = mountPoint / "COPIAS";
  const fs::path told = driveAForAnotherUser(folder);
  const std::vector<fs::path> sticks{pos.env.root() / "stick"};
  constexpr const char* kStickCopy = "last week, on the stick";
  // The child's result: a bit for each run that ended the program, and one
  // for each old copy kept as it was.
  constexpr int kOutNotThere = 1, kOutOnTheSystemDisk = 2, kInUnnamed = 4, kNamed = 8, kSystemDisksCopyKept = 16,
                kSticksCopyKept = 32;
  const int child = testsupport::inOneDrive(
      mountPoint, sticks, 4 << 20, "ext4", testsupport::LoopDevices::Same, [&](testsupport::OneDrive& drive) {
        std::ofstream shown(told, std::ios::trunc);
        Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
          shown << box.title << ": " << box.prompt << "\n";
          return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
        });
        if (!drive.insert(0)) return testsupport::kChildNotSetUp;
        fs::create_directories(folder);
        std::ofstream(folder / "COPIA.ZIP", std::ios::binary) << kStickCopy;
        if (!drive.eject()) return testsupport::kChildNotSetUp;
        int result = backUpUnshown() ? kOutNotThere : 0;
        fs::create_directories(folder);
        std::ofstream(folder / "COPIA.ZIP", std::ios::binary) << "an old copy on the system disk";
        if (backUpUnshown()) result |= kOutOnTheSystemDisk;
        if (testsupport::TestEnvironment::readFile(folder / "COPIA.ZIP") == "an old copy on the system disk")
          result |= kSystemDisksCopyKept;
        fs::remove_all(folder);
        if (!drive.insert(0)) return testsupport::kChildNotSetUp;
        if (backUpUnshown()) result |= kInUnnamed;
        if (testsupport::TestEnvironment::readFile(folder / "COPIA.ZIP") == kStickCopy) result |= kSticksCopyKept;
        zipctl_test::FolderDrive named("A:");
        if (backUpUnshown()) result |= kNamed;
        return result;
      });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  EXPECT_EQ(child, kNamed | kSystemDisksCopyKept | kSticksCopyKept);
  const std::string asked =
      "Copia de seguridad: Introduzca disco 1 en la unidad A:. La carpeta " + folder.string() + kNoDisk + "\n";
  const std::string cancelled = "Copia de seguridad: Ha ocurrido un error nº 5\n";
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told),
            asked + cancelled + asked + cancelled + asked + cancelled + "Copia de seguridad: Copia concluida\n");
  EXPECT_TRUE(storedIn(sticks[0] / "COPIAS" / "COPIA.ZIP") == set) << "the whole set on the stick";
  EXPECT_TRUE(fs::is_empty(mountPoint)) << "written on the system disk";
}

// An empty mount point is no disk wherever it lies: on a partition of the
// hard disk that is neither the system's nor the program folder's (a /srv
// or /home of its own, a tmpfs such as /run/media) nothing is mounted on
// it, so the stick is asked for with the reason and nothing is written
// there. As a normal user, the partition a loop-mounted ext4 disk.
TEST_F(BackupDrives, AnEmptyMountPointOnAPartitionOfItsOwnIsAskedFor) {
  const fs::path partition = pos.env.root() / "srv";
  const fs::path mountPoint = partition / "usb0";
  const fs::path told = driveAForAnotherUser(mountPoint);
  // The child's result: 1 when the copy ended the program, 2 when the mount point took a file.
  const int child = testsupport::onLoopDisks({partition}, 4 << 20, "ext4", [&] {
    fs::create_directories(mountPoint);
    std::ofstream shown(told, std::ios::trunc);
    Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
      shown << box.title << ": " << box.prompt << "\n";
      return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
    });
    return (backUpUnshown() ? 1 : 0) | (fs::is_empty(mountPoint) ? 0 : 2);
  });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  EXPECT_EQ(child, 0) << "1: the copy ended the program; 2: it was written on the partition";
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told),
            "Copia de seguridad: Introduzca disco 1 en la unidad A:. La carpeta " + mountPoint.string() + kNoDisk +
                "\nCopia de seguridad: Ha ocurrido un error nº 5\n");
}
