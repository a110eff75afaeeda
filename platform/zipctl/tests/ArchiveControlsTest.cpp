#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>

#include "platform/zipctl/ArchiveControls.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/RemovableMedium.h"
#include "platform/zipctl/tests/ArchiveTestSupport.h"
#include "testsupport/FailingFile.h"
#include "testsupport/FolderListings.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace zc = platform::zipctl;
namespace fs = std::filesystem;
using namespace zipctl_test;

namespace {

constexpr const char* kBackupSet = "\"C:\\PX\\PX*.MDB\" \"C:\\PX\\IMGGRU\\*.*\" \"C:\\PX\\IMGPLA\\*.*\"";
constexpr const char* kRestoreSpec = "\"PX\\PX*.MDB\" \"PX\\IMGGRU\\*.*\" \"PX\\IMGPLA\\*.*\"";

class VolumeSize {
 public:
  explicit VolumeSize(size_t bytes) { setenv(zc::kVolumeSizeVariable, std::to_string(bytes).c_str(), 1); }
  ~VolumeSize() { unsetenv(zc::kVolumeSizeVariable); }
};

// What a child writes for the test to read: one line per item, in a folder
// open to the child's user.
void writeLines(const fs::path& file, const std::vector<std::string>& lines) {
  std::ofstream out(file);
  for (const auto& line : lines) out << line << "\n";
}
std::vector<std::string> readLines(const fs::path& file) {
  std::vector<std::string> lines;
  std::ifstream in(file);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}
std::vector<std::string> promptLines(const std::vector<Prompt>& prompts) {
  std::vector<std::string> lines;
  for (const auto& prompt : prompts) lines.push_back(std::to_string(prompt.kind) + " " + std::to_string(prompt.disk));
  return lines;
}

// A copy's end as a child tells it: the result in the low bits, and a bit
// for each disk (from 1) told as no longer holding last week's copy.
int copyEnd(int result, const std::vector<int>& lost) {
  for (const int disk : lost) result |= 16 << (disk - 1);
  return result;
}
std::vector<int> lostDisks(int copyEnd) {
  std::vector<int> lost;
  for (int disk = 1; disk <= 3; ++disk)
    if (copyEnd & (16 << (disk - 1))) lost.push_back(disk);
  return lost;
}

// What a disk holds after a copy.
enum Left { kWhole, kSegment, kOld, kNone };

class Archives : public testing::Test {
 protected:
  void SetUp() override { env.mapDevice("a:", medium(1)); }

  fs::path medium(int n) const {
    const fs::path folder = env.root() / ("disk" + std::to_string(n));
    fs::create_directories(folder);
    return folder;
  }

  // The point-of-sale files, by stored name.
  void writeFiles(const std::map<std::string, std::string>& files) {
    for (const auto& [name, bytes] : files) env.writeFile("drive_c/" + name, bytes);
    env.writeFile("drive_c/PX/SUCESOS.MDB", "log, not in the set");
  }

  int backup(int32_t options = zc::ArchiveWriter::kSpanDisks, const std::string& path = "A:\\COPIA.ZIP") {
    writer.setArchivePath(path);
    writer.setOptions(options);
    writer.setItemList(kBackupSet);
    writer.setMajorStatusFlag(true);
    writer.setMinorStatusFlag(true);
    writer.setAction(zc::ArchiveWriter::kActionAdd);
    return writer.Result();
  }

  int restore(const std::string& destination, const std::string& spec = kRestoreSpec) {
    reader.setArchivePath("A:\\COPIA.ZIP");
    reader.setDestination(destination);
    reader.setFileSpec(spec);
    reader.setOverwriteFlag(true);
    reader.setMajorStatusFlag(true);
    reader.setMinorStatusFlag(true);
    reader.setAction(zc::ArchiveReader::kActionExtract);
    return reader.Result();
  }

  // Drive A: as a mount point (no folder drive) for inOneDrive, the test's
  // world open to the child's user: the drive's folder.
  fs::path oneDriveOpenToNobody() {
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(env.dosDevices(), fs::perms::all);
    unsetenv(zc::kFolderDrivesVariable);
    const fs::path drive = env.root() / "drive";
    env.mapDevice("a:", drive);
    return drive;
  }

  // BACKUP in a child: its prompts (kind and disk) written to `notes`, its
  // end as copyEnd tells it.
  int backUpNotingPrompts(const fs::path& notes) {
    RecordingSink events;
    writer.Events().advise(&events);
    const int result = backup();
    writeLines(notes, promptLines(events.prompts));
    return copyEnd(result, writer.oldArchivesLost());
  }

  // The files written by BACKUP on as many folder disks as they take, of
  // `volume` bytes each: the disks, first to last (none when it failed).
  std::vector<fs::path> backUpOnFolderDisks(size_t volume) {
    std::vector<fs::path> media{medium(1)};
    VolumeSize size(volume);
    MediumSwapper swapper(env, [&](int call) {
      media.push_back(medium(call + 1));
      return media.back();
    });
    return backup() == zc::kSuccess ? media : std::vector<fs::path>{};
  }

  // The world open to a child of another user, who restores into D:, the
  // folder returned.
  fs::path restoreAsAnotherUser() {
    fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                    fs::perms::others_read | fs::perms::others_exec);
    fs::permissions(env.dosDevices(), fs::perms::all);
    const fs::path destination = env.root() / "restored";
    fs::create_directories(destination);
    fs::permissions(destination, fs::perms::all);
    env.mapDevice("d:", destination);
    return destination;
  }

  std::map<std::string, std::string> restored(const fs::path& folder) const {
    std::map<std::string, std::string> files;
    for (const auto& entry : fs::recursive_directory_iterator(folder))
      if (entry.is_regular_file())
        files[fs::relative(entry.path(), folder).string()] = testsupport::TestEnvironment::readFile(entry.path());
    return files;
  }

  // Each disk holds what `left` says: the whole archive of `files`, a
  // segment (together the segments make a split archive from which 7-Zip
  // extracts `files`), last week's copy, or nothing; and no half-written file.
  void expectDisks(const std::vector<fs::path>& disks, const std::vector<Left>& left,
                   const std::map<std::string, std::string>& files, const std::string& lastWeek) {
    std::vector<fs::path> segments;
    for (size_t d = 0; d < disks.size(); ++d) {
      const fs::path archive = disks[d] / "COPIA.ZIP";
      EXPECT_FALSE(fs::exists(zc::RemovableMedium::partName(archive))) << d;
      switch (left[d]) {
        case kWhole: {
          const auto entries = readArchive(archive);
          const std::map<std::string, std::string> stored(entries.begin(), entries.end());
          EXPECT_EQ(stored, files);
          break;
        }
        case kSegment:
          EXPECT_TRUE(fs::exists(archive)) << "a segment on disk " << d + 1;
          segments.push_back(disks[d]);
          break;
        case kOld:
          EXPECT_TRUE(fs::exists(archive) && testsupport::TestEnvironment::readFile(archive) == lastWeek)
              << "last week's copy on disk " << d + 1;
          break;
        case kNone:
          EXPECT_FALSE(fs::exists(archive)) << d;
          break;
      }
    }
    if (segments.empty() || testing::Test::HasFailure()) return;
    std::string output;
    const fs::path gathered = gatherSegments(segments, env.root() / "gathered");
    const fs::path extracted = env.root() / "extracted";
    EXPECT_EQ(run({"7zz", "x", "-o" + extracted.string(), gathered.string()}, &output), 0) << output;
    EXPECT_EQ(restored(extracted), files);
    fs::remove_all(gathered.parent_path());
    fs::remove_all(extracted);
  }

  FolderDrive folderDrive;
  testsupport::TestEnvironment env;
  zc::ArchiveWriter writer;
  zc::ArchiveReader reader;
  RecordingSink sink;
};

}  // namespace

TEST_F(Archives, LateBoundRoundTripStoresDrivelessNamesAndRestoresThemByteForByte) {
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(50000, 1)},
                                                    {"PX/PXTransi.MDB", std::string(20000, 'x')},
                                                    {"PX/IMGGRU/01.BMP", noise(3000, 2)},
                                                    {"PX/IMGPLA/0001.BMP", ""}};
  writeFiles(files);
  auto writerObject = std::make_shared<zc::ArchiveWriter>();
  writerObject->Events().advise(&sink);
  const auto zip = zc::makeArchiveWriterObject(writerObject);
  zc::putById(*zip, zc::ArchiveWriter::kIdMajorStatusFlag, true);
  zc::putById(*zip, zc::ArchiveWriter::kIdMinorStatusFlag, true);
  zc::putById(*zip, zc::ArchiveWriter::kIdArchivePath, "A:\\COPIA.ZIP");
  zc::putById(*zip, zc::ArchiveWriter::kIdOptions, int32_t{zc::ArchiveWriter::kSpanDisks});
  zc::putById(*zip, zc::ArchiveWriter::kIdItemList, kBackupSet);
  zc::putById(*zip, zc::ArchiveWriter::kIdAction, int16_t{4});
  ASSERT_EQ(zc::getById(*zip, zc::ArchiveWriter::kIdResult).toLong(), zc::kSuccess);

  const auto entries = readArchive(medium(1) / "COPIA.ZIP");
  std::map<std::string, std::string> stored(entries.begin(), entries.end());
  EXPECT_EQ(stored, files);
  std::string output;
  EXPECT_EQ(run({"unzip", "-t", (medium(1) / "COPIA.ZIP").string()}, &output), 0) << output;
  EXPECT_TRUE(sink.prompts.empty());
  EXPECT_EQ(sink.overall.back(), 100);
  for (const auto& [name, bytes] : files)
    EXPECT_NE(std::find(sink.filesDone.begin(), sink.filesDone.end(), name), sink.filesDone.end()) << name;

  auto readerObject = std::make_shared<zc::ArchiveReader>();
  const auto unzip = zc::makeArchiveReaderObject(readerObject);
  env.mapDevice("d:", env.root() / "restored");
  zc::putById(*unzip, zc::ArchiveReader::kIdArchivePath, "A:\\COPIA.ZIP");
  zc::putById(*unzip, zc::ArchiveReader::kIdDestination, "D:\\");
  zc::putById(*unzip, zc::ArchiveReader::kIdFileSpec, kRestoreSpec);
  zc::putById(*unzip, zc::ArchiveReader::kIdOverwriteFlag, true);
  zc::putById(*unzip, zc::ArchiveReader::kIdAction, int16_t{8});
  ASSERT_EQ(zc::getById(*unzip, zc::ArchiveReader::kIdResult).toLong(), zc::kSuccess);
  EXPECT_EQ(restored(env.root() / "restored"), files);
}

