/*
 * Builds the window's controls in code and runs the link to the board from connect to disconnect.
 * The constructor builds everything first and hooks up the socket events afterwards, because their
 * handlers touch the controls. Arriving bytes go through takeArrivals(), which cuts them into
 * frames and raw file blocks; a frame goes on to dispatch(), which picks a handler by the code in
 * its first field. The board counts as connected only once the challenge exchange ends in
 * accepted(). When the link fails or is closed, endConnection() puts the controls, the timers and
 * the download back to their idle state.
 */
#include "ctrlmanager/app/Main.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QTimer>

#include "ctrlmanager/app/Settings.h"
#include "platform/forms/Controls.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"
#include "wire/Handshake.h"

namespace ctrlmanager {

using platform::forms::moveInTwips;
using namespace platform::forms;
using namespace wire;

namespace {

// In twips, 1440 to the inch, so the width of 6255 is about 4.3 inches. The panels lie on top of
// one another at this place, which is why ShowPanels() must hide all but the current one.
constexpr int kPanelLeft = 0, kPanelTop = 2550, kPanelWidth = 6255, kPanelHeight = 4215;

// Draws the picture at run time, so no image file is needed. The frame is inset by 2 pixels
// because its 2 pixel pen reaches 1 pixel to either side of the line and would be cut off at the
// edge. The letters scale with the height: 50 pixels high gives 25 pixel text.
QPixmap logo(int width, int height) {
  QPixmap picture(width, height);
  picture.fill(QColor(48, 48, 48));
  QPainter painter(&picture);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(QColor(192, 192, 0), 2));
  painter.drawRoundedRect(QRectF(2, 2, width - 4, height - 4), 8, 8);
  QFont font("Arial");
  font.setPixelSize(height / 2);
  font.setBold(true);
  painter.setFont(font);
  painter.setPen(Qt::white);
  painter.drawText(QRect(0, 0, width, height), Qt::AlignCenter, "TILLWARDEN");
  return picture;
}

}  // namespace

