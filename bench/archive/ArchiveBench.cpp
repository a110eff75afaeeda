// archive_bench [MB]: zips a generated backup set (point-of-sale databases
// and button pictures, about 200 MB by default) with the zip control, then
// the same files with Info-ZIP `zip -r -6`, and prints both times and their
// ratio. Both use deflate at level 6.
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "bench/common/Arguments.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/ArchiveWriter.h"

namespace fs = std::filesystem;

namespace {

// Database pages: rows of text and numbers that compress about as real
// tables do; pictures: bitmaps of flat colours with some noise. False when a
// file could not be written whole (a full disk), which would time a smaller set.
bool writeSet(const fs::path& folder, size_t megabytes) {
  std::mt19937 random(42);
  fs::create_directories(folder / "IMGGRU");
  fs::create_directories(folder / "IMGPLA");
  const size_t databaseBytes = megabytes * 1024 * 1024 * 3 / 4;
  for (int d = 0; d < 4; ++d) {
    std::ofstream out(folder / ("PXDatos" + std::to_string(d) + ".MDB"), std::ios::binary);
    std::string row;
    for (size_t written = 0; written < databaseBytes / 4; written += row.size()) {
      row = "ticket " + std::to_string(random() % 100000) + " plato " + std::to_string(random() % 500) + " importe " +
            std::to_string(random() % 10000) + " mesa " + std::to_string(random() % 40) + "\n";
      out << row;
    }
    if (!out.flush()) return false;
  }
  const size_t pictureBytes = megabytes * 1024 * 1024 / 4;
  const size_t pictureSize = 66 * 66 * 3 + 54;
  for (size_t p = 0; p * pictureSize < pictureBytes; ++p) {
    std::string bytes(pictureSize, static_cast<char>(random()));
    for (size_t i = 54; i < bytes.size(); i += 7) bytes[i] = static_cast<char>(random());
    char name[32];
    std::snprintf(name, sizeof name, "%s/%05zu.BMP", p % 2 ? "IMGGRU" : "IMGPLA", p);
    if (!(std::ofstream(folder / name, std::ios::binary) << bytes).flush()) return false;
  }
  return true;
}

double seconds(const std::function<void()>& work) {
  const auto start = std::chrono::steady_clock::now();
  work();
  return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<long> megabytes = argc < 2 ? 200 : bench::wholeNumber(argv[1], 1, 100000);
  if (!megabytes || argc > 2) {
    std::fprintf(stderr,
                 "usage: archive_bench [MB]\n(MB: the size of the backup set, a whole number from 1, "
                 "200 when left out)\n");
    return 2;
  }
  char pattern[] = "/tmp/tw-archive-bench-XXXXXX";
  if (!mkdtemp(pattern)) {
    std::perror("archive_bench: the temporary folder");
    return 1;
  }
  const fs::path root = pattern;
  // Whatever the road out, the generated set and both archives go.
  struct Removal {
    fs::path folder;
    ~Removal() {
      std::error_code ignored;
      fs::remove_all(folder, ignored);
    }
  } removal{root};
  const fs::path drive = root / "drive_c";
  fs::create_directories(root / "dosdevices");
  fs::create_symlink(drive, root / "dosdevices" / "c:");
  setenv(platform::winpath::kDosDevicesVariable, (root / "dosdevices").c_str(), 1);
  if (!writeSet(drive / "TPV", size_t(*megabytes))) {
    std::fprintf(stderr, "archive_bench: the backup set could not be written whole (is the disk full?)\n");
    return 1;
  }

  platform::zipctl::ArchiveWriter writer;
  writer.setArchivePath("C:\\ours.zip");
  writer.setItemList("\"C:\\TPV\\PX*.MDB\" \"C:\\TPV\\IMGGRU\\*.*\" \"C:\\TPV\\IMGPLA\\*.*\"");
  const double ours = seconds([&] { writer.setAction(platform::zipctl::ArchiveWriter::kActionAdd); });
  if (writer.Result() != 0) {
    std::fprintf(stderr, "zip control: %s\n", platform::zipctl::describeResult(writer.Result()).c_str());
    return 1;
  }
  int status = 0;
  const double infoZip = seconds([&] {
    if (fork() == 0) {
      if (chdir((drive / "TPV").c_str()) == 0)
        execlp("zip", "zip", "-q", "-r", "-6", (drive / "infozip.zip").c_str(), ".", static_cast<char*>(nullptr));
      _exit(127);
    }
    wait(&status);
  });
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "archive_bench: Info-ZIP's zip failed (status %d)\n", status);
    return 1;
  }
  std::printf("backup set: %ld MB\n", *megabytes);
  std::printf("zip control: %.2f s, %.1f MB\n", ours, fs::file_size(drive / "ours.zip") / 1048576.0);
  std::printf("Info-ZIP:    %.2f s, %.1f MB\n", infoZip, fs::file_size(drive / "infozip.zip") / 1048576.0);
  std::printf("ratio:       %.2f (goal: at most 1.10)\n", ours / infoZip);
  return 0;
}
