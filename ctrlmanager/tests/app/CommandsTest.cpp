// The board commands against the board stand-in: network parameters, the
// clock, the reset and the log list.
#include <QCheckBox>
#include <QGroupBox>
#include <QLabel>
#include <QListWidget>

#include "ctrlmanager/tests/app/BoardFixture.h"

namespace ctrlmanager::testing {
namespace {

using standins::controller::ReplyScript;
using namespace wire;

TEST_F(BoardTest, TheOpeningFillsTheParamsPanel) {
  ASSERT_TRUE(connect());
  // The whole list is compared, so an extra or reordered command fails as well. The first body
  // carries the test clock, 2024-03-15 09:05:07, which the board must then hold.
  EXPECT_EQ(bodies(), (std::vector<std::string>{"81|2024|03|15|09|05|07", "82", "84"}));
  EXPECT_EQ(board->desk().dateTime(), (std::vector<std::string>{"2024", "03", "15", "09", "05", "07"}));
  EXPECT_EQ(window->txtHN->text(), "TILLWARDEN");
  EXPECT_EQ(window->txtIP->text(), "127.0.0.1");
  EXPECT_EQ(window->txtMP->text(), QString::number(board->hostPort()));
  EXPECT_EQ(window->txtOP->text(), QString::number(board->officePort()));
  EXPECT_EQ(window->txtSeed->text(), QString::number(board->seed()));
  EXPECT_EQ(window->txtSeed->echoMode(), QLineEdit::Password) << "the board's seed is masked";
  window->cmdRevealSeed->click();
  EXPECT_EQ(window->txtSeed->echoMode(), QLineEdit::Normal);
  EXPECT_TRUE(window->txtMAC->isReadOnly());
  EXPECT_EQ(window->txtFW->text(), "1.70");
  window->optNet->click();
  picture("network");
  // The picture above is taken with the seed readable; this second click shows that the button
  // toggles and can mask it again.
  window->cmdRevealSeed->click();
  EXPECT_EQ(window->txtSeed->echoMode(), QLineEdit::Password);
}

TEST_F(BoardTest, SavingTheNetworkParameters) {
  ASSERT_TRUE(connect());
  window->optNet->click();
  const std::string ports = std::to_string(board->hostPort()) + "|" + std::to_string(board->officePort());
  const std::string seed = std::to_string(board->seed());

  // Unchanged: what was read goes back, with a new identifier for a board
  // that has none (the PC clock in two-second steps).
  board->clearReceived();
  window->cmdSave->click();
  ASSERT_TRUE(board->waitForCommand(C_SETNETWORK));
  EXPECT_EQ(last(C_SETNETWORK),
            "83|TILLWARDEN|0|127.0.0.1|0.0.0.0|255.0.0.0|0.0.0.0|0.0.0.0|" + ports + "|" + seed + "|1959827554");
  // The board having received the frame is not enough: the message depends on its reply, which
  // arrives later.
  ASSERT_TRUE(waitForBox());
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Data saved correctly!"}));

  // Edited: the board keeps the new values; its own identifier is sent back.
  window->txtHN->setText("COUNTER2");
  window->txtIP->setText("192.168.5.20");
  board->clearReceived();
  window->cmdSave->click();
  ASSERT_TRUE(board->waitForCommand(C_SETNETWORK));
  EXPECT_EQ(board->desk().network().hostName, "COUNTER2");
  EXPECT_EQ(board->desk().network().ip, "192.168.5.20");
  // The identifier from the first save is now the board's own, so the second save must return it
  // unchanged instead of making another.
  EXPECT_EQ(board->desk().network().identity, "1959827554");
  ASSERT_TRUE(waitForBox());
  takeBoxes();
}

TEST_F(BoardTest, TheNetworkParametersAreCheckedFirst) {
  ASSERT_TRUE(connect());
  // "|" separates the fields of a frame and "#" ends it, so either one inside a value would shift
  // or cut off the fields after it.
  window->txtGW->setText("10.0.0|1");
  window->cmdSave->click();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Gateway: \"|\" and \"#\" are not allowed."}));
  // The gateway is put right first, so that the port is the only thing left to complain about; 0
  // lies just below the allowed range.
  window->txtGW->setText("10.0.0.1");
  window->txtOP->setText("0");
  window->cmdSave->click();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Office Port: a port is a number from 1 to 65535."}));
  // Leaves time for a wrongly sent frame to reach the board; without it the count of 0 could come
  // too early to mean anything.
  settle(50);
  EXPECT_EQ(sent(C_SETNETWORK), 0);
}