TEST_F(Archives, SpannedArchiveIsReadBackAndByTheStandardTools) {
  struct Case {
    const char* what;
    size_t volume;
    std::vector<size_t> sizes;
    bool infoZip;  // Info-ZIP joins correctly only entries over at most two segments
  } cases[] = {
      {"entries over two segments at most", 40000, {30000, 30000, 30000, 1000}, true},
      {"one entry over several segments", 30000, {100000, 500, 20000}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    testsupport::TestEnvironment world;
    world.mapDevice("a:", world.root() / "disk1");
    fs::create_directories(world.root() / "disk1");
    std::map<std::string, std::string> files;
    for (size_t i = 0; i < c.sizes.size(); ++i)
      files["PX/" + std::string(i == 0 ? "PXDatos" : "PXFile" + std::to_string(i)) + ".MDB"] =
          noise(c.sizes[i], static_cast<unsigned>(i + 10));
    for (const auto& [name, bytes] : files) world.writeFile("drive_c/" + name, bytes);

    VolumeSize volume(c.volume);
    std::vector<fs::path> media{world.root() / "disk1"};
    RecordingSink events;
    zc::ArchiveWriter zip;
    zip.Events().advise(&events);
    {
      MediumSwapper swapper(world, [&](int call) {
        media.push_back(world.root() / ("disk" + std::to_string(call + 1)));
        fs::create_directories(media.back());
        return media.back();
      });
      zip.setArchivePath("A:\\COPIA.ZIP");
      zip.setOptions(zc::ArchiveWriter::kSpanDisks);
      zip.setItemList(kBackupSet);
      zip.setAction(4);
      ASSERT_EQ(zip.Result(), zc::kSuccess);
      ASSERT_GE(media.size(), 3u);
      for (size_t i = 0; i < events.prompts.size(); ++i) {
        EXPECT_EQ(events.prompts[i].kind, zc::kPromptDisk);
        EXPECT_EQ(events.prompts[i].disk, static_cast<int>(i) + 2);
        EXPECT_EQ(events.prompts[i].disks, -1);
      }
      EXPECT_EQ(swapper.boxes.size(), media.size() - 1);
    }
    for (const auto& m : media) {
      EXPECT_LE(fs::file_size(m / "COPIA.ZIP"), c.volume);
      EXPECT_FALSE(fs::exists(zc::RemovableMedium::partName(m / "COPIA.ZIP")));
    }

    const fs::path gathered = gatherSegments(media, world.root() / "gathered");
    std::string output;
    EXPECT_EQ(run({"7zz", "t", gathered.string()}, &output), 0) << output;
    if (c.infoZip) {
      EXPECT_EQ(run({"zip", "-s", "0", "COPIA.zip", "--out", "joined.zip"}, &output, gathered.parent_path()), 0)
          << output;
      EXPECT_EQ(run({"unzip", "-t", "joined.zip"}, &output, gathered.parent_path()), 0) << output;
    }

    // Reading starts with the first disk in the drive: the last one is
    // asked for, then every other one in order.
    world.mapDevice("a:", media.front());
    world.mapDevice("d:", world.root() / "restored");
    RecordingSink readEvents;
    zc::ArchiveReader unzip;
    unzip.Events().advise(&readEvents);
    MediumSwapper swapper(world,
                          [&](int call) { return call == 1 ? media.back() : media[static_cast<size_t>(call - 2)]; });
    unzip.setArchivePath("A:\\COPIA.ZIP");
    unzip.setDestination("D:\\");
    unzip.setFileSpec(kRestoreSpec);
    unzip.setOverwriteFlag(true);
    unzip.setAction(8);
    ASSERT_EQ(unzip.Result(), zc::kSuccess);
    EXPECT_EQ(restored(world.root() / "restored"), files);
    const int disks = static_cast<int>(media.size());
    ASSERT_EQ(readEvents.prompts.size(), media.size());
    EXPECT_EQ(readEvents.prompts[0].kind, zc::kPromptDisk);
    EXPECT_EQ(readEvents.prompts[0].disks, -1);
    EXPECT_NE(readEvents.prompts[0].disk, -1);
    for (int d = 1; d < disks; ++d) {
      EXPECT_EQ(readEvents.prompts[static_cast<size_t>(d)].kind, zc::kPromptDiskOfSet);
      EXPECT_EQ(readEvents.prompts[static_cast<size_t>(d)].disk, d);
      EXPECT_EQ(readEvents.prompts[static_cast<size_t>(d)].disks, disks);
    }
  }
}

TEST_F(Archives, ADiskLeftInTheDriveIsAskedForAgainInsteadOfOverwritten) {
  writeFiles({{"PX/PXDatos.MDB", noise(60000, 4)}});
  VolumeSize volume(40000);
  // The first answer leaves the first disk in the drive; the second swaps it.
  MediumSwapper swapper(env, [&](int call) { return medium(call == 1 ? 1 : 2); });
  writer.Events().advise(&sink);
  ASSERT_EQ(backup(), zc::kSuccess);
  ASSERT_EQ(swapper.boxes.size(), 2u);
  // The drive is named as a folder: each box says why, and what Cancel keeps.
  const std::string oneFolder =
      "): cámbielo por otro y pulse Aceptar. Si la unidad es una carpeta de este ordenador, no admite un segundo "
      "disco: pulse Cancelar y la copia anterior quedará como estaba.";
  EXPECT_EQ(swapper.boxes[0].prompt, "Insert disk 2. El disco 1 de esta copia, en la unidad, ya está lleno (carpeta " +
                                         medium(1).string() + oneFolder);
  EXPECT_EQ(swapper.boxes[1].prompt, "Insert disk 2. En la unidad sigue el disco 1 de esta copia, ya lleno (carpeta " +
                                         medium(1).string() + oneFolder)
      << "the same disk is asked for, saying why";
  ASSERT_EQ(sink.prompts.size(), 2u);
  EXPECT_EQ(sink.prompts[1].disk, 2);
  std::string output;
  EXPECT_EQ(run({"7zz", "t", gatherSegments({medium(1), medium(2)}, env.root() / "gathered").string()}, &output), 0)
      << output;
}

TEST_F(Archives, AFailedBackupLeavesNoArchiveBehindAndKeepsTheOldOne) {
  writeFiles({{"PX/PXDatos.MDB", noise(90000, 3)}});
  struct Case {
    const char* what;
    size_t volume;
    std::function<void()> prepare;  // before the backup
    std::function<fs::path(int)> next;
    int32_t reply;
    int result;
  } cases[] = {
      {"second medium refusing its segment", 40000,
       [&] {
         env.writeFile("disk2/COPIA.ZIP", "old backup");
         fs::create_directories(zc::RemovableMedium::partName(medium(2) / "COPIA.ZIP"));
       },
       [&](int call) { return call == 1 ? medium(2) : medium(1); }, 0, zc::kArchiveWriteFailed},
      {"second medium taking nothing, and no other at hand", 40000,
       [&] {
         env.writeFile("disk2/COPIA.ZIP", "old backup");
         fs::create_symlink("/dev/full", zc::RemovableMedium::partName(medium(2) / "COPIA.ZIP"));
       },
       [&](int call) { return call == 1   ? medium(2)
                              : call == 2 ? fs::path()
                                          : medium(1); }, 0, zc::kCancelled},
      {"next disk cancelled", 40000, [&] { env.writeFile("disk2/COPIA.ZIP", "old backup"); },
       [](int) { return fs::path(); }, 0, zc::kCancelled},
      {"status reply stops it", 1 << 30, [] {}, [](int) { return fs::path(); }, 1, zc::kCancelled},
      {"volume too small for a header", 20, [] {}, [&](int call) { return call == 1 ? medium(2) : medium(1); }, 0,
       zc::kVolumeTooSmall},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(medium(1));
    fs::remove_all(medium(2));
    env.writeFile("disk1/COPIA.ZIP", "old backup");
    env.mapDevice("a:", medium(1));
    c.prepare();
    VolumeSize volume(c.volume);
    MediumSwapper swapper(env, c.next);
    zc::ArchiveWriter zip;
    RecordingSink events;
    events.overallReply = c.reply;
    zip.Events().advise(&events);
    zip.setMajorStatusFlag(true);
    zip.setArchivePath("A:\\COPIA.ZIP");
    zip.setOptions(zc::ArchiveWriter::kSpanDisks);
    zip.setItemList(kBackupSet);
    zip.setAction(4);
    EXPECT_EQ(zip.Result(), c.result);
    for (int m : {1, 2}) {
      const fs::path archive = medium(m) / "COPIA.ZIP";
      // The first medium, asked for again, has its old backup back.
      EXPECT_TRUE(!fs::exists(archive) || testsupport::TestEnvironment::readFile(archive) == "old backup") << m;
      EXPECT_TRUE(!fs::exists(fs::symlink_status(zc::RemovableMedium::partName(archive))) ||
                  fs::is_directory(zc::RemovableMedium::partName(archive)))
          << m;
    }
    fs::remove(medium(2) / "COPIA.ZIP");
  }
}

TEST_F(Archives, NothingToArchiveAndUnknownActionsAreResults) {
  EXPECT_EQ(backup(0, "C:\\PX\\COPIA001.ZIP"), zc::kNothingToDo);
  writer.setAction(3);
  EXPECT_EQ(writer.Result(), zc::kBadArguments);
}

TEST_F(Archives, DamagedAndUnsafeArchivesWriteNothing) {
  writeFiles({{"PX/PXDatos.MDB", std::string(40000, 'd')}, {"PX/PXTransi.MDB", noise(5000, 4)}});
  ASSERT_EQ(backup(0, "C:\\good.zip"), zc::kSuccess);
  const std::string good = testsupport::TestEnvironment::readFile(env.driveC() / "good.zip");
  std::string flipped = good;
  const auto u16 = [&](size_t at) { return size_t(uint8_t(good[at])) | size_t(uint8_t(good[at + 1])) << 8; };
  flipped[30 + u16(26) + u16(28) + 5] ^= 0x55;  // inside the first entry's deflated data
  const auto unsafe = [&](const std::string& name, bool link = false) {
    return [this, name, link] {
      writeArchive(medium(1) / "COPIA.ZIP", {{"PX/PXDatos.MDB", "fine"}, {name, "evil"}}, link);
    };
  };
  struct Case {
    const char* what;
    std::function<void()> write;
    int result;
  } cases[] = {
      {"truncated", [&] { env.writeFile("disk1/COPIA.ZIP", good.substr(0, good.size() / 2)); }, zc::kArchiveCorrupt},
      {"bad checksum", [&] { env.writeFile("disk1/COPIA.ZIP", flipped); }, zc::kArchiveCorrupt},
      {"not there", [] {}, zc::kArchiveNotFound},
      {"parent folder", unsafe("PX/../../evil.MDB"), zc::kUnsafeEntry},
      {"parent with backslashes", unsafe("PX\\..\\..\\PXevil.MDB"), zc::kUnsafeEntry},
      {"absolute", unsafe("/PX/PXevil.MDB"), zc::kUnsafeEntry},
      {"drive", unsafe("C:/PX/PXevil.MDB"), zc::kUnsafeEntry},
      {"link", unsafe("PX/PXlink.MDB", true), zc::kUnsafeEntry},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(medium(1));
    fs::remove_all(env.root() / "restored");
    medium(1);
    c.write();
    env.mapDevice("d:", env.root() / "restored");
    fs::create_directories(env.root() / "restored");
    // The drive holds no end of an archive: the last disk is asked for, in vain.
    MediumSwapper swapper(env, [](int) { return fs::path(); });
    EXPECT_EQ(restore("D:\\", "*.*"), c.result);
    EXPECT_EQ(restore("D:\\", "\"PX\\*.*\" \"*\""), c.result);
    EXPECT_TRUE(restored(env.root() / "restored").empty());
    EXPECT_FALSE(fs::exists(env.root() / "evil.MDB"));
  }
}

TEST_F(Archives, ExistingFilesStayWithoutTheOverwriteFlag) {
  writeArchive(medium(1) / "COPIA.ZIP", {{"PX/PXDatos.MDB", "new"}, {"PX/PXTransi.MDB", "new"}});
  env.writeFile("restored/px/pxdatos.mdb", "current");
  env.mapDevice("d:", env.root() / "restored");
  reader.setArchivePath("A:\\COPIA.ZIP");
  reader.setDestination("D:\\");
  reader.setFileSpec("*.*");
  reader.setAction(8);
  EXPECT_EQ(reader.Result(), zc::kSuccess);
  EXPECT_EQ(restored(env.root() / "restored"),
            (std::map<std::string, std::string>{{"px/PXTransi.MDB", "new"}, {"px/pxdatos.mdb", "current"}}));
}

// A restore looks each entry up by its exact spelling in the folder it
// writes to, and lists a folder only when a name is not there, once however
// many entries go there; an entry that names the folder in another case
// still lands in it.
TEST_F(Archives, ARestoreListsAFolderOnceHoweverManyEntriesGoThere) {
  std::vector<std::pair<std::string, std::string>> entries{{"PX/PXDatos.MDB", "databases"}};
  std::map<std::string, std::string> expected{{"PX/PXDatos.MDB", "databases"}, {"PX/IMGPLA/EXTRA.BMP", "extra"}};
  for (int i = 0; i < 40; ++i) {
    const std::string name = "PX/IMGPLA/" + std::to_string(1000 + i) + ".BMP";
    entries.push_back({name, std::to_string(i)});
    expected[name] = std::to_string(i);
  }
  entries.push_back({"PX/imgpla/EXTRA.BMP", "extra"});
  writeArchive(medium(1) / "COPIA.ZIP", entries);
  const fs::path pictures = env.root() / "restored" / "PX" / "IMGPLA";
  fs::create_directories(pictures);
  env.mapDevice("d:", env.root() / "restored");
  testsupport::FolderListings listings(pictures);
  if (!listings.watching()) TW_SKIP_FOR_WANT_OF("inotify, to see a folder listed");
  reader.setArchivePath("A:\\COPIA.ZIP");
  reader.setDestination("D:\\");
  reader.setFileSpec("*.*");
  reader.setOverwriteFlag(true);
  reader.setAction(8);
  EXPECT_EQ(reader.Result(), zc::kSuccess);
  EXPECT_LE(listings.taken(), 1);
  EXPECT_EQ(restored(env.root() / "restored"), expected);
}

TEST_F(Archives, ADiskHoldingLastWeeksCopyTakesWhatFitsInItsFreeSpaceAndTheOldCopy) {
  constexpr size_t kKiB = 1024;
  struct Case {
    const char* what;
    size_t disk;    // size of each small disk
    size_t old;     // last week's COPIA.ZIP on each disk
    size_t volume;  // the volume size setting, 0 for none
    int swaps;      // disk prompts answered with the next disk; then Cancel
    int result;
    std::vector<Left> left;
  } cases[] = {
      {"one disk: 240 KiB free beside 784 KiB of last week", 1024 * kKiB, 784 * kKiB, 0, 0, zc::kSuccess, {kWhole}},
      {"three disks full of last week's segments",
       256 * kKiB,
       256 * kKiB,
       0,
       2,
       zc::kSuccess,
       {kSegment, kSegment, kOld}},
      {"cancelled at the second disk", 256 * kKiB, 256 * kKiB, 0, 0, zc::kCancelled, {kOld, kOld}},
      {"disks taking less than the volume setting",
       256 * kKiB,
       256 * kKiB,
       1024 * kKiB,
       2,
       zc::kSuccess,
       {kSegment, kSegment, kOld}},
      {"the same, cancelled at the second disk", 256 * kKiB, 256 * kKiB, 1024 * kKiB, 0, zc::kCancelled, {kOld, kOld}},
  };
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(340 * kKiB, 21)},
                                                    {"PX/IMGPLA/0001.BMP", noise(60 * kKiB, 22)}};
  writeFiles(files);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::vector<fs::path> disks;
    for (size_t d = 1; d <= c.left.size(); ++d) disks.push_back(env.root() / ("small" + std::to_string(d)));
    const std::string lastWeek = noise(c.old, 23);
    const int result = testsupport::onSmallDisks(disks, c.disk, [&] {
      for (const auto& disk : disks) env.writeFile(fs::relative(disk, env.root()) / "COPIA.ZIP", lastWeek);
      env.mapDevice("a:", disks.front());
      if (c.volume) setenv(zc::kVolumeSizeVariable, std::to_string(c.volume).c_str(), 1);
      MediumSwapper swapper(env, [&](int call) { return call <= c.swaps ? disks[size_t(call)] : fs::path(); });
      return backup();
    });
    if (result == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no small file system can be mounted here");
    EXPECT_EQ(result, c.result);
    expectDisks(disks, c.left, files, lastWeek);
  }
}

