/*
 * Warns the user, then extracts a backup archive into a staging folder and moves its files into
 * the program folder. The warning window only records the answer in `proceed`; RestoreForm::run
 * does the work, and extract drives the unzip control for it, handing back a result code and two
 * explanations of failure. Nothing is moved into the program folder unless the whole extraction
 * succeeded. A finished restore is then entered in the event log, and the program ends from here
 * only when that entry was written too.
 */
#include "maintenance/app/RestoreForms.h"

#include <QStyle>

#include "maintenance/app/ArchiveProgress.h"
#include "maintenance/app/Clock.h"
#include "maintenance/app/FormLook.h"
#include "maintenance/core/BackupSet.h"
#include "maintenance/core/DiskPrompts.h"
#include "maintenance/core/EventLog.h"
#include "maintenance/core/RestorePlacement.h"
#include "platform/errors/RunTimeError.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveControls.h"
#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/KeptCopies.h"

namespace maintenance {

namespace fs = std::filesystem;
namespace pf = platform::forms;
namespace zc = platform::zipctl;

namespace {

constexpr const char* kTitle = "Restauración de copia";
constexpr const char* kQuestion = "¿ Desea seguir adelante con la operación ?";

const DriveFormLayout kLayout{13290,
                              8175,
                              "Unidad origen",
                              "&Recuperar copia",
                              {4425, 3285, 3135, 450},
                              {7545, 3285, 1095, 450},
                              {4380, 3870, 4245, 975},
                              {690, 5205, 1455, 255},
                              {2205, 5085, 10320, 495},
                              {690, 5925, 1455, 255},
                              {2205, 5805, 10320, 495},
                              {4380, 6960, 4245, 975},
                              0x8080FF,
                              0x0000FF,
                              pf::vbWindowBackground,
                              pf::vbWindowText,
                              kTitle};

// "Ha ocurrido un error <number> (<path>: <reason>)".
void showPathError(const platform::errors::RunTimeError& error) {
  pf::msgBox("Ha ocurrido un error " + std::to_string(error.number) + " (" + error.description + ")",
             pf::vbOKOnly | pf::vbExclamation, kTitle);
}

}  // namespace

// Both buttons merely hide the window, so the caller has to read `proceed` afterwards to tell a
// yes from a no.
RestoreWarningForm::RestoreWarningForm()
    : Window("Form2"),
      Picture1(new QLabel(this)),
      Label1(new QLabel(
          QString::fromUtf8(
              "Se dispone a restaurar una copia de seguridad. Esta operación sólo debe realizarse en caso de que los "
              "datos contenidos en el disco duro se encuentren dañados. En caso contrario Ud. puede perder toda la "
              "información generada desde la última vez que realizó una copia."),
          this)),
      Label2(new QLabel(QString::fromUtf8(kQuestion), this)),
      Label3(new QLabel(QString::fromUtf8(kQuestion), this)),
      Command1(new QPushButton(QString::fromUtf8("Sí"), this)),
      Command2(new QPushButton("No", this)) {
  makeTitleless(*this, 9810, 5430);
  pf::setBackColor(*this, kPictureSurface);
  const std::pair<QWidget*, const char*> names[] = {{Picture1, "Picture1"}, {Label1, "Label1"},
                                                    {Label2, "Label2"},     {Label3, "Label3"},
                                                    {Command1, "Command1"}, {Command2, "Command2"}};
  for (const auto& [widget, name] : names) widget->setObjectName(name);
  pf::moveInTwips(*Picture1, 4245, 390, 1185, 1185);
  // The pixmap takes its size from the label, so the label must be placed first; at 96 dpi its
  // 1185 twips make 79 pixels.
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxWarning).pixmap(Picture1->size()));
  pf::moveInTwips(*Label1, 660, 1980, 8310, 1215);
  Label1->setFont(pf::arial(12, true));
  Label1->setWordWrap(true);
  // OLE colours keep red in the lowest byte, so 0x0000FF is red and not blue.
  pf::setForeColor(*Label1, 0x0000FF);
  // The question stands in front of its shadow.
  pf::moveInTwips(*Label3, 615, 3360, 8355, 465);
  // The grey copy lies 30 twips to the right of and below the red one (615 against 585, 3360
  // against 3330), which gives the shadow.
  pf::setForeColor(*Label3, 0xE0E0E0);
  pf::moveInTwips(*Label2, 585, 3330, 8355, 465);
  pf::setForeColor(*Label2, 0x0000FF);
  // Qt stacks siblings in order of creation, and Label3 is created after Label2, so without this
  // the shadow would cover the question.
  Label2->raise();
  for (QLabel* label : {Label1, Label2, Label3}) label->setAlignment(Qt::AlignCenter);
  for (QLabel* label : {Label2, Label3}) label->setFont(pf::arial(15.75, true));
  pf::moveInTwips(*Command1, 600, 4020, 2880, 1065);
  pf::moveInTwips(*Command2, 6045, 4020, 2880, 1065);
  for (QPushButton* button : {Command1, Command2}) {
    button->setFont(pf::arial(15.75, true));
    // In a dialog Qt lets Enter press an auto-default button; turning that off keeps a stray Enter
    // from answering the warning.
    button->setAutoDefault(false);
  }
  // `proceed` is set before the window hides, so that code waiting for it to close finds the
  // answer already there.
  connect(Command1, &QPushButton::clicked, this, [this] {
    proceed = true;
    hide();
  });
  connect(Command2, &QPushButton::clicked, this, &QWidget::hide);
}

