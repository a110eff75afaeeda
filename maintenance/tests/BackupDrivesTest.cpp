#include <gtest/gtest.h>

#include <QLineEdit>
#include <QStyle>

#include <signal.h>
#include <sys/mount.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <fstream>
#include <sstream>

#include "maintenance/app/BackupForm.h"
#include "maintenance/app/RestoreForms.h"
#include "maintenance/core/BackupSet.h"
#include "maintenance/tests/KillAtRename.h"
#include "maintenance/tests/MaintenanceTestSupport.h"
#include "platform/zipctl/ArchiveWriter.h"
#include "platform/zipctl/DriveMedium.h"
#include "platform/zipctl/RemovableMedium.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
namespace pf = platform::forms;
using namespace maintenance_test;

namespace {

// BACKUP's prompt for disk 1 in drive A: (typed as `typed`), whose folder
// holds no disk: a drive that may be a folder of this computer, or one whose
// folder is where removable disks are mounted, named in TW_FOLDER_DRIVES or not.
enum class Empty { MayBeAFolder, WhereDisksAreMounted, WhereDisksAreMountedUnnamed };
std::string noDiskPrompt(const fs::path& folder, Empty empty = Empty::MayBeAFolder, const std::string& typed = "A:") {
  return "Copia de seguridad: Introduzca disco 1 en la unidad " + typed +
         ". No hay ningún disco en la unidad: introdúzcalo y pulse Aceptar (en la carpeta " + folder.string() +
         ", a la que lleva la unidad, no hay ningún disco montado). " +
         (empty == Empty::MayBeAFolder
              ? "Si la unidad es una carpeta de este ordenador y no un disco, quien instaló la caja debe nombrarla en "
                "TW_FOLDER_DRIVES."
              : "En esa carpeta se montan los discos extraíbles: no se toma como una carpeta de este ordenador" +
                    std::string(empty == Empty::WhereDisksAreMounted ? ", aunque TW_FOLDER_DRIVES nombre la unidad."
                                                                     : "."));
}

// In a mount namespace of the child's own: `media` bound over /media and
// `fstab` over /etc/fstab. A disk the system has mounted under /media (a
// stick of the machine's) is taken away first in this namespace alone, or
// the mount table would still list it below the folder bound over it.
bool ownMediaAndFstab(const fs::path& media, const fs::path& fstab) {
  const auto underMedia = [] {
    std::vector<fs::path> points;
    for (const auto& point : platform::zipctl::Mounts::ofSystem().mounted)
      if (const fs::path below = point.lexically_relative("/media"); !below.empty() && *below.begin() != "..")
        points.push_back(point);
    return points;
  };
  std::vector<fs::path> points = underMedia();
  // The deepest first.
  std::sort(points.begin(), points.end(), [](const fs::path& a, const fs::path& b) { return a.string() > b.string(); });
  for (const auto& point : points) ::umount2(point.c_str(), MNT_DETACH);
  return underMedia().empty() && ::mount(media.c_str(), "/media", nullptr, MS_BIND, nullptr) == 0 &&
         ::mount(fstab.c_str(), "/etc/fstab", nullptr, MS_BIND, nullptr) == 0;
}

// How the second run of BackupDrives::backUpKilledThen is killed: `arm`
// runs before it, `atBox` at each of its boxes, before the box is answered.
struct Kill {
  std::function<void()> arm = [] { killAtRename(".COPIA.ZIP.part", "COPIA.ZIP"); };
  std::function<void(const pf::MessageBoxRequest&)> atBox = [](const pf::MessageBoxRequest&) {};
};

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

  // Every file of the backup set in the program folder holds the set's bytes.
  void expectTheSetInPlace() const {
    const auto now = PointOfSale::files(pos.folder());
    for (const auto& [name, bytes] : set) EXPECT_TRUE(now.at(name) == bytes) << name;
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

  // The files below `folder` as "<name> <size>" lines.
  static std::string listing(const fs::path& folder) {
    std::string lines;
    for (const auto& [name, bytes] : PointOfSale::files(folder))
      lines += name + " " + std::to_string(bytes.size()) + "\n";
    return lines;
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

  // In a child, on ext4 sticks of `bytes` in drive A: (at `mountPoint`),
  // the first in it, the boxes written to `told` and each asking one
  // cancelled: BACKUP of the set with `lastWeeks` as a picture, then with
  // `thisWeeks`, killed as `kill` says (by default as it names its segment
  // on the stick); then `next`. The child's result: kLastWeek when the
  // first run ended the program, kKilled when the second was killed, with
  // what `next` returns; kChildNotSetUp as inOneDrive's.
  static constexpr int kLastWeek = 1, kKilled = 2;
  int backUpKilledThen(const fs::path& mountPoint, const fs::path& told, const std::string& lastWeeks,
                       const std::string& thisWeeks, const std::function<int()>& next, const Kill& kill = {},
                       const std::vector<fs::path>& sticks = {}, uint64_t bytes = 6 << 20) {
    return testsupport::inOneDrive(mountPoint,
                                   sticks.empty() ? std::vector<fs::path>{pos.env.root() / "stick"} : sticks, bytes,
                                   "ext4", testsupport::LoopDevices::Same, [&](testsupport::OneDrive& drive) {
                                     std::ofstream shown(told, std::ios::trunc);
                                     bool killedRun = false;
                                     Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
                                       shown << box.title << ": " << box.prompt << "\n" << std::flush;
                                       if (killedRun) kill.atBox(box);
                                       return int(asks(box) ? pf::vbCancel : pf::vbOK);
                                     });
                                     if (!drive.insert(0)) return testsupport::kChildNotSetUp;
                                     std::ofstream(changedPicture(), std::ios::binary | std::ios::trunc) << lastWeeks;
                                     int result = backUpUnshown() ? kLastWeek : 0;
                                     std::ofstream(changedPicture(), std::ios::binary | std::ios::trunc) << thisWeeks;
                                     const int killed = testsupport::runInChild([&] {
                                       killedRun = true;
                                       kill.arm();
                                       return backUpUnshown() ? 1 : 0;
                                     });
                                     if (killed == -1) result |= kKilled;
                                     shown << "--\n";
                                     return result | next();
                                   });
  }
  // The picture the killed runs change.
  fs::path changedPicture() const { return pos.folder() / "IMGGRU" / "02.BMP"; }

  // One unshown BACKUP run, a disk asked for not given: its boxes and its
  // end appended to `told`, and whether `folder` took a file.
  void backUpTelling(const fs::path& told, const fs::path& folder) {
    std::ofstream shown(told, std::ios::app);
    {
      Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
        shown << box.title << ": " << box.prompt << "\n" << std::flush;
        return int(asks(box) ? pf::vbCancel : pf::vbOK);
      });
      shown << (backUpUnshown() ? "ended" : "not ended");
    }
    shown << (fs::is_empty(folder) ? ", nothing written\n" : ", written\n");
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
    expectTheSetInPlace();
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
  const std::string asked = noDiskPrompt(folder);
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
    EXPECT_EQ(texts(boxes), (std::vector<std::string>{c.prompt, c.prompt, kBackupCancelled}));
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
  const std::string asked = noDiskPrompt(folder) + "\n";
  const std::string cancelled = std::string(kBackupCancelled) + "\n";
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
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told), noDiskPrompt(mountPoint) + "\n" + kBackupCancelled + "\n");
}

// An empty mount point is a drive with no disk whoever owns it: one of
// root's, named as a folder, that the till's user may not write, is asked
// for as a drive with no disk, saying why, not told as a folder refused,
// and takes nothing. As a normal user, the mount point on a loop-mounted
// ext4 disk.
TEST_F(BackupDrives, AnEmptyMountPointOfRootsNamedAsAFolderIsAskedForAsADriveWithNoDisk) {
  const fs::path partition = pos.env.root() / "srv";
  const fs::path mountPoint = partition / "usb0";
  const fs::path told = driveAForAnotherUser(mountPoint);
  zipctl_test::FolderDrive named("A:");
  const int child = testsupport::onLoopDisks(
      {partition}, 4 << 20, "ext4",
      [&] {
        backUpTelling(told, mountPoint);
        return 0;
      },
      [&] { fs::create_directories(mountPoint); });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  ASSERT_EQ(child, 0);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told),
            "Copia de seguridad: Introduzca disco 1 en la unidad A:. No hay ningún disco en la unidad: introdúzcalo y "
            "pulse Aceptar (la carpeta " +
                mountPoint.string() +
                ", a la que lleva la unidad, está vacía y no se puede escribir en ella: Permiso denegado).\n" +
                kBackupCancelled + "\nnot ended, nothing written\n");
}