// Real disks as the till's user has them: ext2 and ext4 file systems on
// which a normal user may write less than the free count says, since a
// file takes blocks of its own for its block map and the blocks reserved
// for root are not this user's. With a volume setting larger than the
// disks, the disks alone say when they are full; ext4 refuses a write
// larger than its room as a whole, so a disk with less than a write's
// worth free still takes its share before the next disk is asked for.
TEST_F(Archives, RealDisksOfANormalUserTakeTheCopyOverAsManyDisksAsItNeeds) {
  constexpr size_t kKiB = 1024, kMiB = 1024 * kKiB;
  struct Case {
    const char* what;
    const char* type;
    size_t disk;    // size of each disk
    size_t data;    // of the database, which does not compress
    size_t old;     // last week's COPIA.ZIP on disk 1, 0 for none
    size_t volume;  // the volume size setting, 0 for none
    size_t room;    // what other files leave free on disk 1, 0 for all of it
    int swaps;      // disk prompts answered with the next disk; then Cancel
    int result;
    std::vector<Left> left;
  } cases[] = {
      {"empty 256 KiB ext2 disks", "ext2", 256 * kKiB, 300 * kKiB, 0, 0, 0, 1, zc::kSuccess, {kSegment, kSegment}},
      {"empty 16 MiB ext4 disks", "ext4", 16 * kMiB, 20 * kMiB, 0, 0, 0, 1, zc::kSuccess, {kSegment, kSegment}},
      {"a 16 MiB ext4 disk holding last week's 8 MB copy",
       "ext4",
       16 * kMiB,
       20 * kMiB,
       8000000,
       0,
       0,
       1,
       zc::kSuccess,
       {kSegment, kSegment}},
      {"the same, cancelled at the second disk",
       "ext4",
       16 * kMiB,
       20 * kMiB,
       8000000,
       0,
       0,
       0,
       zc::kCancelled,
       {kOld, kNone}},
      {"4 MiB ext4 disks and a volume setting larger than they are",
       "ext4",
       4 * kMiB,
       4 * kMiB,
       0,
       1 << 30,
       0,
       1,
       zc::kSuccess,
       {kSegment, kSegment}},
      {"the same, the first disk with 512 KiB free",
       "ext4",
       4 * kMiB,
       4 * kMiB,
       0,
       1 << 30,
       512 * kKiB,
       2,
       zc::kSuccess,
       {kSegment, kSegment, kSegment}},
  };
  constexpr int kRoomLeft = 64;  // in the child's result: a disk before the last was not filled
  // The child runs as nobody: the world must be open to it.
  fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(env.dosDevices(), fs::perms::all);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(c.data, 31)},
                                                      {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 32)}};
    writeFiles(files);
    const std::string lastWeek = noise(c.old, 33);
    std::vector<fs::path> disks;
    for (size_t d = 1; d <= c.left.size(); ++d) disks.push_back(env.root() / ("real" + std::to_string(d)));
    const int result = testsupport::onLoopDisks(disks, c.disk, c.type, [&] {
      if (c.old) env.writeFile(fs::relative(disks.front(), env.root()) / "COPIA.ZIP", lastWeek);
      if (c.room) leaveFree(disks.front(), c.room);
      if (c.volume) setenv(zc::kVolumeSizeVariable, std::to_string(c.volume).c_str(), 1);
      env.mapDevice("a:", disks.front());
      MediumSwapper swapper(env, [&](int call) { return call <= c.swaps ? disks[size_t(call)] : fs::path(); });
      const int r = backup();
      // Where the disks alone say when they are full, each but the last
      // takes what it holds, to within a few records.
      for (size_t d = 0; r == zc::kSuccess && c.volume && d + 1 < disks.size(); ++d)
        if (freeOn(disks[d]) > 16 * kKiB) return kRoomLeft;
      return r;
    });
    if (result == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF(std::string("no loop-mounted ") + c.type + " disks (root, mke2fs, loop devices)");
    EXPECT_EQ(result, c.result);
    expectDisks(disks, c.left, files, lastWeek);
    for (const auto& disk : disks) {
      if (fs::exists(disk / "COPIA.ZIP")) {
        EXPECT_LE(fs::file_size(disk / "COPIA.ZIP"), c.disk);
      }
      fs::remove_all(disk);
    }
  }
}

