// archive_bench [MB]: zips a generated backup set (point-of-sale databases
// and button pictures, about 200 MB by default) with the zip control, then
// the same files with Info-ZIP `zip -r -6`, and prints what each cost (wall
// and CPU time, minor page faults) and their ratios. Both use deflate at level 6.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/common/Arguments.h"
#include "bench/common/BackupSetFiles.h"
#include "bench/common/DriveCWorld.h"
#include "bench/common/Usage.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/ArchiveWriter.h"

namespace fs = std::filesystem;

namespace {

// Info-ZIP's zip of `folder` into `archive`, as a child waited for; its exit
// status in `status`.
bench::Usage infoZip(const fs::path& folder, const fs::path& archive, int& status) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    if (chdir(folder.c_str()) == 0)
      execlp("zip", "zip", "-q", "-r", "-6", archive.c_str(), ".", static_cast<char*>(nullptr));
    _exit(127);
  }
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) status = -1;
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          bench::seconds(usage.ru_utime) + bench::seconds(usage.ru_stime), usage.ru_minflt};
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
  // Whatever the road out, the generated set and both archives go.
  const bench::DriveCWorld world("archive-bench");
  if (!world.made()) {
    std::perror("archive_bench: the temporary folder");
    return 1;
  }
  const fs::path drive = world.driveC();
  if (!bench::writeBackupSet(drive / "TPV", size_t(*megabytes))) {
    std::fprintf(stderr, "archive_bench: the backup set could not be written whole (is the disk full?)\n");
    return 1;
  }

  platform::zipctl::ArchiveWriter writer;
  writer.setArchivePath("C:\\ours.zip");
  writer.setItemList("\"C:\\TPV\\PX*.MDB\" \"C:\\TPV\\IMGGRU\\*.*\" \"C:\\TPV\\IMGPLA\\*.*\"");
  const bench::Usage ours = bench::usageOf([&] { writer.setAction(platform::zipctl::ArchiveWriter::kActionAdd); });
  if (writer.Result() != 0) {
    std::fprintf(stderr, "zip control: %s\n", platform::zipctl::describeResult(writer.Result()).c_str());
    return 1;
  }
  int status = 0;
  const bench::Usage theirs = infoZip(drive / "TPV", drive / "infozip.zip", status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::fprintf(stderr, "archive_bench: Info-ZIP's zip failed (status %d)\n", status);
    return 1;
  }
  std::printf("backup set: %ld MB\n", *megabytes);
  bench::printUsage("zip control:", ours);
  bench::printUsage("Info-ZIP:", theirs);
  std::printf("archives:    %.1f MB, %.1f MB\n", fs::file_size(drive / "ours.zip") / 1048576.0,
              fs::file_size(drive / "infozip.zip") / 1048576.0);
  std::printf("ratio:       %.2f wall, %.2f CPU (goal: at most 1.05)\n", ours.wall / theirs.wall,
              ours.cpu / theirs.cpu);
  return 0;
}
