#include "platform/zipctl/DriveMedium.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>

#include "platform/winpath/WinPath.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

namespace zc = platform::zipctl;
namespace fs = std::filesystem;

namespace {

// The program folder C:\TPV, c: linked to the test's drive folder, and the
// system's mounts as each row gives them.
class DriveRule : public testing::Test {
 protected:
  DriveRule() {
    fs::create_directories(env.driveC() / "TPV");
    setenv(platform::winpath::kProgramFolderVariable, (env.driveC() / "TPV").c_str(), 1);
  }

  testsupport::TestEnvironment env;
};

constexpr const char* kWhereDisksAreMounted = "En esa carpeta se montan los discos extraíbles";

}  // namespace

// Whether a drive holds a medium, look after look, with the file systems
// mounted as each look finds them. Rows: a stick's mount point, full and
// empty, where the system mounts sticks or where fstab lists one; a folder
// on a stick; a drive that once had a stick mounted on its folder; plain
// folders; the program folder's disk under every letter that leads into it,
// before c: or after it, and no folder of a letter that merely holds it; a
// path that leads through a link in drive C's folder onto a stick's mount point.
TEST_F(DriveRule, AMediumIsWhereADiskIsMountedOrTheDriveIsAFolder) {
  const fs::path driveC = fs::canonical(env.driveC());
  const fs::path home = driveC.parent_path();
  fs::create_directory(driveC / "usb");
  // A link in drive C's folder to where a stick is mounted: the copy lands on the stick.
  const fs::path stick = fs::canonical(env.root()) / "stick";
  fs::create_directory(stick);
  fs::create_directory_symlink(stick, driveC / "stick");
  const struct Case {
    const char* name;
    std::vector<std::pair<const char*, fs::path>> links;  // besides c: -> the drive folder
    const char* folderDrives;                             // TW_FOLDER_DRIVES; null: not set
    std::vector<fs::path> listed;                         // fstab
    // At each look: the mount points besides "/", and whether the drive holds a medium.
    std::vector<std::pair<std::vector<fs::path>, bool>> looks;
    bool whereDisksAreMounted;  // the box says so after the last look
    const char* path = "A:\\COPIA.ZIP";
  } cases[] = {
      {"a stick on /media/usb0", {{"a:", "/media/usb0"}}, nullptr, {}, {{{"/media/usb0"}, true}}, false},
      {"/media/usb0 empty, named", {{"a:", "/media/usb0"}}, "A:", {}, {{{}, false}}, true},
      {"/media on a file system of its own", {{"a:", "/media/usb0"}}, "A:", {}, {{{"/media"}, false}}, true},
      {"a folder on the stick on /media/usb0, named",
       {{"a:", "/media/usb0/COPIAS"}},
       "A:",
       {},
       {{{"/media/usb0"}, true}, {{}, false}},
       true},
      {"a folder on the stick on /media/usb0",
       {{"a:", "/media/usb0/COPIAS"}},
       nullptr,
       {},
       {{{"/media/usb0"}, false}},
       false},
      {"/run/media on /run's tmpfs", {{"a:", "/run/media/tpv/STICK"}}, "A:", {}, {{{"/run"}, false}}, true},
      {"/mnt itself, named", {{"a:", "/mnt"}}, "A:", {}, {{{}, true}}, false},
      {"an empty mount point that fstab lists, named", {{"a:", "/srv/usb0"}}, "A:", {"/srv/usb0"}, {{{}, false}}, true},
      {"a stick on a mount point that fstab lists",
       {{"a:", "/srv/usb0"}},
       nullptr,
       {"/srv/usb0"},
       {{{"/srv/usb0"}, true}},
       false},
      {"a stick pulled between two looks, named",
       {{"a:", "/srv/usb0"}},
       "A:",
       {},
       {{{"/srv/usb0"}, true}, {{}, false}, {{"/srv/usb0"}, true}},
       true},
      {"an empty mount point in the program folder's disk",
       {{"a:", driveC / "usb"}},
       nullptr,
       {driveC / "usb"},
       {{{}, false}},
       true},
      {"a folder of the hard disk", {{"a:", "/var/backups/tpv"}, {"z:", "/"}}, nullptr, {}, {{{}, false}}, false},
      {"a folder of the hard disk, named", {{"a:", "/var/backups/tpv"}}, "a", {}, {{{}, true}}, false},
      {"t: to the program folder", {{"t:", driveC / "TPV"}}, nullptr, {}, {{{}, true}}, false, "C:\\COPIAS\\COPIA.ZIP"},
      {"a: to drive C's folder", {{"a:", driveC}}, nullptr, {}, {{{}, true}}, false, "C:\\COPIAS\\COPIA.ZIP"},
      {"a: to drive C's folder, typed", {{"a:", driveC}}, nullptr, {}, {{{}, true}}, false},
      {"d: to a folder of drive C", {{"d:", driveC / "COPIAS"}}, nullptr, {}, {{{}, true}}, false, "D:\\COPIA.ZIP"},
      {"b: to the program folder, typed C:\\COPIAS",
       {{"b:", driveC / "TPV"}},
       nullptr,
       {},
       {{{}, true}},
       false,
       "C:\\COPIAS\\COPIA.ZIP"},
      {"y: to the folder that holds drive C's",
       {{"y:", home}, {"a:", home / "usb"}},
       nullptr,
       {},
       {{{}, false}},
       false},
      {"b: to the folder that holds drive C's",
       {{"b:", home}, {"a:", home / "usb"}},
       nullptr,
       {},
       {{{}, false}},
       false},
      {"z: to / and y: to the folder that holds drive C's",
       {{"z:", "/"}, {"y:", home}, {"a:", home / "usb"}},
       nullptr,
       {},
       {{{}, false}},
       false},
      {"a stick in drive C's folder, pulled",
       {{"a:", driveC / "usb"}},
       nullptr,
       {},
       {{{driveC / "usb"}, true}, {{}, false}},
       true},
      {"a stick in drive C's folder, typed C:\\USB and pulled",
       {},
       nullptr,
       {},
       {{{driveC / "usb"}, true}, {{}, false}},
       true,
       "C:\\USB\\COPIA.ZIP"},
      {"a link in drive C's folder to an empty mount point that fstab lists",
       {},
       nullptr,
       {stick},
       {{{}, false}},
       true,
       "C:\\stick\\COPIA.ZIP"},
      {"a link in drive C's folder to a stick's mount point, pulled",
       {},
       nullptr,
       {},
       {{{stick}, true}, {{}, false}},
       true,
       "C:\\stick\\COPIA.ZIP"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, folder] : c.links) env.mapDevice(name, folder);
    zipctl_test::FolderDrive drives(c.folderDrives);
    size_t at = 0;
    zc::DriveMedium drive(c.path, [&] {
      zc::Mounts mounts{{"/"}, c.listed};
      for (const auto& point : c.looks[at].first) mounts.mounted.push_back(point);
      return mounts;
    });
    for (; at < c.looks.size(); ++at) {
      const zc::DriveMedium::Look look = drive.look();
      EXPECT_EQ(look.medium, c.looks[at].second) << "look " << at + 1;
      EXPECT_EQ(look.file, *platform::winpath::resolve(c.path).path);
    }
    if (!c.looks.back().second) {
      EXPECT_EQ(drive.noMediumText().find(kWhereDisksAreMounted) != std::string::npos, c.whereDisksAreMounted)
          << drive.noMediumText();
    }
    for (const auto& [name, folder] : c.links) fs::remove(env.dosDevices() / name);
    fs::remove(env.driveC() / "TPV" / zc::kMountMemoryFile);
  }
}