// A stick mounted read-only is changed as a full one is: BACKUP asks for
// another in its place, saying why, and writes nothing on it. The copy then
// goes on from what the disks before took, and RESTORE reads it back; given
// up there, it puts last week's copy back on the first disk. As a normal
// user and as root (NightSave's cron), whom a stick mounted read-only
// refuses all the same; the sticks loop-mounted ext4 disks swapped in one
// drive.
TEST_F(BackupDrives, AWriteProtectedStickIsChangedAsAFullOneKeepingWhatIsWritten) {
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(300000, 31));
  set = pos.fill();
  const Variables volume({{platform::zipctl::kVolumeSizeVariable, std::optional<std::string>("200000")}});
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path told = driveAForAnotherUser(mountPoint);
  const auto lastWeek = [](int stick) { return "last week, on stick " + std::to_string(stick); };
  const std::string nextDisk = "Copia de seguridad: Introduzca disco 2 en la unidad A:";
  const auto protectedDisk = [&](int disk) {
    return "Copia de seguridad: El disco está protegido contra escritura: introduzca otro disco " +
           std::to_string(disk) + " en la unidad A:. " + mountPoint.string() + ": Permiso denegado.";
  };
  // What each box is answered with: the stick put in first (read-only or
  // not; -1: none), then OK or Cancel.
  struct Answer {
    int stick;
    bool readOnly;
    bool ok;
  };
  const struct Case {
    const char* what;
    Answer first;  // the stick in the drive when the copy starts
    std::vector<Answer> answers;
    std::vector<std::string> shown;
    bool done;
  } cases[] = {
      {"protected at the first disk",
       {1, true, true},
       {{0, false, true}, {2, false, true}},
       {protectedDisk(1), nextDisk, "Copia de seguridad: Copia concluida"},
       true},
      {"protected at the second disk",
       {0, false, true},
       {{1, true, true}, {2, false, true}},
       {nextDisk, protectedDisk(2), "Copia de seguridad: Copia concluida"},
       true},
      {"protected at the second disk, and the copy given up",
       {0, false, true},
       {{1, true, true}, {-1, false, false}, {0, false, true}},
       {nextDisk, protectedDisk(2),
        "Copia de seguridad: Introduzca de nuevo el disco 1 en la unidad A: para devolverle la copia anterior",
        kBackupCancelled},
       false},
  };
  for (const auto& [as, who] :
       {std::pair{testsupport::RunAs::OrdinaryUser, "a normal user"}, std::pair{testsupport::RunAs::Caller, "root"}})
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.what) + ", as " + who);
      const std::vector<fs::path> sticks{pos.env.root() / "stick0", pos.env.root() / "stick1",
                                         pos.env.root() / "stick2"};
      const std::vector<std::string> rows = eventRows(pos.folder());
      const int child = testsupport::inOneDrive(
          mountPoint, sticks, 4 << 20, "ext4", testsupport::LoopDevices::Same,
          [&](testsupport::OneDrive& drive) {
            const auto put = [&](const Answer& answer) {
              return answer.stick < 0 ||
                     (answer.readOnly ? drive.insertReadOnly(answer.stick) : drive.insert(answer.stick));
            };
            for (int stick = 0; stick < 3; ++stick) {
              if (!drive.insert(stick)) return testsupport::kChildNotSetUp;
              std::ofstream(mountPoint / "COPIA.ZIP", std::ios::binary) << lastWeek(stick);
            }
            if (!put(c.first)) return testsupport::kChildNotSetUp;
            std::ofstream shown(told, std::ios::trunc);
            Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
              shown << box.title << ": " << box.prompt << "\n";
              // A disk asked for past the answers is not given.
              const size_t at = static_cast<size_t>(call - 1);
              if (at >= c.answers.size()) return int(asks(box) ? pf::vbCancel : pf::vbOK);
              return int(put(c.answers[at]) && c.answers[at].ok ? pf::vbOK : pf::vbCancel);
            });
            return backUpUnshown() ? 1 : 0;
          },
          as);
      if (child == testsupport::kChildNotSetUp)
        TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
      EXPECT_EQ(child, c.done ? 1 : 0) << "1: the copy ended the program";
      std::string expected;
      for (const auto& line : c.shown) expected += line + "\n";
      EXPECT_EQ(testsupport::TestEnvironment::readFile(told), expected);
      EXPECT_EQ(PointOfSale::files(sticks[1]), (std::map<std::string, std::string>{{"COPIA.ZIP", lastWeek(1)}}))
          << "nothing written on the protected stick";
      if (!c.done) {
        for (const int stick : {0, 2})
          EXPECT_EQ(PointOfSale::files(sticks[size_t(stick)]),
                    (std::map<std::string, std::string>{{"COPIA.ZIP", lastWeek(stick)}}))
              << "last week's copy on stick " << stick;
        EXPECT_EQ(eventRows(pos.folder()), rows) << "no copy logged";
        continue;
      }
      // The set is on sticks 0 and 2, as RESTORE reads it: the last disk first.
      pos.write("PXDatos.MDB", "damaged");
      zipctl_test::FolderDrive named("A:");
      pos.env.mapDevice("a:", sticks[2]);
      // Any other disk asked for is not there.
      Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
        if (box.prompt.starts_with("Introduzca el disco 1 de 2")) {
          pos.env.mapDevice("a:", sticks[0]);
          return int(pf::vbOK);
        }
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      EXPECT_TRUE(run<maintenance::RestoreForm>("A:"));
      expectTheSetInPlace();
      pos.env.mapDevice("a:", mountPoint);
    }
}

