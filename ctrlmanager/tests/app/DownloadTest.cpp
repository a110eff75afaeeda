// Downloading the board's log files through the board stand-in.
#include <QGroupBox>
#include <QListWidget>
#include <filesystem>

#include "ctrlmanager/tests/app/BoardFixture.h"

namespace ctrlmanager::testing {
namespace {

using standins::controller::Delivery;
using standins::controller::ReplyScript;
using namespace wire;
namespace fs = std::filesystem;

class Download : public BoardTest {
 protected:
  Download() { fs::create_directories(folder); }
  static std::string bytes(std::size_t count, int seed) {
    std::string text(count, '\0');
    for (std::size_t i = 0; i < count; ++i) text[i] = static_cast<char>(i * seed + 7);
    return text;
  }
  void download(const QString& typedName = "typed.log") {
    window->optDL->click();
    window->cmdSelectAll->click();
    answerFileDialog(QString::fromStdString(folder.string()), {typedName});
    window->cmdDownload->click();
  }
  // A download that stalls is ended by a Disconnect after a while, so that
  // the test can tell what the manager asked for.
  void downloadOrGiveUp() {
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [this] {
      ADD_FAILURE() << "the download stalled";
      window->cmdConnect->click();
    });
    guard.start(8000);
    download();
  }
  std::vector<std::string> blockRequests() const {
    std::vector<std::string> offsets;
    for (const auto& f : board->received())
      if (f.code == C_GETFILEBLOCK || f.code == C_GETFILE) offsets.push_back(f.body);
    return offsets;
  }
  fs::path folder = env.root() / "downloads";
};

TEST_F(Download, AFileOf2500BytesInThreeBlocks) {
  const std::string log = bytes(2500, 13);
  config.logFiles = {{"LOG1.log", log}};
  ASSERT_TRUE(connect());
  download();
  EXPECT_EQ(dialogTitles, QStringList{"Save Log file"});
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
  EXPECT_EQ(blockRequests(), (std::vector<std::string>{"116|LOG1.log", "117|0", "117|1024", "117|2048"}));
  EXPECT_EQ(testsupport::TestEnvironment::readFile(folder / "LOG1.log"), log);
  EXPECT_FALSE(fs::exists(folder / "typed.log"));
  EXPECT_TRUE(window->fraDF->isEnabled());
  EXPECT_FALSE(window->Downloading);
}

TEST_F(Download, TwoFilesKeepTheBoardsNames) {
  config.logFiles = {{"LOG1.log", bytes(1500, 3)}, {"LOG2.log", ""}};
  ASSERT_TRUE(connect());
  download("LOG1.log");
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
  EXPECT_EQ(testsupport::TestEnvironment::readFile(folder / "LOG1.log"), bytes(1500, 3));
  EXPECT_TRUE(fs::exists(folder / "LOG2.log"));
  EXPECT_EQ(fs::file_size(folder / "LOG2.log"), 0u);
}

TEST_F(Download, BlocksArrivingInPieces) {
  const std::string log = bytes(2100, 5);
  config.logFiles = {{"LOG1.log", log}};
  ASSERT_TRUE(connect());
  board->script(C_GETFILEBLOCK, ReplyScript::delivered(Delivery::split({1, 300, 1000}, 15)));
  board->script(C_GETFILE, ReplyScript::delivered(Delivery::split({4}, 15)));
  download();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
  EXPECT_EQ(testsupport::TestEnvironment::readFile(folder / "LOG1.log"), log);
}

// A block is what comes after "z" until the bytes still missing (at most
// 1024) are there or the board pauses; pieces of one block follow each other
// without such a pause. The next block is asked for where the file ends.
TEST_F(Download, ShortBlocksAndBlocksInPieces) {
  struct Case {
    const char* board;
    std::size_t blockBytes;
    Delivery delivery;
    std::vector<std::string> requests;
  };
  const Case cases[] = {
      {"blocks of 512", 512, {}, {"117|0", "117|512", "117|1024", "117|1536", "117|2048"}},
      {"blocks of 1024 in pieces", 1024, Delivery::split({1, 300, 700}, 20), {"117|0", "117|1024", "117|2048"}},
      {"blocks of 700 in pieces", 700, Delivery::split({1, 350}, 20), {"117|0", "117|700", "117|1400", "117|2100"}},
  };
  const std::string log = bytes(2500, 11);
  config.logFiles = {{"LOG1.log", log}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.board);
    ASSERT_TRUE(connect());
    board->setBlockBytes(c.blockBytes);
    board->script(C_GETFILEBLOCK, ReplyScript::delivered(c.delivery));
    board->clearReceived();
    downloadOrGiveUp();
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
    auto requests = c.requests;
    requests.insert(requests.begin(), "116|LOG1.log");
    EXPECT_EQ(blockRequests(), requests);
    EXPECT_TRUE(testsupport::TestEnvironment::readFile(folder / "LOG1.log") == log) << "the file as the board has it";
  }
}

