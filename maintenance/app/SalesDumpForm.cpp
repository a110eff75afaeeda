/*
 * Packs the sales database into an archive in the outbox and turns the outcome into an exit
 * status: 0 for success, 1 for a failed copy or archive, 2 for an unusable name. The run goes from
 * checking the name, through taking committed copies of the database, to the archive writer, which
 * is given those copies.
 */
#include "maintenance/app/SalesDumpForm.h"

#include "maintenance/app/FormLook.h"
#include "maintenance/app/WriterRun.h"
#include "maintenance/core/SalesExport.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "platform/zipctl/ArchiveResult.h"

namespace maintenance {

namespace pf = platform::forms;
namespace zc = platform::zipctl;

namespace {

constexpr const char* kTitle = "SalesDump al cierre";

}  // namespace

SalesDumpForm::SalesDumpForm(ProgramFolder folder)
    : Window("SalesDump"),
      Picture1(new QLabel(this)),
      MajorStatus(new zc::ProgressBar(this)),
      folder_(std::move(folder)) {
  makeTitleless(*this, 6135, 1965);
  // A caption, but no control box.
  setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
  setWindowTitle(QString::fromUtf8(kTitle));
  pf::setBackColor(*this, kPictureSurface);
  Picture1->setObjectName("Picture1");
  MajorStatus->setObjectName("MajorStatus");
  pf::moveInTwips(*Picture1, 0, 0, 6135, 1995);
  pf::moveInTwips(*MajorStatus, 165, 1095, 5820, 750);
}

int SalesDumpForm::run(const std::string& commandLine) {
  show();
  // The name must stay a file of the outbox.
  if (!isPlainFileName(commandLine)) {
    // A name that is not plain could lead the joined path below out of the outbox, so it is
    // refused before any copy is taken.
    pf::msgBox("El nombre del archivo de exportación no es válido: \"" + commandLine + "\"",
               pf::vbOKOnly | pf::vbExclamation, kTitle);
    return 2;
  }
  // Named relative to the program folder, so that the entry is the bare file name.
  const std::string itemList = std::string("\"") + kSalesDatabase + "\"";
  CommittedCopies database;
  platform::errors::RunTimeError error;
  if (!database.take(itemList, error)) {
    const std::string& why = database.tempFolderFailure();
    pf::msgBox("Ha ocurrido un error nº " + std::to_string(error.number) + (why.empty() ? "" : ". " + why + "."),
               pf::vbOKOnly, kTitle);
    return 1;
  }
  const WriterResult written =
      runWriter({folder_.windows + "\\" + kOutbox + "\\" + commandLine, 0, itemList, MajorStatus}, database);
  if (written.result == zc::kSuccess) return 0;
  // The result carries the writer along, so its reason can still be asked for after the run.
  const std::string& why = written.writer->WhyFailed();
  pf::msgBox("Ha ocurrido un error nº " + std::to_string(written.result) + (why.empty() ? "" : ". " + why),
             pf::vbOKOnly, kTitle);
  return 1;
}

}  // namespace maintenance
