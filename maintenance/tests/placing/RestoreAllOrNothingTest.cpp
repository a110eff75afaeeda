#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

#include "maintenance/app/BackupForm.h"
#include "maintenance/app/NightSaveForm.h"
#include "maintenance/app/ProgramStart.h"
#include "maintenance/core/RestoreJournal.h"
#include "maintenance/core/RestorePlacement.h"
#include "maintenance/tests/KillAtRename.h"
#include "maintenance/tests/MaintenanceTestSupport.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
using namespace maintenance_test;

namespace {

using Files = std::map<std::string, std::string>;

// A till whose backup set is being restored: the set as it is today (the
// sales database with the hot journal a crash left), and the restored set
// waiting in the staging folder.
class RestoreAllOrNothing : public testing::Test {
 protected:
  void SetUp() override {
    unsigned seed = 1;
    for (const auto& [name, bytes] : pos.fill()) {
      todaysSet[name] = "today's " + name + zipctl_test::noise(4000, seed++);
      restored[name] = "restored " + name + zipctl_test::noise(4000, seed++);
    }
    today = todaysSet;
    today["PXDatos.MDB-journal"] = "today's hot journal";
    pos.write("UNIDAD.BCK", "A:\r\n");
    fs::create_directories(stick);
    pos.env.mapDevice("a:", stick);
  }

  fs::path staged() const { return maintenance::stagingFolderFor(pos.folder()) / "TPV"; }

  void writeToday() const {
    for (const auto& [name, bytes] : today) pos.write(name, bytes);
  }
  void writeRestored() const {
    for (const auto& [name, bytes] : restored) pos.env.writeFile(fs::relative(staged() / name, pos.env.root()), bytes);
  }

  // Today's files on `disk` (drive C's own), as the night's write-back
  // leaves them, then the restored files staged; false when the disk could
  // not be synced.
  bool todayOnTheDiskRestoredStaged(const fs::path& disk) const {
    writeToday();
    const int drive = ::open(disk.c_str(), O_RDONLY | O_DIRECTORY);
    const bool synced = drive >= 0 && ::syncfs(drive) == 0;
    if (drive >= 0) ::close(drive);
    writeRestored();
    return synced;
  }

  // The folder as today, the restored files staged, and the placing run in
  // a child killed at its `rename`-th rename; the child's result (-1 when
  // it was killed).
  int placeKilledAt(int rename) const {
    std::error_code ignored;
    fs::remove_all(maintenance::stagingFolderFor(pos.folder()), ignored);
    writeToday();
    writeRestored();
    return testsupport::runInChild([&] {
      killAtRename(rename);
      std::string error;
      return maintenance::placeRestoredFiles(staged(), pos.folder(), error) ? 0 : 1;
    });
  }

  // Which set the backup set's files of `files` are (`withJournal`: the
  // program folder's, where today's hot journal belongs), else each name
  // with the set its bytes come from.
  std::string which(const Files& files, bool withJournal) const {
    const Files& todays = withJournal ? today : todaysSet;
    Files part;
    for (const auto& [name, bytes] : files)
      if (today.count(name)) part[name] = bytes;
    if (part == todays) return "today's";
    if (part == restored) return "restored";
    std::string mixed = "mixed:";
    for (const auto& [name, bytes] : today) {
      const auto found = part.find(name);
      const bool isToday = found != part.end() && found->second == bytes;
      const bool isRestored = found != part.end() && restored.count(name) && restored.at(name) == found->second;
      mixed += " " + name +
               (found == part.end()     ? " missing"
                : isToday               ? " today's"
                : isRestored            ? " restored"
                : found->second.empty() ? " empty"
                                        : " other");
    }
    return mixed;
  }

  // Nothing of the placing is left beside the program folder.
  std::vector<std::string> leftBeside() const {
    std::vector<std::string> left;
    for (const auto& entry : fs::directory_iterator(pos.folder().parent_path()))
      if (entry.path().filename().string().starts_with(".TPV")) left.push_back(entry.path().filename().string());
    return left;
  }

  zipctl_test::FolderDrive folderDrive;
  PointOfSale pos;
  fs::path stick = pos.env.root() / "stick";
  Files todaysSet, today, restored;
};

// What the next start of each program finds, and what it copies.
struct NextStart {
  const char* program;
  std::function<std::string()> run;
};

}  // namespace