TEST_F(BoardTest, ARefusedSaveShowsTheBoardsReason) {
  ASSERT_TRUE(connect());
  // After the code come 0 for a refusal, the error number and its text; the message joins the last
  // two as "5 - Invalid value".
  board->script(C_SETNETWORK, ReplyScript::answer("$83|0|5|Invalid value#"));
  window->cmdSave->click();
  ASSERT_TRUE(waitForBox());
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"The board did not save the data: 5 - Invalid value"}));
  // The scripted answer stands in for the board's own handling, so the identity it started with is
  // still there.
  EXPECT_EQ(board->desk().network().identity, "99999999");
}

TEST_F(BoardTest, SetTimeSendsTheClockAndShowsIt) {
  ASSERT_TRUE(connect());
  window->optTim->click();
  EXPECT_FALSE(window->Label17->isVisible());
  // Moved after the opening has sent its own 81, so the frame must take the time at the click and
  // not repeat the 2024 value.
  clock.set({2026, 12, 31, 23, 59, 58});
  board->clearReceived();
  window->cmdSetTS->click();
  ASSERT_TRUE(board->waitForCommand(C_SETDATETIME));
  EXPECT_EQ(last(C_SETDATETIME), "81|2026|12|31|23|59|58");
  EXPECT_TRUE(window->Label16->isVisible());
  // The same moment in two orders: year first on the wire, day first on the label.
  EXPECT_EQ(window->Label17->text(), "31/12/2026 23:59:58");
  picture("time");
}

TEST_F(BoardTest, ResetSendsTheTickedMask) {
  ASSERT_TRUE(connect());
  window->optClean->click();
  picture("reset");
  struct Case {
    bool log, eeprom, net;
    int mask;  // 0: nothing is sent
  };
  // The ticks add up: log 1, EEPROM 2, network 4, so all three give 1 + 2 + 4 = 7 and the body
  // "85|7".
  const Case cases[] = {{true, false, false, 1},
                        {false, true, false, 2},
                        {false, false, true, 4},
                        {true, true, true, 7},
                        {false, false, false, 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mask);
    window->chkLog->setChecked(c.log);
    window->chkEEPROM->setChecked(c.eeprom);
    window->chkNet->setChecked(c.net);
    board->clearReceived();
    window->cmdClean->click();
    // A fixed wait instead of waitForCommand, because the last case expects no frame at all.
    settle(60);
    EXPECT_EQ(bodies(), c.mask ? std::vector<std::string>{"85|" + std::to_string(c.mask)} : std::vector<std::string>{});
  }
  EXPECT_TRUE(takeBoxes().empty()) << "no question before, no message after";
}

TEST_F(BoardTest, TheLogListAndItsSelection) {
  // Given out of order, so that LOG1.log in the first row shows that the list is sorted.
  config.logFiles = {{"LOG2.log", "b"}, {"LOG1.log", "a"}, {"LOG3.log", "c"}};
  ASSERT_TRUE(connect());
  ASSERT_EQ(window->lstFiles->count(), 3);
  EXPECT_EQ(window->lstFiles->item(0)->text(), "LOG1.log");
  EXPECT_FALSE(window->cmdDownload->isEnabled());
  window->cmdSelectAll->click();
  EXPECT_EQ(window->lstFiles->selectedItems().size(), 3);
  EXPECT_TRUE(window->cmdDownload->isEnabled());
  window->cmdClear->click();
  EXPECT_TRUE(window->lstFiles->selectedItems().isEmpty());
  EXPECT_FALSE(window->cmdDownload->isEnabled());
  window->lstFiles->item(1)->setSelected(true);
  EXPECT_TRUE(window->cmdDownload->isEnabled());
}

TEST_F(BoardTest, AnEmptyLogListAndRepliesThatChangeNothing) {
  ASSERT_TRUE(connect());
  EXPECT_EQ(window->lstFiles->count(), 0);
  // Replies nobody asked for, events, an unknown code and a code that is not a number, all in one
  // push. None of them may raise a message or end the connection.
  board->push("$81|1#$85|1#$118#$59|ErrStr#$106|3#$110|5|Low#$999|x#$abc#");
  settle(80);
  EXPECT_TRUE(window->Connected);
  EXPECT_TRUE(takeBoxes().empty());
}

}  // namespace
}  // namespace ctrlmanager::testing