// The hard disk that holds the program folder is a folder under every letter
// that leads into it, whatever the order of their names: a letter of the
// program folder itself (a habit of Windows tills), or a second one of drive
// C's folder that sorts before c: or after it. C:\COPIAS typed takes the
// copy with no disk asked for, for the till's user and for another, and
// RESTORE reads it back. The programs name their folder C:\TPV all the same.
TEST_F(BackupDrives, TheProgramFoldersDiskIsAFolderUnderEveryLetterThatLeadsIntoIt) {
  const fs::path copies = pos.env.driveC() / "COPIAS";
  fs::create_directories(copies);
  openToAnotherUser();
  fs::permissions(copies, fs::perms::all);
  const fs::path told = pos.env.writeFile("boxes.txt", "");
  fs::permissions(told, fs::perms::all);
  pos.write("UNIDAD.BCK", "C:\\COPIAS\r\n");
  const struct {
    const char* letter;
    fs::path folder;
  } cases[] = {{"t:", pos.folder()}, {"a:", pos.env.driveC()}, {"b:", pos.env.driveC()}, {"d:", pos.env.driveC()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.letter);
    pos.env.mapDevice(c.letter, c.folder);
    // The programs name their folder on drive C:, where RESTORE puts it back.
    std::string error;
    const auto named = maintenance::findProgramFolder(error);
    EXPECT_TRUE(named && named->windows == pos.programFolder().windows) << (named ? named->windows : error);
    {
      Boxes boxes([](const pf::MessageBoxRequest& box, int) {
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      EXPECT_TRUE(run<maintenance::BackupForm>("C:\\COPIAS"));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
    }
    EXPECT_TRUE(storedIn(copies / "COPIA.ZIP") == set) << "the whole set";
    pos.write("PXDatos.MDB", "damaged");
    {
      Boxes boxes;
      EXPECT_TRUE(run<maintenance::RestoreForm>("C:\\COPIAS"));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Restauración de copia: Restauración concluida"});
    }
    EXPECT_TRUE(PointOfSale::files(pos.folder()).at("PXDatos.MDB") == set.at("PXDatos.MDB"));
    fs::remove(copies / "COPIA.ZIP");
    std::ofstream(told, std::ios::trunc).close();
    ASSERT_EQ(testsupport::asOrdinaryUser([&] {
                backUpTelling(told, copies);
                return 0;
              }),
              0);
    EXPECT_EQ(testsupport::TestEnvironment::readFile(told), "Copia de seguridad: Copia concluida\nended, written\n")
        << "another user";
    EXPECT_TRUE(storedIn(copies / "COPIA.ZIP") == set) << "the whole set, by another user";
    fs::remove(copies / "COPIA.ZIP");
    fs::remove(pos.env.dosDevices() / c.letter);
  }
}

// The program folder's disk is the tree of drive C, the drive its name
// is on, and no folder that merely shares a parent with it: beside a letter
// of the folder that holds drive C's (y: -> ~, a Wine habit; b:, which
// sorts before c:; with z: -> / too) or one of the program folder itself
// that sorts before c:, a stick's drive (a: -> ~/usb, ~/media/usb0) with
// nothing mounted is asked for with the reason and takes nothing, and
// RESTORE reads nothing from under its mount point; C:\COPIAS still takes
// the copy with no disk asked for, under those letters too.
TEST_F(BackupDrives, TheProgramFoldersDiskIsDriveCsTreeWhateverOtherLetterHoldsIt) {
  const fs::path home = pos.env.root();
  const fs::path copies = pos.env.driveC() / "COPIAS";
  const struct {
    std::vector<std::pair<const char*, fs::path>> links;  // besides c: and a:
    fs::path stick;                                       // a:'s folder, where the stick is mounted
  } cases[] = {
      {{{"y:", home}}, home / "usb"},
      {{{"b:", home}}, home / "usb"},
      {{{"z:", "/"}, {"y:", home}}, home / "usb"},
      {{{"y:", home}}, home / "media" / "usb0"},
      {{{"b:", pos.folder()}}, home / "usb"},
  };
  const auto cancelDisks = [](const pf::MessageBoxRequest& box, int) {
    return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.links.front().first + (" -> " + c.links.front().second.string()) + ", a: -> " + c.stick.string());
    set = pos.fill();  // a row that failed may have restored last week's
    for (const auto& [name, folder] : c.links) pos.env.mapDevice(name, folder);
    pos.env.mapDevice("a:", c.stick);
    fs::create_directories(c.stick);
    {
      Boxes boxes(cancelDisks);
      EXPECT_FALSE(run<maintenance::BackupForm>("A:"));
      const auto shown = texts(boxes);
      EXPECT_EQ(shown.size() == 2 ? shown[0] : testing::PrintToString(shown), noDiskPrompt(c.stick));
      EXPECT_TRUE(!shown.empty() && shown.back().starts_with("Copia de seguridad: Ha ocurrido un error nº 5"));
    }
    EXPECT_TRUE(fs::is_empty(c.stick)) << "written under the empty mount point";
    zipctl_test::writeArchive(c.stick / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    {
      Boxes boxes(cancelDisks);
      EXPECT_FALSE(run<maintenance::RestoreForm>("A:"));
      EXPECT_TRUE(texts(boxes).at(0).starts_with(
          "Restauración de copia: Introduzca el último disco del conjunto de copias en la unidad A:. No hay ningún "
          "disco"))
          << texts(boxes)[0];
    }
    expectTheSetInPlace();
    fs::remove(c.stick / "COPIA.ZIP");
    {
      Boxes boxes(cancelDisks);
      EXPECT_TRUE(run<maintenance::BackupForm>("C:\\COPIAS"));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
    }
    EXPECT_TRUE(storedIn(copies / "COPIA.ZIP") == set) << "the whole set";
    // C:\COPIAS typed under a letter that holds it is drive C's tree all the
    // same: the missing folder is made and takes the whole set.
    for (const auto& [name, folder] : c.links) {
      const fs::path below = fs::weakly_canonical(copies).lexically_relative(fs::canonical(folder));
      if (below.empty() || *below.begin() == "..") continue;
      std::string typed = std::string(1, char(std::toupper(name[0]))) + ":\\" + below.string();
      std::replace(typed.begin(), typed.end(), '/', '\\');
      SCOPED_TRACE(typed);
      fs::remove_all(copies);
      Boxes boxes(cancelDisks);
      EXPECT_TRUE(run<maintenance::BackupForm>(typed));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
      EXPECT_TRUE(fs::exists(copies / "COPIA.ZIP") && storedIn(copies / "COPIA.ZIP") == set) << "the whole set";
    }
    fs::remove(copies / "COPIA.ZIP");
    for (const auto& [name, folder] : c.links) fs::remove(pos.env.dosDevices() / name);
  }
}

// A mount point once seen holding a stick is where removable disks are
// mounted from then on, in this copy and every later one, whatever the
// letters and TW_FOLDER_DRIVES say: one outside the usual places named in
// the setting (~/srv/usb, ~/usb with y: -> ~), one in drive C's folder (a:
// linked there, or C:\USB typed), one under ~/media. The first copy goes on
// the stick; with the stick out, BACKUP in the same process and in a later
// one asks for it with the reason and writes nothing there, and RESTORE
// reads nothing from under the mount point; each run after the first names
// the line of the memory that makes it so. The stick a folder bound over
// the mount point in a mount namespace of the child's own.
TEST_F(BackupDrives, AMountPointOnceSeenHoldingAStickTakesNoCopyWithoutOne) {
  const fs::path home = fs::canonical(pos.env.root());
  const fs::path driveC = home / "drive_c";
  const fs::path stick = home / "stick";
  const fs::path told = pos.env.writeFile("boxes.txt", "");
  pos.env.mapDevice("y:", home);
  const struct {
    fs::path link;  // a:'s folder; empty: no a:
    const char* typed;
    const char* folderDrives;
    fs::path mountPoint;
  } cases[] = {
      {home / "srv" / "usb", "A:", "A:", home / "srv" / "usb"},
      {home / "usb", "A:", "A:", home / "usb"},
      {driveC / "usb", "A:", nullptr, driveC / "usb"},
      {{}, "C:\\USB", nullptr, driveC / "usb"},
      {home / "media" / "usb0", "A:", "A:", home / "media" / "usb0"},
  };
  const std::string cancelled = kBackupCancelled;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mountPoint.string() + ", typed " + c.typed);
    fs::remove(pos.folder() / platform::zipctl::kMountMemoryFile);
    fs::remove(pos.env.dosDevices() / "a:");
    if (!c.link.empty()) pos.env.mapDevice("a:", c.link);
    fs::create_directories(c.mountPoint);
    fs::create_directories(stick);
    pos.write("UNIDAD.BCK", std::string(c.typed) + "\r\n");
    zipctl_test::FolderDrive drives(c.folderDrives);
    std::ofstream(told, std::ios::trunc).close();
    const int child = testsupport::inOwnMountNamespace([&] {
      if (::mount(stick.c_str(), c.mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return testsupport::kChildNotSetUp;
      backUpTelling(told, c.mountPoint);
      if (::umount2(c.mountPoint.c_str(), MNT_DETACH) != 0) return testsupport::kChildNotSetUp;
      backUpTelling(told, c.mountPoint);
      return 0;
    });
    if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("a mount namespace of the test's own");
    ASSERT_EQ(child, 0);
    // Each run after the first is told which line of the memory says so,
    // the one to take out where the drive is a folder.
    const fs::path memory = pos.folder() / platform::zipctl::kMountMemoryFile;
    std::istringstream lines(testsupport::TestEnvironment::readFile(memory));
    size_t number = 1;
    for (std::string line; std::getline(lines, line) && line != c.mountPoint.string();) ++number;
    const std::string asked =
        noDiskPrompt(c.mountPoint, c.folderDrives ? Empty::WhereDisksAreMounted : Empty::WhereDisksAreMountedUnnamed,
                     c.typed) +
        " Así lo recuerda la línea " + std::to_string(number) + " de " + memory.string() + " (\"" +
        c.mountPoint.string() +
        "\"), porque allí se vio un disco montado: si no es un disco sino una carpeta, quite "
        "esa línea.";
    EXPECT_EQ(testsupport::TestEnvironment::readFile(told), "Copia de seguridad: Copia concluida\nended, written\n" +
                                                                asked + "\n" + cancelled +
                                                                "\nnot ended, nothing written\n");
    EXPECT_TRUE(storedIn(stick / "COPIA.ZIP") == set) << "the whole set on the stick";
    fs::remove(stick / "COPIA.ZIP");
    {
      Boxes boxes([](const pf::MessageBoxRequest& box, int) {
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      EXPECT_FALSE(backUpUnshown()) << "a later run";
      EXPECT_EQ(texts(boxes), (std::vector<std::string>{asked, cancelled}));
    }
    EXPECT_TRUE(fs::is_empty(c.mountPoint)) << "written under the empty mount point";
    zipctl_test::writeArchive(c.mountPoint / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    {
      Boxes boxes([](const pf::MessageBoxRequest& box, int) {
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      maintenance::RestoreForm form(pos.programFolder());
      form.loadWindow();
      form.Ejecuta->click();
      EXPECT_NE(texts(boxes).at(0).find("En esa carpeta se montan los discos extraíbles"), std::string::npos)
          << texts(boxes)[0];
    }
    expectTheSetInPlace();
    fs::remove_all(c.mountPoint);
  }
}

// A drive typed with trailing dots or blanks names the folder without them,
// as on a Windows till: with a stick mounted at C:\USB, "C:\USB." puts the
// copy on the stick, and no folder "USB." appears on the hard disk beside it.
// The stick a folder bound over the mount point in a mount namespace of the
// child's own.
TEST_F(BackupDrives, ADriveTypedWithTrailingDotsOrBlanksIsTheFolderWithout) {
  const fs::path mountPoint = pos.env.driveC() / "USB";
  const fs::path stick = pos.env.root() / "stick";
  const fs::path told = pos.env.writeFile("boxes.txt", "");
  fs::create_directories(mountPoint);
  fs::create_directories(stick);
  for (const char* typed : {"C:\\USB.", "C:\\usb . .", "C:\\USB.\\"}) {
    SCOPED_TRACE(typed);
    pos.write("UNIDAD.BCK", std::string(typed) + "\r\n");
    std::ofstream(told, std::ios::trunc).close();
    const int child = testsupport::inOwnMountNamespace([&] {
      if (::mount(stick.c_str(), mountPoint.c_str(), nullptr, MS_BIND, nullptr) != 0)
        return testsupport::kChildNotSetUp;
      backUpTelling(told, mountPoint);
      return 0;
    });
    if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("a mount namespace of the test's own");
    ASSERT_EQ(child, 0);
    EXPECT_EQ(testsupport::TestEnvironment::readFile(told), "Copia de seguridad: Copia concluida\nended, written\n");
    EXPECT_TRUE(fs::exists(stick / "COPIA.ZIP") && storedIn(stick / "COPIA.ZIP") == set)
        << "the whole set on the stick";
    std::vector<std::string> onDriveC;
    for (const auto& entry : fs::directory_iterator(pos.env.driveC())) onDriveC.push_back(entry.path().filename());
    std::sort(onDriveC.begin(), onDriveC.end());
    EXPECT_EQ(onDriveC, (std::vector<std::string>{"TPV", "USB"}));
    EXPECT_TRUE(fs::is_empty(mountPoint)) << "written under the mount point";
    fs::remove(stick / "COPIA.ZIP");
  }
}

// A drive whose folder is where removable disks are mounted is no folder
// while none is mounted there, whatever TW_FOLDER_DRIVES says: a folder
// under /media that lies on the file system holding /media, or an empty
// mount point that /etc/fstab lists, or a folder below either, is asked for
// with the reason and takes nothing. A plain folder that the setting names
// still takes the copy. /media and /etc/fstab are the test's own in a
// mount namespace of the child; the till's user and another run BACKUP.
TEST_F(BackupDrives, WhereRemovableDisksAreMountedNoCopyIsTakenWithoutADiskWhateverTheSetting) {
  const fs::path media = pos.env.root() / "media";
  const fs::path listed = pos.env.root() / "stick";
  const fs::path fstab = pos.env.writeFile("fstab", "LABEL=TPV " + listed.string() + " vfat noauto,user 0 0\n");
  const fs::path told = driveAForAnotherUser(media);
  fs::create_directories(media);
  const bool root = ::geteuid() == 0;
  const struct {
    fs::path folder;  // as the drive's link names it
    fs::path holds;   // where its files land
    bool taken;
  } cases[] = {
      {"/media/usb0", media / "usb0", false},
      {"/media/usb0/COPIAS", media / "usb0" / "COPIAS", false},
      {listed, listed, false},
      {listed / "COPIAS", listed / "COPIAS", false},
      {pos.env.root() / "backups", pos.env.root() / "backups", true},
  };
  zipctl_test::FolderDrive named("A:");
  const int child = testsupport::inOwnMountNamespace([&] {
    if (!ownMediaAndFstab(media, fstab)) return testsupport::kChildNotSetUp;
    for (const auto& c : cases) {
      fs::create_directories(c.holds);
      for (fs::path open = c.holds; open != pos.env.root(); open = open.parent_path())
        fs::permissions(open, fs::perms::all);
      pos.env.mapDevice("a:", c.folder);
      backUpTelling(told, c.holds);
      fs::remove_all(c.holds);
      if (!root) continue;
      fs::create_directories(c.holds);
      fs::permissions(c.holds, fs::perms::all);
      testsupport::asOrdinaryUser([&] {
        backUpTelling(told, c.holds);
        return 0;
      });
      fs::remove_all(c.holds);
    }
    return 0;
  });
  if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("a mount namespace of the test's own");
  ASSERT_EQ(child, 0);
  std::string expected;
  for (const auto& c : cases) {
    const std::string run = c.taken ? "Copia de seguridad: Copia concluida\nended, written\n"
                                    : noDiskPrompt(c.folder, Empty::WhereDisksAreMounted) + "\n" + kBackupCancelled +
                                          "\nnot ended, nothing written\n";
    expected += root ? run + run : run;
  }
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told), expected);
}

// RESTORE reads a copy only from a disk in the drive: where removable disks
// are mounted and none is, a set lying on the hard disk under the empty
// mount point (left there by hand, or by a copy of an older version) is not
// the stick's, whatever TW_FOLDER_DRIVES says. The disk is asked for, saying
// why, and Cancel keeps the databases as they are; so is a folder of the
// hard disk till the setting names its drive, as for BACKUP. As root and as
// a normal user.
TEST_F(BackupDrives, WhereRemovableDisksAreMountedRestoreReadsNoCopyWithoutADiskWhateverTheSetting) {
  const fs::path media = pos.env.root() / "media";
  const fs::path listed = pos.env.root() / "stick";
  const fs::path fstab = pos.env.writeFile("fstab", "LABEL=TPV " + listed.string() + " vfat noauto,user 0 0\n");
  const fs::path told = driveAForAnotherUser(media);
  fs::create_directories(media);
  const bool root = ::geteuid() == 0;
  const struct {
    fs::path folder;  // as the drive's link names it
    fs::path holds;   // where last week's set lies
    const char* named;
    Empty empty;  // why the drive holds no disk
    bool read;
  } cases[] = {
      {"/media/usb0", media / "usb0", "A:", Empty::WhereDisksAreMounted, false},
      {"/media/usb0", media / "usb0", nullptr, Empty::WhereDisksAreMountedUnnamed, false},
      {"/media/usb0/COPIAS", media / "usb0" / "COPIAS", "A:", Empty::WhereDisksAreMounted, false},
      {listed, listed, "A:", Empty::WhereDisksAreMounted, false},
      {pos.env.root() / "backups", pos.env.root() / "backups", nullptr, Empty::MayBeAFolder, false},
      {pos.env.root() / "backups", pos.env.root() / "backups", "A:", Empty::MayBeAFolder, true},
  };
  const auto restoreTelling = [&] {
    // Whoever ran last left the file as its own.
    fs::remove(pos.folder() / "PXDatos.MDB");
    fs::permissions(pos.write("PXDatos.MDB", "this week"), fs::perms::all);
    std::ofstream shown(told, std::ios::app);
    {
      Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
        shown << box.title << ": " << box.prompt << "\n" << std::flush;
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      maintenance::RestoreForm form(pos.programFolder());
      form.loadWindow();
      form.Ejecuta->click();
    }
    shown << testsupport::TestEnvironment::readFile(pos.folder() / "PXDatos.MDB") << "\n";
    return 0;
  };
  const int child = testsupport::inOwnMountNamespace([&] {
    if (!ownMediaAndFstab(media, fstab)) return testsupport::kChildNotSetUp;
    for (const auto& c : cases) {
      zipctl_test::FolderDrive named(c.named);
      fs::create_directories(c.holds);
      zipctl_test::writeArchive(c.holds / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
      for (fs::path open = c.holds / "COPIA.ZIP"; open != pos.env.root(); open = open.parent_path())
        fs::permissions(open, fs::perms::all);
      pos.env.mapDevice("a:", c.folder);
      restoreTelling();
      if (root) testsupport::asOrdinaryUser(restoreTelling);
      fs::remove_all(c.holds);
    }
    return 0;
  });
  if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("a mount namespace of the test's own");
  ASSERT_EQ(child, 0);
  std::string expected;
  for (const auto& c : cases) {
    // Why BACKUP's box asks for the disk, said the same way.
    const std::string backupBox = noDiskPrompt(c.folder, c.empty);
    const std::string why = backupBox.substr(backupBox.find("No hay"));
    const std::string run =
        c.read ? "Restauración de copia: Restauración concluida\nlast week\n"
               : "Restauración de copia: Introduzca el último disco del conjunto de copias en la unidad A:. " + why +
                     "\nRestauración de copia: Ha ocurrido un error nº 6. " + why + "\nthis week\n";
    expected += root ? run + run : run;
  }
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told), expected);
}

// The program folder's drive is the hard disk, one disk only: a copy that
// does not fit there, on a nearly full disk or in the size TW_VOLUME_SIZE
// gives a disk, is told as a full folder, naming it, and never asks for a
// second disk in the same folder; last week's copy stays there. A drive
// named as a folder may have its link or stick swapped: it asks for the
// next disk, saying that the first is full, and again, saying that the full
// one is still there, till Cancel keeps last week's copy. As a normal user, C:\COPIAS and the named
// drive's folder loop-mounted ext4 disks nearly full.
TEST_F(BackupDrives, AFolderTheCopyDoesNotFitIsToldFullByNameAndKeepsLastWeeksCopy) {
  const fs::path copies = pos.env.driveC() / "COPIAS";
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(300000, 21));
  set = pos.fill();
  const fs::path backups = pos.env.root() / "backups";
  const fs::path told = driveAForAnotherUser(backups);
  const std::string noSecondDisk = " y una carpeta no admite un segundo disco.\n";
  const std::string full = ": Disco lleno. La copia no cabe entera en esa carpeta,";
  const std::string failed = "Copia de seguridad: Ha ocurrido un error nº 4. ";
  const std::string stillIn =
      "Copia de seguridad: Introduzca disco 2 en la unidad A:. En la unidad sigue el disco 1 "
      "de esta copia, ya lleno (carpeta " +
      backups.string() +
      "): cámbielo por otro y pulse Aceptar. Si la unidad es una carpeta de este ordenador, no "
      "admite un segundo disco: pulse Cancelar y la copia anterior quedará como estaba.\n";
  const struct {
    const char* typed;
    const char* volume;        // TW_VOLUME_SIZE
    const char* folderDrives;  // TW_FOLDER_DRIVES
    fs::path folder;           // where the copy goes
    std::string shown;         // the boxes
  } cases[] = {
      {"C:\\COPIAS", nullptr, nullptr, copies, failed + copies.string() + full + noSecondDisk},
      {"C:\\COPIAS\\SEMANA", nullptr, nullptr, copies / "SEMANA",
       failed + (copies / "SEMANA").string() + full + noSecondDisk},
      {"C:\\COPIAS", "40000", nullptr, copies,
       failed + copies.string() + ": la copia no cabe en los 40000 bytes que TW_VOLUME_SIZE da a cada disco," +
           noSecondDisk},
      {"A:", nullptr, "A:", backups, nextFolderDiskPrompt(2, backups) + "\n" + stillIn + kBackupCancelled + "\n"},
  };
  // The child's result: a bit for each run that ended the program, and one
  // for each folder left with last week's copy alone.
  const int child = testsupport::onLoopDisks({copies, backups}, 1 << 20, "ext4", [&] {
    std::ofstream shown(told, std::ios::trunc);
    // A disk asked for again is not given (nor the tenth box).
    Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
      shown << box.title << ": " << box.prompt << "\n";
      return int(box.prompt.find("sigue el disco") != std::string::npos || call >= 10 ? pf::vbCancel : pf::vbOK);
    });
    for (const auto& c : cases) {
      fs::create_directories(c.folder);
      zipctl_test::writeArchive(c.folder / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    }
    // Read once all are written: two rows share C:\COPIAS, whose second
    // copy may bear a later time.
    std::vector<std::string> lastWeeks;
    for (const auto& c : cases) lastWeeks.push_back(testsupport::TestEnvironment::readFile(c.folder / "COPIA.ZIP"));
    for (const fs::path& disk : {copies, backups}) zipctl_test::leaveFree(disk, 64 << 10);
    int result = 0;
    for (size_t i = 0; i < std::size(cases); ++i) {
      const auto& c = cases[i];
      zipctl_test::FolderDrive drives(c.folderDrives);
      const Variables volume(
          {{platform::zipctl::kVolumeSizeVariable, c.volume ? std::optional<std::string>(c.volume) : std::nullopt}});
      pos.write("UNIDAD.BCK", std::string(c.typed) + "\r\n");
      shown << "-- " << c.typed << "\n";
      if (backUpUnshown()) result |= 1 << (2 * i);
      if (testsupport::TestEnvironment::readFile(c.folder / "COPIA.ZIP") == lastWeeks[i] &&
          !fs::exists(platform::zipctl::RemovableMedium::partName(c.folder / "COPIA.ZIP")))
        result |= 2 << (2 * i);
    }
    return result;
  });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  EXPECT_EQ(child, 2 | 8 | 32 | 128) << "odd bits: a copy ended the program; even: last week's copy not kept";
  std::string expected;
  for (const auto& c : cases) expected += std::string("-- ") + c.typed + "\n" + c.shown;
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told), expected);
  EXPECT_TRUE(eventRows(pos.folder()).empty());
}