// A placing killed at any of its moves is finished by the next program that
// starts, before it reads a file: the restored files were synced before the
// journal that tells of them, so they are whole. Killed before its journal
// took its name, nothing had moved: today's set stays. RESTORE then finds a
// whole set, and BACKUP and NightSave copy that, never a folder with a file
// missing or with files of both sets. A restored file found damaged instead
// undoes the placing: today's set comes back whole, journal included.
TEST_F(RestoreAllOrNothing, AKillAtAnyMoveIsFinishedOrUndoneBeforeTheNextProgramReadsTheFolder) {
  const auto started = [](const char* program, bool unattended = false) {
    Boxes boxes;
    const auto folder = maintenance::startProgram(program, unattended);
    EXPECT_TRUE(boxes.shown.empty()) << boxes.shown.front().prompt;
    return folder;
  };
  const NextStart starts[] = {
      {"RESTORE",
       [&] {
         if (!started("RESTORE")) return std::string("no start");
         return which(PointOfSale::files(pos.folder()), true);
       }},
      {"BACKUP",
       [&] {
         const auto folder = started("BACKUP");
         if (!folder) return std::string("no start");
         fs::remove(stick / "COPIA.ZIP");
         // A box that asks for more than the copy is a copy not made.
         Boxes boxes([](const platform::forms::MessageBoxRequest& box, int) {
           return int(asks(box) ? platform::forms::vbCancel : platform::forms::vbOK);
         });
         maintenance::BackupForm form(*folder);
         form.loadWindow();
         form.show();
         form.Ejecuta->click();
         if (boxes.shown.size() != 1 || boxes.shown[0].prompt != "Copia concluida") return std::string("no copy");
         Files copied;
         for (const auto& [name, bytes] : zipctl_test::readArchive(stick / "COPIA.ZIP"))
           copied[name.substr(std::string("TPV/").size())] = bytes;
         return which(copied, false);
       }},
      {"NightSave",
       [&] {
         for (const auto& entry : fs::directory_iterator(pos.folder()))
           if (entry.path().extension() == ".ZIP") fs::remove(entry.path());
         const auto folder = started("NightSave", true);
         if (!folder) return std::string("no start");
         maintenance::NightSaveForm form(*folder);
         if (form.run() != 0) return std::string("no copy");
         Files copied;
         for (const auto& entry : fs::directory_iterator(pos.folder()))
           if (entry.path().extension() == ".ZIP")
             for (const auto& [name, bytes] : zipctl_test::readArchive(entry.path()))
               copied[name.substr(std::string("TPV/").size())] = bytes;
         return which(copied, false);
       }},
  };
  int kills = 0;
  for (bool placedWhole = false; !placedWhole;) {
    const int rename = kills + 1;
    SCOPED_TRACE("killed at rename " + std::to_string(rename));
    const bool journalWritten = rename > 1;
    for (const auto& start : starts) {
      SCOPED_TRACE(start.program);
      const int placed = placeKilledAt(rename);
      placedWhole = placed == 0;
      if (placedWhole) break;
      ASSERT_EQ(placed, -1) << "the placing killed";
      EXPECT_EQ(start.run(), journalWritten ? "restored" : "today's");
      if (journalWritten) {
        EXPECT_EQ(leftBeside(), std::vector<std::string>{});
      }
    }
    if (placedWhole) break;
    ++kills;
    // A restored file still in the staging folder, cut short after the kill.
    ASSERT_EQ(placeKilledAt(rename), -1);
    for (const auto& entry : fs::recursive_directory_iterator(staged()))
      if (entry.is_regular_file()) {
        fs::resize_file(entry.path(), 10);
        EXPECT_EQ(starts[0].run(), "today's") << "undone for " << entry.path();
        if (journalWritten) {
          EXPECT_EQ(leftBeside(), std::vector<std::string>{});
        }
        break;
      }
  }
  // The journal, and each of the files and the journal going aside and the
  // restored files coming in.
  EXPECT_EQ(kills, 1 + 2 * int(restored.size()) + 1) << "one kill at each move";
}

// A placing told done is on the disk: a power cut right after it (once the
// file system has committed its journal, which a sync of any other file
// does, but before the files' bytes were written back) finds the restored
// set whole in the program folder, not empty files in the place of the
// current ones. Drive C a loop-mounted ext4 disk of its own.
TEST_F(RestoreAllOrNothing, APowerCutRightAfterThePlacingFindsTheRestoredSetOnTheDisk) {
  const fs::path driveC = pos.env.driveC();
  const fs::path image = pos.env.root() / "images" / "drive_c";
  fs::create_directories(image.parent_path());
  fs::permissions(image.parent_path(), fs::perms::all);
  // The disk's user (nobody) reaches it through the test's folder.
  fs::permissions(pos.env.root(), fs::perms::others_exec, fs::perm_options::add);
  const int child = testsupport::onLoopDisks({driveC}, 32 << 20, "ext4", [&] {
    if (!todayOnTheDiskRestoredStaged(driveC)) return 2;
    std::string error;
    const bool placed = maintenance::placeRestoredFiles(staged(), pos.folder(), error);
    const fs::path other = pos.env.writeFile("drive_c/other.txt", "another program's file");
    const int file = ::open(other.c_str(), O_RDONLY);
    const bool committed = file >= 0 && ::fsync(file) == 0;
    ::close(file);
    return placed && committed && testsupport::imageAsItLies(driveC, image) ? 0 : 1;
  });
  if (child == testsupport::kChildNotSetUp)
    TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
  ASSERT_EQ(child, 0);
  const fs::path cut = pos.env.root() / "after-the-cut";
  ASSERT_EQ(testsupport::filesOfImage(image, "ext4", cut), 0);
  EXPECT_EQ(which(PointOfSale::files(cut / "TPV"), true), "restored");
  EXPECT_FALSE(fs::exists(cut / ".TPV.restore-journal"));
}

