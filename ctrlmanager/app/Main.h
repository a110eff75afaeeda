#pragma once
// Torvane's one window: the connection box, the six tab buttons and their
// panels, and the board link behind them. Every command is one frame sent
// at once; replies are handled as they arrive, by their codes. Only a log
// download waits, letting the message loop run until its file is whole.
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "ctrlmanager/core/BoardCommands.h"
#include "ctrlmanager/core/DownloadSession.h"
#include "ctrlmanager/core/FirmwareServer.h"
#include "ctrlmanager/core/FrameIntake.h"
#include "platform/forms/Window.h"
#include "platform/winsock/WinsockControl.h"

class QButtonGroup;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;
class QTimer;

namespace ctrlmanager {

class Main : public platform::forms::Window {
  Q_OBJECT
 public:
  explicit Main(QWidget* parent = nullptr);
  ~Main() override;

  // --- window state ----------------------------------------------------------
  bool Downloading = false;
  bool Connected = false;
  std::string FirmwarePath;
  bool BoardStarted = false;
  int DeviceKind = 0;
  double FirmwareMinor = 0;
  bool NewBoard = false;

  // --- connection box ----------------------------------------------------------
  QGroupBox* FraH;
  QRadioButton* optCon[2];
  QLineEdit* txtCHN;
  QLineEdit* txtCIP;
  QLineEdit* txtCSeed;
  QLineEdit* txtCMP;
  QPushButton* cmdConnect;

  // --- tab buttons -------------------------------------------------------------
  QPushButton* optUp;
  QPushButton* optDL;
  QPushButton* optUF;
  QPushButton* optTim;
  QPushButton* optNet;
  QPushButton* optClean;

  // --- panels ------------------------------------------------------------------
  QGroupBox* fraUP;
  QPushButton* cmdUnpack;
  QCheckBox* chkLow;

  QGroupBox* fraDF;
  QListWidget* lstFiles;
  QPushButton* cmdSelectAll;
  QPushButton* cmdClear;
  QPushButton* cmdDownload;

  QGroupBox* fraUF;
  QPushButton* cmdUpdate;
  QGroupBox* fraUF2;
  QRadioButton* optB1;
  QRadioButton* optB2;
  QRadioButton* optB3;
  QRadioButton* optB4;
  QRadioButton* optAll;
  QPushButton* cmdUpdate2;

  QGroupBox* fraTS;
  QPushButton* cmdSetTS;
  QLabel* Label16;
  QLabel* Label17;

  QGroupBox* fraNP;
  QLineEdit* txtHN;
  QLineEdit* txtDHCP;
  QLineEdit* txtIP;
  QLineEdit* txtGW;
  QLineEdit* txtNM;
  QLineEdit* txtDNS1;
  QLineEdit* txtDNS2;
  QLineEdit* txtMP;
  QLineEdit* txtOP;
  QLineEdit* txtSeed;
  QPushButton* cmdRevealSeed;
  QLineEdit* txtMAC;
  QLineEdit* txtFW;
  QPushButton* cmdSave;

  QGroupBox* fraClean;
  QCheckBox* chkLog;
  QCheckBox* chkEEPROM;
  QCheckBox* chkNet;
  QPushButton* cmdClean;

  QTimer* TmrSelectDevice;

  void ShowPanels();
  void EnableTabs();
  void DisableTabs();

  // How long the stream must be quiet before a short block ends
  // (kBlockStallMs); tests of boards whose blocks are short shorten it.
  void setBlockStallMs(int ms);

 protected:
  // Window unload: a running download ends and the link closes.
  void unloadEvent() override;

 private:
  void build();
  void buildConnectionBox();
  void buildTabs();
  void buildUnpackPanel();
  void buildDownloadPanel();
  void buildFirmwarePanels();
  void buildTimePanel();
  void buildNetworkPanel();
  void buildResetPanel();

  // --- the link ------------------------------------------------------------------
  void SendFrame(const std::string& bytes);
  void sendFrame(const std::optional<std::string>& bytes) {
    if (bytes) SendFrame(*bytes);
  }
  void cmdConnect_Click();
  void WS_Connect();
  void WS_DataArrival();
  // Takes frames and blocks from the receive buffer until it waits;
  // `quiet`: the stream has been quiet for the stall gap, so a short block
  // at its front is whole.
  void takeArrivals(bool quiet);
  void WS_Close();
  void WS_Error(int number, const std::string& description);
  // Back to Idle: no connection, only Unpack, "Connect" ready again; a
  // running download ends for `reason`.
  void endConnection(const std::string& reason);
  void postMessage(const std::string& text, int style);
  void dispatch(const std::vector<std::string>& fields);
  void answerChallenge(const std::string& challenge);
  void accepted();

  // --- board commands -------------------------------------------------------------
  void cmdSave_Click();
  void cmdSetTS_Click();
  void cmdClean_Click();
  void cmdUpdate_Click();
  void cmdUpdate2_Click();
  void lstFiles_Click();
  void startUpReply(const std::vector<std::string>& fields);
  void checkFirmwareReply(const std::vector<std::string>& fields);
  void updateFirmwareReply(const std::vector<std::string>& fields);
  void networkReply(const std::vector<std::string>& fields);
  void setNetworkReply(const std::vector<std::string>& fields);
  void logFilesReply(const std::vector<std::string>& fields);
  void endFirmware(const char* message);

  // --- file transfer --------------------------------------------------------------
  void cmdDownload_Click();
  // Downloads one board file into DownloadFolder; false with the reason.
  bool RequestFile(const std::string& name, std::string& failure);
  void blockArrived(const std::string& bytes);
  void fileRequested(const std::vector<std::string>& fields);
  void blockRequested(const std::vector<std::string>& fields);

  // --- unpacking ------------------------------------------------------------------
  void cmdUnpack_Click();

  platform::winsock::WinsockControl WS;
  DownloadSession download_;
  FirmwareServer upload_;
  std::string DownloadFolder;
  QButtonGroup* tabs_;
  QTimer* blockPause_;  // runs while a short block waits for more bytes or the stall gap
};

}  // namespace ctrlmanager
