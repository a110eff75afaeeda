#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFocusEvent>
#include <QTimer>

#include <sqlite3.h>
#include <sys/mount.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "maintenance/app/BackupForm.h"
#include "maintenance/app/Clock.h"
#include "maintenance/app/RestoreForms.h"
#include "maintenance/core/DriveMemory.h"
#include "maintenance/core/RestorePlacement.h"
#include "maintenance/tests/MaintenanceTestSupport.h"
#include "platform/zipctl/RemovableMedium.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
namespace pf = platform::forms;
using namespace maintenance_test;

namespace {

class VolumeSize {
 public:
  explicit VolumeSize(size_t bytes) { setenv(platform::zipctl::kVolumeSizeVariable, std::to_string(bytes).c_str(), 1); }
  ~VolumeSize() { unsetenv(platform::zipctl::kVolumeSizeVariable); }
};

class BackupRestore : public testing::Test {
 protected:
  void SetUp() override {
    set = pos.fill();
    pos.write("UNIDAD.BCK", "A:\r\n");
    pos.env.mapDevice("a:", disk(1));
  }

  fs::path disk(int n) const {
    const fs::path folder = pos.env.root() / ("disk" + std::to_string(n));
    fs::create_directories(folder);
    return folder;
  }

  // Runs the window's copy or restore; true when the program ended.
  template <class Form>
  bool runForm(const std::string& pictureName) {
    Form form(pos.programFolder());
    form.loadWindow();
    form.show();
    if (!pictureName.empty()) picture(form, pictureName + "-idle");
    form.Ejecuta->click();
    if (!pictureName.empty()) picture(form, pictureName + "-after");
    return form.ended();
  }
  bool backup(const std::string& pictureName = {}) { return runForm<maintenance::BackupForm>(pictureName); }
  bool restore(const std::string& pictureName = {}) { return runForm<maintenance::RestoreForm>(pictureName); }

  // RESTORE's box asking for the last disk while `inDrive` holds another.
  static std::string lastDiskPrompt(const fs::path& inDrive) {
    return "Restauración de copia: Introduzca el último disco del conjunto de copias en la unidad A:. " +
           (inDrive / "COPIA.ZIP").string() + " no es el último disco de una copia de seguridad.";
  }

  std::vector<std::string> texts(const Boxes& boxes) const {
    std::vector<std::string> shown;
    for (const auto& box : boxes.shown) shown.push_back(box.title + ": " + box.prompt);
    return shown;
  }

  // Answers each "Introduzca" prompt with the next disk in the drive,
  // recorded in `media`.
  auto nextDiskForEachPrompt(std::vector<fs::path>& media) {
    return [this, &media](const pf::MessageBoxRequest& box, int) {
      if (box.prompt.starts_with("Introduzca")) {
        media.push_back(disk(static_cast<int>(media.size()) + 1));
        pos.env.mapDevice("a:", media.back());
      }
      return int(pf::vbOK);
    };
  }

  // Backs the set up, with a picture that takes several disks of the size
  // set, each disk a folder put in the drive as it is asked for; the disks.
  std::vector<fs::path> spannedBackup() {
    set["IMGGRU/02.BMP"] = zipctl_test::noise(100000, 7);
    pos.write("IMGGRU/02.BMP", set["IMGGRU/02.BMP"]);
    std::vector<fs::path> media{disk(1)};
    Boxes boxes(nextDiskForEachPrompt(media));
    EXPECT_TRUE(backup());
    return media;
  }

  // Restores over a damaged database and expects the set back as it was
  // backed up, with both runs logged.
  void expectTheSetRestored(const std::string& pictureName = {}) {
    pos.write("PXDatos.MDB", "damaged");
    {
      Boxes boxes;
      ASSERT_TRUE(restore(pictureName));
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Restauración de copia: Restauración concluida"});
    }
    const auto now = PointOfSale::files(pos.folder());
    for (const auto& [name, bytes] : set) EXPECT_EQ(now.at(name), bytes) << name;
    const std::string today = maintenance::currentDate();
    EXPECT_EQ(eventRows(pos.folder()), (std::vector<std::string>{"COPIA DE SEGURIDAD DE ARCHIVOS|" + today + "|8",
                                                                 "RESTAURACION DE ARCHIVOS|" + today + "|8"}));
  }

  zipctl_test::FolderDrive folderDrive;
  PointOfSale pos;
  std::map<std::string, std::string> set;
};

// The files that are not the same in both, by name.
std::vector<std::string> differing(const std::map<std::string, std::string>& a,
                                   const std::map<std::string, std::string>& b) {
  std::vector<std::string> names;
  for (const auto& [name, bytes] : a)
    if (!b.count(name) || b.at(name) != bytes) names.push_back(name);
  for (const auto& [name, bytes] : b)
    if (!a.count(name)) names.push_back(name);
  return names;
}

}  // namespace

TEST_F(BackupRestore, RoundTripBringsTheSetBackAndLogsBothRuns) {
  {
    Boxes boxes;
    ASSERT_TRUE(backup("backup"));
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
  }
  std::map<std::string, std::string> stored;
  for (const auto& [name, bytes] : zipctl_test::readArchive(disk(1) / "COPIA.ZIP"))
    stored[name.substr(std::string("TPV/").size())] = bytes;
  EXPECT_EQ(stored, set) << "exactly the backup set, under drive-less names";
  for (const auto& [name, bytes] : zipctl_test::readArchive(disk(1) / "COPIA.ZIP"))
    EXPECT_TRUE(name.starts_with("TPV/")) << name;

  fs::remove(pos.folder() / "IMGPLA/0002.BMP");
  expectTheSetRestored("restore");
  EXPECT_FALSE(fs::exists(maintenance::stagingFolderFor(pos.folder())));
}