// A power cut at any move of the placing, drive C a loop-mounted ext4 disk
// of its own read as it lay at that moment: the next program's start finds
// the restored set whole, and nothing of the placing beside the folder;
// cut before the journal took its name, today's set.
TEST_F(RestoreAllOrNothing, APowerCutAtAnyMoveIsFinishedOrUndoneAtTheNextStart) {
  const fs::path driveC = pos.env.driveC();
  const fs::path images = pos.env.root() / "images";
  fs::create_directories(images);
  fs::permissions(images, fs::perms::all);
  fs::permissions(pos.env.root(), fs::perms::others_exec, fs::perm_options::add);
  int cuts = 0;
  for (bool placedWhole = false; !placedWhole;) {
    const int rename = cuts + 1;
    SCOPED_TRACE("cut at rename " + std::to_string(rename));
    const fs::path image = images / ("cut" + std::to_string(rename));
    // The child's result: 0 when the placing ended before that rename, 1
    // when it was cut there and the disk imaged.
    const int child = testsupport::onLoopDisks({driveC}, 32 << 20, "ext4", [&] {
      if (!todayOnTheDiskRestoredStaged(driveC)) return 2;
      const int placed = testsupport::runInChild([&] {
        killAtRename(rename, [&] {
          if (!testsupport::imageAsItLies(driveC, image)) ::_exit(3);
        });
        std::string error;
        return maintenance::placeRestoredFiles(staged(), pos.folder(), error) ? 0 : 4;
      });
      return placed == -1 ? 1 : placed;
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    placedWhole = child == 0;
    if (placedWhole) break;
    ASSERT_EQ(child, 1);
    ++cuts;
    // Drive C as the disk shows it mounted again.
    fs::remove_all(driveC);
    ASSERT_EQ(testsupport::filesOfImage(image, "ext4", driveC), 0);
    fs::remove(image);
    fs::remove_all(driveC / "lost+found");
    Boxes boxes;
    ASSERT_TRUE(maintenance::startProgram("RESTORE"));
    EXPECT_TRUE(boxes.shown.empty());
    const bool journalWritten = rename > 1;
    EXPECT_EQ(which(PointOfSale::files(pos.folder()), true), journalWritten ? "restored" : "today's");
    if (journalWritten) {
      EXPECT_EQ(leftBeside(), std::vector<std::string>{});
    }
  }
  EXPECT_EQ(cuts, 1 + 2 * int(restored.size()) + 1) << "one cut at each move";
}

// A journal that cannot be read whole, or that names a file outside the
// folders of the placing, is no plan to follow: the program says so and
// reads nothing, and every file stays where it is.
TEST_F(RestoreAllOrNothing, AJournalThatIsNoWholePlanStopsTheProgramAndMovesNothing) {
  writeToday();
  writeRestored();
  const fs::path journal = maintenance::restoreJournalFor(pos.folder());
  const std::string staging = ".TPV.restoring/TPV/PXDatos.MDB";
  const struct {
    const char* what;
    std::string text;
  } cases[] = {
      {"cut short", "placing\nfile 4012 " + staging + " TPV/PXDatos.MDB\n"},
      {"a file outside", "placing\nfile 4012 " + staging + " TPV/../../../fuera.MDB\nend\n"},
      {"an unknown state", "moving\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pos.env.writeFile(fs::relative(journal, pos.env.root()), c.text);
    const Files before = PointOfSale::files(pos.env.root());
    Boxes boxes;
    EXPECT_FALSE(maintenance::startProgram("BACKUP"));
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, "Una restauración interrumpida no se ha podido terminar ni deshacer (" +
                                         journal.string() + ": " +
                                         std::make_error_code(std::errc::illegal_byte_sequence).message() +
                                         "); no se usa la carpeta del programa hasta entonces.");
    EXPECT_EQ(PointOfSale::files(pos.env.root()), before);
  }
}
