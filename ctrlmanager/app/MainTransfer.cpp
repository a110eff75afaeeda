// Files between the PC and the board: the selected log files downloaded
// into one folder, and the firmware file the board fetches block by block.
#include <QGroupBox>
#include <QListWidget>

#include "ctrlmanager/app/FileDialogs.h"
#include "ctrlmanager/app/Main.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Wait.h"

namespace ctrlmanager {

using namespace platform::forms;

namespace {}  // namespace

void Main::cmdDownload_Click() {
  // The message loop runs during the download, so the user could click again while this method is
  // still busy. The whole panel is locked, and each return with the window still open has to
  // unlock it.
  fraDF->setEnabled(false);
  fraDF->repaint();
  // The names are copied out first, because a log list arriving meanwhile would clear the list
  // box.
  std::vector<std::string> names;
  for (int i = 0; i < lstFiles->count(); ++i)
    if (lstFiles->item(i)->isSelected()) names.push_back(lstFiles->item(i)->text().toStdString());
  if (names.empty()) {
    fraDF->setEnabled(true);
    return;
  }
  SetupFileDialog("S", this, "Save Log file", "Log Files|*.log", "", names.front(), false, false);
  const FileDialogResult choice = ShowFileDialog("S");
  // "C:/logs/a.log" has its last slash at 7, so the folder becomes "C:/logs/", slash included.
  const auto slash = choice.path.rfind('/');
  if (choice.kind != FileDialogResult::Path || slash == std::string::npos) {
    fraDF->setEnabled(true);
    return;
  }
  // Only the folder counts: every file keeps the board's name.
  DownloadFolder = choice.path.substr(0, slash + 1);
  std::string failures;
  for (const auto& name : names) {
    std::string why;
    // A failed file does not stop the others; its reason is kept for the one message at the end.
    if (!RequestFile(name, why)) failures += "\n" + name + ": " + why;
  }
  if (!loaded()) return;  // the window was closed meanwhile
  if (failures.empty())
    msgBox("File downloaded!", vbInformation);
  else
    msgBox("These files were not downloaded:" + failures, vbCritical);
  fraDF->setEnabled(true);
}

bool Main::RequestFile(const std::string& name, std::string& failure) {
  if (WS.state() != platform::winsock::sckConnected) {
    failure = "the connection is closed";
    return false;
  }
  const auto request = download_.RequestFile(DownloadFolder, name);
  if (!request) {
    failure = download_.error();
    return false;
  }
  // The reply comes in through the socket's events while the loop below handles messages. It ends
  // when the last block is written or when something abandons the download, such as a lost link.
  SendFrame(*request);
  Downloading = true;
  while (download_.running()) waitForMessages(1000);
  Downloading = false;
  if (download_.state() == DownloadSession::Complete) return true;
  failure = download_.error();
  return false;
}

void Main::blockArrived(const std::string& bytes) {
  // An empty result means there is nothing to send to the board.
  sendFrame(download_.WriteBlock(bytes));
  Downloading = download_.running();
}

// The board drives the firmware transfer: it names what it wants, and upload_ answers from the
// path set in cmdUpdate_Click().
void Main::fileRequested(const std::vector<std::string>& fields) { sendFrame(upload_.fileRequested(field(fields, 1))); }

void Main::blockRequested(const std::vector<std::string>& fields) {
  if (const auto block = upload_.SendBlock(field(fields, 1))) SendFrame(*block);
}

}  // namespace ctrlmanager