TEST_F(BackupRestore, SpannedBackupAsksForEachDiskAndRestoreReadsThemBack) {
  VolumeSize volume(40000);
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(100000, 7));
  set = pos.fill();
  std::vector<fs::path> media{disk(1)};
  {
    Boxes boxes(nextDiskForEachPrompt(media));
    ASSERT_TRUE(backup());
    ASSERT_GE(media.size(), 3u);
    std::vector<std::string> expected;
    for (size_t d = 2; d <= media.size(); ++d)
      expected.push_back(nextFolderDiskPrompt(static_cast<int>(d), media[d - 2]));
    expected.push_back("Copia de seguridad: Copia concluida");
    EXPECT_EQ(texts(boxes), expected);
  }
  std::string output;
  EXPECT_EQ(
      zipctl_test::run({"7zz", "t", zipctl_test::gatherSegments(media, pos.env.root() / "gathered").string()}, &output),
      0)
      << output;

  pos.write("PXDatos.MDB", "damaged");
  pos.env.mapDevice("a:", media.front());
  {
    Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
      if (box.prompt.starts_with("Introduzca"))
        pos.env.mapDevice("a:", call == 1 ? media.back() : media[static_cast<size_t>(call - 2)]);
      return int(pf::vbOK);
    });
    ASSERT_TRUE(restore());
    std::vector<std::string> expected{lastDiskPrompt(media.front())};
    for (size_t d = 1; d < media.size(); ++d)
      expected.push_back("Restauración de copia: Introduzca el disco " + std::to_string(d) + " de " +
                         std::to_string(media.size()) + " en la unidad A:");
    expected.push_back("Restauración de copia: Restauración concluida");
    EXPECT_EQ(texts(boxes), expected);
  }
  EXPECT_EQ(PointOfSale::files(pos.folder()).at("PXDatos.MDB"), set.at("PXDatos.MDB"));
}

// A disk of the set asked for again says what the drive holds instead: the
// last disk still in, another disk of the copy, one read already, none.
TEST_F(BackupRestore, ADiskOfTheSetAskedForAgainSaysWhatTheDriveHoldsInstead) {
  const VolumeSize volume(40000);
  std::vector<fs::path> media = spannedBackup();
  ASSERT_GE(media.size(), 3u);
  const fs::path last = media.back(), empty = disk(9);
  const std::string disks = std::to_string(media.size());
  const std::string asking1 = "Restauración de copia: Introduzca el disco 1 de " + disks + " en la unidad A:";
  const std::string asking2 = "Restauración de copia: Introduzca el disco 2 de " + disks + " en la unidad A:";
  // What the drive holds as each box is answered, in turn.
  const std::vector<fs::path> inDrive = {last, media[1], media[0], media[0], empty, media[1]};
  pos.write("PXDatos.MDB", "damaged");
  pos.env.mapDevice("a:", last);
  Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
    const size_t at = size_t(call - 1);
    if (box.prompt.starts_with("Introduzca"))
      pos.env.mapDevice("a:", at < inDrive.size() ? inDrive[at] : media[at - inDrive.size() + 2]);
    return int(pf::vbOK);
  });
  ASSERT_TRUE(restore());
  const std::vector<std::string> shown = texts(boxes);
  ASSERT_GE(shown.size(), 6u);
  const std::vector<std::string> expected = {
      asking1,
      asking1 + ". " + (last / "COPIA.ZIP").string() + " es el último disco de una copia, no el disco 1.",
      asking1 + ". " + (media[1] / "COPIA.ZIP").string() + " no es el primer disco de una copia.",
      asking2,
      asking2 + ". " + (media[0] / "COPIA.ZIP").string() + " es un disco de esta copia que ya se ha leído.",
      asking2 + ". En la carpeta " + empty.string() + " no hay ninguna copia: falta COPIA.ZIP.",
  };
  EXPECT_EQ(std::vector<std::string>(shown.begin(), shown.begin() + 6), expected);
  EXPECT_EQ(shown.back(), "Restauración de copia: Restauración concluida");
  EXPECT_EQ(PointOfSale::files(pos.folder()).at("PXDatos.MDB"), set.at("PXDatos.MDB"));
}

TEST_F(BackupRestore, AFailedBackupShowsItsResultAndLogsNothing) {
  VolumeSize volume(40000);
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(70000, 8));
  pos.env.writeFile("disk2/COPIA.ZIP", "last week's backup");
  // Something in the way of its segment.
  fs::create_directories(platform::zipctl::RemovableMedium::partName(disk(2) / "COPIA.ZIP"));
  Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
    if (box.prompt.starts_with("Introduzca")) pos.env.mapDevice("a:", disk(2));
    return int(pf::vbOK);
  });
  EXPECT_FALSE(backup("backup-failed"));
  EXPECT_EQ(texts(boxes),
            (std::vector<std::string>{nextFolderDiskPrompt(2, disk(1)),
                                      "Copia de seguridad: Ha ocurrido un error nº 4. " + disk(2).string() +
                                          ": Error de acceso a la ruta o el archivo."}));
  EXPECT_EQ(testsupport::TestEnvironment::readFile(disk(2) / "COPIA.ZIP"), "last week's backup");
  EXPECT_TRUE(eventRows(pos.folder()).empty());
}

// The databases wait in the temp folder on their way to the disk: one that
// is not there is named, with why, after the number.
TEST_F(BackupRestore, ATempFolderThatIsNotThereIsNamedBeforeAnyDiskIsWritten) {
  const fs::path absent = pos.env.root() / "absent";
  pos.env.writeFile("disk1/COPIA.ZIP", "last week's backup");
  Boxes boxes;
  {
    const Variables temp({{"TMPDIR", absent.string()}});
    EXPECT_FALSE(backup());
  }
  EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Ha ocurrido un error nº 3000. " +
                                                   absent.string() + ": No se ha encontrado la ruta de acceso."});
  EXPECT_EQ(PointOfSale::files(disk(1)), (std::map<std::string, std::string>{{"COPIA.ZIP", "last week's backup"}}));
  EXPECT_TRUE(eventRows(pos.folder()).empty());
}

