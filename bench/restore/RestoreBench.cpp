// restore_bench [MB]: RESTORE's run as the manager starts it, its window
// unshown: a generated backup set (point-of-sale databases and button
// pictures, about 200 MB and 4 000 files by default) is copied by the zip
// control into C:\COPIAS\COPIA.ZIP, then restored from there over the
// current set, then the same copy is unzipped over it by Info-ZIP's `unzip`.
// Prints what each cost (wall and CPU time, minor page faults) and their
// ratios. Ten times the files should cost about ten times the CPU.
#include <QApplication>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include "bench/common/Arguments.h"
#include "bench/common/BackupSetFiles.h"
#include "bench/common/DriveCWorld.h"
#include "bench/common/Usage.h"
#include "maintenance/app/RestoreForms.h"
#include "platform/forms/MessageBox.h"
#include "platform/jet/Value.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/ArchiveWriter.h"
#include "standins/posdb/MaintenanceDatabases.h"

namespace fs = std::filesystem;
namespace pf = platform::forms;

namespace {

constexpr const char* kBackupSet = "\"C:\\TPV\\PX*.MDB\" \"C:\\TPV\\IMGGRU\\*.*\" \"C:\\TPV\\IMGPLA\\*.*\"";

// Info-ZIP's unzip of `archive` over `folder`, as a child waited for; its
// exit status in `status`.
bench::Usage infoUnzip(const fs::path& archive, const fs::path& folder, int& status) {
  const auto start = std::chrono::steady_clock::now();
  const pid_t child = fork();
  if (child == 0) {
    execlp("unzip", "unzip", "-q", "-o", archive.c_str(), "-d", folder.c_str(), static_cast<char*>(nullptr));
    _exit(127);
  }
  rusage usage{};
  if (child < 0 || wait4(child, &status, 0, &usage) != child) status = -1;
  return {std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count(),
          bench::seconds(usage.ru_utime) + bench::seconds(usage.ru_stime), usage.ru_minflt};
}

int fail(const std::string& why) {
  std::fprintf(stderr, "restore_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<long> megabytes = argc < 2 ? 200 : bench::wholeNumber(argv[1], 1, 100000);
  if (!megabytes || argc > 2) {
    std::fprintf(stderr,
                 "usage: restore_bench [MB]\n(MB: the size of the backup set, a whole number from 1, "
                 "200 when left out)\n");
    return 2;
  }
  // The window is made for real, on no display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  std::setlocale(LC_NUMERIC, "C");

  // Whatever the road out, the generated set and the copy go.
  const bench::DriveCWorld world("restore-bench");
  if (!world.made()) return fail("the temporary folder could not be made");
  const fs::path drive = world.driveC();
  const fs::path program = drive / "TPV";
  fs::create_directories(drive / "COPIAS");
  setenv(platform::winpath::kProgramFolderVariable, program.c_str(), 1);
  platform::jet::RunTimeError logError;
  if (!bench::writeBackupSet(program, size_t(*megabytes)) || !standins::posdb::createEventLog(program, logError))
    return fail("the backup set could not be written whole (is the disk full?)");

  platform::zipctl::ArchiveWriter writer;
  writer.setArchivePath("C:\\COPIAS\\COPIA.ZIP");
  writer.setItemList(kBackupSet);
  writer.setAction(platform::zipctl::ArchiveWriter::kActionAdd);
  if (writer.Result() != platform::zipctl::kSuccess)
    return fail("zip control: " + platform::zipctl::describeResult(writer.Result()));

  // Every box is told; the one that says the restore is done ends it well.
  std::string boxes;
  pf::setAnswerer([&](const pf::MessageBoxRequest& box) {
    boxes += box.title + ": " + box.prompt + "\n";
    return int(pf::vbOK);
  });
  maintenance::RestoreForm form({program, "C:\\TPV"});
  form.loadWindow();
  form.DISCO->setText("C:\\COPIAS");
  const bench::Usage ours = bench::usageOf([&] { form.Ejecuta->click(); });
  if (!form.ended() || boxes != "Restauración de copia: Restauración concluida\n")
    return fail("RESTORE did not end with its done box:\n" + boxes);

  int status = 0;
  const bench::Usage theirs = infoUnzip(drive / "COPIAS" / "COPIA.ZIP", drive, status);
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
    return fail("Info-ZIP's unzip failed (status " + std::to_string(status) + ")");
  std::printf("backup set: %ld MB\n", *megabytes);
  bench::printUsage("RESTORE:", ours);
  bench::printUsage("Info-ZIP:", theirs);
  std::printf("ratio:       %.2f wall, %.2f CPU (goal: at most 1.3 CPU)\n", ours.wall / theirs.wall,
              ours.cpu / theirs.cpu);
  return 0;
}