// Every inode of the disk of `folder` taken by another program's empty
// files: its blocks stay free, and no file more can be made there.
void takeEveryInode(const fs::path& folder) {
  for (int n = 0; n < 1 << 20; ++n)
    if (!std::ofstream(folder / ("OTROS" + (n ? std::to_string(n) : std::string()) + ".DAT"))) return;
}

// A disk already full of other files takes none of the copy, and is no disk
// of the set: the person is told so and asked for another in its place, and
// the set that the copy reports as done is one the suite's own reader gives
// back whole, as a normal user meets it on real disks. An old copy too short
// to be one (what a full disk was left with once) frees too little for a
// segment the reader takes, so its disk is full all the same, and keeps it;
// one just long enough frees room for the least a segment begins with. A
// disk with free blocks and no inode left is as full: the segment's file
// cannot be made.
TEST_F(Archives, ADiskFullOfOtherFilesIsAskedForAgainAndTheSetComesBackWhole) {
  constexpr size_t kKiB = 1024;
  constexpr long kNoOldCopy = -1;
  struct Case {
    const char* what;
    const char* type;
    size_t disk;                       // size of each disk
    size_t disks;                      // at hand
    size_t data;                       // of the database, which does not compress
    size_t full;                       // the disk (from 0) full of other files
    size_t room;                       // what they leave free on it
    long old;                          // bytes of the old copy on it
    std::vector<std::string> prompts;  // kind and disk
    bool noInodeLeft = false;          // the other files take every inode, not the blocks
  } cases[] = {
      {"the first ext2 disk full", "ext2", 256 * kKiB, 3, 300 * kKiB, 0, 0, kNoOldCopy, {"2 1", "0 2"}},
      {"the first ext4 disk with 1 KiB free", "ext4", 4 << 20, 3, 3 << 20, 0, kKiB, kNoOldCopy, {"2 1", "0 2"}},
      {"the second ext2 disk full", "ext2", 256 * kKiB, 3, 300 * kKiB, 1, 0, kNoOldCopy, {"0 2", "2 2"}},
      {"the first ext2 disk full, with an old copy of 0 bytes",
       "ext2",
       256 * kKiB,
       3,
       300 * kKiB,
       0,
       0,
       0,
       {"2 1", "0 2"}},
      {"the first ext4 disk with 1 KiB free and an old copy of 0 bytes",
       "ext4",
       4 << 20,
       3,
       3 << 20,
       0,
       kKiB,
       0,
       {"2 1", "0 2"}},
      {"the first ext2 disk full, with an old copy of 3 bytes",
       "ext2",
       256 * kKiB,
       3,
       300 * kKiB,
       0,
       0,
       3,
       {"2 1", "0 2"}},
      {"four disks, the first full with an old copy of 0 bytes",
       "ext2",
       256 * kKiB,
       4,
       500 * kKiB,
       0,
       0,
       0,
       {"2 1", "0 2", "0 3"}},
      {"the first ext2 disk full, with an old copy as long as the spanning signature",
       "ext2",
       256 * kKiB,
       3,
       300 * kKiB,
       0,
       0,
       4,
       {"0 2", "0 3"}},
      {"the second ext2 disk full, with an old copy of 1 byte",
       "ext2",
       256 * kKiB,
       3,
       300 * kKiB,
       1,
       0,
       1,
       {"0 2", "0 3"}},
      {"the second ext2 disk full, with an old copy of 0 bytes",
       "ext2",
       256 * kKiB,
       3,
       300 * kKiB,
       1,
       0,
       0,
       {"0 2", "2 2"}},
      {"the first ext2 disk with no inode left",
       "ext2",
       256 * kKiB,
       3,
       300 * kKiB,
       0,
       0,
       kNoOldCopy,
       {"2 1", "0 2"},
       true},
      {"the second ext4 disk with no inode left", "ext4", 4 << 20, 3, 4 << 20, 1, 0, kNoOldCopy, {"0 2", "2 2"}, true},
  };
  fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(env.dosDevices(), fs::perms::all);
  const fs::path notes = env.root() / "notes";
  const fs::path restoredTo = env.root() / "restored";
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(c.data, 61)},
                                                      {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 62)}};
    writeFiles(files);
    for (const auto& folder : {notes, restoredTo}) {
      fs::remove_all(folder);
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::all);
    }
    env.mapDevice("d:", restoredTo);
    std::vector<fs::path> disks;
    for (size_t d = 1; d <= c.disks; ++d) disks.push_back(env.root() / ("real" + std::to_string(d)));
    const std::string oldCopy(c.old == kNoOldCopy ? 0 : size_t(c.old), 'x');
    // The full disk is refused when another is asked for under its number.
    const bool refused = std::count(c.prompts.begin(), c.prompts.end(), "2 " + std::to_string(c.full + 1)) > 0;
    // The child's result: the copy's times 16, and the restore's or kNotRestored;
    // a copy's 4 and no restore would read as kChildNotSetUp with a factor 11.
    constexpr int kNotRestored = 15;
    constexpr int kNoBlockFree = 250;  // the disk with no inode left has no free block either
    const int child = testsupport::onLoopDisks(disks, c.disk, c.type, [&] {
      if (c.old != kNoOldCopy) env.writeFile(fs::relative(disks[c.full], env.root()) / "COPIA.ZIP", oldCopy);
      if (!c.noInodeLeft) {
        leaveFree(disks[c.full], c.room);
      } else {
        takeEveryInode(disks[c.full]);
        if (freeOn(disks[c.full]) < 64 * kKiB) return kNoBlockFree;
      }
      env.mapDevice("a:", disks[0]);
      RecordingSink written;
      writer.Events().advise(&written);
      int backedUp = 0;
      {
        MediumSwapper swapper(env, [&](int call) { return size_t(call) < c.disks ? disks[size_t(call)] : fs::path(); });
        backedUp = backup();
      }
      writeLines(notes / "prompts", promptLines(written.prompts));
      if (backedUp != zc::kSuccess) return backedUp * 16 + kNotRestored;
      // The reader asks for the last disk of the set, then for each by its number.
      std::vector<fs::path> set;
      for (size_t d = 0; d < disks.size(); ++d)
        if ((d != c.full || !refused) && fs::exists(disks[d] / "COPIA.ZIP")) set.push_back(disks[d]);
      RecordingSink read;
      reader.Events().advise(&read);
      MediumSwapper swapper(env, [&](int call) {
        const Prompt& prompt = read.prompts.back();
        if (call > 8 || set.empty()) return fs::path();
        return prompt.kind == zc::kPromptDiskOfSet && prompt.disk >= 1 && size_t(prompt.disk) <= set.size()
                   ? set[size_t(prompt.disk - 1)]
                   : set.back();
      });
      return backedUp * 16 + restore("D:\\");
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF(std::string("no loop-mounted ") + c.type + " disks (root, mke2fs, loop devices)");
    ASSERT_NE(child, kNoBlockFree);
    EXPECT_EQ(child / 16, zc::kSuccess) << "the copy";
    EXPECT_EQ(child % 16, zc::kSuccess) << "the restore";
    EXPECT_EQ(readLines(notes / "prompts"), c.prompts);
    EXPECT_TRUE(restored(restoredTo) == files) << "the set given back identical";
    std::vector<Left> left(disks.size(), kSegment);
    if (refused) left[c.full] = c.old == kNoOldCopy ? kNone : kOld;
    expectDisks(disks, left, files, oldCopy);
    EXPECT_TRUE(fs::exists(disks[c.full] / "OTROS.DAT"));
    for (const auto& disk : disks) fs::remove_all(disk);
  }
}