// A disk size set below what a segment must begin with can make no set: it
// is refused before any disk is asked for, naming the setting and the least
// size the copy takes, and the disk in the drive keeps last week's copy. A
// size that is no number of bytes is refused the same way, not taken as
// unset. The least size told is the least: one byte less is refused, and
// that size makes a set that RESTORE reads back.
TEST_F(BackupRestore, ADiskSizeTooSmallOrUnreadableIsRefusedByNameBeforeAnyDiskIsAskedFor) {
  const auto refuse = [&](const std::string& setting) {
    pos.env.writeFile("disk1/COPIA.ZIP", "last week's backup");
    const Variables volume({{platform::zipctl::kVolumeSizeVariable, setting}});
    // A disk asked for is not given, so that a copy that asks ends.
    Boxes boxes([](const pf::MessageBoxRequest& box, int) {
      return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
    });
    EXPECT_FALSE(backup());
    EXPECT_TRUE(PointOfSale::files(disk(1)) ==
                (std::map<std::string, std::string>{{"COPIA.ZIP", "last week's backup"}}))
        << "last week's copy kept";
    EXPECT_TRUE(eventRows(pos.folder()).empty());
    return texts(boxes);
  };
  const std::string unreadable =
      "Copia de seguridad: Ha ocurrido un error nº 2. TW_VOLUME_SIZE ha de ser un número "
      "entero de bytes, no \"";
  for (const std::string setting : {"1k", "-5", "1.5e6", " 40000", "99999999999999999999999"}) {
    SCOPED_TRACE(setting);
    EXPECT_EQ(refuse(setting), std::vector<std::string>{unreadable + setting + "\"."});
  }
  // The least size, read off the refusal of the smallest one.
  const std::string told = "Copia de seguridad: Ha ocurrido un error nº 10. TW_VOLUME_SIZE da ";
  const std::vector<std::string> first = refuse("3");
  ASSERT_EQ(first.size(), 1u);
  const std::string needs = " bytes a cada disco, y esta copia necesita discos de al menos ";
  ASSERT_TRUE(first[0].starts_with(told + "3" + needs)) << first[0];
  const size_t least = std::stoul(first[0].substr((told + "3" + needs).size()));
  EXPECT_EQ(first[0], told + "3" + needs + std::to_string(least) + " bytes.");
  for (const size_t size : {size_t{4}, size_t{40}, least - 1}) {
    SCOPED_TRACE(size);
    EXPECT_EQ(refuse(std::to_string(size)),
              std::vector<std::string>{told + std::to_string(size) + needs + std::to_string(least) + " bytes."});
  }
  VolumeSize volume(least);
  std::vector<fs::path> media{disk(1)};
  {
    Boxes boxes(nextDiskForEachPrompt(media));
    const bool ended = backup();
    ASSERT_TRUE(ended) << testing::PrintToString(texts(boxes));
    EXPECT_GE(media.size(), 3u);
  }
  pos.env.mapDevice("a:", media.front());
  pos.write("PXDatos.MDB", "damaged");
  Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
    if (box.prompt.starts_with("Introduzca"))
      pos.env.mapDevice("a:", call == 1 ? media.back() : media[static_cast<size_t>(call - 2)]);
    return int(pf::vbOK);
  });
  ASSERT_TRUE(restore());
  EXPECT_EQ(PointOfSale::files(pos.folder()).at("PXDatos.MDB"), set.at("PXDatos.MDB"));
}

// A disk that takes none of the copy (here every write to it fails as on a
// full disk) is no disk of the set: BACKUP says so and asks for another in
// its place, and RESTORE gives back the set it reports as done.
TEST_F(BackupRestore, ADiskThatTakesNothingIsToldFullAndTheCopyOnAnotherComesBackWhole) {
  fs::create_symlink("/dev/full", platform::zipctl::RemovableMedium::partName(disk(1) / "COPIA.ZIP"));
  {
    Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
      if (box.prompt.starts_with("El disco está lleno")) pos.env.mapDevice("a:", disk(2));
      return int(pf::vbOK);
    });
    ASSERT_TRUE(backup());
    EXPECT_EQ(texts(boxes), (std::vector<std::string>{
                                "Copia de seguridad: El disco está lleno. Introduzca otro disco 1 en la unidad A:",
                                "Copia de seguridad: Copia concluida"}));
  }
  EXPECT_FALSE(fs::exists(disk(1) / "COPIA.ZIP"));
  expectTheSetRestored();
}

// A copy given up at its third disk puts last week's copy back on the disk
// in the drive, and asks for the first again to put its copy back; a disk
// not given again is named.
TEST_F(BackupRestore, ACopyGivenUpAfterTheSecondDiskAsksForTheFirstAgainOrNamesIt) {
  VolumeSize volume(40000);
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(100000, 11));
  struct Case {
    const char* what;
    bool givenAgain;
    std::string last;  // the closing box
  } cases[] = {
      {"the first disk given again", true, kBackupCancelled},
      {"the first disk not given again", false,
       "Copia de seguridad: Ha ocurrido un error nº 5. La copia se ha cancelado. El disco 1 ya no tiene la copia "
       "anterior."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<std::string> lastWeeks;
    for (int d = 1; d <= 3; ++d) {
      zipctl_test::writeArchive(disk(d) / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week " + std::to_string(d)}});
      lastWeeks.push_back(testsupport::TestEnvironment::readFile(disk(d) / "COPIA.ZIP"));
    }
    pos.env.mapDevice("a:", disk(1));
    Boxes boxes([&](const pf::MessageBoxRequest&, int call) {
      if (call == 1) pos.env.mapDevice("a:", disk(2));
      if (call == 2) return int(pf::vbCancel);
      if (call == 3 && !c.givenAgain) return int(pf::vbCancel);
      if (call == 3) pos.env.mapDevice("a:", disk(1));
      return int(pf::vbOK);
    });
    EXPECT_FALSE(backup());
    EXPECT_EQ(
        texts(boxes),
        (std::vector<std::string>{
            nextFolderDiskPrompt(2, disk(1)), nextFolderDiskPrompt(3, disk(2)),
            "Copia de seguridad: Introduzca de nuevo el disco 1 en la unidad A: para devolverle la copia anterior",
            c.last}));
    EXPECT_EQ(testsupport::TestEnvironment::readFile(disk(1) / "COPIA.ZIP") == lastWeeks[0], c.givenAgain);
    for (int d = 2; d <= 3; ++d)
      EXPECT_TRUE(testsupport::TestEnvironment::readFile(disk(d) / "COPIA.ZIP") == lastWeeks[size_t(d - 1)]) << d;
    EXPECT_TRUE(eventRows(pos.folder()).empty());
  }
}

// A copy that cannot be written says, after its number, which drive or
// folder failed and why, as a normal user meets it with a real disk behind
// the drive.
TEST_F(BackupRestore, AFailedBackupNamesTheDriveOrFolderAndTheCause) {
  const fs::path stick = pos.env.root() / "stick";
  const fs::path part = platform::zipctl::RemovableMedium::partName(stick / "COPIA.ZIP");
  enum Cause { kNotMounted, kNoLink, kNoColon, kInTheWay };
  struct Case {
    const char* what;
    Cause cause;
    std::string shown;  // after "Ha ocurrido un error nº 4. "
  } cases[] = {
      {"the drive's folder not there", kNotMounted,
       (pos.env.root() / "usb0").string() + ": No se ha encontrado la ruta de acceso."},
      {"a drive with no link", kNoLink, "A:\\COPIA.ZIP: Dispositivo no disponible."},
      {"a drive written without its colon", kNoColon,
       (pos.folder() / "A").string() + ": No se ha encontrado la ruta de acceso."},
      {"a folder in the place of the segment", kInTheWay, stick.string() + ": Error de acceso a la ruta o el archivo."},
  };
  // The child runs as nobody: the world must be open to it.
  fs::permissions(pos.env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  for (const fs::path& open : {pos.env.dosDevices(), pos.env.driveC(), pos.folder()})
    fs::permissions(open, fs::perms::all);
  const fs::path shown = pos.env.writeFile("boxes.txt", "");
  fs::permissions(shown, fs::perms::all);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    pos.write("UNIDAD.BCK", c.cause == kNoColon ? "A\r\n" : "A:\r\n");
    fs::permissions(pos.folder() / "UNIDAD.BCK", fs::perms::all);
    pos.env.mapDevice("a:", c.cause == kNotMounted ? pos.env.root() / "usb0" : stick);
    if (c.cause == kNoLink) fs::remove(pos.env.dosDevices() / "a:");
    const int child = testsupport::onLoopDisks({stick}, 1 << 20, "ext2", [&] {
      if (c.cause == kInTheWay) fs::create_directories(part);
      std::ofstream texts(shown, std::ios::trunc);
      // A disk asked for is not given: the copy ends at the first prompt.
      Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
        texts << box.title << ": " << box.prompt << "\n";
        return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
      });
      // Not shown: a child forked from a process whose painting used
      // threads would wait for them for ever if it painted.
      maintenance::BackupForm form(pos.programFolder());
      form.loadWindow();
      form.Ejecuta->click();
      return form.ended() ? 1 : 0;
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext2 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child, 0) << "the window stays";
    EXPECT_EQ(testsupport::TestEnvironment::readFile(shown),
              "Copia de seguridad: Ha ocurrido un error nº 4. " + c.shown + "\n");
    EXPECT_FALSE(fs::exists(stick / "COPIA.ZIP"));
    EXPECT_TRUE(eventRows(pos.folder()).empty());
    fs::remove_all(stick);
  }
}