// RESTORE from a folder of the program folder's drive that holds no copy,
// or a file that is no archive, says so at once: that drive has no other
// disk to put in.
TEST_F(BackupDrives, RestoreFromAFolderWithoutACopySaysSoWithoutAskingForADisk) {
  const fs::path copies = pos.env.driveC() / "COPIAS";
  const auto noCopy = [](const fs::path& folder) {
    return "Ha ocurrido un error nº 6. En la carpeta " + folder.string() + " no hay ninguna copia: falta COPIA.ZIP.";
  };
  const auto notACopy = [](const fs::path& folder) {
    return "Ha ocurrido un error nº 7. " + (folder / "COPIA.ZIP").string() +
           " no es una copia de seguridad, o está dañada.";
  };
  const struct {
    const char* what;
    const char* held;  // COPIA.ZIP's bytes; null: no folder, empty: an empty folder
    std::string shown;
  } cases[] = {
      {"a folder not there", nullptr, noCopy(copies)},
      {"an empty folder", "", noCopy(copies)},
      {"a text", "not an archive", notACopy(copies)},
      {"a zip cut short", "PK\x03\x04 cut", notACopy(copies)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(copies);
    if (c.held) fs::create_directories(copies);
    if (c.held && *c.held) pos.env.writeFile("drive_c/COPIAS/COPIA.ZIP", c.held);
    Boxes boxes([](const pf::MessageBoxRequest& box, int) {
      return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
    });
    EXPECT_FALSE(run<maintenance::RestoreForm>("C:\\COPIAS"));
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Restauración de copia: " + c.shown});
    expectTheSetInPlace();
  }
}

// A drive named as a folder may have its link or its stick swapped: RESTORE
// asks for the last disk when the folder holds no copy, or a file that is
// not the last disk of one, saying which, and Cancel says it again.
TEST_F(BackupDrives, RestoreFromANamedFolderWithoutACopyAsksForTheLastDiskSayingWhy) {
  const fs::path backups = pos.env.root() / "backups";
  fs::create_directories(backups);
  pos.env.mapDevice("a:", backups);
  zipctl_test::FolderDrive drives("A:");
  const std::string asked =
      "Restauración de copia: Introduzca el último disco del conjunto de copias en la unidad A:. ";
  const struct {
    const char* held;  // COPIA.ZIP's bytes; null: none
    std::string why;
    int result;
  } cases[] = {
      {nullptr, "En la carpeta " + backups.string() + " no hay ninguna copia: falta COPIA.ZIP.", 6},
      {"not an archive", (backups / "COPIA.ZIP").string() + " no es el último disco de una copia de seguridad.", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.why);
    fs::remove(backups / "COPIA.ZIP");
    if (c.held) pos.env.writeFile("backups/COPIA.ZIP", c.held);
    Boxes boxes([](const pf::MessageBoxRequest& box, int) {
      return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
    });
    EXPECT_FALSE(run<maintenance::RestoreForm>("A:"));
    EXPECT_EQ(texts(boxes), (std::vector<std::string>{asked + c.why, "Restauración de copia: Ha ocurrido un error nº " +
                                                                         std::to_string(c.result) + ". " + c.why}));
  }
}

// A folder of the program folder's drive that is not there yet is made for
// the copy, and only there: a removable drive's empty mount point takes
// nothing.
TEST_F(BackupDrives, AFolderOfTheProgramFoldersDriveIsMadeForTheCopyButNeverOnAnEmptyMountPoint) {
  const fs::path mountPoint = pos.env.root() / "usb0";
  fs::create_directories(mountPoint);
  const struct {
    const char* typed;
    fs::path folder;  // where the copy goes
  } made[] = {
      {"C:\\COPIAS", pos.env.driveC() / "COPIAS"},
      {"C:\\COPIAS\\SEMANA", pos.env.driveC() / "COPIAS" / "SEMANA"},
  };
  for (const auto& c : made) {
    SCOPED_TRACE(c.typed);
    fs::remove_all(pos.env.driveC() / "COPIAS");
    Boxes boxes;
    EXPECT_TRUE(run<maintenance::BackupForm>(c.typed));
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
    EXPECT_TRUE(storedIn(c.folder / "COPIA.ZIP") == set) << "the whole set";
  }
  pos.env.mapDevice("a:", mountPoint);
  Boxes boxes([](const pf::MessageBoxRequest& box, int) {
    return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
  });
  EXPECT_FALSE(run<maintenance::BackupForm>("A:\\COPIAS"));
  EXPECT_EQ(texts(boxes),
            (std::vector<std::string>{noDiskPrompt(mountPoint, Empty::MayBeAFolder, "A:\\COPIAS"), kBackupCancelled}));
  EXPECT_TRUE(fs::is_empty(mountPoint));
}

// The drive box shows the drive typed whole, a folder drive's path too: it
// keeps its place and widens to the right for a longer text, within the
// window.
TEST_F(BackupDrives, TheDriveBoxShowsAFolderDriveWhole) {
  const auto check = [&](auto& form, const std::string& typed, const char* name) {
    pos.write("UNIDAD.BCK", typed + "\r\n");
    form.loadWindow();
    form.show();
    const QLineEdit& box = *form.DISCO;
    const int frame = box.style()->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, &box);
    // What a line edit keeps for its text: its width less the frame and a margin of 2 pixels each side.
    EXPECT_LE(box.fontMetrics().horizontalAdvance(box.text()), box.width() - 2 * frame - 4) << typed;
    EXPECT_LE(box.geometry().right(), form.width()) << typed;
    picture(form, std::string(name) + "-drive-" + (typed.size() > 2 ? "folder" : "letter"));
    return box.geometry();
  };
  for (const std::string typed : {"A:", "C:\\COPIAS", "C:\\COPIAS\\SEMANA"}) {
    maintenance::BackupForm backup(pos.programFolder());
    const QRect backupBox = check(backup, typed, "backup");
    maintenance::RestoreForm restore(pos.programFolder());
    const QRect restoreBox = check(restore, typed, "restore");
    // Its place, and for a drive letter its size, as the window gives them.
    EXPECT_EQ(backupBox.topLeft(), QPoint(437, 223));
    EXPECT_EQ(restoreBox.topLeft(), QPoint(503, 219));
    if (typed == "A:") {
      EXPECT_EQ(backupBox.size(), QSize(57, 29));
      EXPECT_EQ(restoreBox.size(), QSize(73, 30));
    }
  }
}