// A copy given up or failing after the first disk asks for each disk whose
// last week's copy it replaced, and puts that copy back whole from the hard
// disk; the disks it could not put back on are told.
TEST_F(Archives, ACopyThatDoesNotEndPutsLastWeeksCopiesBackOnTheDisksItWrote) {
  constexpr size_t kKiB = 1024;
  enum Third { kLastWeeks, kFull, kRefusing };
  struct Case {
    const char* what;
    Third third;               // what the third disk holds
    std::vector<int> answers;  // the disk (from 1) given at each prompt; 0: Cancel
    int result;
    std::vector<std::string> prompts;  // kind and disk
    std::vector<int> lost;             // disks told as no longer holding last week's copy
  } cases[] = {
      {"cancelled at the third disk, the first given again",
       kLastWeeks,
       {2, 0, 1},
       zc::kCancelled,
       {"0 2", "0 3", "3 1"},
       {}},
      {"cancelled at the third disk, the first not given again",
       kLastWeeks,
       {2, 0, 0},
       zc::kCancelled,
       {"0 2", "0 3", "3 1"},
       {1}},
      {"another disk given for the first", kLastWeeks, {2, 0, 3, 1}, zc::kCancelled, {"0 2", "0 3", "3 1", "3 1"}, {}},
      {"the third disk full and no other at hand",
       kFull,
       {2, 3, 0, 1, 2},
       zc::kCancelled,
       {"0 2", "0 3", "2 3", "3 1", "3 2"},
       {}},
      {"the third disk refusing its segment",
       kRefusing,
       {2, 3, 1, 2},
       zc::kArchiveWriteFailed,
       {"0 2", "0 3", "3 1", "3 2"},
       {}},
  };
  fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(env.dosDevices(), fs::perms::all);
  const fs::path notes = env.root() / "notes";
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(500 * kKiB, 71)},
                                                    {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 72)}};
  writeFiles(files);
  const std::vector<fs::path> disks{env.root() / "real1", env.root() / "real2", env.root() / "real3"};
  std::vector<std::string> lastWeeks;
  for (unsigned d = 0; d < 3; ++d) lastWeeks.push_back(noise(200 * kKiB, 73 + d));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(notes);
    fs::create_directories(notes);
    fs::permissions(notes, fs::perms::all);
    const int child = testsupport::onLoopDisks(disks, 256 * kKiB, "ext2", [&] {
      for (size_t d = 0; d < disks.size(); ++d)
        if (d < 2 || c.third == kLastWeeks)
          env.writeFile(fs::relative(disks[d], env.root()) / "COPIA.ZIP", lastWeeks[d]);
      if (c.third == kFull) leaveFree(disks[2], 0);
      if (c.third == kRefusing) fs::create_directories(zc::RemovableMedium::partName(disks[2] / "COPIA.ZIP"));
      env.mapDevice("a:", disks[0]);
      MediumSwapper swapper(env, [&](int call) {
        const int disk = size_t(call) <= c.answers.size() ? c.answers[size_t(call - 1)] : 0;
        return disk ? disks[size_t(disk - 1)] : fs::path();
      });
      return backUpNotingPrompts(notes / "prompts");
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext2 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child & 15, c.result);
    EXPECT_EQ(lostDisks(child), c.lost);
    EXPECT_EQ(readLines(notes / "prompts"), c.prompts);
    for (size_t d = 0; d < disks.size(); ++d) {
      const fs::path archive = disks[d] / "COPIA.ZIP";
      if (d < 2 || c.third != kRefusing) {
        EXPECT_FALSE(fs::exists(zc::RemovableMedium::partName(archive))) << d + 1;
      }
      const bool heldLastWeeks = d < 2 || c.third == kLastWeeks;
      const bool lostHere = std::find(c.lost.begin(), c.lost.end(), int(d) + 1) != c.lost.end();
      if (heldLastWeeks && !lostHere) {
        EXPECT_TRUE(fs::exists(archive) && testsupport::TestEnvironment::readFile(archive) == lastWeeks[d])
            << "last week's copy on disk " << d + 1;
      } else if (!heldLastWeeks) {
        EXPECT_FALSE(fs::exists(archive)) << d + 1;
      }
    }
    for (const auto& disk : disks) fs::remove_all(disk);
  }
}

// Last week's copy gives way only when a whole copy of it waits on the hard
// disk, to go back if the new copy does not end; as a normal user meets it
// on real disks, the temp folder on a nearly full ext4 disk may hold only
// part of it, and a copy could not come back once it is gone where this
// user could not write as much again: on a disk inside the blocks reserved
// for root (root wrote into them, whoever owns the copy) what its removal
// frees is root's alone, and a disk this user filled looks the same. Then
// the person is asked before anything on the disk gives way; a copy let go
// goes back only whole.
TEST_F(Archives, LastWeeksCopyGivesWayOnlyWhenAWholeCopyOfItCanGoBack) {
  constexpr size_t kKiB = 1024;
  constexpr size_t kLastWeek = 230000;
  enum Setting { kOwnCopyFillingTheDisk, kTempNearlyFull, kInRootsReserve, kTechniciansCopy, kReserveUsedLater };
  struct Case {
    const char* what;
    const char* type;
    Setting setting;
    bool letGo;  // the answer when asked whether last week's copy may go
    int swaps;   // disk prompts answered with the next disk; then Cancel
    bool asked;
    int result;
    std::vector<Left> left;
    bool lost;  // disk 1 told as no longer holding last week's copy
  } cases[] = {
      {"a nearly full temp folder, the copy stopped",
       "ext4",
       kTempNearlyFull,
       false,
       1,
       true,
       zc::kCancelled,
       {kOld, kNone},
       false},
      {"a nearly full temp folder, last week's copy let go, the second disk cancelled",
       "ext4",
       kTempNearlyFull,
       true,
       0,
       true,
       zc::kCancelled,
       {kNone, kNone},
       true},
      {"root's copy in root's reserve, the copy stopped",
       "ext4",
       kInRootsReserve,
       false,
       1,
       true,
       zc::kCancelled,
       {kOld, kNone},
       false},
      {"root's copy in root's reserve, let go",
       "ext4",
       kInRootsReserve,
       true,
       1,
       true,
       zc::kSuccess,
       {kSegment, kSegment},
       false},
      {"root's copy in root's reserve, let go, the second disk cancelled: no room to put it back whole",
       "ext4",
       kInRootsReserve,
       true,
       0,
       true,
       zc::kCancelled,
       {kNone, kNone},
       true},
      {"the user's own copy filling the disk, the second disk cancelled",
       "ext4",
       kOwnCopyFillingTheDisk,
       true,
       0,
       true,
       zc::kCancelled,
       {kOld, kNone},
       false},
  };
  struct Row {
    const char* what;
    Setting setting;
  } rows[] = {{"a technician's copy in root's reserve, given to the user", kTechniciansCopy},
              {"the user's own copy, and root using the reserve later", kReserveUsedLater}};
  std::vector<Case> all(std::begin(cases), std::end(cases));
  for (const char* type : {"ext2", "ext4"})
    for (const auto& row : rows) {
      all.push_back({row.what, type, row.setting, false, 1, true, zc::kCancelled, {kOld, kNone}, false});
      all.push_back({row.what, type, row.setting, true, 1, true, zc::kSuccess, {kSegment, kSegment}, false});
    }
  fs::permissions(env.root(), fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
  fs::permissions(env.dosDevices(), fs::perms::all);
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(500 * kKiB, 51)},
                                                    {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 52)}};
  writeFiles(files);
  const std::string lastWeek = noise(kLastWeek, 53);
  const std::vector<fs::path> disks{env.root() / "real1", env.root() / "real2"};
  const fs::path temp = env.root() / "temp";
  std::vector<fs::path> folders = disks;
  folders.push_back(temp);
  const fs::path copy = disks[0] / "COPIA.ZIP";
  const auto writeLastWeek = [&] { env.writeFile(fs::relative(copy, env.root()), lastWeek); };
  // Root's own file, taking every block that root may still take.
  const auto fillUp = [&] {
    std::ofstream file(disks[0] / "RAIZ.DAT", std::ios::binary);
    const std::string piece = noise(1024, 98);
    for (size_t written = 0; written < 4 << 20 && file.write(piece.data(), 1024).flush(); written += 1024) {
    }
  };
  constexpr int kAsked = 32;  // in the child's result: the person was asked
  constexpr int kLost = 64;   // in the child's result: disk 1 was told as no longer holding last week's copy
  for (const auto& c : all) {
    SCOPED_TRACE(std::string(c.what) + " (" + c.type + (c.letGo ? ", let go)" : ", stopped)"));
    const int child = testsupport::onLoopDisks(
        folders, 4 << 20, c.type,
        [&] {
          if (c.setting == kOwnCopyFillingTheDisk || c.setting == kTempNearlyFull) {
            writeLastWeek();
            // Too little room beside last week's copy for the new one.
            leaveFree(disks[0], c.setting == kOwnCopyFillingTheDisk ? 0 : 100 * kKiB);
          }
          // Room for the whole archive on its way to the disks, and some 80 KiB.
          if (c.setting == kTempNearlyFull) leaveFree(temp, 600 * kKiB);
          setenv("TMPDIR", temp.c_str(), 1);
          env.mapDevice("a:", disks[0]);
          bool asked = false;
          int swaps = 0;
          platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
            if (box.title == zc::ArchiveWriter::kOldCopyTitle) {
              asked = true;
              return int(c.letGo ? platform::forms::vbOK : platform::forms::vbCancel);
            }
            if (++swaps > c.swaps) return int(platform::forms::vbCancel);
            env.mapDevice("a:", disks[size_t(swaps)]);
            return int(platform::forms::vbOK);
          });
          const int result = backup();
          const auto& lost = writer.oldArchivesLost();
          return result | (asked ? kAsked : 0) | (std::find(lost.begin(), lost.end(), 1) != lost.end() ? kLost : 0);
        },
        [&] {
          if (c.setting == kInRootsReserve || c.setting == kTechniciansCopy) {
            // Half of it in the blocks reserved for root.
            leaveFree(disks[0], kLastWeek / 2);
            writeLastWeek();
          }
          if (c.setting == kReserveUsedLater) writeLastWeek();
          // Given to the user, who owns the disk.
          struct stat disk {};
          if (c.setting != kInRootsReserve && ::stat(disks[0].c_str(), &disk) == 0 &&
              ::chown(copy.c_str(), disk.st_uid, disk.st_gid) != 0)
            std::perror("chown");
          if (c.setting == kReserveUsedLater) fillUp();
        });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF(std::string("no loop-mounted ") + c.type + " disks (root, mke2fs, loop devices)");
    EXPECT_EQ((child & kAsked) != 0, c.asked);
    EXPECT_EQ((child & kLost) != 0, c.lost);
    EXPECT_EQ(child & ~(kAsked | kLost), c.result);
    expectDisks(disks, c.left, files, lastWeek);
    for (const auto& folder : folders) fs::remove_all(folder);
  }
}