TEST_F(BackupRestore, ADatabaseAWriterHoldsPastTheBusyTimeOutFailsTheBackup) {
  const fs::path database = pos.folder() / "PXDatos.MDB";
  ASSERT_TRUE(enlarge(database));
  testsupport::SteppedChild other([&](auto& link) { return otherProgram(database, Writer::Spilled, link); });
  ASSERT_TRUE(other.await()) << "the other program's update";
  Boxes boxes;
  EXPECT_FALSE(backup());
  EXPECT_EQ(other.finish(), 0);
  EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Ha ocurrido un error nº 3000"});
  EXPECT_FALSE(fs::exists(disk(1) / "COPIA.ZIP"));
  EXPECT_TRUE(eventRows(pos.folder()).empty());
}

TEST_F(BackupRestore, CancellingTheSecondDiskLeavesTheFirstAsItWas) {
  VolumeSize volume(65536);
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(70000, 9));
  struct Case {
    const char* what;
    bool lastWeek;  // a good one-disk copy of last week on disk 1
  } cases[] = {{"last week's copy on disk 1", true}, {"disk 1 empty", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove(disk(1) / "COPIA.ZIP");
    if (c.lastWeek) zipctl_test::writeArchive(disk(1) / "COPIA.ZIP", {{"TPV/PXDatos.MDB", "last week"}});
    const std::string before = c.lastWeek ? testsupport::TestEnvironment::readFile(disk(1) / "COPIA.ZIP") : "";
    Boxes boxes([](const pf::MessageBoxRequest& box, int) {
      return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
    });
    EXPECT_FALSE(backup());
    EXPECT_EQ(texts(boxes), (std::vector<std::string>{nextFolderDiskPrompt(2, disk(1)), kBackupCancelled}));
    EXPECT_EQ(fs::exists(disk(1) / "COPIA.ZIP"), c.lastWeek);
    if (c.lastWeek) {
      EXPECT_TRUE(testsupport::TestEnvironment::readFile(disk(1) / "COPIA.ZIP") == before) << "last week's copy back";
    }
    EXPECT_FALSE(fs::exists(platform::zipctl::RemovableMedium::partName(disk(1) / "COPIA.ZIP")));
    EXPECT_TRUE(eventRows(pos.folder()).empty());
  }
}

TEST_F(BackupRestore, AnErrorRaisedInTheRunIsShownAndTheWindowStaysReady) {
  // The first box raises a run-time error: inside the zip control's action
  // (a disk prompt), which raises it again from the late-bound call, or
  // after the action (the closing box).
  struct Case {
    const char* what;
    bool backup;
    std::vector<std::string> boxes;
  } cases[] = {
      {"BACKUP, at the disk prompt",
       true,
       {nextFolderDiskPrompt(2, disk(1)), "Copia de seguridad: Ha ocurrido un error 75"}},
      {"RESTORE, at its closing box",
       false,
       {"Restauración de copia: Restauración concluida", "Restauración de copia: Ha ocurrido un error 75"}},
  };
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(70000, 10));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::unique_ptr<VolumeSize> volume;
    if (c.backup) {
      volume = std::make_unique<VolumeSize>(40000);
    } else {
      Boxes boxes;
      ASSERT_TRUE(backup());
    }
    Boxes boxes([](const pf::MessageBoxRequest&, int call) {
      if (call == 1) throw platform::errors::RunTimeException(platform::errors::runTimeError(75));
      return int(pf::vbOK);
    });
    std::unique_ptr<maintenance::DriveArchiveForm> form;
    if (c.backup)
      form = std::make_unique<maintenance::BackupForm>(pos.programFolder());
    else
      form = std::make_unique<maintenance::RestoreForm>(pos.programFolder());
    form->loadWindow();
    form->show();
    form->Ejecuta->click();
    EXPECT_EQ(texts(boxes), c.boxes);
    EXPECT_FALSE(form->ended());
    EXPECT_TRUE(form->isVisible());
    EXPECT_TRUE(form->Ejecuta->isEnabled() && form->Command1->isEnabled()) << "ready to try again";
    EXPECT_EQ(eventRows(pos.folder()).size(), c.backup ? 0u : 1u) << "the backup's row alone";
  }
}

