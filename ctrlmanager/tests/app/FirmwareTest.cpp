// Installing firmware through the board stand-in: old and new boards, the
// module position, the file served block by block, and the failures.
#include <QGroupBox>
#include <QRadioButton>

#include "ctrlmanager/tests/app/BoardFixture.h"

namespace ctrlmanager::testing {
namespace {

using standins::controller::ReplyScript;
using namespace wire;

class Firmware : public BoardTest {
 protected:
  Firmware() {
    // 31 is odd, so the values run through all 256 bytes before repeating: i = 9 gives 279, stored
    // as 23. The content thus holds zero bytes, "|" and "#" as well.
    for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 31);
    path = env.writeFile("firmware/NV0009.bv1", file).string();
  }
  // The board's version and the kind its check reports.
  void board(const char* version, int kind) {
    // Set before connect(): the window's NewBoard is already judged from the version once the
    // connection stands.
    config.network.firmwareVersion = version;
    config.firmwareDeviceKind = kind;
  }
  void chooseFirmware() {
    window->optUF->click();
    // Only queues the answer, so it must come before the click on cmdUpdate. That click opens the
    // modal dialog, and the queued call fills it in from the dialog's own event loop.
    answerFileDialog(QString::fromStdString(env.root().string() + "/firmware"), {"NV0009.bv1"});
    window->cmdUpdate->click();
  }
  // The frames the PC sent after the opening, by code and first field.
  std::vector<std::string> firmwareFrames() const {
    std::vector<std::string> frames;
    // The qualified name is needed because the method board() hides the fixture's member of the
    // same name.
    for (const auto& f : BoardTest::board->received())
      if (f.code == C_STARTUP || f.code == C_CHECKFWFILE || f.code == C_UPDATESMARTFW || f.code == C_FILESIZE)
        frames.push_back(f.body);
    return frames;
  }

  // Member initialisers run before the constructor's body, so the 2500 bytes exist when the loop
  // there fills them.
  std::string file = std::string(2500, '\0');
  std::string path;
};

// Version 1.5 has minor part 5, below 68, so the board counts as old. It gets the start-up frame
// 39 first, and its update frame ends with the kind, although kind 2 takes a position on a new
// board. Each "80|2500" is the size sent for a fetch, one after the check and one after the
// update.
TEST_F(Firmware, AnOldBoardStartsFirstAndTakesNoPosition) {
  board("1.5", 2);
  ASSERT_TRUE(connect());
  EXPECT_FALSE(window->NewBoard);
  window->optUF->click();
  picture("firmware");
  chooseFirmware();
  EXPECT_FALSE(window->cmdUpdate->isEnabled());
  ASSERT_TRUE(waitForBox());
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Firmware installed."}));
  EXPECT_EQ(firmwareFrames(),
            (std::vector<std::string>{"39|0", "55|" + path, "80|2500", "56|" + path + "|2", "80|2500"}));
  // Comparing the bytes as well as the path shows that the blocks were joined in order and without
  // loss.
  EXPECT_EQ(BoardTest::board->desk().installedFirmware(), std::make_pair(path, file));
  // A finished install ends the connection, so another install needs a new connect().
  EXPECT_FALSE(window->Connected);
  EXPECT_TRUE(window->cmdConnect->isEnabled());
  EXPECT_TRUE(window->cmdUpdate->isEnabled());
  EXPECT_TRUE(window->optUp->isChecked());
}

TEST_F(Firmware, ANewBoardAsksForTheModulePosition) {
  struct Case {
    // A pointer to member names the button without needing a window when the table is built.
    QRadioButton* Main::*button;  // nullptr: "All" as preselected
    int position;
  };
  const Case cases[] = {{nullptr, 255}, {&Main::optB1, 1}, {&Main::optB2, 2}, {&Main::optB3, 3}, {&Main::optB4, 4}};
  board("1.70", 2);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.position);
    ASSERT_TRUE(connect());
    ASSERT_TRUE(window->NewBoard);
    chooseFirmware();
    // The position is asked only after the board's check has reported a kind that takes one, so
    // the panel appears some time after the click.
    ASSERT_TRUE(pumpUntil([&] { return window->fraUF2->isVisible(); }));
    EXPECT_FALSE(window->fraUF->isVisible());
    EXPECT_TRUE(window->optAll->isChecked());
    EXPECT_TRUE(window->cmdUpdate2->isEnabled());
    if (c.position == 255) picture("firmware-position");
    // unique_ptr has no "->*" operator, hence the raw pointer from get().
    if (c.button) (window.get()->*c.button)->click();
    window->cmdUpdate2->click();
    ASSERT_TRUE(waitForBox());
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Firmware installed."}));
    EXPECT_EQ(firmwareFrames(),
              (std::vector<std::string>{"55|" + path, "80|2500", "56|" + path + "|2|" + std::to_string(c.position),
                                        "80|2500"}));
  }
}

