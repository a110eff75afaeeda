// Connecting to a board: the start of the window, the opening sequence on
// the wire, the handshake's failures, and the way back after every close.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>
#include <QRadioButton>
#include <QTest>

#include "ctrlmanager/tests/app/ManagerFixture.h"
#include "platform/registry/Registry.h"
#include "standins/controller/ControllerServer.h"
#include "testsupport/RefusingPort.h"
#include "wire/Codes.h"

namespace ctrlmanager::testing {
namespace {

using standins::controller::ControllerServer;

// Only Unpack is there to use, as at the start.
void expectIdle(const Main& w) {
  // Shared by the start and the ways a connection ends, so a path back that leaves a tab enabled
  // or the button on "Disconnect" fails here.
  EXPECT_FALSE(w.Connected);
  EXPECT_EQ(w.cmdConnect->text(), "Connect");
  EXPECT_TRUE(w.cmdConnect->isEnabled());
  EXPECT_TRUE(w.optUp->isChecked());
  EXPECT_TRUE(w.fraUP->isVisible());
  for (QWidget* tab : {w.optDL, w.optUF, w.optTim, w.optNet, w.optClean}) EXPECT_FALSE(tab->isEnabled());
  EXPECT_TRUE(w.optUp->isEnabled());
}

TEST_F(ManagerTest, StartsWithOnlyUnpack) {
  expectIdle(*window);
  for (QWidget* panel : {window->fraDF, window->fraUF, window->fraUF2, window->fraTS, window->fraNP, window->fraClean})
    EXPECT_FALSE(panel->isVisible());
  // The panels share one place in the window, which is why no more than one may be visible at a
  // time.
  EXPECT_EQ(window->fraUP->geometry(), window->fraNP->geometry());
  EXPECT_TRUE(window->txtCHN->isEnabled());
  EXPECT_FALSE(window->txtCIP->isEnabled());
  EXPECT_EQ(window->txtCSeed->text(), "") << "no seed is built in";
  EXPECT_EQ(window->txtCSeed->echoMode(), QLineEdit::Password);
  EXPECT_EQ(window->txtCMP->text(), "8001");
  EXPECT_EQ(window->windowTitle(), "Torvane");
  EXPECT_EQ(window->size(), QSize(429, 486));
  // The two choices exclude each other: the second opens txtCIP and locks txtCHN, the first does
  // the reverse.
  QTest::mouseClick(window->optCon[1], Qt::LeftButton);
  EXPECT_FALSE(window->txtCHN->isEnabled());
  EXPECT_TRUE(window->txtCIP->isEnabled());
  QTest::mouseClick(window->optCon[0], Qt::LeftButton);
  EXPECT_TRUE(window->txtCHN->isEnabled());
  picture("unpack");
}

TEST_F(ManagerTest, TheSeedComesFromTheOperatorSetting) {
  platform::registry::Value seed;
  seed.text = "7654321";
  ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden\\Torvane", "SecuritySeed", seed),
            platform::registry::kSuccess);
  // The fixture's window was built before the value was set, so a second one is needed to pick it
  // up.
  Main other;
  EXPECT_EQ(other.txtCSeed->text(), "7654321");
}

// Every frame of a connection's opening, exactly, with the board's frames
// cut and glued the ways TCP may deliver them.
TEST_F(ManagerTest, OpeningSequenceOnTheWire) {
  RawBoard board;
  aimAt(board.port(), 1234567);
  window->cmdConnect->click();
  // Stays disabled while the attempt runs, so a second click cannot start another one; it comes
  // back as "Disconnect" once the board has accepted.
  EXPECT_FALSE(window->cmdConnect->isEnabled());
  ASSERT_TRUE(board.connected());
  EXPECT_EQ(board.frame(), "$47#");
  EXPECT_FALSE(window->optDL->isEnabled()) << "the board has not proved itself yet";
  EXPECT_FALSE(window->Connected);

  // The seed counts as it is when the challenge arrives.
  window->txtCSeed->setText("2000000");
  // The challenge 1000 is cut in the middle. Nothing may be answered before its "#" arrives, or
  // the manager would reply to 10.
  board.send("$57|10");
  settle(50);
  EXPECT_EQ(board.pending(), "");
  board.send("00#");
  // The answer is seed plus challenge: 2000000 + 1000 = 2001000. Using the seed from the time of
  // the connect would give 1235567.
  EXPECT_EQ(board.frame(), "$57|2001000#");

  board.send("$58|5#");
  // The acceptance alone sets off the clock and the network request; the log list is asked for
  // after the network reply below.
  EXPECT_EQ(board.frame(), "$81|2024|03|15|09|05|07#");
  EXPECT_EQ(board.frame(), "$82#");
  EXPECT_TRUE(window->Connected);
  EXPECT_EQ(window->cmdConnect->text(), "Disconnect");
  EXPECT_TRUE(window->cmdConnect->isEnabled());
  EXPECT_TRUE(window->optDL->isChecked());
  EXPECT_TRUE(window->fraDF->isVisible());
  for (QWidget* tab : {window->optDL, window->optUF, window->optTim, window->optNet, window->optClean})
    EXPECT_TRUE(tab->isEnabled());

  // The network reply and an event glued together, then the log list.
  board.send("$82|1|BOARD|0|10.0.0.2|10.0.0.1|255.0.0.0|1.1.1.1|8.8.8.8|8001|8002|1234567|99999999|1.70|1#$106|3#");
  EXPECT_EQ(board.frame(), "$84#");
  EXPECT_EQ(window->txtHN->text(), "BOARD");
  EXPECT_EQ(window->txtMAC->text(), "99999999");
  EXPECT_EQ(window->txtFW->text(), "1.70");
  EXPECT_TRUE(window->NewBoard);
  // What stands before the "$" is skipped. The names sort as text, so LOG10.log comes before
  // LOG2.log. The reply to 81 stays silent, while the one to 83 shows its message although no save
  // was sent.
  board.send("junk before a frame#$84|1|LOG2.log,LOG10.log,LOG1.log#$81|1#$83|1#");
  ASSERT_TRUE(pumpUntil([&] { return window->lstFiles->count() == 3; }));
  EXPECT_EQ(window->lstFiles->item(0)->text(), "LOG1.log");
  EXPECT_EQ(window->lstFiles->item(1)->text(), "LOG10.log");
  EXPECT_EQ(window->lstFiles->item(2)->text(), "LOG2.log");
  EXPECT_FALSE(window->cmdDownload->isEnabled());
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Data saved correctly!"})) << "a reply to 83 is the board's word";
  // None of these replies may cause another command, so after the wait the wire must still be
  // empty.
  settle(50);
  EXPECT_EQ(board.pending(), "");
  picture("download");
}

// A board that takes the connection and never sends its challenge gets
// nothing from the panels: they open only once the board has accepted.
TEST_F(ManagerTest, ABoardThatNeverSendsItsChallengeGetsNoCommands) {
  RawBoard board;
  aimAt(board.port(), 1234567);
  window->cmdConnect->click();
  ASSERT_TRUE(board.connected());
  EXPECT_EQ(board.frame(), "$47#");
  settle(50);
  const std::pair<QPushButton*, QPushButton*> panels[] = {
      {window->optClean, window->cmdClean}, {window->optTim, window->cmdSetTS}, {window->optNet, window->cmdSave}};
  for (const auto& [tab, command] : panels) {
    // A disabled tab ignores the click, so its panel stays hidden and the command is not reached.
    // Were a tab open too early, the command's frame would show up in pending() below.
    QTest::mouseClick(tab, Qt::LeftButton);
    if (command->isVisible()) QTest::mouseClick(command, Qt::LeftButton);  // as far as a user gets
  }
  settle(50);
  EXPECT_EQ(board.pending(), "");
  EXPECT_TRUE(window->optUp->isChecked());
  EXPECT_TRUE(window->fraUP->isVisible());
  for (QWidget* tab : {window->optDL, window->optUF, window->optTim, window->optNet, window->optClean})
    EXPECT_FALSE(tab->isEnabled());
}

TEST_F(ManagerTest, AReplyWithoutFirmwareVersionShowsUnknown) {
  RawBoard board;
  aimAt(board.port(), 1234567);
  window->cmdConnect->click();
  ASSERT_TRUE(board.connected());
  // The frames read without a check, here and below, are 47, the answer to the challenge, 81 and
  // 82; they must be taken off so that the next one read is 84.
  board.frame();
  board.send("$57|1#");
  board.frame();
  // The network reply comes glued to the acceptance and ends with the identity 4711. The two
  // fields that follow it in a newer board's reply are absent, hence "Unknown" and NewBoard false.
  board.send("$58|5#$82|1|OLD|1|10.0.0.2|10.0.0.1|255.0.0.0|1.1.1.1|8.8.8.8|8001|8002|1234567|4711#");
  board.frame();
  board.frame();
  EXPECT_EQ(board.frame(), "$84#");
  EXPECT_EQ(window->txtFW->text(), "Unknown");
  EXPECT_EQ(window->txtDHCP->text(), "1");
  EXPECT_FALSE(window->NewBoard);
}

// A challenge that cannot be answered ends the attempt with a message, and
// the user can connect again.
TEST_F(ManagerTest, ChallengesThatCannotBeAnswered) {
  struct Case {
    const char* seed;
    const char* challenge;
    const char* message;
  };
  // The first seed is no number. In the second case the sum would be 4000000000, more than a
  // signed 32-bit number holds (2147483647). In the third the seed is fine but the challenge is no
  // number.
  const Case cases[] = {
      {"12ab", "$57|5#", "The seed must be a whole number."},
      {"2000000000", "$57|2000000000#", "The board's challenge cannot be answered with this seed."},
      {"1234567", "$57|x#", "The board's challenge cannot be answered with this seed."},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.seed);
    // Each round has a new board but keeps the window, so connecting in the second and third
    // rounds also shows that the failed attempt before left it usable.
    RawBoard board;
    aimAt(board.port(), 1234567);
    window->cmdConnect->click();
    ASSERT_TRUE(board.connected());
    EXPECT_EQ(board.frame(), "$47#");
    // Set only after connecting, because cmdConnect checks the seed itself and the attempt would
    // not get as far as the challenge.
    window->txtCSeed->setText(c.seed);
    board.send(c.challenge);
    EXPECT_TRUE(waitForBox());
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{c.message}));
    expectIdle(*window);
    settle(30);
    EXPECT_EQ(board.pending(), "");
  }
}