// A medium that reports more room than it takes (here every file stops
// growing at a limit): its segment ends where it is full, and the next
// disk takes the rest. The same limit keeps the hard disk from holding a
// copy of last week's archive when that is larger.
TEST_F(Archives, AMediumThatTakesLessThanItReportsEndsItsSegmentWhereItIsFull) {
  std::map<std::string, std::string> many;
  for (int i = 0; i < 40; ++i) many["PX/IMGPLA/" + std::to_string(1000 + i) + ".BMP"] = noise(700, unsigned(40 + i));
  const std::map<std::string, std::string> few = {{"PX/PXDatos.MDB", noise(90000, 41)},
                                                  {"PX/PXTransi.MDB", noise(30000, 42)}};
  std::vector<size_t> sweep;  // limits that end disks inside every kind of record
  for (size_t limit = 3000; limit < 3800; limit += 37) sweep.push_back(limit);
  struct Case {
    const char* what;
    const std::map<std::string, std::string>& files;
    size_t volume;               // what the media report
    std::vector<size_t> limits;  // what a file on them takes, one run each
    size_t old;                  // last week's copy on disk 1, 0 for none
    bool cancel;                 // the second disk is not given
    int dropOld;                 // the answer when last week's copy cannot be kept; -1: not asked
  } cases[] = {
      {"entries over several disks", few, 100000, {40000}, 0, false, -1},
      {"an archive that seemed to fit one disk", few, 1 << 20, {100000}, 0, false, -1},
      {"headers, directory and end record at a full disk's end", many, 1 << 20, sweep, 0, false, -1},
      {"last week's copy on disk 1, given up at the second", few, 200000, {60000}, 30000, true, -1},
      {"no room to keep last week's copy, which may go", few, 200000, {60000}, 70000, false, 1},
      {"no room to keep last week's copy, which must stay", few, 200000, {60000}, 70000, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const fs::path whole = env.root() / "whole.zip";
    writeArchive(whole, {c.files.begin(), c.files.end()});
    VolumeSize volume(c.volume);
    for (size_t limit : c.limits) {
      SCOPED_TRACE("a file takes " + std::to_string(limit));
      std::vector<fs::path> disks;
      for (int d = 1; d <= 40; ++d) {
        fs::remove_all(medium(d));
        disks.push_back(medium(d));
      }
      const std::string lastWeek = noise(c.old, 43);
      if (c.old) env.writeFile("disk1/COPIA.ZIP", lastWeek);
      env.mapDevice("a:", medium(1));
      constexpr int kAsked = 32;  // the child's result tells whether it was asked
      const int child = testsupport::runInChild([&] {
        testsupport::limitOwnFileSize(static_cast<std::int64_t>(limit));
        bool asked = false;
        zc::RemovableMedium medium(
            "A:\\COPIA.ZIP",
            [&](int disk, zc::RemovableMedium::Request, const std::string&) {
              if (c.cancel) return false;
              env.mapDevice("a:", disks[size_t(disk - 1)]);
              return true;
            },
            [&] {
              asked = true;
              return c.dropOld == 1;
            });
        return zc::splitArchive(whole, medium) | (asked ? kAsked : 0);
      });
      EXPECT_EQ((child & kAsked) != 0, c.dropOld >= 0);
      const int result = child & ~kAsked;
      if (c.cancel || c.dropOld == 0) {
        EXPECT_EQ(result, zc::kCancelled);
        expectDisks({disks[0], disks[1]}, {kOld, kNone}, c.files, lastWeek);
        continue;
      }
      ASSERT_EQ(result, zc::kSuccess);
      std::vector<fs::path> segments;
      for (const auto& disk : disks)
        if (fs::exists(disk / "COPIA.ZIP")) segments.push_back(disk / "COPIA.ZIP");
      ASSERT_GE(segments.size(), 2u);
      for (const auto& segment : segments) EXPECT_LE(fs::file_size(segment), limit);
      disks.resize(segments.size());
      expectDisks(disks, std::vector<Left>(disks.size(), kSegment), c.files, lastWeek);
      ASSERT_EQ(zc::joinArchive(segments, env.root() / "joined.zip"), zc::kSuccess);
      const auto entries = readArchive(env.root() / "joined.zip");
      EXPECT_EQ((std::map<std::string, std::string>(entries.begin(), entries.end())), c.files);
    }
  }
}

// A set of several disks is gathered in the temp folder before it is read.
// A temp folder that takes no more is the full disk it is, told by its
// name: an owner told that his backup is damaged may throw good disks away.
// A set that is really damaged keeps its archive's error. As a normal user
// on a real disk, with the temp folder on a small ext4 disk of its own.
TEST_F(Archives, AFullTempFolderIsToldByNameAndOnlyADamagedSetAsDamaged) {
  constexpr size_t kKiB = 1024;
  constexpr uint64_t kRoomy = ~uint64_t{0};
  struct Case {
    const char* what;
    uint64_t room;  // what other files leave free in the temp folder
    bool damaged;   // a byte of the second disk's data flipped
    int result;
  } cases[] = {
      {"the temp folder full from the start", 0, false, zc::kTempWriteFailed},
      {"the temp folder filling as the disks are copied", 300 * kKiB, false, zc::kTempWriteFailed},
      {"the temp folder filling as the set is joined", 700 * kKiB, false, zc::kTempWriteFailed},
      {"a damaged set, the temp folder roomy", kRoomy, true, zc::kArchiveCorrupt},
  };
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(600 * kKiB, 61)},
                                                    {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 62)}};
  writeFiles(files);
  const std::vector<fs::path> media = backUpOnFolderDisks(200000);
  ASSERT_GE(media.size(), 3u);
  const std::string second = testsupport::TestEnvironment::readFile(media[1] / "COPIA.ZIP");
  const fs::path destination = restoreAsAnotherUser();
  const fs::path temp = env.root() / "temp";
  constexpr int kToldFull = 32;  // in the child's result: 61, naming the temp folder
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    std::string flipped = second;
    if (c.damaged) flipped[flipped.size() / 2] ^= 0x55;
    env.writeFile(fs::relative(media[1] / "COPIA.ZIP", env.root()), flipped);
    env.mapDevice("a:", media.front());
    const int child = testsupport::onLoopDisks({temp}, 4 << 20, "ext4", [&] {
      if (c.room != kRoomy) leaveFree(temp, c.room);
      setenv("TMPDIR", temp.c_str(), 1);
      MediumSwapper swapper(env, [&](int call) { return call == 1 ? media.back() : media[size_t(call - 2)]; });
      const int r = restore("D:\\");
      const bool toldFull =
          reader.TempFolderError().number == platform::errors::kDiskFull && reader.TempFolder() == temp;
      return r | (toldFull ? kToldFull : 0);
    });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child & ~kToldFull, c.result);
    EXPECT_EQ((child & kToldFull) != 0, c.result == zc::kTempWriteFailed);
    EXPECT_TRUE(restored(destination).empty());
    for (const auto& entry : fs::directory_iterator(temp))
      EXPECT_FALSE(entry.path().filename().string().starts_with("tw-archive-")) << "left in the temp folder";
    fs::remove_all(temp);
  }
}

