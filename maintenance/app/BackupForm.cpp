#include "maintenance/app/BackupForm.h"

#include "maintenance/app/Clock.h"
#include "maintenance/app/WriterRun.h"
#include "maintenance/core/BackupSet.h"
#include "maintenance/core/DiskPrompts.h"
#include "maintenance/core/EventLog.h"
#include "platform/forms/MessageBox.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/KeptCopies.h"

namespace maintenance {

namespace pf = platform::forms;
namespace zc = platform::zipctl;
namespace fs = std::filesystem;

namespace {

constexpr const char* kTitle = "Copia de seguridad";

const DriveFormLayout kLayout{11025,
                              8520,
                              "Unidad destino:",
                              "&Copia de Seguridad",
                              {3600, 3345, 3015, 435},
                              {6555, 3345, 855, 435},
                              {3555, 3960, 3870, 975},
                              {660, 5325, 1455, 255},
                              {2190, 5205, 8115, 495},
                              {660, 6045, 1455, 255},
                              {2190, 5925, 8115, 495},
                              {3555, 7155, 3870, 975},
                              0xC0C0C0,
                              0x404040,
                              0xFFFFFF,
                              0x404040,
                              kTitle};

// What a copy that failed says after its number: what failed and why (or
// that it was cancelled), then the disks it left without their old copy; a
// cancelled copy that left none says that the old copy is as it was.
std::string whatFailed(int result, const zc::ArchiveWriter& writer) {
  const std::string lost = oldCopiesLost(writer.oldArchivesLost());
  if (result == zc::kCancelled)
    return "La copia se ha cancelado" +
           (lost.empty() ? std::string(": la copia anterior queda como estaba.") : ". " + lost);
  std::string text = writer.WhyFailed();
  if (!lost.empty()) text += (text.empty() ? "" : " ") + lost;
  return text;
}

}  // namespace

BackupForm::BackupForm(ProgramFolder folder) : DriveArchiveForm("Form1", std::move(folder), kLayout) {}

void BackupForm::run() {
  // A copy killed half-way gives its disk back last week's copy first.
  const fs::path oldCopies = oldCopiesFolderFor(folder().path);
  zc::putBackLeftCopies(oldCopies);
  const std::string drive = DISCO->text().toStdString();
  const std::string itemList = backupItemList(folder().windows);
  CommittedCopies databases;
  platform::jet::RunTimeError error;
  if (!databases.take(itemList, error)) {
    const std::string& why = databases.tempFolderFailure();
    showResultError(error.number, kTitle, why.empty() ? "" : why + ".");
    return;
  }
  const WriterResult written =
      runWriter({drive + "\\COPIA.ZIP", zc::ArchiveWriter::kSpanDisks, itemList, MajorStatus, MinorStatus,
                 [&](int32_t kind, int32_t disk, int32_t, std::string& text, std::string& title) {
                   backupDiskPrompt(kind, disk, drive, text, title);
                 },
                 oldCopies},
                databases);
  if (written.result != zc::kSuccess) {
    showResultError(written.result, kTitle, whatFailed(written.result, *written.writer));
    return;
  }
  pf::msgBox("Copia concluida", pf::vbOKOnly, kTitle);
  // The copy is done all the same: the box says what kept it from the log.
  if (!appendEvent(folder().path, kBackupEvent, currentDate(), currentTime(), error))
    showNotLogged(error, kTitle, "la copia");
  endProgram();
}

}  // namespace maintenance