// A path typed under another letter is judged where it lands: in drive C's
// tree it is the program folder's disk, as C:\COPIAS is (a missing folder is
// made, a full one is told full); elsewhere under the same letter it is not.
TEST_F(DriveRule, APathTypedUnderAnotherLetterIsTheProgramFoldersDiskWhereItLandsInDriveCsTree) {
  const fs::path driveC = fs::canonical(env.driveC());
  const fs::path home = driveC.parent_path();
  const std::string underY = "Y:\\" + driveC.filename().string();
  std::string underZ = "Z:" + driveC.string();
  std::replace(underZ.begin(), underZ.end(), '/', '\\');
  const struct {
    const char* name;
    std::vector<std::pair<const char*, fs::path>> links;
    std::string path;
    std::vector<fs::path> listed;  // fstab
    bool medium;
    bool programDisk;
  } cases[] = {
      {"C:\\COPIAS", {}, "C:\\COPIAS\\COPIA.ZIP", {}, true, true},
      {"y: to the folder that holds drive C's", {{"y:", home}}, underY + "\\COPIAS\\COPIA.ZIP", {}, true, true},
      {"z: to /", {{"z:", "/"}}, underZ + "\\COPIAS\\COPIA.ZIP", {}, true, true},
      {"y:, outside drive C's tree", {{"y:", home}}, "Y:\\usb\\COPIA.ZIP", {}, false, false},
      // A link in drive C's tree to a folder outside it is C:\fuera under
      // whatever letter it is typed.
      {"C:, a link out of drive C's tree", {}, "C:\\fuera\\COPIA.ZIP", {}, true, true},
      {"y:, a link out of drive C's tree", {{"y:", home}}, underY + "\\fuera\\COPIA.ZIP", {}, true, true},
      // Judged where the links lead, not by the names typed: cl is drive
      // C's folder under another name, and fuera the link out of it.
      {"y:, a link to drive C's folder, then a link out of it",
       {{"y:", home}},
       "Y:\\cl\\fuera\\COPIA.ZIP",
       {},
       true,
       true},
      {"y:, an empty mount point in drive C's tree",
       {{"y:", home}},
       underY + "\\usb\\COPIA.ZIP",
       {driveC / "usb"},
       false,
       false},
  };
  fs::create_directory(driveC / "usb");
  fs::create_directory(home / "outside");
  fs::create_directory_symlink(home / "outside", driveC / "fuera");
  fs::create_directory_symlink(driveC, home / "cl");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    for (const auto& [name, folder] : c.links) env.mapDevice(name, folder);
    zc::DriveMedium drive(c.path, [&] { return zc::Mounts{{"/"}, c.listed}; });
    const zc::DriveMedium::Look look = drive.look();
    EXPECT_EQ(look.medium, c.medium);
    EXPECT_EQ(look.programDisk, c.programDisk);
    EXPECT_EQ(look.file, *platform::winpath::resolve(c.path).path);
    for (const auto& [name, folder] : c.links) fs::remove(env.dosDevices() / name);
    fs::remove(env.driveC() / "TPV" / zc::kMountMemoryFile);
  }
}