// With the program folder, or the log alone, read-only for the till's user,
// each box says in the system's words what could not be written and what
// it means: the drive typed serves for this copy but is not remembered; the
// copy and the restore are done, but not logged. As a normal user (read-only
// to its owner too, who may be the one), the drive a folder named as one.
TEST_F(BackupDrives, AProgramFolderThatRefusesTheUserIsToldByNameAndTheCopyIsDone) {
  const fs::path backups = pos.env.root() / "backups";
  fs::create_directories(backups);
  fs::permissions(backups, fs::perms::all);
  const fs::path told = driveAForAnotherUser(backups);
  zipctl_test::FolderDrive named("A:");
  const fs::path folder = pos.folder();
  const std::string log = (folder / "SUCESOS.MDB").string();
  const std::string notLogged = " está hecha, pero no ha quedado anotada en el registro de sucesos.";
  constexpr auto kReadable = fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                             fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec;
  const struct {
    const char* what;
    fs::path readOnly;  // made read-only to everyone
    std::vector<std::string> boxes;
  } cases[] = {
      {"the program folder",
       folder,
       {"Copia de seguridad: No se puede guardar la unidad en '" + (folder / "UNIDAD.BCK").string() +
            "', porque la carpeta '" + folder.string() +
            "' no admite escritura (Permiso denegado). La unidad escrita sirve para esta vez, pero no queda "
            "recordada para la próxima.",
        "Copia de seguridad: Copia concluida",
        "Copia de seguridad: Ha ocurrido un error 3000. No se puede escribir en '" + log + "', porque la carpeta '" +
            folder.string() + "' no admite escritura (Permiso denegado): la copia" + notLogged}},
      {"the log",
       log,
       {"Copia de seguridad: Copia concluida",
        "Copia de seguridad: Ha ocurrido un error 3000. No se puede escribir en '" + log + "', porque el archivo '" +
            log + "' no admite escritura (Permiso denegado): la copia" + notLogged,
        "Restauración de copia: Restauración concluida",
        "Restauración de copia: Ha ocurrido un error 3000. No se puede escribir en '" + log + "', porque el archivo '" +
            log + "' no admite escritura (Permiso denegado): la restauración" + notLogged}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::ofstream(told, std::ios::trunc).close();
    fs::remove(backups / "COPIA.ZIP");
    const std::vector<std::string> rows = eventRows(folder);
    fs::permissions(c.readOnly, kReadable);
    const int child = testsupport::asOrdinaryUser([&] {
      std::ofstream shown(told, std::ios::app);
      Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
        shown << box.title << ": " << box.prompt << "\n" << std::flush;
        return int(pf::vbOK);
      });
      // The drive typed anew, as a person does before pressing the button.
      maintenance::BackupForm backup(pos.programFolder());
      backup.loadWindow();
      backup.DISCO->setText("A:");
      emit backup.DISCO->textEdited("A:");
      backup.Ejecuta->click();
      if (!backup.ended()) return 1;
      // Only a restore into a folder it may write.
      if (c.readOnly == folder) return 0;
      maintenance::RestoreForm restore(pos.programFolder());
      restore.loadWindow();
      restore.Ejecuta->click();
      return restore.ended() ? 2 : 0;
    });
    fs::permissions(c.readOnly, fs::perms::all);
    if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("a user other than root");
    EXPECT_EQ(child, 0) << "1: the copy did not end the program; 2: the restore did, not logged";
    std::string expected;
    for (const auto& box : c.boxes) expected += box + "\n";
    EXPECT_EQ(testsupport::TestEnvironment::readFile(told), expected);
    EXPECT_TRUE(storedIn(backups / "COPIA.ZIP") == set) << "the whole set";
    EXPECT_EQ(eventRows(folder), rows) << "nothing logged";
  }
}