TEST_F(ManagerTest, ConnectDoesNothingWithoutANumberInSeedOrPort) {
  // The port still holds its default 8001, so the seed is the only thing wrong here; in the loop
  // below it is the other way round.
  window->txtCSeed->setText("");
  window->cmdConnect->click();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"The seed must be a whole number."}));
  window->txtCSeed->setText("1234567");
  // Empty, just below the range, above 65535, and a number with something after it. The button
  // stays enabled each time because no attempt has begun.
  for (const char* port : {"", "0", "70000", "80x"}) {
    window->txtCMP->setText(port);
    window->cmdConnect->click();
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"The master port must be a number from 1 to 65535."}));
    EXPECT_TRUE(window->cmdConnect->isEnabled());
  }
}

TEST_F(ManagerTest, ARefusedHandshakeReturnsToIdleAndAllowsAnotherTry) {
  ControllerServer board;
  ASSERT_TRUE(board.listen());
  // Both sides have the same seed, so the refusal comes from the switch on the next line and not
  // from a wrong answer.
  board.setSeed(1234567);
  board.setRefuseHandshake(true);
  aimAt(board.hostPort(), 1234567);
  int refusals = 0;
  QObject::connect(&board, &ControllerServer::handshakeFinished, [&](bool accepted) { refusals += !accepted; });
  window->cmdConnect->click();
  // Waits for both ends: the board has counted its refusal and the window has taken notice of the
  // close. Checking after the first alone could find the window still connecting.
  ASSERT_TRUE(pumpUntil([&] { return refusals == 1 && window->cmdConnect->isEnabled(); }));
  expectIdle(*window);
  EXPECT_TRUE(takeBoxes().empty());

  board.setRefuseHandshake(false);
  window->cmdConnect->click();
  ASSERT_TRUE(pumpUntil([&] { return window->Connected; }));
}