// A board that has no more of the file than it announced answers "z" alone:
// asking again would get the same answer for ever.
TEST_F(Download, AnEmptyBlockBeforeTheEndFailsTheFile) {
  config.logFiles = {{"LOG1.log", bytes(2500, 3)}};
  ASSERT_TRUE(connect());
  board->script(C_GETFILEBLOCK, ReplyScript::answer("z"));
  board->script(C_GETFILEBLOCK, ReplyScript::delivered({}, 1));
  board->clearReceived();
  downloadOrGiveUp();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"These files were not downloaded:\n"
                                                   "LOG1.log: the board sent no more than 1024 of its 2500 bytes"}));
  EXPECT_EQ(blockRequests(), (std::vector<std::string>{"116|LOG1.log", "117|0", "117|1024"}));
  EXPECT_FALSE(fs::exists(folder / "LOG1.log"));
  EXPECT_TRUE(window->Connected);
}

TEST_F(Download, TheBoardClosingMidDownload) {
  config.logFiles = {{"LOG1.log", bytes(2500, 1)}, {"LOG2.log", bytes(10, 2)}};
  ASSERT_TRUE(connect());
  board->script(C_GETFILEBLOCK, ReplyScript::delivered({}, 1));
  board->script(C_GETFILEBLOCK, ReplyScript::close());
  download();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"These files were not downloaded:\n"
                                                   "LOG1.log: the board closed the connection\n"
                                                   "LOG2.log: the connection is closed"}));
  EXPECT_FALSE(fs::exists(folder / "LOG1.log")) << "no partial file stays";
  EXPECT_FALSE(fs::exists(folder / "LOG2.log"));
  EXPECT_FALSE(window->Connected);
  EXPECT_TRUE(window->cmdConnect->isEnabled());
  EXPECT_TRUE(window->fraDF->isEnabled());
}

// A download that the board leaves hanging ends as soon as the user
// disconnects or closes the window.
TEST_F(Download, TheUserEndsAHangingDownload) {
  config.logFiles = {{"LOG1.log", bytes(3000, 1)}};
  ASSERT_TRUE(connect());
  board->script(C_GETFILEBLOCK, ReplyScript::delivered({}, 1));
  board->script(C_GETFILEBLOCK, ReplyScript::withhold());
  QTimer::singleShot(300, [this] { window->cmdConnect->click(); });
  download();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"These files were not downloaded:\n"
                                                   "LOG1.log: the connection was closed"}));
  EXPECT_FALSE(fs::exists(folder / "LOG1.log"));

  ASSERT_TRUE(connect());
  board->script(C_GETFILEBLOCK, ReplyScript::withhold());
  QTimer::singleShot(300, [this] { window->close(); });
  download();
  EXPECT_FALSE(window->loaded());
  EXPECT_TRUE(takeBoxes().empty()) << "a closed window says nothing";
  EXPECT_FALSE(fs::exists(folder / "LOG1.log"));
  ASSERT_TRUE(pumpUntil([&] { return board->linkCount() == 0; }));
}

TEST_F(Download, CancellingTheFolderRequestsNothing) {
  config.logFiles = {{"LOG1.log", "x"}};
  ASSERT_TRUE(connect());
  window->optDL->click();
  window->cmdSelectAll->click();
  answerFileDialog({}, {});
  window->cmdDownload->click();
  settle(50);
  EXPECT_TRUE(blockRequests().empty());
  EXPECT_TRUE(window->fraDF->isEnabled());
  EXPECT_TRUE(takeBoxes().empty());
}

}  // namespace
}  // namespace ctrlmanager::testing