// A stick is pulled the moment the box shows, without unmounting: at each
// "Introduzca disco n" the disk before, at "Copia concluida" the last. Each
// disk, read as it lay on its device then (the system's write-back comes
// much later), holds its segment of the new copy, as it does once
// unmounted; nothing of last week's copy or of a segment half-named is left.
// The same for a drive named as a folder on a disk of its own.
TEST_F(BackupDrives, AStickPulledAtEachBoxHoldsTheDiskOfTheCopyItTells) {
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(100000, 7));
  set = pos.fill();
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path pulls = pos.env.root() / "pulls";
  fs::create_directories(pulls);
  fs::permissions(pulls, fs::perms::all);
  const fs::path told = driveAForAnotherUser(mountPoint);
  constexpr const char* kLastWeek = "last week's copy";
  const struct {
    const char* what;
    const char* volume;  // TW_VOLUME_SIZE
    size_t disks;        // at least, as the copy asks for them
  } cases[] = {{"one stick", nullptr, 1}, {"a set of three", "40000", 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<fs::path> sticks;
    for (size_t k = 0; k < 4; ++k) sticks.push_back(pos.env.root() / (std::string("stick") + char('1' + k)));
    const Variables volume(
        {{platform::zipctl::kVolumeSizeVariable, c.volume ? std::optional<std::string>(c.volume) : std::nullopt}});
    // The child's result: the number of disks written, or 100 more for a
    // pull that could not be imaged.
    const int child = testsupport::inOneDrive(
        mountPoint, sticks, 4 << 20, "ext4", testsupport::LoopDevices::Same, [&](testsupport::OneDrive& drive) {
          for (int k = 3; k >= 0; --k)
            if (!drive.insert(k) || !(std::ofstream(mountPoint / "COPIA.ZIP") << kLastWeek))
              return testsupport::kChildNotSetUp;
          // Last week's copies were on their sticks long before.
          ::sync();
          int inDrive = 0, unread = 0;
          const auto pull = [&] {
            if (!testsupport::imageAsItLies(sticks[size_t(inDrive)], pulls / ("disk" + std::to_string(inDrive + 1))))
              unread = 100;
          };
          std::ofstream shown(told, std::ios::trunc);
          Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
            shown << box.title << ": " << box.prompt << "\n";
            if (box.prompt == "Copia concluida") pull();
            if (!box.prompt.starts_with("Introduzca") || inDrive == 3) return int(asks(box) ? pf::vbCancel : pf::vbOK);
            pull();
            return int(drive.insert(++inDrive) ? pf::vbOK : pf::vbCancel);
          });
          return backUpUnshown() ? inDrive + 1 + unread : 0;
        });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    ASSERT_GE(child, int(c.disks)) << testsupport::TestEnvironment::readFile(told);
    ASSERT_LT(child, 100) << "a pull that could not be imaged";
    for (int d = 0; d < child; ++d) {
      const fs::path pulled = pulls / ("disk" + std::to_string(d + 1) + ".files");
      ASSERT_EQ(testsupport::filesOfImage(pulls / ("disk" + std::to_string(d + 1)), "ext4", pulled), 0);
      EXPECT_EQ(listing(pulled), listing(sticks[size_t(d)])) << "disk " << d + 1;
      EXPECT_TRUE(PointOfSale::files(pulled) == PointOfSale::files(sticks[size_t(d)])) << "disk " << d + 1;
      EXPECT_NE(testsupport::TestEnvironment::readFile(pulled / "COPIA.ZIP"), kLastWeek) << "disk " << d + 1;
    }
    if (child == 1 && PointOfSale::files(pulls / "disk1.files") == PointOfSale::files(sticks[0])) {
      EXPECT_TRUE(storedIn(pulls / "disk1.files" / "COPIA.ZIP") == set);
    }
  }
}