// One drive for every disk, as the README sets it up: each disk mounted on
// the drive's folder in turn, through the same loop device for every disk
// or through another at each insert, the disks formatted and written alike,
// so that device and inode numbers tell no disk from another. A copy given
// up after its first disks gives each disk given back its own copy of last
// week, whole; a disk of this copy given where another is asked for is
// known for the disk it is; a disk not given back is named.
TEST_F(Archives, EachDiskThroughOneDriveIsKnownByWhatItHoldsAndGetsItsOwnCopyBack) {
  constexpr size_t kKiB = 1024;
  struct Disks {
    const char* type;
    size_t disk, data, lastWeek;  // sizes: three disks take the copy
  } kinds[] = {{"ext2", 256 * kKiB, 500 * kKiB, 200 * kKiB}, {"ext4", 4 << 20, 5632 * kKiB, 2 << 20}};
  struct Case {
    const char* what;
    // The disk (from 1) put in the drive at each prompt, then OK; a
    // negative one put in, then Cancel; 0: Cancel.
    std::vector<int> answers;
    std::vector<std::string> prompts;  // kind and disk
    std::vector<int> lost;             // disks told as no longer holding last week's copy
  } cases[] = {
      {"cancelled at the second disk with it in the drive, the third given for the first",
       {-2, 3, 1},
       {"0 2", "3 1", "3 1"},
       {}},
      {"cancelled at the third disk with it in the drive, the first given for the second, the second for the first",
       {1, 2, -3, 2, 1},
       {"0 2", "0 2", "0 3", "3 1", "3 1"},
       {}},
      {"cancelled at the third disk with the second in the drive, the first not given back",
       {2, 0, 3, 0},
       {"0 2", "0 3", "3 1", "3 1"},
       {1}},
  };
  const fs::path drive = oneDriveOpenToNobody();
  const fs::path notes = env.root() / "notes";
  const std::vector<fs::path> disks{env.root() / "real1", env.root() / "real2", env.root() / "real3"};
  for (const auto& kind : kinds) {
    const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(kind.data, 81)},
                                                      {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 82)}};
    writeFiles(files);
    // Of one size, so that each disk's history is the others'.
    std::vector<std::string> lastWeeks;
    for (unsigned d = 0; d < 3; ++d) lastWeeks.push_back(noise(kind.lastWeek, 83 + d));
    for (const auto devices : {testsupport::LoopDevices::Same, testsupport::LoopDevices::NewAtEachInsert}) {
      for (const auto& c : cases) {
        SCOPED_TRACE(
            std::string(kind.type) +
            (devices == testsupport::LoopDevices::Same ? ", one device: " : ", a new device at each insert: ") +
            c.what);
        fs::remove_all(notes);
        fs::create_directories(notes);
        fs::permissions(notes, fs::perms::all);
        const int child =
            testsupport::inOneDrive(drive, disks, kind.disk, kind.type, devices, [&](testsupport::OneDrive& oneDrive) {
              for (int d = 0; d < 3; ++d) {
                if (!oneDrive.insert(d)) return testsupport::kChildNotSetUp;
                std::ofstream(drive / "COPIA.ZIP", std::ios::binary) << lastWeeks[size_t(d)];
              }
              if (!oneDrive.insert(0)) return testsupport::kChildNotSetUp;
              MediumSwapper swapper([&](int call) {
                const int answer = size_t(call) <= c.answers.size() ? c.answers[size_t(call - 1)] : 0;
                return answer != 0 && oneDrive.insert(std::abs(answer) - 1) && answer > 0;
              });
              return backUpNotingPrompts(notes / "prompts");
            });
        if (child == testsupport::kChildNotSetUp)
          TW_SKIP_FOR_WANT_OF(std::string("no loop-mounted ") + kind.type + " disks (root, mke2fs, loop devices)");
        EXPECT_EQ(child & 15, zc::kCancelled);
        EXPECT_EQ(lostDisks(child), c.lost);
        EXPECT_EQ(readLines(notes / "prompts"), c.prompts);
        for (size_t d = 0; d < disks.size(); ++d) {
          const fs::path archive = disks[d] / "COPIA.ZIP";
          EXPECT_FALSE(fs::exists(zc::RemovableMedium::partName(archive))) << d + 1;
          if (std::find(c.lost.begin(), c.lost.end(), int(d) + 1) == c.lost.end()) {
            EXPECT_TRUE(fs::exists(archive) && testsupport::TestEnvironment::readFile(archive) == lastWeeks[d])
                << "last week's copy on disk " << d + 1;
          }
        }
        EXPECT_TRUE(fs::is_empty(drive)) << "written on the system disk";
        for (const auto& disk : disks) fs::remove_all(disk);
      }
    }
  }
}

// A drive with nothing mounted on it is a drive without a disk, as a floppy
// drive is: the copy asks for the disk again, at the start and at a later
// disk, and never writes onto the system disk in the medium's place.
// A drive with no disk in it is asked for again, and nothing is written in
// its folder: empty at the start, or a stick pulled at the prompt for the
// next disk and OK pressed before the next is in. TW_FOLDER_DRIVES naming
// the drive changes nothing once a disk was seen mounted on its folder.
// The set the disks took is read back whole.
TEST_F(Archives, ADriveWithNoDiskInItIsAskedForAgainAndTheCopyGoesOnTheDisks) {
  constexpr size_t kKiB = 1024;
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(500 * kKiB, 91)},
                                                    {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 92)}};
  writeFiles(files);
  const fs::path drive = oneDriveOpenToNobody();
  const struct {
    const char* name;
    const char* folderDrives;  // TW_FOLDER_DRIVES; null: not set
    bool inAtTheStart;         // disk 1 in the drive before the copy
    std::vector<std::string> prompts;
  } cases[] = {
      {"empty at the start", nullptr, false, {"0 1", "0 1", "0 2", "0 2", "0 3", "0 3"}},
      {"pulled, named a folder", "A:", true, {"0 2", "0 2", "0 3", "0 3"}},
  };
  constexpr int kNotRestored = 11;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const fs::path notes = env.root() / c.name / "notes";
    const fs::path restoredTo = env.root() / c.name / "restored";
    for (const auto& folder : {notes, restoredTo}) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::all);
    }
    fs::permissions(notes.parent_path(), fs::perms::all);
    env.mapDevice("d:", restoredTo);
    const fs::path disks = env.root() / c.name;
    const std::vector<fs::path> sticks{disks / "real1", disks / "real2", disks / "real3"};
    const int child = testsupport::inOneDrive(
        drive, sticks, 256 * kKiB, "ext2", testsupport::LoopDevices::Same, [&](testsupport::OneDrive& oneDrive) {
          FolderDrive named(c.folderDrives);
          if (c.inAtTheStart && !oneDrive.insert(0)) return testsupport::kChildNotSetUp;
          RecordingSink written;
          writer.Events().advise(&written);
          int backedUp = 0;
          {
            // OK with the drive empty, then OK with the next disk in it.
            const int first = c.inAtTheStart ? 1 : 0;
            MediumSwapper swapper([&](int call) {
              return call <= int(c.prompts.size()) &&
                     (call % 2 ? oneDrive.eject() : oneDrive.insert(first + call / 2 - 1));
            });
            backedUp = backup();
          }
          writeLines(notes / "prompts", promptLines(written.prompts));
          if (backedUp != zc::kSuccess) return backedUp + 11 * kNotRestored;
          RecordingSink read;
          reader.Events().advise(&read);
          MediumSwapper swapper([&](int call) {
            const Prompt& prompt = read.prompts.back();
            return call <= 4 && oneDrive.insert(prompt.kind == zc::kPromptDiskOfSet ? prompt.disk - 1 : 2);
          });
          return backedUp + 11 * restore("D:\\");
        });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext2 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child % 11, zc::kSuccess) << "the copy";
    EXPECT_EQ(child / 11, zc::kSuccess) << "the restore";
    EXPECT_EQ(readLines(notes / "prompts"), c.prompts);
    EXPECT_TRUE(restored(restoredTo) == files) << "the set given back identical";
    expectDisks(sticks, {kSegment, kSegment, kSegment}, files, "");
    EXPECT_TRUE(fs::is_empty(drive)) << "written on the system disk";
  }
}