// The order matters: build() creates the controls, then the events are set, then the tabs are
// locked and the right panel is shown. DisableTabs() and ShowPanels() dereference the controls, so
// neither can run before build().
Main::Main(QWidget* parent) : Window("Main", parent) {
  build();
  platform::winsock::Events events;
  events.connected = [this] { WS_Connect(); };
  events.closed = [this] { WS_Close(); };
  events.error = [this](int number, const std::string& description) { WS_Error(number, description); };
  events.dataArrival = [this](std::size_t) { WS_DataArrival(); };
  WS.setEvents(std::move(events));

  // Window load: the panels share one place, only Unpack shows.
  for (QGroupBox* panel : {fraUP, fraTS, fraUF, fraUF2, fraClean, fraDF})
    moveInTwips(*panel, kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
  setFixedSize(pixelsFromTwips(6435), pixelsFromTwips(7290));
  if (WS.state() != platform::winsock::sckClosed) WS.close();
  DisableTabs();
  ShowPanels();
}

Main::~Main() = default;

// Qt's parent ownership frees the controls made here, so the raw pointers in the class are never
// deleted by hand. The tabs are made before the panels, and buildTabs() depends on that order
// being harmless.
void Main::build() {
  setWindowTitle("Torvane");
  setWindowFlags(Qt::Window | Qt::WindowTitleHint | Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
  setBackColor(*this, 0x303030);
  setForeColor(*this, 0xFFFFFF);
  // The system's dialog font, as the window was drawn with.
  setFont(QFont("MS Sans Serif", 8));

  auto* picture = new QLabel(this);
  nameControl(picture, "Image1");
  moveInTwips(*picture, 0, 0, 3495, 750);
  picture->setPixmap(logo(pixelsFromTwips(3495), pixelsFromTwips(750)));

  auto* title = new QLabel("Torvane", this);
  nameControl(title, "Label15");
  QFont font = arial(14.25, true);
  font.setItalic(true);
  title->setFont(font);
  setForeColor(*title, 0x00C0C0);
  title->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  moveInTwips(*title, 3600, 0, 2655, 750);

  buildConnectionBox();
  buildTabs();
  buildUnpackPanel();
  buildDownloadPanel();
  buildFirmwarePanels();
  buildTimePanel();
  buildNetworkPanel();
  buildResetPanel();

  // Started by checkFirmwareReply() once the board has named its device kind. It stops itself on
  // the first tick, so ShowPanels() runs once, from the message loop, after the reply's handler
  // has returned.
  TmrSelectDevice = new QTimer(this);
  TmrSelectDevice->setObjectName("TmrSelectDevice");
  TmrSelectDevice->setInterval(1);
  connect(TmrSelectDevice, &QTimer::timeout, this, [this] {
    TmrSelectDevice->stop();
    ShowPanels();
  });

  // Single shot: each start() begins the gap again, so it fires only when no restart came for the
  // whole interval. Firing calls takeArrivals(true), the one place where `quiet` starts out true.
  blockPause_ = new QTimer(this);
  blockPause_->setSingleShot(true);
  blockPause_->setInterval(kBlockStallMs);
  connect(blockPause_, &QTimer::timeout, this, [this] { takeArrivals(true); });
}

namespace {

QLabel* label(QWidget* parent, const char* text, int left, int top, int width, int height = 285) {
  auto* l = new QLabel(text, parent);
  moveInTwips(*l, left, top, width, height);
  return l;
}

QLineEdit* textBox(QWidget* parent, const char* name, int left, int top, int width, int height = 285) {
  auto* box = new QLineEdit(parent);
  nameControl(box, name);
  moveInTwips(*box, left, top, width, height);
  return box;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top, int width,
                    int height = 405) {
  auto* b = new QPushButton(caption, parent);
  nameControl(b, name);
  moveInTwips(*b, left, top, width, height);
  return b;
}

QGroupBox* panel(QWidget* parent, const char* name, const char* caption) {
  auto* frame = new QGroupBox(caption, parent);
  nameControl(frame, name);
  moveInTwips(*frame, kPanelLeft, kPanelTop, kPanelWidth, kPanelHeight);
  return frame;
}

// One helper for radio buttons and check boxes, as both take a caption and a parent. `Check` can't
// be deduced from the arguments, so the caller has to name it.
template <typename Check>
Check* check(QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
  auto* box = new Check(caption, parent);
  nameControl(box, name);
  moveInTwips(*box, left, top, width, 300);
  return box;
}

}  // namespace

void Main::buildConnectionBox() {
  FraH = new QGroupBox("Connection", this);
  nameControl(FraH, "FraH");
  moveInTwips(*FraH, 0, 870, 6255, 1215);
  optCon[0] = check<QRadioButton>(FraH, "optCon0", "Host name", 165, 330, 1300);
  optCon[1] = check<QRadioButton>(FraH, "optCon1", "IP address", 165, 750, 1300);
  optCon[0]->setChecked(true);
  txtCHN = textBox(FraH, "txtCHN", 1500, 330, 1450);
  txtCHN->setText(QString::fromStdString(kDefaultHostName));
  txtCIP = textBox(FraH, "txtCIP", 1500, 750, 1450);
  txtCIP->setText(QString::fromStdString(kDefaultAddress));
  // Matches optCon[0] being checked above. The lambda below keeps the two boxes in step, but it
  // hangs on clicked, which setChecked() does not emit, so the first state has to be set by hand.
  txtCIP->setEnabled(false);
  label(FraH, "Seed", 3050, 330, 950);
  txtCSeed = textBox(FraH, "txtCSeed", 4020, 330, 930);
  txtCSeed->setAlignment(Qt::AlignRight);
  txtCSeed->setEchoMode(QLineEdit::Password);
  // Filled from the settings, but read again from the box both when connecting and when the
  // challenge arrives.
  txtCSeed->setText(QString::fromStdString(securitySeedSetting()));
  label(FraH, "Master port", 3050, 750, 950);
  txtCMP = textBox(FraH, "txtCMP", 4020, 750, 930);
  txtCMP->setAlignment(Qt::AlignRight);
  txtCMP->setText("8001");
  cmdConnect = button(FraH, "cmdConnect", "Connect", 5040, 330, 1125, 705);
  for (QRadioButton* option : optCon)
    connect(option, &QRadioButton::clicked, this, [this] {
      txtCHN->setEnabled(optCon[0]->isChecked());
      txtCIP->setEnabled(!optCon[0]->isChecked());
    });
  connect(cmdConnect, &QPushButton::clicked, this, &Main::cmdConnect_Click);
}

void Main::buildTabs() {
  tabs_ = new QButtonGroup(this);
  tabs_->setExclusive(true);
  auto tab = [this](const char* name, const char* caption, int left) {
    auto* b = button(this, name, caption, left, 2190, 980, 325);
    b->setCheckable(true);
    tabs_->addButton(b);
    return b;
  };
  optUp = tab("optUp", "Unpack", 165);
  optDL = tab("optDL", "Download", 1170);
  optUF = tab("optUF", "Firmware", 2160);
  optTim = tab("optTim", "Time", 3165);
  optNet = tab("optNet", "Network", 4170);
  optClean = tab("optClean", "Reset", 5160);
  // Checked before buttonToggled is connected. At this point the panels do not exist yet, and a
  // ShowPanels() call would go through pointers that have not been set.
  optUp->setChecked(true);
  // Each tab button's click only shows its panel; so does selecting one from code.
  connect(tabs_, &QButtonGroup::buttonToggled, this, [this](QAbstractButton*, bool down) {
    if (down) ShowPanels();
  });
}

void Main::buildUnpackPanel() {
  fraUP = panel(this, "fraUP", "UnPack");
  cmdUnpack = button(fraUP, "cmdUnpack", "Unpack", 2100, 1400, 2055, 495);
  chkLow = check<QCheckBox>(fraUP, "chkLow", "LowLevel files", 2250, 2100, 2200);
  connect(cmdUnpack, &QPushButton::clicked, this, &Main::cmdUnpack_Click);
}

void Main::buildDownloadPanel() {
  fraDF = panel(this, "fraDF", "Log files");
  lstFiles = new QListWidget(fraDF);
  nameControl(lstFiles, "lstFiles");
  lstFiles->setSortingEnabled(true);
  lstFiles->setSelectionMode(QAbstractItemView::ExtendedSelection);
  moveInTwips(*lstFiles, 165, 330, 4200, 3705);
  cmdSelectAll = button(fraDF, "cmdSelectAll", "Select All", 4560, 330, 1530);
  cmdClear = button(fraDF, "cmdClear", "Clear", 4560, 840, 1530);
  cmdDownload = button(fraDF, "cmdDownload", "Download", 4560, 3630, 1530);
  // Off until something is selected; from then on lstFiles_Click() sets it at each change of the
  // selection. Select All and Clear need no code of their own for this, since they change the
  // selection too.
  cmdDownload->setEnabled(false);
  connect(cmdSelectAll, &QPushButton::clicked, lstFiles, &QListWidget::selectAll);
  connect(cmdClear, &QPushButton::clicked, lstFiles, &QListWidget::clearSelection);
  connect(lstFiles, &QListWidget::itemSelectionChanged, this, &Main::lstFiles_Click);
  connect(cmdDownload, &QPushButton::clicked, this, &Main::cmdDownload_Click);
}

void Main::buildFirmwarePanels() {
  fraUF = panel(this, "fraUF", "Update Firmware");
  cmdUpdate = button(fraUF, "cmdUpdate", "Select Firmware", 2100, 1700, 2055, 495);
  connect(cmdUpdate, &QPushButton::clicked, this, &Main::cmdUpdate_Click);

  fraUF2 = panel(this, "fraUF2", "Update Firmware");
  label(fraUF2, "All", 2900, 330, 600)->setAlignment(Qt::AlignCenter);
  // Qt makes radio buttons exclusive among those with the same parent. This button and the four
  // below all belong to fraUF2, so choosing one clears the others.
  optAll = check<QRadioButton>(fraUF2, "optAll", "", 3100, 650, 300);
  // Four module boxes side by side, the left one first.
  const std::pair<const char*, const char*> modules[] = {
      {"optB4", "Left"}, {"optB3", "Mid Left"}, {"optB2", "Mid Right"}, {"optB1", "Right"}};
  QRadioButton** buttons[] = {&optB4, &optB3, &optB2, &optB1};
  for (int i = 0; i < 4; ++i) {
    // The boxes step by 1425 and are 1200 wide, which leaves a gap of 225. For i = 2 the box
    // starts at 330 + 2850 = 3180 and its button at 3660.
    const int left = 330 + i * 1425;
    label(fraUF2, modules[i].second, left, 1050, 1200)->setAlignment(Qt::AlignCenter);
    // Only a frame to look at. The radio button is given to fraUF2 instead of this box, since
    // inside it each button would be alone in its group and all four could be checked together. It
    // is created after the box and so lies above it.
    auto* box = new QGroupBox(fraUF2);
    moveInTwips(*box, left, 1350, 1200, 1350);
    *buttons[i] = check<QRadioButton>(fraUF2, modules[i].first, "", left + 480, 1850, 300);
  }
  cmdUpdate2 = button(fraUF2, "cmdUpdate2", "Update", 2100, 3200, 2055, 495);
  connect(cmdUpdate2, &QPushButton::clicked, this, &Main::cmdUpdate2_Click);
}

void Main::buildTimePanel() {
  fraTS = panel(this, "fraTS", "Set Time");
  cmdSetTS = button(fraTS, "cmdSetTS", "Set Time", 2100, 1200, 2055, 495);
  Label16 = label(fraTS, "Time set to:", 900, 2250, 1500);
  nameControl(Label16, "Label16");
  Label17 = label(fraTS, "", 2450, 2250, 2900);
  nameControl(Label17, "Label17");
  // Hidden until cmdSetTS_Click() has a time to show.
  Label16->setVisible(false);
  Label17->setVisible(false);
  connect(cmdSetTS, &QPushButton::clicked, this, &Main::cmdSetTS_Click);
}

void Main::buildNetworkPanel() {
  fraNP = panel(this, "fraNP", "Params");
  struct Row {
    QLineEdit** box;
    const char* name;
    const char* caption;
  };
  // Each row holds the address of a member pointer, so the loop both creates the box and stores
  // it. Rows stand 330 apart from 300 on: the first lies at 300, the eleventh at 300 + 10 * 330 =
  // 3600. A new row also needs its place in cmdSave_Click() and networkReply().
  const Row rows[] = {
      {&txtHN, "txtHN", "Host name"}, {&txtDHCP, "txtDHCP", "DHCP Enable"}, {&txtIP, "txtIP", "IP Address"},
      {&txtGW, "txtGW", "Gateway"},   {&txtNM, "txtNM", "Network Mask"},    {&txtDNS1, "txtDNS1", "DNS 1"},
      {&txtDNS2, "txtDNS2", "DNS 2"}, {&txtMP, "txtMP", "Master port"},     {&txtOP, "txtOP", "Office Port"},
      {&txtSeed, "txtSeed", "Seed"},  {&txtMAC, "txtMAC", "MAC Address"}};
  int top = 300;
  for (const auto& row : rows) {
    label(fraNP, row.caption, 165, top, 1400);
    *row.box = textBox(fraNP, row.name, 1600, top, 2100);
    top += 330;
  }
  // Shown and sent back on Save, where the identifier is worked out from it, but not for the user
  // to type: its text comes from networkReply().
  txtMAC->setReadOnly(true);
  txtSeed->setEchoMode(QLineEdit::Password);
  // y() is in pixels while button() takes twips, hence the factor. Taking the place from txtSeed
  // keeps the button beside it when rows are added or moved.
  cmdRevealSeed = button(fraNP, "cmdRevealSeed", "Show", 3780, txtSeed->y() * twipsPerPixel, 700, 285);
  cmdRevealSeed->setCheckable(true);
  connect(cmdRevealSeed, &QPushButton::toggled, this, [this](bool shown) {
    txtSeed->setEchoMode(shown ? QLineEdit::Normal : QLineEdit::Password);
    cmdRevealSeed->setText(shown ? "Hide" : "Show");
  });
  label(fraNP, "Firmware Version", 4560, 300, 1600);
  txtFW = textBox(fraNP, "txtFW", 4560, 600, 1530);
  cmdSave = button(fraNP, "cmdSave", "Save", 4560, 3630, 1530);
  connect(cmdSave, &QPushButton::clicked, this, &Main::cmdSave_Click);
}

void Main::buildResetPanel() {
  fraClean = panel(this, "fraClean", "Reset data");
  chkLog = check<QCheckBox>(fraClean, "chkLog", "Log Files", 1800, 900, 3200);
  chkLog->setChecked(true);
  chkEEPROM = check<QCheckBox>(fraClean, "chkEEPROM", "Configuration data", 1800, 1400, 3200);
  chkNet = check<QCheckBox>(fraClean, "chkNet", "Network Configuration", 1800, 1900, 3200);
  cmdClean = button(fraClean, "cmdClean", "Reset", 2100, 3000, 2055, 495);
  connect(cmdClean, &QPushButton::clicked, this, &Main::cmdClean_Click);
}

// --- panels and tabs ----------------------------------------------------------------

void Main::ShowPanels() {
  // The tab buttons are the only record of the current panel. Their group is exclusive, so one
  // panel at most becomes visible here.
  fraDF->setVisible(optDL->isChecked());
  fraUP->setVisible(optUp->isChecked());
  fraNP->setVisible(optNet->isChecked());
  fraTS->setVisible(optTim->isChecked());
  fraClean->setVisible(optClean->isChecked());
  // Only a board that takes module positions is asked for one.
  const bool position = takesModulePosition(DeviceKind) && NewBoard;
  // The Firmware tab has two panels. DeviceKind is 0 after a connect until checkFirmwareReply()
  // sets it, and then this choice can change without any tab being clicked; that is what
  // TmrSelectDevice is for.
  fraUF2->setVisible(optUF->isChecked() && position);
  fraUF->setVisible(optUF->isChecked() && !position);
}

void Main::EnableTabs() {
  // cmdUpdate is switched on here but left out of DisableTabs(), because a running update switches
  // it off by itself. optUp is in neither list, so Unpack can be chosen without a board.
  for (QWidget* w : std::initializer_list<QWidget*>{optDL, optTim, optNet, optUF, cmdUpdate, optClean})
    w->setEnabled(true);
}

void Main::DisableTabs() {
  for (QWidget* w : std::initializer_list<QWidget*>{optDL, optTim, optNet, optUF, optClean}) w->setEnabled(false);
}

// --- the link ---------------------------------------------------------------------

void Main::SendFrame(const std::string& bytes) {
  // With no open connection the frame is dropped and the caller is not told. Code that must know,
  // such as RequestFile(), checks the state first.
  if (WS.state() != platform::winsock::sckConnected) return;
  WS.sendData(bytes);
}

void Main::cmdConnect_Click() {
  // One button serves both ways; Connected, not the socket's state, decides which.
  if (Connected) {
    WS.close();
    endConnection("the connection was closed");
    return;
  }
  const QString host = optCon[0]->isChecked() ? txtCHN->text() : txtCIP->text();
  // What was learned from the last board must not steer the next one. BoardStarted is reset later,
  // in WS_Connect().
  NewBoard = false;
  FirmwareMinor = 0;
  DeviceKind = 0;
  // Checked before connecting, since answerChallenge() could not reply to the board without a
  // numeric seed.
  if (!strictInt32(txtCSeed->text().toStdString())) {
    msgBox("The seed must be a whole number.", vbExclamation);
    return;
  }
  const auto port = strictInt32(txtCMP->text().toStdString());
  // Text that is no number and numbers outside the range are refused alike: 0 and 70000 both end
  // here, with the socket untouched.
  if (!port || *port < 1 || *port > 65535) {
    msgBox("The master port must be a number from 1 to 65535.", vbExclamation);
    return;
  }
  if (WS.state() != platform::winsock::sckClosed) WS.close();
  WS.setRemoteHost(host.toStdString());
  WS.setRemotePort(*port);
  // Stays off while the attempt is under way, so it can't be started twice. accepted() or
  // endConnection() switches it on again.
  cmdConnect->setEnabled(false);
  WS.connect();
}

// An open socket is not yet a usable board. This asks for the challenge; the board's C_CNT is
// answered by answerChallenge(), and its C_CNTOK leads to accepted(), where Connected is set.
void Main::WS_Connect() {
  BoardStarted = false;
  sendFrame(encodeFrame(C_STARTCNT));
}

void Main::setBlockStallMs(int ms) { blockPause_->setInterval(ms); }

void Main::WS_DataArrival() { takeArrivals(false); }

void Main::takeArrivals(bool quiet) {
  for (;;) {
    // The bytes are only peeked at, and the download's state is asked again in each round, because
    // the frame just handled may have changed it: after C_FILESIZE the next bytes can be a raw
    // block instead of a frame.
    Intake intake = takeIntake(WS.peekData(), download_.awaitingBlock(), download_.blockBytes(), quiet);
    if (intake.kind == Intake::Nothing) break;
    quiet = false;  // the silence ended the block it found
    if (intake.kind == Intake::Stray) {
      // The rest of a block that a stall longer than the quiet gap cut
      // short: the file can no longer be pieced together.
      download_.abandon("the board's blocks do not add up");
      Downloading = false;
      continue;
    }
    // Taken out of the buffer before the handler runs, since a handler may close the socket, as
    // answerChallenge() and endFirmware() do.
    WS.getData(intake.consumed);
    if (intake.kind == Intake::Block)
      blockArrived(intake.block);
    else if (intake.kind == Intake::Frame)
      dispatch(intake.fields);
  }
  // Every arrival starts the silence afresh: a short block ends only when the stream has gone quiet.
  if (startsWithBlock(WS.peekData(), download_.awaitingBlock()))
    blockPause_->start();
  else
    blockPause_->stop();
}

void Main::dispatch(const std::vector<std::string>& fields) {
  if (fields.empty() || fields.front().empty()) return;
  // The code is the whole first field as a number. Empty frames, text that is not a number and
  // codes without a case are ignored, and the link stays open.
  const auto code = strictInt32(fields.front());
  if (!code) return;
  switch (*code) {
    case C_STARTUP:
      return startUpReply(fields);
    case C_CHECKFWFILE:
      return checkFirmwareReply(fields);
    case C_UPDATESMARTFW:
      return updateFirmwareReply(fields);
    case C_CNT:
      return answerChallenge(field(fields, 1));
    case C_CNTOK:
      return accepted();
    case C_FILESIZE: {
      // sizeAnnounced() can end the download as well as carry it on, so Downloading is read from
      // it afterwards. An empty result sends nothing.
      sendFrame(download_.sizeAnnounced(field(fields, 1)));
      Downloading = download_.running();
      return;
    }
    case C_GETNETWORK:
      return networkReply(fields);
    case C_SETNETWORK:
      return setNetworkReply(fields);
    case C_GETLOGFILES:
      return logFilesReply(fields);
    case C_GETFILE:
      return fileRequested(fields);
    case C_GETFILEBLOCK:
      return blockRequested(fields);
    default:
      return;  // the refusal 59, the replies to 81 and 85, 118 and the machine's events
  }
}

void Main::answerChallenge(const std::string& challenge) {
  const auto n = strictInt32(challenge);
  const auto seed = strictInt32(txtCSeed->text().toStdString());
  // Empty in three cases: the challenge is no number, the seed is no number, or challengeAnswer()
  // has no result for the pair. The message below tells only the seed case apart.
  const auto answer = n && seed ? challengeAnswer(*n, *seed) : std::nullopt;
  if (!answer) {
    WS.close();
    endConnection("the connection was closed");
    postMessage(seed ? "The board's challenge cannot be answered with this seed." : "The seed must be a whole number.",
                vbExclamation);
    return;
  }
  sendFrame(encodeFrame(C_CNT, {number(*answer)}));
}

void Main::accepted() {
  Connected = true;
  cmdConnect->setText("Disconnect");
  cmdConnect->setEnabled(true);
  // Only a board that has proved itself gets commands from the panels.
  optDL->setChecked(true);
  EnableTabs();
  SendFrame(clockFrame(platform::clock::now()));
  sendFrame(encodeFrame(C_GETNETWORK));
}

void Main::WS_Close() {
  WS.close();
  endConnection("the board closed the connection");
}

// The socket's number and text are not shown; the user gets the same message for each failure. The
// state is reset before the box is posted, so the window is ready to connect again when it
// appears.
void Main::WS_Error(int, const std::string&) {
  WS.close();
  endConnection("the connection failed");
  postMessage("Connection Fail", vbCritical);
}

void Main::endConnection(const std::string& reason) {
  // This is what releases a RequestFile() that is still waiting: its loop sees the download no
  // longer running and reports `reason` as the failure. The socket is not closed here, so callers
  // close it first.
  download_.abandon(reason);
  Downloading = false;
  blockPause_->stop();
  Connected = false;
  TmrSelectDevice->stop();
  cmdConnect->setText("Connect");
  cmdConnect->setEnabled(true);
  // Unpack is selected before the others are disabled, so the current tab is not one the user
  // can't use. The change also hides the panel of the lost board.
  optUp->setChecked(true);
  DisableTabs();
  // An update that was under way had switched it off and will get no reply to switch it on.
  cmdUpdate->setEnabled(true);
}

// The text is captured by value, as the caller's string is gone when the box opens. With `this` as
// context, Qt drops the call if the window is destroyed first.
void Main::postMessage(const std::string& text, int style) {
  // Boxes raised by the board's frames wait until the socket's handler has
  // returned, so that no frame is left unread behind a modal box.
  QTimer::singleShot(0, this, [text, style] { msgBox(text, style); });
}

void Main::unloadEvent() {
  // cmdDownload_Click() may still be on the stack, waiting for a file. Ending the download lets it
  // return, and closing the socket makes RequestFile() refuse the remaining names at once.
  download_.abandon("the window was closed");
  Downloading = false;
  WS.close();
}

}  // namespace ctrlmanager