// A drive named as a folder on a disk of its own, that disk's image taken
// as it lies at "Copia concluida": its folder holds the new copy.
TEST_F(BackupDrives, AFolderDriveOnADiskOfItsOwnHoldsTheCopyAtTheBox) {
  const fs::path disk = pos.env.root() / "backups";
  const fs::path folder = disk / "COPIAS";
  const fs::path image = pos.env.root() / "pulls" / "backups";
  fs::create_directories(image.parent_path());
  fs::permissions(image.parent_path(), fs::perms::all);
  const fs::path told = driveAForAnotherUser(folder);
  zipctl_test::FolderDrive named("A:");
  const int child = testsupport::onLoopDisks({disk}, 4 << 20, "ext4", [&] {
    fs::create_directories(folder);
    zipctl_test::writeArchive(folder / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    ::sync();
    int imaged = 0;
    std::ofstream shown(told, std::ios::trunc);
    Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
      shown << box.title << ": " << box.prompt << "\n";
      if (box.prompt == "Copia concluida" && testsupport::imageAsItLies(disk, image)) imaged = 2;
      return int(asks(box) ? pf::vbCancel : pf::vbOK);
    });
    return (backUpUnshown() ? 1 : 0) | imaged;
  });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  ASSERT_EQ(child, 3) << testsupport::TestEnvironment::readFile(told);
  const fs::path pulled = pos.env.root() / "pulled";
  ASSERT_EQ(testsupport::filesOfImage(image, "ext4", pulled), 0);
  EXPECT_TRUE(storedIn(pulled / "COPIAS" / "COPIA.ZIP") == set);
  EXPECT_FALSE(fs::exists(platform::zipctl::RemovableMedium::partName(pulled / "COPIAS" / "COPIA.ZIP")));
}

// BACKUP killed after it made room on the stick (last week's copy off it,
// the new one not yet named there), and the machine restarted, its temp
// folder emptied: last week's copy waited whole beside the program folder,
// and the next run gives it back to the stick before anything else. RESTORE
// then brings last week's set back; BACKUP writes the new copy and leaves
// nothing of the old one on the hard disk.
TEST_F(BackupDrives, ABackupKilledAfterItMadeRoomGivesLastWeeksCopyBackAtTheNextRun) {
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path temp = pos.env.root() / "temp";
  fs::create_directories(temp);
  fs::permissions(temp, fs::perms::all);
  const Variables tempFolder({{"TMPDIR", temp.string()}});
  const fs::path told = driveAForAnotherUser(mountPoint);
  const std::string lastWeeksPicture = zipctl_test::noise(2 << 20, 1), newPicture = zipctl_test::noise(3 << 20, 2);
  const std::string pictureName = fs::relative(changedPicture(), pos.folder()).string();
  // The archives below `folder` whose picture is last week's.
  const auto lastWeeksCopies = [&](const fs::path& folder) {
    int copies = 0;
    for (const auto& entry : fs::recursive_directory_iterator(folder)) try {
        if (entry.is_regular_file() && storedIn(entry.path())[pictureName] == lastWeeksPicture) ++copies;
      } catch (const std::exception&) {
        // Not an archive.
      }
    return copies;
  };
  // What the child's result holds besides kLastWeek and kKilled.
  constexpr int kStickEmpty = 4, kNextRunEnded = 8;
  for (const bool restoreNext : {true, false}) {
    SCOPED_TRACE(restoreNext ? "RESTORE next" : "BACKUP next");
    const int child = backUpKilledThen(mountPoint, told, lastWeeksPicture, newPicture, [&] {
      const int empty = fs::exists(mountPoint / "COPIA.ZIP") ? 0 : kStickEmpty;
      for (const auto& entry : fs::directory_iterator(temp)) fs::remove_all(entry.path());
      if (!restoreNext) return empty | (backUpUnshown() ? kNextRunEnded : 0);
      maintenance::RestoreForm form(pos.programFolder());
      form.loadWindow();
      form.Ejecuta->click();
      return empty | (form.ended() ? kNextRunEnded : 0);
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child, kLastWeek | kKilled | kStickEmpty | kNextRunEnded) << testsupport::TestEnvironment::readFile(told);
    const fs::path stick = pos.env.root() / "stick" / "COPIA.ZIP";
    if (restoreNext) {
      EXPECT_TRUE(testsupport::TestEnvironment::readFile(changedPicture()) == lastWeeksPicture)
          << "last week's set back";
      EXPECT_EQ(lastWeeksCopies(stick.parent_path()), 1) << "last week's copy back on the stick";
    } else {
      set[pictureName] = newPicture;
      EXPECT_TRUE(fs::exists(stick) && storedIn(stick) == set);
      EXPECT_EQ(lastWeeksCopies(pos.env.driveC()) + lastWeeksCopies(temp), 0) << "last week's copy left behind";
    }
  }
}

// BACKUP killed before it named a segment that fitted beside last week's
// copy leaves that segment begun on the stick, hidden. The next BACKUP
// begins its own in its place: the room it takes counts as free, and the
// copy that fits the stick is written there whole, no second disk asked for.
TEST_F(BackupDrives, ASegmentLeftBegunByAKilledBackupLeavesItsRoomToTheNext) {
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path told = driveAForAnotherUser(mountPoint);
  const std::string thisWeeksPicture = zipctl_test::noise(5 << 19, 2);
  // What the child's result holds besides kLastWeek and kKilled.
  constexpr int kBesideIt = 4, kNextRunEnded = 8;
  const int child = backUpKilledThen(mountPoint, told, zipctl_test::noise(1 << 20, 1), thisWeeksPicture, [&] {
    const fs::path part = platform::zipctl::RemovableMedium::partName(mountPoint / "COPIA.ZIP");
    const bool beside = fs::exists(mountPoint / "COPIA.ZIP") && fs::file_size(part) > (2 << 20);
    return (beside ? kBesideIt : 0) | (backUpUnshown() ? kNextRunEnded : 0);
  });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  EXPECT_EQ(child, kLastWeek | kKilled | kBesideIt | kNextRunEnded) << testsupport::TestEnvironment::readFile(told);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(told),
            "Copia de seguridad: Copia concluida\n--\nCopia de seguridad: Copia concluida\n");
  set[fs::relative(changedPicture(), pos.folder()).string()] = thisWeeksPicture;
  EXPECT_TRUE(storedIn(pos.env.root() / "stick" / "COPIA.ZIP") == set);
}