TEST_F(BackupRestore, AFailedRestoreLeavesTheCurrentFilesAlone) {
  const auto current = PointOfSale::files(pos.folder());
  struct Case {
    const char* what;
    std::function<void()> archive;
    std::vector<std::string> boxes;
  } cases[] = {
      {"truncated archive",
       [&] { pos.env.writeFile("disk1/COPIA.ZIP", std::string("PK\x03\x04", 4) + std::string(500, 'x')); },
       {lastDiskPrompt(disk(1)), "Restauración de copia: Ha ocurrido un error nº 7. " +
                                     (disk(1) / "COPIA.ZIP").string() +
                                     " no es el último disco de una copia de seguridad."}},
      {"entry leaving the folder",
       [&] {
         zipctl_test::writeArchive(disk(1) / "COPIA.ZIP",
                                   {{"TPV/PXDatos.MDB", "replaced"}, {"TPV/PX/../../../evil.MDB", "evil"}});
       },
       {"Restauración de copia: Ha ocurrido un error nº 8. La entrada TPV/PX/../../../evil.MDB saldría de la carpeta "
        "de "
        "destino: no se ha descomprimido nada."}},
      {"a file of the copy where another of its files needs a folder",
       [&] {
         zipctl_test::writeArchive(disk(1) / "COPIA.ZIP",
                                   {{"TPV/IMGGRU/01.BMP", "picture"}, {"TPV/IMGGRU/01.BMP/02.BMP", "under a file"}});
       },
       {"Restauración de copia: Ha ocurrido un error nº 9. " +
        (maintenance::stagingFolderFor(pos.folder()) / "TPV/IMGGRU/01.BMP").string() + ": " +
        std::make_error_code(std::errc::not_a_directory).message() + "."}},
      {"no backup of this folder",
       [&] {
         zipctl_test::writeArchive(disk(1) / "COPIA.ZIP", {{"OTRO/PXDatos.MDB", "other"}});
       },
       {"Restauración de copia: Ha ocurrido un error nº 1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.archive();
    Boxes boxes([](const pf::MessageBoxRequest& box, int) {
      return int(box.prompt.starts_with("Introduzca") ? pf::vbCancel : pf::vbOK);
    });
    EXPECT_FALSE(restore());
    EXPECT_EQ(texts(boxes), c.boxes);
    EXPECT_EQ(PointOfSale::files(pos.folder()), current);
    EXPECT_FALSE(fs::exists(maintenance::stagingFolderFor(pos.folder())));
    EXPECT_FALSE(fs::exists(pos.env.root() / "evil.MDB"));
  }
}

// A disk of another copy among the disks of a set, or an entry whose bytes
// no longer match their checksum, is only found once the archive is read:
// the box says so, as it does for a disk that is no copy at all, and
// nothing is restored.
TEST_F(BackupRestore, AMixedOrDamagedCopyIsToldAsSuchAndRestoresNothing) {
  const VolumeSize volume(40000);
  spannedBackup();
  const std::string lastWeeksFirstDisk = testsupport::TestEnvironment::readFile(disk(1) / "COPIA.ZIP");
  pos.write("PXDatos.MDB", zipctl_test::noise(3000, 8));
  pos.env.mapDevice("a:", disk(1));
  const std::vector<fs::path> media = spannedBackup();
  ASSERT_GE(media.size(), 3u);
  const std::string thisWeeksFirstDisk = testsupport::TestEnvironment::readFile(disk(1) / "COPIA.ZIP");
  ASSERT_NE(thisWeeksFirstDisk, lastWeeksFirstDisk);
  struct Case {
    const char* what;
    std::function<void()> disks;
    bool split;
    std::string why;
  } cases[] = {
      {"the first disk of last week's copy",
       [&] { pos.env.writeFile(fs::relative(disk(1) / "COPIA.ZIP", pos.env.root()), lastWeeksFirstDisk); }, true,
       "Los " + std::to_string(media.size()) +
           " discos leídos no forman una copia de seguridad: alguno es de otra copia, se ha introducido fuera de su "
           "orden o está dañado."},
      {"a copy on one disk, a byte of its first file changed",
       [&] {
         std::string good;
         {
           const VolumeSize whole(1 << 30);
           Boxes boxes;
           pos.env.mapDevice("a:", disk(9));
           ASSERT_TRUE(backup());
           good = testsupport::TestEnvironment::readFile(disk(9) / "COPIA.ZIP");
         }
         const auto u16 = [&](size_t at) { return size_t(uint8_t(good[at])) | size_t(uint8_t(good[at + 1])) << 8; };
         good[30 + u16(26) + u16(28) + 5] ^= 0x55;  // inside the first entry's data
         pos.env.writeFile(fs::relative(disk(9) / "COPIA.ZIP", pos.env.root()), good);
       },
       false, (disk(9) / "COPIA.ZIP").string() + " no es una copia de seguridad, o está dañada."},
  };
  pos.write("PXDatos.MDB", "today's sales");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    c.disks();
    const auto current = PointOfSale::files(pos.folder());
    Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
      if (c.split && box.prompt.starts_with("Introduzca"))
        pos.env.mapDevice("a:", call == 1 ? media.back() : media[static_cast<size_t>(call - 2)]);
      return int(pf::vbOK);
    });
    pos.env.mapDevice("a:", c.split ? media.back() : disk(9));
    EXPECT_FALSE(restore());
    ASSERT_FALSE(boxes.shown.empty());
    EXPECT_EQ(texts(boxes).back(), "Restauración de copia: Ha ocurrido un error nº 7. " + c.why);
    EXPECT_EQ(differing(PointOfSale::files(pos.folder()), current), std::vector<std::string>{});
    EXPECT_FALSE(fs::exists(maintenance::stagingFolderFor(pos.folder())));
  }
}