// RESTORE reads a disk of the set only from a stick in the drive: one
// pulled at the prompt for the first disk, OK pressed before it is in
// again, leaves the drive's folder a plain folder of the system disk, and
// what lies there (that disk's segment, left by a copy that wrote it there)
// is not read. The disk is asked for again, saying that nothing is mounted
// there, whatever TW_FOLDER_DRIVES says once a disk was seen mounted there.
TEST_F(Archives, RestoreReadsNoDiskOfTheSetFromUnderAPulledSticksMountPoint) {
  constexpr size_t kKiB = 1024;
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(500 * kKiB, 97)},
                                                    {"PX/IMGGRU/01.BMP", noise(20 * kKiB, 98)}};
  writeFiles(files);
  const fs::path drive = oneDriveOpenToNobody();
  const char* settings[] = {nullptr, "A:"};
  for (const char* setting : settings) {
    SCOPED_TRACE(setting ? setting : "not set");
    const fs::path world = env.root() / (setting ? "named" : "unnamed");
    const fs::path notes = world / "notes";
    const fs::path restoredTo = world / "restored";
    for (const auto& folder : {world, notes, restoredTo}) {
      fs::create_directories(folder);
      fs::permissions(folder, fs::perms::all);
    }
    env.mapDevice("d:", restoredTo);
    const std::vector<fs::path> sticks{world / "real1", world / "real2", world / "real3"};
    const int child = testsupport::inOneDrive(
        drive, sticks, 256 * kKiB, "ext2", testsupport::LoopDevices::Same, [&](testsupport::OneDrive& oneDrive) {
          FolderDrive named(setting);
          if (!oneDrive.insert(0)) return testsupport::kChildNotSetUp;
          {
            MediumSwapper swapper([&](int call) { return call <= 2 && oneDrive.insert(call); });
            if (const int backedUp = backup()) return backedUp;
          }
          RecordingSink read;
          reader.Events().advise(&read);
          MediumSwapper swapper([&](int call) {
            if (call > 1) return call <= 3 && oneDrive.insert(call - 2);
            // The first disk's segment, as a copy that took the hard disk for it left it.
            if (!oneDrive.insert(0)) return false;
            const std::string segment = testsupport::TestEnvironment::readFile(drive / "COPIA.ZIP");
            if (!oneDrive.eject()) return false;
            std::ofstream(drive / "COPIA.ZIP", std::ios::binary) << segment;
            return true;
          });
          const int result = restore("D:\\");
          std::vector<std::string> lines = promptLines(read.prompts);
          for (const auto& box : swapper.boxes) lines.push_back(box.prompt);
          writeLines(notes / "prompts", lines);
          fs::remove(drive / "COPIA.ZIP");
          return result;
        });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext2 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child, zc::kSuccess);
    const std::string told =
        "Insert disk 1 of 3. No hay ningún disco en la unidad: introdúzcalo y pulse Aceptar (en la "
        "carpeta " +
        drive.string() +
        ", a la que lleva la unidad, no hay ningún disco montado). En esa carpeta se montan los "
        "discos extraíbles: no se toma como una carpeta de este ordenador" +
        (setting ? ", aunque TW_FOLDER_DRIVES nombre la unidad." : ".");
    EXPECT_EQ(readLines(notes / "prompts"),
              (std::vector<std::string>{"1 1", "1 1", "1 2", "Insert disk 1 of 3", told, "Insert disk 2 of 3"}));
    EXPECT_TRUE(restored(restoredTo) == files) << "the set given back identical";
  }
}

// RESTORE knows each disk of a set by what it holds: the first starts the
// set, the last ends it, and a disk already read is not read again. Any
// other disk than the one asked for is asked for again.
TEST_F(Archives, RestoreAsksAgainForADiskThatIsNotTheOneItAskedFor) {
  const std::map<std::string, std::string> files = {{"PX/PXDatos.MDB", noise(150000, 95)},
                                                    {"PX/IMGGRU/01.BMP", noise(5000, 96)}};
  writeFiles(files);
  const std::vector<fs::path> media = backUpOnFolderDisks(40000);
  ASSERT_EQ(media.size(), 4u);
  struct Case {
    const char* what;
    std::vector<int> answers;  // the disk (from 1) given at each prompt
    std::vector<std::string> prompts;
  } cases[] = {
      {"the last disk given for the first", {4, 4, 1, 2, 3}, {"0 1", "1 1", "1 1", "1 2", "1 3"}},
      {"the first disk given for the second", {4, 1, 1, 2, 3}, {"0 1", "1 1", "1 2", "1 2", "1 3"}},
      {"the second disk given again for the third", {4, 1, 2, 2, 3}, {"0 1", "1 1", "1 2", "1 3", "1 3"}},
  };
  const fs::path destination = env.root() / "restored";
  env.mapDevice("d:", destination);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::remove_all(destination);
    fs::create_directories(destination);
    env.mapDevice("a:", media.front());
    RecordingSink read;
    reader.Events().advise(&read);
    MediumSwapper swapper(env, [&](int call) {
      return size_t(call) <= c.answers.size() ? media[size_t(c.answers[size_t(call - 1)] - 1)] : fs::path();
    });
    EXPECT_EQ(restore("D:\\"), zc::kSuccess);
    EXPECT_EQ(promptLines(read.prompts), c.prompts);
    EXPECT_TRUE(restored(destination) == files) << "the set given back identical";
  }
}

// A stick this user may not read (its folder or its copy closed to
// everyone, its owner too) holds a copy all the same: the reason is that,
// not a disk without a copy, nor one that is no last disk. As a normal
// user: the owner when the test runs as one, nobody when it runs as root.
TEST_F(Archives, ACopyThisUserMayNotReadIsToldSoAndNotAsMissingOrWrong) {
  writeFiles({{"PX/PXDatos.MDB", noise(3000, 93)}});
  ASSERT_EQ(backup(0), zc::kSuccess);
  const fs::path destination = restoreAsAnotherUser();
  const fs::path copy = medium(1) / "COPIA.ZIP";
  const std::string denied = ": " + std::make_error_code(std::errc::permission_denied).message() + ".";
  struct Case {
    const char* what;
    fs::path closed;  // closed to everyone
    std::string why;
  } cases[] = {
      {"the stick's folder", medium(1), medium(1).string() + denied},
      {"its copy", copy, copy.string() + denied},
  };
  constexpr int kToldWhy = 32;  // in the child's result, beside the reader's
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    fs::permissions(medium(1), fs::perms::all);
    fs::permissions(copy, fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
    fs::permissions(c.closed, fs::perms::none);
    const int child = testsupport::asOrdinaryUser([&] {
      MediumSwapper swapper(env, [](int) { return fs::path(); });
      const int r = restore("D:\\");
      return r | (reader.WhyFailed() == c.why ? kToldWhy : 0);
    });
    if (child == testsupport::kChildNotSetUp) TW_SKIP_FOR_WANT_OF("no other user to run as");
    EXPECT_EQ(child & ~kToldWhy, zc::kArchiveNotFound);
    EXPECT_TRUE(child & kToldWhy) << "told: " << c.why;
    EXPECT_TRUE(restored(destination).empty());
  }
}

// A temp folder that refuses the set for another reason than room is told
// with that reason, by its name: error 75, not the full disk of 61, or an
// owner would free room where room is not what is missing. As a normal
// user, the temp folder a small ext4 disk of its own.
TEST_F(Archives, ATempFolderThatMayNotBeWrittenIsToldByNameAndNotAsFull) {
  enum Refusal { kNotThisUsers, kReadOnlyDisk };
  struct Case {
    const char* what;
    Refusal refusal;
  } cases[] = {{"a temp folder this user may not write in", kNotThisUsers},
               {"a temp folder on a disk mounted read-only", kReadOnlyDisk}};
  writeFiles({{"PX/PXDatos.MDB", noise(300000, 91)}});
  const std::vector<fs::path> media = backUpOnFolderDisks(200000);
  ASSERT_EQ(media.size(), 2u);
  const fs::path destination = restoreAsAnotherUser();
  const fs::path temp = env.root() / "temp";
  // In the child's result, beside the reader's: the error told, and the folder named.
  constexpr int kToldFull = 16, kToldRefused = 32, kNamed = 64;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    env.mapDevice("a:", media.front());
    const int child = testsupport::onLoopDisks(
        {temp}, 4 << 20, "ext4",
        [&] {
          setenv("TMPDIR", temp.c_str(), 1);
          MediumSwapper swapper(env, [&](int call) { return call == 1 ? media.back() : media.front(); });
          const int r = restore("D:\\");
          const auto& told = reader.TempFolderError();
          return r | (told.number == platform::errors::kDiskFull ? kToldFull : 0) |
                 (told == platform::errors::runTimeError(platform::errors::kPathFileAccess) ? kToldRefused : 0) |
                 (reader.TempFolder() == temp ? kNamed : 0);
        },
        [&] {
          if (c.refusal == kNotThisUsers) fs::permissions(temp, fs::perms::owner_read | fs::perms::owner_exec);
          if (c.refusal == kReadOnlyDisk && mount(nullptr, temp.c_str(), nullptr, MS_REMOUNT | MS_RDONLY, nullptr) != 0)
            std::perror("remounting the temp folder read-only");
        });
    if (child == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no loop-mounted ext4 disks (root, mke2fs, loop devices)");
    EXPECT_EQ(child & 15, zc::kTempWriteFailed);
    EXPECT_EQ(child & (kToldFull | kToldRefused), kToldRefused) << "75, not 61";
    EXPECT_TRUE(child & kNamed) << "the temp folder named";
    EXPECT_TRUE(restored(destination).empty());
    fs::remove_all(temp);
  }
}