// The box for a drive whose folder is where removable disks are mounted
// says that the setting names the drive only where it does: not when it is
// unset, names other drives, or words that name none. Rows: /media/usb0
// empty (a usual place) and /srv/usb pulled (seen holding a stick), under
// each setting.
TEST_F(DriveRule, TheEmptyMountPointsBoxSaysTheSettingNamesTheDriveOnlyWhereItDoes) {
  constexpr const char* kNamedToo = "aunque TW_FOLDER_DRIVES nombre la unidad";
  const struct {
    const char* folderDrives;  // null: not set
    bool namesA;
  } settings[] = {{nullptr, false}, {"B:", false}, {"B: D:", false}, {"USB", false},
                  {"A:", true},     {"b,a", true}, {"B:A:", true}};
  for (const auto& setting : settings) {
    for (const fs::path& point : {fs::path("/media/usb0"), fs::path("/srv/usb")}) {
      SCOPED_TRACE(std::string(setting.folderDrives ? setting.folderDrives : "not set") + ", " + point.string());
      env.mapDevice("a:", point);
      zipctl_test::FolderDrive drives(setting.folderDrives);
      bool in = true;
      zc::DriveMedium drive("A:\\COPIA.ZIP", [&] {
        return zc::Mounts{in ? std::vector<fs::path>{"/", point} : std::vector<fs::path>{"/"}, {}};
      });
      ASSERT_TRUE(drive.look().medium) << "the stick in";
      in = false;
      ASSERT_FALSE(drive.look().medium) << "pulled";
      const std::string text = drive.noMediumText();
      EXPECT_NE(text.find(kWhereDisksAreMounted), std::string::npos) << text;
      EXPECT_EQ(text.find(kNamedToo) != std::string::npos, setting.namesA) << text;
      EXPECT_NE(text.find("no se toma como una carpeta de este ordenador"), std::string::npos) << text;
      fs::remove(env.driveC() / "TPV" / zc::kMountMemoryFile);
    }
  }
}

