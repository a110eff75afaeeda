// The board commands behind the Network, Time, Reset, Firmware and Download
// panels, and the board's replies to them.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ctrlmanager/app/FileDialogs.h"
#include "ctrlmanager/app/Main.h"
#include "platform/forms/MessageBox.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"
#include "wire/NetworkIdentity.h"

namespace ctrlmanager {

using namespace platform::forms;

namespace {

// Description and patterns take turns between the "|" signs, and ";" parts the patterns within one
// entry. A missing half would shift every pair after it.
constexpr const char* kFirmwareFilter =
    "All Firmware Files|*.bv1;*.bin;*.cf1|Zoror Udaduv|*SH*.bv1;*.cf1|Direr Areder|*NV0200*.bv1|Note "
    "Float|*NV0009*.bv1|Smart TW Board|*.bin";

std::string text(const QLineEdit* box) { return box->text().toStdString(); }

// The first character of the locale's short format that is not a field letter.
std::string separatorOf(const QString& format, const char* fallback) {
  // "dd.MM.yyyy" gives "." and "HH:mm" gives ":". A format of letters only, such as "ddMMyyyy",
  // gives the fallback.
  for (const QChar c : format)
    if (!c.isLetter()) return QString(c).toStdString();
  return fallback;
}

}  // namespace

void Main::cmdSave_Click() {
  // Filled by position, so the order must be that of the fields of NetworkParams; two swapped
  // boxes would still compile.
  const NetworkParams params{text(txtHN),   text(txtDHCP), text(txtIP), text(txtGW),   text(txtNM), text(txtDNS1),
                             text(txtDNS2), text(txtMP),   text(txtOP), text(txtSeed), text(txtMAC)};
  if (const auto problem = checkNetworkParams(params)) {
    msgBox(*problem, vbExclamation);
    return;
  }
  // Built from the MAC address and a number taken from the current time. If there is no result the
  // save stops here and nothing reaches the board.
  const auto identifier = networkIdentifier(params.Mac, wire::identityNumber(platform::clock::now()));
  if (!identifier) {
    msgBox("MAC Address: the identifier does not fit in 32 bits.", vbExclamation);
    return;
  }
  sendFrame(setNetworkFrame(params, *identifier));
}

void Main::setNetworkReply(const std::vector<std::string>& fields) {
  if (field(fields, 1) == wire::kSuccess)
    postMessage("Data saved correctly!", vbInformation);
  else
    postMessage("The board did not save the data: " + field(fields, 2) + " - " + field(fields, 3), vbCritical);
}

void Main::cmdSetTS_Click() {
  SendFrame(clockFrame(platform::clock::now()));
  const QLocale locale;
  // The time comes from the PC's clock and is written with the separators of the user's locale. It
  // is not a value read back from the board.
  Label17->setText(QString::fromStdString(clockLabel(platform::clock::now(),
                                                     separatorOf(locale.dateFormat(QLocale::ShortFormat), "/"),
                                                     separatorOf(locale.timeFormat(QLocale::ShortFormat), ":"))));
  Label16->setVisible(true);
  Label17->setVisible(true);
}

void Main::cmdClean_Click() {
  // Each ticked box adds its own flag, so log files and network together give kResetLogFiles +
  // kResetNetwork. With nothing ticked the mask is 0.
  const int mask = (chkLog->isChecked() ? kResetLogFiles : 0) + (chkEEPROM->isChecked() ? kResetConfiguration : 0) +
                   (chkNet->isChecked() ? kResetNetwork : 0);
  sendFrame(resetFrame(mask));
}

void Main::networkReply(const std::vector<std::string>& fields) {
  const NetworkReply reply = readNetworkReply(fields);
  const auto& p = reply.params;
  // Paired by index with `values` below: both lists need the same order and length, since the loop
  // counts only this one.
  QLineEdit* boxes[] = {txtHN, txtDHCP, txtIP, txtGW, txtNM, txtDNS1, txtDNS2, txtMP, txtOP, txtSeed, txtMAC};
  const std::string* values[] = {&p.HostName, &p.Dhcp,       &p.Ip,         &p.Gateway, &p.Mask, &p.Dns1,
                                 &p.Dns2,     &p.MasterPort, &p.OfficePort, &p.Seed,    &p.Mac};
  for (std::size_t i = 0; i < std::size(boxes); ++i) boxes[i]->setText(QString::fromStdString(*values[i]));
  txtFW->setText(QString::fromStdString(reply.firmwareVersion.value_or("Unknown")));
  sendFrame(wire::encodeFrame(wire::C_GETLOGFILES));
  // NewBoard is only ever raised here and is cleared on the next connect. A reply with a missing
  // or empty version leaves it as it was.
  if (reply.firmwareVersion && !reply.firmwareVersion->empty() && judgeNewBoard(*reply.firmwareVersion, FirmwareMinor))
    NewBoard = true;
}

void Main::logFilesReply(const std::vector<std::string>& fields) {
  lstFiles->clear();
  for (const auto& name : logFileNames(fields)) lstFiles->addItem(QString::fromStdString(name));
  // Called directly so that Download goes off for the fresh list, in which nothing is selected,
  // without relying on a selection signal.
  lstFiles_Click();
}

void Main::lstFiles_Click() { cmdDownload->setEnabled(!lstFiles->selectedItems().isEmpty()); }

void Main::cmdUpdate_Click() {
  // Off from the choice of the file until the update is over, so a second one can't begin. Each
  // way out must switch it on: no file, a refused start or a failed update do so themselves, the
  // rest through endConnection(). The repaint shows it before the dialog takes over.
  cmdUpdate->setEnabled(false);
  cmdUpdate->repaint();
  SetupFileDialog("A", this, "Update Firmware", kFirmwareFilter, "", "", false, false);
  const FileDialogResult choice = ShowFileDialog("A");
  std::string chosen = choice.kind == FileDialogResult::Path ? choice.path : std::string();
  if (const auto refusal = firmwarePathRefusal(chosen)) {
    msgBox(*refusal, vbExclamation);
    chosen.clear();  // as if nothing had been chosen
  }
  FirmwarePath = chosen;
  // Told even when the path is empty, so that upload_ does not hold on to an earlier choice.
  upload_.setFirmwarePath(FirmwarePath);
  if (FirmwarePath.empty()) {
    cmdUpdate->setEnabled(true);
    return;
  }
  // A new board, or one already started on this connection, is asked about the file at once. Any
  // other gets the start frame first, and startUpReply() then sends the check.
  sendFrame(NewBoard || BoardStarted ? checkFirmwareFrame(FirmwarePath) : startUpFrame());
}

void Main::startUpReply(const std::vector<std::string>& fields) {
  if (field(fields, 1) == wire::kSuccess) {
    BoardStarted = true;
    if (!FirmwarePath.empty()) sendFrame(checkFirmwareFrame(FirmwarePath));
  } else {
    cmdUpdate->setEnabled(true);
  }
}

void Main::checkFirmwareReply(const std::vector<std::string>& fields) {
  if (field(fields, 1) != wire::kSuccess) {
    endFirmware("Firmware NOT installed.");
    return;
  }
  // A field that does not read as a byte becomes kind 0.
  DeviceKind = wire::strictByte(field(fields, 2)).value_or(0);
  if (takesModulePosition(DeviceKind) && NewBoard) {
    // The update pauses here: the timer brings up the module panel, with all modules preselected,
    // and cmdUpdate2_Click() sends the frame. Other boards get it straight away below.
    cmdUpdate2->setEnabled(true);
    optAll->setChecked(true);
    TmrSelectDevice->start();
  } else {
    sendFrame(updateFirmwareFrame(FirmwarePath, DeviceKind));
  }
}

void Main::cmdUpdate2_Click() {
  cmdUpdate2->setEnabled(false);
  cmdUpdate2->repaint();
  // The first checked button wins, and with none of the four checked the update is for all
  // modules.
  const int position = optB1->isChecked()   ? Right
                       : optB2->isChecked() ? MidRight
                       : optB3->isChecked() ? MidLeft
                       : optB4->isChecked() ? Left
                                            : AllModules;
  sendFrame(updateFirmwareFrame(FirmwarePath, DeviceKind, position));
}

void Main::updateFirmwareReply(const std::vector<std::string>& fields) {
  // A refusal keeps the connection open; any other answer ends it through endFirmware().
  if (field(fields, 1) == wire::kFailure) {
    postMessage(field(fields, 2) + " - " + field(fields, 3), vbCritical);
    cmdUpdate->setEnabled(true);
    return;
  }
  endFirmware("Firmware installed.");
}

void Main::endFirmware(const char* message) {
  // Either way the board goes its own way now: the user connects again.
  postMessage(message, vbOKOnly);
  WS.close();
  endConnection("the connection was closed");
}

}  // namespace ctrlmanager
