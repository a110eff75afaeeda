// archive_passes make <folder> [MB] | <pass> <folder>: one pass of the
// archive controls as each maintenance program runs it, one pass a process,
// so that two builds can be timed side by side on the same files from
// outside, each pass from a fresh heap as the programs start from one.
//   make   writes a backup set (200 MB by default) into <folder>, and its archive
//   write  NightSave's: the set into a new archive on the hard disk
//   one    SalesDump's: one database into a new archive
//   span   BACKUP's: the set onto a folder drive (C:\COPIAS), staged and
//          copied as a segment, its print taken
//   read   RESTORE's: the archive that make wrote, extracted
//   print  the print a disk of a split copy is known by, of that archive
// Each pass prints its wall and CPU time and minor page faults.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>

#include "bench/common/Arguments.h"
#include "bench/common/BackupSetFiles.h"
#include "bench/common/Usage.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveReader.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/ArchiveWriter.h"
#include "platform/zipctl/ContentPrint.h"

namespace fs = std::filesystem;
namespace zc = platform::zipctl;

namespace {

constexpr const char* kBackupSet = "\"C:\\TPV\\PX*.MDB\" \"C:\\TPV\\IMGGRU\\*.*\" \"C:\\TPV\\IMGPLA\\*.*\"";

int usage() {
  std::fprintf(stderr,
               "usage: archive_passes make <folder> [MB] | archive_passes write|one|span|read|print <folder>\n"
               "(MB: the size of the backup set, a whole number from 1, 200 when left out)\n");
  return 2;
}

int failed(const char* pass, int result) {
  std::fprintf(stderr, "archive_passes %s: %s\n", pass, zc::describeResult(result).c_str());
  return 1;
}

int write(const char* pass, const std::string& archive, const std::string& items, int32_t options) {
  zc::ArchiveWriter writer;
  writer.setArchivePath(archive);
  writer.setOptions(options);
  writer.setItemList(items);
  const bench::Usage cost = bench::usageOf([&] { writer.setAction(zc::ArchiveWriter::kActionAdd); });
  if (writer.Result() != zc::kSuccess) return failed(pass, writer.Result());
  bench::printUsage(pass, cost);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 3) return usage();
  const std::string pass = argv[1];
  const fs::path root = fs::absolute(argv[2]);
  const fs::path drive = root / "drive_c";
  setenv(platform::winpath::kDosDevicesVariable, (root / "dosdevices").c_str(), 1);
  setenv(platform::winpath::kProgramFolderVariable, (drive / "TPV").c_str(), 1);

  if (pass == "make") {
    const std::optional<long> megabytes = argc < 4 ? 200 : bench::wholeNumber(argv[3], 1, 100000);
    if (!megabytes || argc > 4) return usage();
    std::error_code error;
    fs::create_directories(root / "dosdevices", error);
    fs::create_directories(drive / "ARCHIVE", error);
    fs::create_directories(drive / "COPIAS", error);
    fs::remove(root / "dosdevices" / "c:", error);
    fs::create_symlink(drive, root / "dosdevices" / "c:", error);
    if (error || !bench::writeBackupSet(drive / "TPV", size_t(*megabytes))) {
      std::fprintf(stderr, "archive_passes: the backup set could not be written whole in %s\n", root.c_str());
      return 1;
    }
    return write("make", "C:\\ARCHIVE\\COPIA.ZIP", kBackupSet, 0);
  }
  if (argc != 3) return usage();
  std::error_code ignored;
  if (pass == "write") {
    fs::remove(drive / "COPIA001.ZIP", ignored);
    return write("write", "C:\\COPIA001.ZIP", kBackupSet, 0);
  }
  if (pass == "one") {
    fs::remove(drive / "VENTAS.ZIP", ignored);
    return write("one", "C:\\VENTAS.ZIP", "\"C:\\TPV\\PXDatos0.MDB\"", 0);
  }
  if (pass == "span") {
    fs::remove(drive / "COPIAS" / "COPIA.ZIP", ignored);
    return write("span", "C:\\COPIAS\\COPIA.ZIP", kBackupSet, zc::ArchiveWriter::kSpanDisks);
  }
  if (pass == "read") {
    fs::remove_all(drive / "RESTORED", ignored);
    fs::create_directories(drive / "RESTORED", ignored);
    zc::ArchiveReader reader;
    reader.setArchivePath("C:\\ARCHIVE\\COPIA.ZIP");
    reader.setDestination("C:\\RESTORED");
    reader.setFileSpec("\"TPV\\*.*\"");
    reader.setOverwriteFlag(true);
    const bench::Usage cost = bench::usageOf([&] { reader.setAction(zc::ArchiveReader::kActionExtract); });
    if (reader.Result() != zc::kSuccess) return failed("read", reader.Result());
    bench::printUsage("read", cost);
    return 0;
  }
  if (pass == "print") {
    std::optional<zc::ContentPrint> print;
    const bench::Usage cost = bench::usageOf([&] { print = zc::printOf(drive / "ARCHIVE" / "COPIA.ZIP"); });
    if (!print) {
      std::fprintf(stderr, "archive_passes print: the archive could not be read\n");
      return 1;
    }
    bench::printUsage("print", cost);
    std::printf("print:       %llu bytes, ", static_cast<unsigned long long>(print->size));
    for (const unsigned char c : print->digest) std::printf("%02x", c);
    std::printf("\n");
    return 0;
  }
  return usage();
}