// Version 2.0 is new by its major part alone, but kind 4 takes no module position. The install
// therefore runs through without the second panel, and the update frame has no position field.
TEST_F(Firmware, ANewBoardInstallsOtherKindsWithoutPosition) {
  board("2.0", 4);
  ASSERT_TRUE(connect());
  chooseFirmware();
  ASSERT_TRUE(waitForBox());
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Firmware installed."}));
  EXPECT_EQ(firmwareFrames(), (std::vector<std::string>{"55|" + path, "80|2500", "56|" + path + "|4", "80|2500"}));
}

TEST_F(Firmware, FailuresOfEachStep) {
  struct Case {
    int code;
    const char* reply;
    const char* message;  // nullptr: none
    // Whether the connection outlives the failure: only the refused check drops it.
    bool connected;
  };
  const Case cases[] = {
      {C_STARTUP, "$39|0|1|Not ready#", nullptr, true},
      {C_CHECKFWFILE, "$55|0|3|Bad file#", "Firmware NOT installed.", false},
      {C_UPDATESMARTFW, "$56|0|9|Checksum#", "9 - Checksum", true},
  };
  // An old version is needed here, since the start-up step of the first case is not sent to a new
  // board.
  board("1.5", 1);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.code);
    ASSERT_TRUE(connect());
    BoardTest::board->script(c.code, ReplyScript::answer(c.reply));
    chooseFirmware();
    // The first case shows no box, so the re-enabled button is the sign common to all cases that
    // the attempt is over.
    ASSERT_TRUE(pumpUntil([&] { return window->cmdUpdate->isEnabled(); }));
    settle(50);
    EXPECT_EQ(takeBoxes(), c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    EXPECT_EQ(window->Connected, c.connected);
    EXPECT_TRUE(window->cmdConnect->isEnabled());
    EXPECT_TRUE(BoardTest::board->desk().installedFirmware().first.empty());
  }
}

TEST_F(Firmware, CancellingTheChoiceSendsNothing) {
  ASSERT_TRUE(connect());
  window->optUF->click();
  answerFileDialog({}, {});
  window->cmdUpdate->click();
  // The recorded title proves that the dialog did open and was cancelled, rather than never shown.
  EXPECT_EQ(dialogTitles, QStringList{"Update Firmware"});
  EXPECT_TRUE(window->cmdUpdate->isEnabled());
  settle(50);
  EXPECT_TRUE(firmwareFrames().empty());
}

// The path travels in Windows-1252, so a letter outside it would reach the
// board as "?" and the board's fetch would find no file: such a path, like
// one that would break the frame, is refused as soon as it is chosen.
TEST_F(Firmware, APathTheBoardCannotReadIsRefusedWhenChosen) {
  struct Case {
    const char* folder;
    const char* message;
  };
  // "ó" exists in Windows-1252 but "Ł" does not, so the message names "Ł", the first letter that
  // fails. "|" separates fields and "#" ends a frame.
  const Case cases[] = {
      {"Łódź",
       "The firmware file's path holds \"Ł\", which the board cannot read. Choose a file whose folders "
       "and name have no such letter."},
      {"a|b", "The firmware file's path may not hold \"|\" or \"#\"."},
  };
  board("1.5", 1);
  ASSERT_TRUE(connect());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    // The file really exists, so the refusal can only come from its path.
    env.writeFile(std::string(c.folder) + "/NV0009.bv1", file);
    window->optUF->click();
    answerFileDialog(QString::fromStdString(env.root().string() + "/" + c.folder), {"NV0009.bv1"});
    window->cmdUpdate->click();
    EXPECT_EQ(takeBoxes(), std::vector<std::string>{c.message});
    EXPECT_TRUE(window->cmdUpdate->isEnabled());
    EXPECT_TRUE(window->FirmwarePath.empty());
    settle(50);
    EXPECT_TRUE(firmwareFrames().empty());
  }
}

TEST_F(Firmware, TheBoardMayFetchOnlyTheChosenFile) {
  board("1.5", 1);
  ASSERT_TRUE(connect());
  // Without an answer to the update command the install stays open, which leaves the test free to
  // push fetch requests of its own.
  BoardTest::board->script(C_UPDATESMARTFW, ReplyScript::withhold());
  chooseFirmware();
  ASSERT_TRUE(BoardTest::board->waitForCommand(C_UPDATESMARTFW));
  // A neighbour in the same folder, a file elsewhere, and the chosen path in different letter
  // case: each is answered with size 0.
  for (const std::string& other : {env.writeFile("firmware/other.bv1", "x").string(), std::string("/etc/passwd"),
                                   env.root().string() + "/firmware/nv0009.BV1"}) {
    // Clearing first makes the wait below see the answer to this request and not an earlier size
    // frame.
    BoardTest::board->clearReceived();
    BoardTest::board->push("$116|" + other + "#");
    ASSERT_TRUE(BoardTest::board->waitForCommand(C_FILESIZE));
    EXPECT_EQ(last(C_FILESIZE), "80|0") << other;
  }
  // The refused requests must not spoil the install: the chosen path is still served at its full
  // size.
  BoardTest::board->clearReceived();
  BoardTest::board->push("$116|" + path + "#");
  ASSERT_TRUE(BoardTest::board->waitForCommand(C_FILESIZE));
  EXPECT_EQ(last(C_FILESIZE), "80|2500");
}

}  // namespace
}  // namespace ctrlmanager::testing