// A copy over two sticks killed while it asks for disk 2 (a power cut, the
// window closed), or while its cancel gives the first stick back last
// week's copy: that stick holds the new copy's first disk, a set that can
// never be whole, or nothing, and last week's copy of it waits beside the
// program folder. The next RESTORE or BACKUP puts it back on that stick
// first: RESTORE then brings last week's set back, and a BACKUP cancelled
// at disk 2 leaves last week's copy as it was, as it says.
TEST_F(BackupDrives, ACopyKilledAfterItsFirstDiskGivesThatStickItsOldCopyBackAtTheNextRun) {
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path told = driveAForAnotherUser(mountPoint);
  enum class KillAt { TheBox, TheSegmentsRemoval, TheSegmentMakingWay, TheOldCopyTakingItsName };
  const struct {
    const char* what;
    KillAt kill;
    const char* volume;  // TW_VOLUME_SIZE; none: the copy fills the first stick
    bool restoreNext;
  } cases[] = {
      {"at the box, RESTORE next", KillAt::TheBox, "200000", true},
      {"at the box, BACKUP next", KillAt::TheBox, "200000", false},
      {"at the box, the stick filled, RESTORE next", KillAt::TheBox, nullptr, true},
      {"cancelled, at the segment's removal", KillAt::TheSegmentsRemoval, "200000", true},
      {"cancelled, as the segment makes way", KillAt::TheSegmentMakingWay, "200000", true},
      {"cancelled, as the old copy takes its name", KillAt::TheOldCopyTakingItsName, nullptr, true},
  };
  // What the child's result holds besides kLastWeek and kKilled.
  constexpr int kNextRunEnded = 4;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::string lastWeeksPicture = zipctl_test::noise(c.volume ? 20000 : 3 << 19, 1);
    const std::string thisWeeksPicture = zipctl_test::noise(c.volume ? 300000 : 5 << 20, 2);
    const Variables volume(
        {{platform::zipctl::kVolumeSizeVariable, c.volume ? std::optional<std::string>(c.volume) : std::nullopt}});
    // Killed at the box for disk 2, or once it is cancelled.
    const Kill kill{[] {},
                    [&](const pf::MessageBoxRequest& box) {
                      if (!box.prompt.starts_with("Introduzca disco 2")) return;
                      switch (c.kill) {
                        case KillAt::TheBox:
                          ::kill(::getpid(), SIGKILL);
                          break;
                        case KillAt::TheSegmentsRemoval:
                          killAtUnlink("COPIA.ZIP");
                          break;
                        case KillAt::TheSegmentMakingWay:
                          killAtRename("COPIA.ZIP", ".COPIA.ZIP.part");
                          break;
                        case KillAt::TheOldCopyTakingItsName:
                          killAtRename(".COPIA.ZIP.part", "COPIA.ZIP");
                          break;
                      }
                    }};
    const int child = backUpKilledThen(
        mountPoint, told, lastWeeksPicture, thisWeeksPicture,
        [&] {
          if (!c.restoreNext) return backUpUnshown() ? kNextRunEnded : 0;
          maintenance::RestoreForm form(pos.programFolder());
          form.loadWindow();
          form.Ejecuta->click();
          return form.ended() ? kNextRunEnded : 0;
        },
        kill, {pos.env.root() / "stick1", pos.env.root() / "stick2"}, 4 << 20);
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    const std::string shown = testsupport::TestEnvironment::readFile(told);
    set[fs::relative(changedPicture(), pos.folder()).string()] = lastWeeksPicture;
    const fs::path stick = pos.env.root() / "stick1" / "COPIA.ZIP";
    bool lastWeeksOnTheStick = false;
    try {
      lastWeeksOnTheStick = storedIn(stick) == set;
    } catch (const std::exception&) {
      // A disk of a set, or no archive.
    }
    EXPECT_TRUE(lastWeeksOnTheStick) << shown;
    EXPECT_FALSE(fs::exists(platform::zipctl::RemovableMedium::partName(stick)));
    const fs::path kept = maintenance::oldCopiesFolderFor(pos.folder());
    EXPECT_TRUE(!fs::exists(kept) || fs::is_empty(kept)) << "last week's copy left on the hard disk";
    // Where the segment goes only as the old copy takes its place, there
    // is no removal to be killed at.
    const int killedBit = c.kill == KillAt::TheSegmentsRemoval ? child & kKilled : kKilled;
    if (c.restoreNext) {
      EXPECT_EQ(child, kLastWeek | killedBit | kNextRunEnded) << shown;
      EXPECT_TRUE(testsupport::TestEnvironment::readFile(changedPicture()) == lastWeeksPicture) << "last week's set";
    } else {
      EXPECT_EQ(child, kLastWeek | kKilled) << shown;
      EXPECT_EQ(shown.substr(shown.find("--\n")),
                std::string("--\nCopia de seguridad: Introduzca disco 2 en la unidad A:\n") + kBackupCancelled + "\n");
    }
  }
}

// A stick pulled while the box asks whether last week's copy may go with no
// copy of it kept (the hard disk cannot take one) holds last week's copy
// whole: nothing of it went before the answer. Cancel leaves the stick as
// it was; OK lets it go for the new copy.
TEST_F(BackupDrives, AStickPulledAtTheOldCopysBoxHoldsLastWeeksCopyWhole) {
  const fs::path mountPoint = pos.env.root() / "usb0";
  const fs::path told = driveAForAnotherUser(mountPoint);
  const fs::path pulled = pos.env.root() / "pulled";
  fs::create_directories(pulled);
  fs::permissions(pulled, fs::perms::all);
  // No folder can be made where the old copies are kept.
  pos.env.writeFile(fs::relative(maintenance::oldCopiesFolderFor(pos.folder()), pos.env.root()), "in the way");
  const std::string lastWeeksPicture = zipctl_test::noise(2 << 20, 1);
  const std::string thisWeeksPicture = zipctl_test::noise(3 << 20, 2);
  const std::string pictureName = fs::relative(changedPicture(), pos.folder()).string();
  for (const bool letItGo : {false, true}) {
    SCOPED_TRACE(letItGo ? "OK" : "Cancel");
    const fs::path image = pulled / (letItGo ? "ok" : "cancel");
    // The child's result: a bit for the stick imaged at the box, one for each run that ended the program.
    constexpr int kImaged = 1, kLastWeek = 2, kThisWeek = 4;
    const int child = testsupport::inOneDrive(
        mountPoint, {pos.env.root() / "stick"}, 6 << 20, "ext4", testsupport::LoopDevices::Same,
        [&](testsupport::OneDrive& drive) {
          std::ofstream shown(told, std::ios::trunc);
          int result = 0;
          Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
            shown << box.title << ": " << box.prompt << "\n" << std::flush;
            if (box.title != platform::zipctl::ArchiveWriter::kOldCopyTitle)
              return int(asks(box) ? pf::vbCancel : pf::vbOK);
            if (testsupport::imageAsItLies(pos.env.root() / "stick", image)) result |= kImaged;
            return int(letItGo ? pf::vbOK : pf::vbCancel);
          });
          if (!drive.insert(0)) return testsupport::kChildNotSetUp;
          std::ofstream(changedPicture(), std::ios::binary | std::ios::trunc) << lastWeeksPicture;
          if (backUpUnshown()) result |= kLastWeek;
          // Last week's copy was on the stick long before.
          ::sync();
          std::ofstream(changedPicture(), std::ios::binary | std::ios::trunc) << thisWeeksPicture;
          if (backUpUnshown()) result |= kThisWeek;
          return result;
        });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    const std::string shown = testsupport::TestEnvironment::readFile(told);
    ASSERT_EQ(child, kImaged | kLastWeek | (letItGo ? kThisWeek : 0)) << shown;
    const fs::path atTheBox = pos.env.root() / ("at-the-box-" + std::string(letItGo ? "ok" : "cancel"));
    ASSERT_EQ(testsupport::filesOfImage(image, "ext4", atTheBox), 0);
    auto lastWeeks = set, thisWeeks = set;
    lastWeeks[pictureName] = lastWeeksPicture;
    thisWeeks[pictureName] = thisWeeksPicture;
    EXPECT_TRUE(storedIn(atTheBox / "COPIA.ZIP") == lastWeeks) << "pulled at the box";
    const fs::path stick = pos.env.root() / "stick" / "COPIA.ZIP";
    EXPECT_TRUE(storedIn(stick) == (letItGo ? thisWeeks : lastWeeks)) << shown;
    EXPECT_FALSE(fs::exists(platform::zipctl::RemovableMedium::partName(stick)));
  }
}
