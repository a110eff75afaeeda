/*
 * Runs the unattended copy from start to finish and turns its outcome into an exit status, 0 for
 * success and 1 for any failure. The ring's row gives the number of slots, the current slot and
 * the last copy's date, from which today's slot is chosen. The databases are then copied in their
 * committed state, the archive is written from those copies, and the same open row is updated
 * last.
 */
#include "maintenance/app/NightSaveForm.h"

#include "maintenance/app/Clock.h"
#include "maintenance/app/FormLook.h"
#include "maintenance/app/ProgramStart.h"
#include "maintenance/app/WriterRun.h"
#include "maintenance/core/BackupSet.h"
#include "maintenance/core/CopySlots.h"
#include "platform/forms/Controls.h"
#include "platform/forms/Twips.h"
#include "platform/jet/DataControl.h"
#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveResult.h"

namespace maintenance {

namespace pf = platform::forms;

namespace zc = platform::zipctl;

namespace {

constexpr const char* kTitle = "NightSave";

// The default names the ring's own database; a failed copy passes the name of the database that
// failed instead.
std::string describe(const platform::jet::RunTimeError& error, const std::string& database = "SEGURIDAD.MDB") {
  return database + ": error " + std::to_string(error.number) + " " + error.description;
}

}  // namespace

NightSaveForm::NightSaveForm(ProgramFolder folder)
    : Window("Form1"),
      Image1(new QLabel(this)),
      MajorStatus(new zc::ProgressBar(this)),
      MinorStatus(new zc::ProgressBar(this)),
      folder_(std::move(folder)) {
  makeTitleless(*this, 11325, 4275);
  pf::setBackColor(*this, kPictureSurface);
  Image1->setObjectName("Image1");
  MajorStatus->setObjectName("MajorStatus");
  MinorStatus->setObjectName("MinorStatus");
  pf::moveInTwips(*Image1, 0, 0, 11340, 4275);
  pf::moveInTwips(*MajorStatus, 240, 2190, 10815, 660);
  pf::moveInTwips(*MinorStatus, 240, 2985, 10815, 660);
}

int NightSaveForm::run() {
  platform::jet::DataControl data;
  data.setDatabaseName(platform::winpath::inFolder(folder_.path, "SEGURIDAD.MDB"));
  data.setRecordSource("SELECT * FROM SEGURIDAD");
  platform::jet::RunTimeError error;
  if (!data.refresh(error)) {
    reportUnattended(kTitle, describe(error));
    return 1;
  }
  auto& ring = data.recordset();
  platform::jet::Value ringSize, current, last;
  int32_t slotCount = 0;
  int16_t currentSlot = 0;
  // The chain stops at the first failure, so error belongs to that step. An empty table stops it
  // at eof() with no error set, which is how the message below tells the two cases apart.
  if (!ring.moveFirst(error) || ring.eof() || !ring.field("NUMEROCOPIAS", ringSize, error) ||
      !ring.field("COPIAACTUAL", current, error) || !ring.field("ULTIMACOPIA", last, error) ||
      !ringSize.toInt32(slotCount, error) || !current.toInt16(currentSlot, error)) {
    reportUnattended(kTitle, ring.eof() && !error ? "SEGURIDAD.MDB: the table SEGURIDAD has no row" : describe(error));
    return 1;
  }
  // Read once and used both to choose the slot and to fill ULTIMACOPIA, so a run that passes
  // midnight records the day it started.
  const std::string today = currentDate();
  // Ten characters keep just the date of a stored date and time: "2026-12-15 06:30:00" becomes
  // "2026-12-15", the form currentDate() gives.
  const int16_t slot = chooseSlot(slotCount, currentSlot, last.textOr("").substr(0, 10), today);
  const std::string name = slotArchiveName(slot);

  show();
  const std::string itemList = backupItemList(folder_.windows);
  // Must outlive runWriter(), because the temporary copies it archives are removed with this
  // object.
  CommittedCopies databases;
  if (!databases.take(itemList, error)) {
    reportUnattended(kTitle, describe(error, databases.failed()));
    return 1;
  }
  // Passes 0 where the drive copy asks for kSpanDisks, and no prompt handler, as nobody is there
  // to change a disk.
  const WriterResult written =
      runWriter({"\"" + folder_.windows + "\\" + name + "\"", 0, itemList, MajorStatus, MinorStatus}, databases);
  if (const int result = written.result; result != zc::kSuccess) {
    const std::string& why = written.writer->WhyFailed();
    reportUnattended(kTitle, name + ": " + zc::describeResult(result) + " (result " + std::to_string(result) + ")" +
                                 (why.empty() ? "" : ". " + why));
    // The row is still unedited here, so it goes on naming the last slot that was written
    // successfully.
    return 1;
  }
  // The ring moves on only once the slot's archive is written.
  if (!ring.edit(error) || !ring.setField("COPIAACTUAL", int(slot), error) ||
      !ring.setField("ULTIMACOPIA", today, error) || !ring.update(error)) {
    reportUnattended(kTitle, describe(error));
    return 1;
  }
  return 0;
}

}  // namespace maintenance