TEST_F(ManagerTest, TheBoardClosingAnAcceptedConnection) {
  ControllerServer board;
  ASSERT_TRUE(board.listen());
  aimAt(board.hostPort(), board.seed());
  window->cmdConnect->click();
  // The log list request is the last command of the opening, so the close below hits a connection
  // that is fully set up.
  ASSERT_TRUE(board.waitForCommand(wire::C_GETLOGFILES));
  // Leaves the tab that connecting selects, so expectIdle shows that the close returns to Unpack
  // from another panel too.
  window->optNet->click();
  EXPECT_TRUE(window->fraNP->isVisible());
  board.closeLinks();
  ASSERT_TRUE(pumpUntil([&] { return !window->Connected; }));
  expectIdle(*window);
  EXPECT_TRUE(takeBoxes().empty());

  window->cmdConnect->click();
  ASSERT_TRUE(pumpUntil([&] { return window->Connected; }));
  window->cmdConnect->click();  // Disconnect
  // Checked without waiting: a disconnect by the user resets the window within the click, while
  // the board learns of it only once events run.
  expectIdle(*window);
  ASSERT_TRUE(pumpUntil([&] { return board.linkCount() == 0; }));
}

TEST_F(ManagerTest, NobodyListeningIsAConnectionFail) {
  const testsupport::RefusingPort nobody;
  aimAt(nobody.port(), 1234567);
  window->cmdConnect->click();
  ASSERT_TRUE(waitForBox());
  // Unlike a refused handshake or a close by the board, which end silently, a connection that was
  // not made is reported.
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Connection Fail"}));
  expectIdle(*window);
}

}  // namespace
}  // namespace ctrlmanager::testing
