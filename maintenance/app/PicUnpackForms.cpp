/*
 * Unpacks the picture archives of the program folder into their picture folders, then shows a
 * notice that the user must accept. run() shows the progress window and calls activate(), which
 * makes the folders, drives one unzip control over each archive in turn and reports the first
 * failure. Only a full success shows the notice and waits for its button; a failure gives exit
 * status 1 at once.
 */
#include "maintenance/app/PicUnpackForms.h"

#include <QEventLoop>

#include <QStyle>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>

#include "maintenance/app/ArchiveProgress.h"
#include "maintenance/app/FormLook.h"
#include "maintenance/core/PictureFolders.h"
#include "platform/errors/RunTimeError.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveControls.h"
#include "platform/zipctl/ArchiveResult.h"

namespace maintenance {

namespace pf = platform::forms;
namespace zc = platform::zipctl;

namespace {

constexpr const char* kNotice = "Carga de imágenes de grupos y comandas concluida, vuelva a iniciar la aplicación";

// The failure message, keeping its number, then what could not be done,
// with what, and why.
void showFailure(int number, const std::string& what) {
  pf::msgBox(
      "Ha ocurrido un error nº " + std::to_string(number) + " al descomprimir imágenes de grupos y comandas: " + what,
      pf::vbOKOnly, "PicUnpack");
}

std::string systemText(int errnum) { return std::system_category().message(errnum); }

// MkDir: 0, or the run-time error number. A folder that is there already
// (in any case of its name), or a path taken or barred, is a path or file
// access error. `errnum`: why it failed.
int makeFolder(const std::filesystem::path& folder, int& errnum) {
  if (::mkdir(folder.c_str(), 0755) == 0) return 0;
  // Saved at once, since a later library call may overwrite errno before the message is built.
  errnum = errno;
  switch (errnum) {
    case ENOENT:
      return platform::errors::kPathNotFound;
    case ENOSPC:
      return platform::errors::kDiskFull;
    // EEXIST ends up here, which is why activate() lets this number pass.
    default:
      return platform::errors::kPathFileAccess;
  }
}

// Why `archive` could not be extracted into `folder`, after the unzip
// control's result `result`.
std::string extractionFailure(const std::filesystem::path& archive, const std::filesystem::path& folder, int result,
                              const zc::ArchiveReader& reader) {
  // Stays empty when the reader gives no reason; the message then ends after the destination
  // folder.
  std::string why;
  // The control's result carries no system error, so access() is tried to obtain one, for example
  // a permission error. If the archive can be read by now, ENOENT stands in, as errno would then
  // mean nothing.
  if (result == zc::kArchiveNotFound)
    why = archive.string() + ": " + systemText(::access(archive.c_str(), R_OK) != 0 ? errno : ENOENT) + ".";
  else if (result == zc::kArchiveCorrupt)
    why = archive.string() + " no es un archivo zip, o está dañado.";
  else if (result == zc::kNothingToDo)
    why = archive.string() + " no contiene ningún archivo.";
  else
    why = reader.WhyFailed();
  return "no se ha podido descomprimir " + archive.string() + " en " + folder.string() + "." +
         (why.empty() ? "" : " " + why);
}

}  // namespace

PicUnpackNotice::PicUnpackNotice()
    : Window("Form2"),
      Picture1(new QLabel(this)),
      Label2(new QLabel(QString::fromUtf8(kNotice), this)),
      Label1(new QLabel(QString::fromUtf8(kNotice), this)),
      Command1(new QPushButton("&Aceptar", this)) {
  makeTitleless(*this, 10410, 5640);
  pf::setBackColor(*this, kPictureSurface);
  Picture1->setObjectName("Picture1");
  Label1->setObjectName("Label1");
  Label2->setObjectName("Label2");
  Command1->setObjectName("Command1");
  pf::moveInTwips(*Picture1, 4305, 360, 1695, 1695);
  // The icon is drawn at the label's size, so the label has to be placed first.
  Picture1->setPixmap(style()->standardIcon(QStyle::SP_MessageBoxInformation).pixmap(Picture1->size()));
  // The shadow first, so the text stands in front of it.
  pf::moveInTwips(*Label2, 690, 2490, 8970, 1140);
  pf::setForeColor(*Label2, 0xE0E0E0);
  // Placed 30 twips (1.5 points) left of and above Label2, which leaves the grey text showing at
  // the lower right as a shadow.
  pf::moveInTwips(*Label1, 660, 2460, 8970, 1140);
  pf::setForeColor(*Label1, 0x0000FF);
  for (QLabel* label : {Label1, Label2}) {
    label->setFont(pf::arial(18, true));
    label->setAlignment(Qt::AlignCenter);
    label->setWordWrap(true);
  }
  pf::moveInTwips(*Command1, 465, 3945, 9450, 1155);
  Command1->setFont(pf::arial(18, true));
  pf::setBackColor(*Command1, 0xC0C0FF);
  pf::setForeColor(*Command1, 0);
  // Hiding the notice does not end the program by itself; run() connects the same button to the
  // loop it waits in.
  connect(Command1, &QPushButton::clicked, this, &QWidget::hide);
}

PicUnpackForm::PicUnpackForm(ProgramFolder folder)
    : Window("Form1"), Image1(new QLabel(this)), MajorStatus(new zc::ProgressBar(this)), folder_(std::move(folder)) {
  makeTitleless(*this, 13515, 4275);
  pf::setBackColor(*this, kPictureSurface);
  Image1->setObjectName("Image1");
  MajorStatus->setObjectName("MajorStatus");
  pf::moveInTwips(*Image1, 0, 0, 13530, 4275);
  pf::moveInTwips(*MajorStatus, 315, 2310, 12885, 1215);
}

bool PicUnpackForm::activate() {
  for (const char* name : kPictureFolders) {
    const std::filesystem::path folder = platform::winpath::inFolder(folder_.path, name);
    int errnum = 0;
    const int error = makeFolder(folder, errnum);
    // A folder that exists from an earlier run gives kPathFileAccess and is accepted. A missing
    // parent folder or a full disk stops the work before any archive is opened.
    if (error != 0 && error != platform::errors::kPathFileAccess) {
      showFailure(error, "no se ha podido crear la carpeta " + folder.string() + ": " + systemText(errnum) + ".");
      return false;
    }
  }
  // Shared with the automation object made below: properties are set through that object, while
  // events and the failure reason come straight from the reader.
  auto reader = std::make_shared<zc::ArchiveReader>();
  // This window has no per-file bar, hence the null second one.
  ArchiveProgress progress(MajorStatus, nullptr);
  reader->Events().advise(&progress);
  const auto unzip = zc::makeArchiveReaderObject(reader);
  zc::putById(*unzip, zc::ArchiveReader::kIdQuietFlag, true);
  // Both archives are extracted, whatever the first one gives.
  int failure = zc::kSuccess;
  std::string failed;
  for (const auto& [archive, folder] : kPictureArchives) {
    // Repeated for each archive, so the second one starts with its bar reset instead of the first
    // one's final percentage.
    progress.start(*unzip);
    zc::putById(*unzip, zc::ArchiveReader::kIdArchivePath, "\"" + folder_.windows + "\\" + archive + "\"");
    zc::putById(*unzip, zc::ArchiveReader::kIdDestination, folder_.windows + "\\" + folder);
    zc::putById(*unzip, zc::ArchiveReader::kIdFileSpec, "*.*");
    zc::putById(*unzip, zc::ArchiveReader::kIdOverwriteFlag, true);
    progress.clearOverall();
    // Putting the action is what starts the extraction, so the path, destination, file filter and
    // overwrite flag all have to be set before it.
    zc::putById(*unzip, zc::ArchiveReader::kIdAction, zc::ArchiveReader::kActionExtract);
    const int result = zc::getById(*unzip, zc::ArchiveReader::kIdResult).toLong();
    // Keeps the first failure only: if the first archive gives 7 and the second 9, the message
    // shows 7. Its text is built here, before another extraction can change what the reader
    // reports.
    if (failure == zc::kSuccess && result != zc::kSuccess) {
      failure = result;
      // The message names paths as the file system knows them, whereas the control was given the
      // Windows form of the folder.
      failed = extractionFailure(platform::winpath::inFolder(folder_.path, archive),
                                 platform::winpath::inFolder(folder_.path, folder), result, *reader);
    }
  }
  // progress is a local object, so it is withdrawn before either return below; the event source
  // would otherwise keep a pointer to a destroyed listener.
  reader->Events().unadvise(&progress);
  if (failure != zc::kSuccess) {
    showFailure(failure, failed);
    return false;
  }
  notice.show();
  return true;
}

int PicUnpackForm::run() {
  show();
  if (!activate()) return 1;
  // The notice is modeless, as the activation shows it; its button ends the program.
  QEventLoop untilAnswered;
  // No events are processed between showing the notice and this connection, so a click cannot be
  // missed before the loop starts.
  connect(notice.Command1, &QPushButton::clicked, &untilAnswered, &QEventLoop::quit);
  untilAnswered.exec();
  return 0;
}

}  // namespace maintenance