TEST_F(BackupRestore, ARestoreThatCannotPlaceEveryFileLeavesAllTheCurrentOnes) {
  {
    Boxes boxes;
    ASSERT_TRUE(backup());
  }
  pos.write("PXDatos.MDB", "today's sales");
  pos.write("PXTransi.MDB", "today's orders");
  pos.write("IMGGRU/01.BMP", "today's group picture");
  // A folder stands where the restore must put a picture.
  fs::remove(pos.folder() / "IMGPLA/0002.BMP");
  pos.write("IMGPLA/0002.BMP/inside.txt", "a folder in the way");
  const auto current = PointOfSale::files(pos.folder());
  Boxes boxes;
  EXPECT_FALSE(restore());
  ASSERT_EQ(boxes.shown.size(), 1u);
  EXPECT_TRUE(boxes.shown[0].prompt.starts_with("Ha ocurrido un error 75 (")) << boxes.shown[0].prompt;
  const std::string reason = "0002.BMP: " + std::make_error_code(std::errc::is_a_directory).message() + ")";
  EXPECT_TRUE(boxes.shown[0].prompt.ends_with(reason)) << boxes.shown[0].prompt;
  EXPECT_EQ(differing(PointOfSale::files(pos.folder()), current), std::vector<std::string>{});
  EXPECT_TRUE(eventRows(pos.folder()).size() == 1) << "the backup's row alone";
  for (const auto& entry : fs::directory_iterator(pos.folder().parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".TPV")) << entry.path();
}