// A mount point seen holding a disk stays one for the runs after, as the
// program folder's memory tells them, whatever the setting says: once the
// stick is out, the drive holds no disk. The memory is the manager's too:
// every line it held stays where it was (a note, a line that is no mount
// point, a last line without its end), a point is added once, at the end. A
// memory that cannot be read or written (a folder in its place) remembers
// for the run alone.
TEST_F(DriveRule, AMountPointSeenHoldingADiskIsOneForTheRunsAfter) {
  const fs::path driveC = fs::canonical(env.driveC());
  const fs::path memory = env.driveC() / "TPV" / zc::kMountMemoryFile;
  fs::create_directory(driveC / "usb");
  const std::string notes = "# el pincho de la caja 2\r\n/media/old\r\nnot a path";
  const struct Case {
    const char* name;
    fs::path folder;  // a:'s
    const char* path;
    const char* folderDrives;
    fs::path stick;      // where the first run finds a disk mounted
    const char* before;  // the memory's text before; null: no file; empty: a folder in its place
    bool laterMedium;    // a later run, the stick out
    std::string after;   // the memory's text afterwards
  } cases[] = {
      {"/srv/usb named", "/srv/usb", "A:\\COPIA.ZIP", "A:", "/srv/usb", nullptr, false, "/srv/usb\n"},
      {"a blank in its name", "/srv/mi usb", "A:\\COPIA.ZIP", "A:", "/srv/mi usb", nullptr, false, "/srv/mi\\040usb\n"},
      {"C:\\USB typed", driveC, "C:\\USB\\COPIA.ZIP", nullptr, driveC / "usb", nullptr, false,
       (driveC / "usb").string() + "\n"},
      {"beside a note, another run's point and a line that is none", "/srv/usb", "A:\\COPIA.ZIP", "A:", "/srv/usb",
       notes.c_str(), false, notes + "\n/srv/usb\n"},
      {"there already, spelt otherwise", "/srv/usb", "A:\\COPIA.ZIP", "A:", "/srv/usb", "# nota\n/srv//usb/\r\n", false,
       "# nota\n/srv//usb/\r\n"},
      {"a folder in the memory's place", "/srv/usb", "A:\\COPIA.ZIP", "A:", "/srv/usb", "", true, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(memory);
    if (c.before && *c.before) env.writeFile(memory.lexically_relative(env.root()), c.before);
    if (c.before && !*c.before) fs::create_directory(memory);
    env.mapDevice("a:", c.folder);
    zipctl_test::FolderDrive drives(c.folderDrives);
    bool in = true;
    const auto mounts = [&] {
      return zc::Mounts{in ? std::vector<fs::path>{"/", c.stick} : std::vector<fs::path>{"/"}, {}};
    };
    zc::DriveMedium first(c.path, mounts);
    EXPECT_TRUE(first.look().medium) << "the stick in";
    in = false;
    EXPECT_FALSE(first.look().medium) << "pulled in the same run";
    EXPECT_EQ(zc::DriveMedium(c.path, mounts).look().medium, c.laterMedium) << "a later run";
    if (fs::is_regular_file(memory)) {
      EXPECT_EQ(testsupport::TestEnvironment::readFile(memory), c.after);
    }
  }
}

// The box for a drive that a remembered mount point makes one names the
// memory's line that does it, by its number and its point, and what to do
// with it where the drive is a folder meant as the disk; where something
// else makes it one too (fstab), it names no line, which would not help.
TEST_F(DriveRule, TheBoxForARememberedMountPointNamesTheMemorysLine) {
  const fs::path memory = env.driveC() / "TPV" / zc::kMountMemoryFile;
  const struct {
    const char* name;
    fs::path folder;  // a:'s
    const char* before;
    std::vector<fs::path> listed;  // fstab
    size_t line;                   // 0: no line named
    const char* point;
  } cases[] = {
      {"the drive's own folder", "/srv/usb", "# puesto a mano\n/srv/otra\n/srv/usb\n", {}, 3, "/srv/usb"},
      {"a folder below it", "/srv/usb/COPIAS", "# puesto a mano\n/srv/otra\n/srv/usb\n", {}, 3, "/srv/usb"},
      {"escaped, on a CRLF line", "/srv/mi usb", "/srv/otra\r\n/srv/mi\\040usb\r\n", {}, 2, "/srv/mi usb"},
      {"listed in fstab as well", "/srv/usb", "/srv/usb\n", {"/srv/usb"}, 0, nullptr},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env.writeFile(memory.lexically_relative(env.root()), c.before);
    env.mapDevice("a:", c.folder);
    zipctl_test::FolderDrive drives("A:");
    zc::DriveMedium drive("A:\\COPIA.ZIP", [&] { return zc::Mounts{{"/"}, c.listed}; });
    ASSERT_FALSE(drive.look().medium);
    const std::string text = drive.noMediumText();
    EXPECT_NE(text.find(kWhereDisksAreMounted), std::string::npos) << text;
    if (c.line) {
      EXPECT_NE(text.find("la línea " + std::to_string(c.line) + " de " + memory.string() + " (\"" + c.point +
                          "\"), porque allí se vio un disco montado: si no es un disco sino una carpeta, quite "
                          "esa línea."),
                std::string::npos)
          << text;
    } else {
      EXPECT_EQ(text.find(zc::kMountMemoryFile), std::string::npos) << text;
    }
  }
}

namespace {

// The peak of this process's resident memory since it was last reset, in KiB.
long peakResidentKiB() {
  std::ifstream status("/proc/self/status");
  for (std::string line; std::getline(status, line);)
    if (line.starts_with("VmHWM:")) return std::stol(line.substr(6));
  return -1;
}

}  // namespace

// A long memory (200 000 lines, 4,6 MB, after a line of 16 MB that no path
// can be), the point that makes the drive one on its last line, is read
// through to that line in a bounded piece of memory, not whole: whole, the
// peak grew by some 125 MB for the short lines alone.
TEST_F(DriveRule, ALongMemoryIsReadInBoundedMemory) {
  const fs::path memory = env.driveC() / "TPV" / zc::kMountMemoryFile;
  constexpr size_t kLines = 200'000;
  {
    std::ofstream out(memory, std::ios::binary);
    out << '/' << std::string(16 << 20, 'x') << '\n';
    for (size_t line = 2; line < kLines; ++line) out << "/srv/caja/" << line << "/usb\n";
    out << "/srv/usb\n";
  }
  env.mapDevice("a:", "/srv/usb");
  zipctl_test::FolderDrive drives("A:");
  std::ofstream resetPeak("/proc/self/clear_refs");
  resetPeak << "5" << std::flush;
  if (!resetPeak || peakResidentKiB() < 0)
    TW_SKIP_FOR_WANT_OF("/proc/self/clear_refs and VmHWM, to measure the peak of memory");
  const long before = peakResidentKiB();
  zc::DriveMedium drive("A:\\COPIA.ZIP", [] { return zc::Mounts{{"/"}, {}}; });
  EXPECT_FALSE(drive.look().medium);
  const long grown = peakResidentKiB() - before;
  EXPECT_NE(drive.noMediumText().find("la línea " + std::to_string(kLines) + " de "), std::string::npos)
      << drive.noMediumText();
  EXPECT_LT(grown, 4 * 1024) << "KiB more at the peak for a memory of " << fs::file_size(memory) << " bytes";
}

// Runs that see sticks at the same moment (BACKUP beside NightSave from
// cron, two tills on one program folder) each add their mount point to the
// memory, and none is lost: 5 rounds of 12 processes, each process a drive
// and a mount point of its own, all let go at once once each is ready.
TEST_F(DriveRule, RunsThatRememberAtTheSameMomentLoseNoMountPoint) {
  const fs::path memory = env.driveC() / "TPV" / zc::kMountMemoryFile;
  constexpr int kRounds = 5, kRuns = 12;
  std::vector<std::pair<std::string, fs::path>> drives;
  for (int run = 0; run < kRuns; ++run) {
    const char letter = static_cast<char>('d' + run);
    drives.emplace_back(std::string(1, letter) + ":", "/srv/usb" + std::to_string(run));
    env.mapDevice(drives.back().first, drives.back().second);
  }
  for (int round = 0; round < kRounds; ++round) {
    SCOPED_TRACE("round " + std::to_string(round + 1));
    fs::remove(memory);
    int gate[2];
    ASSERT_EQ(::pipe(gate), 0);
    std::vector<std::unique_ptr<testsupport::SteppedChild>> runs;
    for (const auto& [drive, point] : drives) {
      runs.push_back(std::make_unique<testsupport::SteppedChild>([&](testsupport::SteppedChild::Link& link) {
        ::close(gate[1]);
        zc::DriveMedium medium(drive + "\\COPIA.ZIP", [&] { return zc::Mounts{{"/", point}, {}}; });
        char none = 0;
        if (!link.signal() || ::read(gate[0], &none, 1) != 0) return 2;
        return medium.look().medium ? 0 : 1;
      }));
    }
    bool ready = true;
    for (auto& run : runs) ready = run->await() && ready;
    // The gate's end of every run is closed: this one lets them all go.
    ::close(gate[1]);
    ::close(gate[0]);
    EXPECT_TRUE(ready) << "a run never got ready";
    for (auto& run : runs) EXPECT_EQ(run->finish(), 0);
    const std::string text = testsupport::TestEnvironment::readFile(memory);
    for (const auto& [drive, point] : drives)
      EXPECT_NE(text.find(point.string() + "\n"), std::string::npos) << point << " lost:\n" << text;
  }
}

// A run that finds the memory's lock held past its wait (another run
// stopped while it held it) does not hang: it goes on, keeps the mount point
// for itself, and leaves the memory as it is.
TEST_F(DriveRule, ARunThatCannotGetTheMemorysLockGoesOnWithoutIt) {
  const fs::path memory = env.driveC() / "TPV" / zc::kMountMemoryFile;
  env.writeFile(memory.lexically_relative(env.root()), "/srv/old\n");
  testsupport::SteppedChild holder([&](testsupport::SteppedChild::Link& link) {
    const int fd = ::open((memory.string() + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0 || ::flock(fd, LOCK_EX) != 0 || !link.signal()) return 1;
    link.await();
    return 0;
  });
  ASSERT_TRUE(holder.await()) << "the lock never taken";
  env.mapDevice("a:", "/srv/usb");
  bool in = true;
  zc::DriveMedium drive("A:\\COPIA.ZIP", [&] {
    return zc::Mounts{in ? std::vector<fs::path>{"/", "/srv/usb"} : std::vector<fs::path>{"/"}, {}};
  });
  EXPECT_TRUE(drive.look().medium) << "the stick in";
  in = false;
  EXPECT_FALSE(drive.look().medium) << "pulled: the point kept for the run";
  EXPECT_EQ(testsupport::TestEnvironment::readFile(memory), "/srv/old\n");
  EXPECT_EQ(holder.finish(), 0);
  // Once the lock is free, the next run's point is remembered.
  in = true;
  zc::DriveMedium next("A:\\COPIA.ZIP", [&] {
    return zc::Mounts{in ? std::vector<fs::path>{"/", "/srv/usb"} : std::vector<fs::path>{"/"}, {}};
  });
  EXPECT_TRUE(next.look().medium);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(memory), "/srv/old\n/srv/usb\n");
}

// A memory left by another user that this one may not read (root's, mode
// 600, in a program folder the till's user may write) is no empty memory:
// what it holds is not written over by the one mount point this run saw.
TEST_F(DriveRule, AMemoryThisUserMayNotReadIsNotWrittenOver) {
  if (::geteuid() != 0) TW_SKIP_FOR_WANT_OF("root, to leave a memory another user may not read");
  const fs::path memory = env.driveC() / "TPV" / zc::kMountMemoryFile;
  env.writeFile(memory.lexically_relative(env.root()), "/srv/usb\n");
  fs::permissions(memory, fs::perms::owner_read | fs::perms::owner_write);
  env.mapDevice("a:", "/media/usb0");
  for (fs::path open = memory.parent_path(); open != env.root().parent_path(); open = open.parent_path())
    fs::permissions(open, fs::perms::all);
  fs::permissions(env.dosDevices(), fs::perms::all);
  const int child = testsupport::asOrdinaryUser([] {
    zc::DriveMedium drive("A:\\COPIA.ZIP", [] { return zc::Mounts{{"/", "/media/usb0"}, {}}; });
    return drive.look().medium ? 0 : 1;
  });
  if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("a user other than root");
  EXPECT_EQ(child, 0) << "the stick in";
  EXPECT_EQ(testsupport::TestEnvironment::readFile(memory), "/srv/usb\n");
}

// The mount points of mountinfo and fstab as the kernel and fstab(5) write
// them: a blank as \040, comments and lines of other shapes left out.
TEST_F(DriveRule, MountPointsAreReadWithTheirEscapes) {
  const zc::Mounts mounts = zc::Mounts::parse(
      "22 1 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
      "97 22 8:17 / /media/tpv/MI\\040USB rw,nosuid shared:50 - vfat /dev/sdb1 rw\n",
      "# <file system> <mount point> <type>\n"
      "UUID=1234 / ext4 defaults 0 1\n"
      "/dev/sdc1 /srv/usb0/ vfat noauto,user 0 0\n"
      "/swapfile none swap sw 0 0\n"
      "\n");
  EXPECT_EQ(mounts.mounted, (std::vector<fs::path>{"/", "/media/tpv/MI USB"}));
  EXPECT_EQ(mounts.listed, (std::vector<fs::path>{"/", "/srv/usb0"}));
}