RestoreForm::RestoreForm(ProgramFolder folder) : DriveArchiveForm("Form1", std::move(folder), kLayout) {}

// Properties are put on the control one by one, and putting the action property last performs the
// extraction with them. The result, the temp folder's error and the reason are read afterwards
// from the control and from the reader behind it, which the shared pointer keeps alive.
int RestoreForm::extract(const fs::path& staging, platform::errors::RunTimeError& tempFolderFailure, std::string& why) {
  const std::string drive = DISCO->text().toStdString();
  auto reader = std::make_shared<zc::ArchiveReader>();
  ArchiveProgress progress(MajorStatus, MinorStatus,
                           [&](int32_t kind, int32_t disk, int32_t disks, std::string& text, std::string& title) {
                             restoreDiskPrompt(kind, disk, disks, drive, text, title);
                           });
  // The progress object must be listening before the action starts, or the bars and the disk
  // prompts would miss its events.
  reader->Events().advise(&progress);
  const auto unzip = zc::makeArchiveReaderObject(reader);
  progress.start(*unzip);
  // With "A:" in the drive box the archive is "A:\COPIA.ZIP".
  zc::putById(*unzip, zc::ArchiveReader::kIdArchivePath, drive + "\\COPIA.ZIP");
  zc::putById(*unzip, zc::ArchiveReader::kIdDestination, staging.string());
  zc::putById(*unzip, zc::ArchiveReader::kIdFileSpec, restoreSpecification(folder().windows));
  zc::putById(*unzip, zc::ArchiveReader::kIdOverwriteFlag, true);
  progress.clearOverall();
  zc::putById(*unzip, zc::ArchiveReader::kIdAction, zc::ArchiveReader::kActionExtract);
  // `progress` is a local object, so the reader must drop it before this function returns.
  reader->Events().unadvise(&progress);
  const int result = zc::getById(*unzip, zc::ArchiveReader::kIdResult).toLong();
  // Only this result fills `tempFolderFailure`; after any other it stays as the caller made it,
  // and run tests it to choose the message.
  if (result == zc::kTempWriteFailed)
    tempFolderFailure = {reader->TempFolderError().number,
                         reader->TempFolder().string() + ": " + reader->TempFolderError().description};
  why = reader->WhyFailed();
  return result;
}

void RestoreForm::run() {
  // A backup killed half-way gives its disk back last week's copy first.
  zc::putBackLeftCopies(oldCopiesFolderFor(folder().path));
  const fs::path staging = stagingFolderFor(folder().path);
  std::error_code ignored;
  // Remnants of an earlier run are cleared first, so that they are not moved into place along with
  // this backup's files.
  fs::remove_all(staging, ignored);
  fs::create_directories(staging, ignored);
  platform::errors::RunTimeError tempFolderFailure;
  std::string why;
  const int result = extract(staging, tempFolderFailure, why);
  std::string error;
  // The files lie in the staging folder under the program folder's stored path.
  const std::string stored = folder().windows.size() > 3 ? folder().windows.substr(3) : std::string();
  // The && keeps placeRestoredFiles from being called after a failed extraction. `stored` is the
  // Windows path without its first three characters: "C:\TPV" gives "TPV", and a bare "C:\" gives
  // an empty string.
  const bool placed =
      result == zc::kSuccess && placeRestoredFiles(platform::winpath::inFolder(staging, stored), folder().path, error);
  fs::remove_all(staging, ignored);
  // A folder that took no more is told as the failure of that folder, not
  // of the archive: the disks of the set are sound.
  if (tempFolderFailure) {
    showPathError(tempFolderFailure);
    return;
  }
  if (result != zc::kSuccess) {
    showResultError(result, kTitle, why);
    return;
  }
  // The extraction succeeded if this point is reached, so a false `placed` can only mean that
  // moving the files failed, and `error` holds the reason.
  if (!placed) {
    showPathError({platform::errors::kPathFileAccess, error});
    return;
  }
  pf::msgBox("Restauración concluida", pf::vbOKOnly, kTitle);
  platform::jet::RunTimeError logError;
  // The error's number as a trapped error shows it, then what kept the row
  // from the log: the files are in place all the same.
  if (!appendEvent(folder().path, kRestoreEvent, currentDate(), currentTime(), logError)) {
    // The restore itself stands; returning here just skips endProgram, as the failures above do.
    showNotLogged(logError, kTitle, "la restauración");
    return;
  }
  endProgram();
}

}  // namespace maintenance