TEST_F(BackupRestore, APictureFolderTheUserMayNotWriteStopsThePlacingBeforeAnyFileMoves) {
  // What the restore extracted, waiting in its staging folder.
  const fs::path staged = maintenance::stagingFolderFor(pos.folder()) / "TPV";
  std::map<std::string, std::string> restored;
  for (const auto& [name, bytes] : set) {
    restored[name] = "restored " + name;
    pos.env.writeFile(fs::relative(staged / name, pos.env.root()), restored[name]);
  }
  const auto current = PointOfSale::files(pos.folder());
  // Everything is open to the user but the picture folder.
  fs::permissions(pos.env.root(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  for (const fs::path& root : {pos.env.driveC(), maintenance::stagingFolderFor(pos.folder())}) {
    fs::permissions(root, fs::perms::all);
    for (const auto& entry : fs::recursive_directory_iterator(root))
      if (entry.is_directory()) fs::permissions(entry.path(), fs::perms::all);
  }
  fs::permissions(pos.folder() / "IMGPLA", fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                               fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
  const int placed = testsupport::asOrdinaryUser([&] {
    std::string error;
    return maintenance::placeRestoredFiles(staged, pos.folder(), error) ? 0 : 1;
  });
  fs::permissions(pos.folder() / "IMGPLA", fs::perms::all);
  if (placed == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(differing(PointOfSale::files(pos.folder()), current), std::vector<std::string>{});
}

// The log is made outside BACKUP: with SUCESOS.MDB or its table missing,
// the copy is done all the same and the box after "Copia concluida" says
// what kept it from the log.
TEST_F(BackupRestore, ABackupWithoutItsLogIsDoneAndSaysWhatIsMissing) {
  const fs::path log = pos.folder() / "SUCESOS.MDB";
  const struct {
    const char* what;
    std::function<void()> spoil;
    std::string why;  // after the number
  } cases[] = {
      {"no SUCESOS.MDB", [&] { fs::remove(log); }, "3024. No se encuentra el archivo '" + log.string() + "'"},
      {"no SUCESOS table", [&] { ASSERT_EQ(RawDatabase(log).exec("DROP TABLE SUCESOS"), 0); },
       "3078. No se encuentra la tabla o la consulta de entrada 'SUCESOS'"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    set = pos.fill();
    c.spoil();
    fs::remove(disk(1) / "COPIA.ZIP");
    Boxes boxes;
    EXPECT_TRUE(backup());
    EXPECT_EQ(texts(boxes), (std::vector<std::string>{"Copia de seguridad: Copia concluida",
                                                      "Copia de seguridad: Ha ocurrido un error " + c.why +
                                                          ": la copia está hecha, pero no ha quedado anotada en el "
                                                          "registro de sucesos."}));
    std::map<std::string, std::string> stored;
    for (const auto& [name, bytes] : zipctl_test::readArchive(disk(1) / "COPIA.ZIP"))
      stored[name.substr(std::string("TPV/").size())] = bytes;
    EXPECT_TRUE(stored == set) << "the whole set";
  }
}

TEST_F(BackupRestore, ALogThatCannotBeWrittenIsReportedAndTheWindowStays) {
  {
    Boxes boxes;
    ASSERT_TRUE(backup());
  }
  fs::remove(pos.folder() / "SUCESOS.MDB");
  Boxes boxes;
  EXPECT_FALSE(restore());
  EXPECT_EQ(texts(boxes), (std::vector<std::string>{"Restauración de copia: Restauración concluida",
                                                    "Restauración de copia: Ha ocurrido un error 3024. No se "
                                                    "encuentra el archivo '" +
                                                        (pos.folder() / "SUCESOS.MDB").string() +
                                                        "': la restauración está hecha, pero no ha quedado "
                                                        "anotada en el registro de sucesos."}));
}

TEST_F(BackupRestore, TheDriveBoxRemembersTheFirstFieldOfUnidadBck) {
  struct Case {
    const char* file;  // nullptr: no file
    const char* box;
  } cases[] = {{"B:,x\r\n", "B:"}, {"  \"E:\",z\r\nF:\r\n", "E:"}, {"", ""}, {nullptr, ""}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.file ? c.file : "(none)");
    if (c.file)
      pos.write("UNIDAD.BCK", c.file);
    else
      fs::remove(pos.folder() / "UNIDAD.BCK");
    maintenance::BackupForm form(pos.programFolder());
    form.loadWindow();
    EXPECT_EQ(form.DISCO->text().toStdString(), c.box);
    QFocusEvent leaving(QEvent::FocusOut);
    QCoreApplication::sendEvent(form.DISCO, &leaving);
    EXPECT_EQ(testsupport::TestEnvironment::readFile(pos.folder() / "UNIDAD.BCK"), std::string(c.box) + "\r\n");
  }
  // A drive typed and the copy started at once is remembered first.
  maintenance::BackupForm form(pos.programFolder());
  form.loadWindow();
  form.DISCO->setText("A:");
  emit form.DISCO->textEdited("A:");
  Boxes boxes;
  form.Ejecuta->click();
  EXPECT_EQ(maintenance::readDrive(pos.folder()), "A:");
}

TEST_F(BackupRestore, NoInTheWarningEndsWithoutTouchingAnything) {
  const auto before = PointOfSale::files(pos.folder());
  maintenance::RestoreWarningForm warning;
  picture(warning, "restore-warning");
  QTimer::singleShot(0, warning.Command2, &QPushButton::click);
  warning.showModal();
  EXPECT_FALSE(warning.proceed);
  QTimer::singleShot(0, warning.Command1, &QPushButton::click);
  warning.showModal();
  EXPECT_TRUE(warning.proceed);
  EXPECT_EQ(PointOfSale::files(pos.folder()), before);
}

TEST_F(BackupRestore, FilesOfADatabasesNameThatAreNoDatabasesGoThereAndBackAsTheyLie) {
  // A database of the Windows till, carried over; a text.
  const std::map<std::string, std::string> others{
      {"PXViejo.MDB", std::string("\0\1\0\0Standard Jet DB\0", 20) + std::string(3000, '\x5a')},
      {"PXNotas.MDB", "Cierre de caja\r\n"},
  };
  for (const auto& [name, bytes] : others) {
    pos.write(name, bytes);
    set[name] = bytes;
  }
  {
    Boxes boxes;
    ASSERT_TRUE(backup());
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Copia de seguridad: Copia concluida"});
  }
  for (const auto& [name, bytes] : others) pos.write(name, "today's");
  {
    Boxes boxes;
    ASSERT_TRUE(restore());
    EXPECT_EQ(texts(boxes), std::vector<std::string>{"Restauración de copia: Restauración concluida"});
  }
  const auto now = PointOfSale::files(pos.folder());
  for (const auto& [name, bytes] : set) EXPECT_EQ(now.at(name), bytes) << name;
}

// A restore is most often made right after a crash, and the crash leaves
// the database's companions behind: the hot journal of a writer killed in
// the middle of an update, or the WAL of one killed with the crashed day's
// sales committed there alone. The first program to open the restored file
// would apply them to it; the restore must leave it as the backup holds it.
TEST_F(BackupRestore, ADatabaseRestoredAfterACrashOpensAsTheBackupHoldsIt) {
  constexpr int kTodaysSales = 8000;
  const std::string today = "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
                            std::to_string(kTodaysSales) + ") INSERT INTO Hoy SELECT i, 'Hoy ' || i, i * 125 FROM n";
  const std::string inWal =
      "PRAGMA journal_mode = WAL; PRAGMA wal_autocheckpoint = 0; "
      "CREATE TABLE Hoy (Ticket INTEGER, Plato TEXT, Importe INTEGER); " +
      today;
  struct Case {
    const char* what;
    // What the writer runs before it is killed; the database is as the backup left it.
    std::string beforeTheKill;
    std::vector<std::string> left;  // the companions it leaves
    bool thrownAway;                // the damaged database itself was deleted before the restore
  } cases[] = {
      {"a writer killed in the middle of an update",
       "CREATE TABLE Hoy (Ticket INTEGER, Plato TEXT, Importe INTEGER); " + today +
           "; PRAGMA cache_size = 8; BEGIN IMMEDIATE; UPDATE Hoy SET Plato = 'sin confirmar'",
       {"-journal"},
       false},
      {"a writer in WAL mode killed with the day's sales in the WAL", inWal, {"-wal", "-shm"}, false},
      {"the same, the database deleted and its WAL left", inWal, {"-wal", "-shm"}, true},
  };
  const fs::path database = pos.folder() / "PXDatos.MDB";
  const std::string backedUp = set.at("PXDatos.MDB");
  {
    Boxes boxes;
    ASSERT_TRUE(backup());
  }
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    for (const char* companion : {"-journal", "-wal", "-shm"}) fs::remove(database.string() + companion);
    pos.write("PXDatos.MDB", backedUp);
    const int killed = testsupport::runInChild([&] {
      RawDatabase db(database);
      if (db.exec(c.beforeTheKill) != SQLITE_OK) return 1;
      raise(SIGKILL);
      return 2;
    });
    ASSERT_EQ(killed, -1) << "the writer killed";
    for (const auto& companion : c.left) ASSERT_TRUE(fs::exists(database.string() + companion)) << companion;
    if (c.thrownAway) fs::remove(database);
    {
      Boxes boxes;
      ASSERT_TRUE(restore());
      EXPECT_EQ(texts(boxes), std::vector<std::string>{"Restauración de copia: Restauración concluida"});
    }
    for (const char* companion : {"-journal", "-wal", "-shm"})
      EXPECT_FALSE(fs::exists(database.string() + companion)) << companion;
    {
      RawDatabase db(database);
      EXPECT_EQ(db.count("SELECT count(*) FROM pragma_integrity_check WHERE integrity_check <> 'ok'"), 0);
      EXPECT_EQ(db.count("SELECT count(*) FROM Ventas"), 50);
      EXPECT_EQ(db.count("SELECT count(*) FROM sqlite_master WHERE name = 'Hoy'"), 0) << "no table of the crashed day";
    }
    EXPECT_TRUE(testsupport::TestEnvironment::readFile(database) == backedUp) << "the backup's bytes";
    for (const auto& entry : fs::directory_iterator(pos.folder().parent_path()))
      EXPECT_FALSE(entry.path().filename().string().starts_with(".TPV")) << entry.path();
  }
}

// A current database that goes aside takes its hot journal along; when the
// placing then fails, both come back, or the database would lose the
// journal that mends it. Here the program folder is shared (sticky) and the
// WAL index belongs to another user, so this user may not move it.
TEST_F(BackupRestore, ACompanionThatCannotGoAsideBringsTheDatabaseBackWithItsJournal) {
  const fs::path staged = maintenance::stagingFolderFor(pos.folder()) / "TPV";
  pos.env.writeFile(fs::relative(staged / "PXDatos.MDB", pos.env.root()), "restored");
  const fs::path database = pos.folder() / "PXDatos.MDB";
  pos.write("PXDatos.MDB-journal", "hot journal");
  pos.write("PXDatos.MDB-shm", "another user's index");
  const auto current = PointOfSale::files(pos.folder());
  fs::permissions(pos.env.root(), fs::perms::all & ~fs::perms::others_write & ~fs::perms::group_write);
  for (const fs::path& folder : {pos.env.driveC(), maintenance::stagingFolderFor(pos.folder()), staged})
    fs::permissions(folder, fs::perms::all);
  fs::permissions(pos.folder(), fs::perms::all | fs::perms::sticky_bit);
  // The user restoring (nobody, as the test runs as root) owns the database and its journal.
  for (const fs::path& own : {database, fs::path(database.string() + "-journal"), staged / "PXDatos.MDB"})
    if (chown(own.c_str(), 65534, 65534) != 0) TW_SKIP_FOR_WANT_OF("root, to give files to user nobody");
  std::string error;
  const int placed = testsupport::asOrdinaryUser([&] {
    if (maintenance::placeRestoredFiles(staged, pos.folder(), error)) return 0;
    return error.find("PXDatos.MDB-shm: ") != std::string::npos ? 1 : 2;
  });
  fs::permissions(pos.folder(), fs::perms::all);
  if (placed == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
  EXPECT_EQ(placed, 1);
  EXPECT_EQ(differing(PointOfSale::files(pos.folder()), current), std::vector<std::string>{});
  for (const auto& entry : fs::directory_iterator(pos.folder().parent_path()))
    EXPECT_FALSE(entry.path().filename().string().starts_with(".TPV.replaced")) << entry.path();
}

// A restore of a set of several disks gathers it in the temp folder; when
// that folder takes no more, the box tells the full disk by its name, not
// a damaged backup, and the current files stay as they are. As a normal
// user, with the temp folder on a small ext4 disk of its own.
TEST_F(BackupRestore, AFullTempFolderIsToldByNameAndTheCurrentFilesStay) {
  constexpr uint64_t kKiB = 1024;
  struct Case {
    const char* what;
    uint64_t room;       // what other files leave free in the temp folder
    const char* folder;  // TMPDIR below it; one not there is told as 75
  } cases[] = {{"full from the start", 0, ""}, {"filling midway", 300 * kKiB, ""}, {"not there", 0, "absent"}};
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(600 * kKiB, 11));
  std::vector<fs::path> media{disk(1)};
  {
    VolumeSize volume(200000);
    Boxes boxes(nextDiskForEachPrompt(media));
    ASSERT_TRUE(backup());
  }
  ASSERT_GE(media.size(), 3u);
  pos.write("PXDatos.MDB", "today's sales");
  const auto current = PointOfSale::files(pos.folder());
  // The child runs as nobody: the world must be open to it.
  fs::permissions(pos.env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  for (const fs::path& open : {pos.env.dosDevices(), pos.env.driveC()}) fs::permissions(open, fs::perms::all);
  const fs::path shown = pos.env.writeFile("boxes.txt", "");
  fs::permissions(shown, fs::perms::all);
  const fs::path temp = pos.env.root() / "temp";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path tempFolder = *c.folder ? temp / c.folder : temp;
    pos.env.mapDevice("a:", media.front());
    const int child = testsupport::onLoopDisks({temp}, 4 << 20, "ext4", [&] {
      zipctl_test::leaveFree(temp, c.room);
      setenv("TMPDIR", tempFolder.c_str(), 1);
      std::ofstream texts(shown, std::ios::trunc);
      Boxes boxes([&](const pf::MessageBoxRequest& box, int call) {
        texts << box.title << ": " << box.prompt << "\n";
        if (box.prompt.starts_with("Introduzca"))
          pos.env.mapDevice("a:", call == 1 ? media.back() : media[static_cast<size_t>(call - 2)]);
        return int(pf::vbOK);
      });
      return restore() ? 1 : 0;
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child, 0) << "the window stays";
    std::vector<std::string> texts;
    std::istringstream lines(testsupport::TestEnvironment::readFile(shown));
    for (std::string line; std::getline(lines, line);) texts.push_back(line);
    ASSERT_GE(texts.size(), 2u);
    EXPECT_EQ(texts.front(), lastDiskPrompt(disk(1)));
    const std::string told = *c.folder ? "75 (" + tempFolder.string() + ": Error de acceso a la ruta o el archivo)"
                                       : "61 (" + temp.string() + ": Disco lleno)";
    EXPECT_EQ(texts.back(), "Restauración de copia: Ha ocurrido un error " + told);
    EXPECT_EQ(texts.size() > 2, c.room > 0) << "midway: after some of the other disks";
    EXPECT_EQ(differing(PointOfSale::files(pos.folder()), current), std::vector<std::string>{});
    EXPECT_EQ(eventRows(pos.folder()).size(), 1u) << "the backup's row alone";
    fs::remove_all(temp);
  }
}

// A temp folder the user restoring may not write in is told by its name
// with what it is, error 75: a box saying the disk is full would send the
// owner to free room where room is not what is missing.
TEST_F(BackupRestore, ATempFolderThatMayNotBeWrittenIsToldByNameAndNotAsAFullDisk) {
  pos.write("IMGGRU/02.BMP", zipctl_test::noise(300000, 12));
  std::vector<fs::path> media{disk(1)};
  {
    VolumeSize volume(200000);
    Boxes boxes(nextDiskForEachPrompt(media));
    ASSERT_TRUE(backup());
  }
  ASSERT_GE(media.size(), 2u);
  pos.write("PXDatos.MDB", "today's sales");
  const auto current = PointOfSale::files(pos.folder());
  // The restore runs as another user than root, to whom the world is open
  // but the temp folder.
  fs::permissions(pos.env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                      fs::perms::others_read | fs::perms::others_exec);
  for (const fs::path& open : {pos.env.dosDevices(), pos.env.driveC()}) fs::permissions(open, fs::perms::all);
  const fs::path temp = pos.env.root() / "readonly-temp";
  fs::create_directories(temp);
  fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read | fs::perms::group_exec |
                            fs::perms::others_read | fs::perms::others_exec);
  const fs::path shown = pos.env.writeFile("readonly-boxes.txt", "");
  fs::permissions(shown, fs::perms::all);
  pos.env.mapDevice("a:", media.front());
  const int child = testsupport::asOrdinaryUser([&] {
    setenv("TMPDIR", temp.c_str(), 1);
    std::ofstream texts(shown, std::ios::trunc);
    Boxes boxes([&](const pf::MessageBoxRequest& box, int) {
      texts << box.title << ": " << box.prompt << std::endl;
      if (box.prompt.starts_with("Introduzca")) pos.env.mapDevice("a:", media.back());
      return int(pf::vbOK);
    });
    return restore() ? 1 : 0;
  });
  if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
  EXPECT_EQ(child, 0) << "the window stays";
  EXPECT_EQ(testsupport::TestEnvironment::readFile(shown),
            lastDiskPrompt(disk(1)) + "\nRestauración de copia: Ha ocurrido un error 75 (" + temp.string() +
                ": Error de acceso a la ruta o el archivo)\n");
  EXPECT_EQ(differing(PointOfSale::files(pos.folder()), current), std::vector<std::string>{});
  EXPECT_EQ(eventRows(pos.folder()).size(), 1u) << "the backup's row alone";
}
