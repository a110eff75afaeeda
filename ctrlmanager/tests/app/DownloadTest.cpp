// Downloading the board's log files through the board stand-in.
#include <QGroupBox>
#include <QListWidget>
#include <filesystem>

#include "ctrlmanager/tests/app/BoardFixture.h"
#include "testsupport/Play.h"

namespace ctrlmanager::testing {
namespace {

using standins::controller::Delivery;
using standins::controller::ReplyScript;
using namespace wire;
namespace fs = std::filesystem;

// Every short block waits for the quiet gap before it ends; the tests of
// boards that send them shorten it (the pieces of a block come 20 ms apart).
constexpr int kShortStallMs = 300;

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
    window->setBlockStallMs(kShortStallMs);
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
  window->setBlockStallMs(kShortStallMs);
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

// A network that stalls for a second inside a block costs time, not the
// file: the block waits for the rest of its bytes, also when the first byte
// after the pause is a "z".
TEST_F(Download, APauseInsideABlock) {
  struct Case {
    const char* what;
    int block;        // which answer pauses
    std::size_t cut;  // where, counted from its "z"
  };
  const Case cases[] = {
      {"a pause in the first block", 0, 501},
      {"a pause before a z byte", 1, 1 + 1500 - 1024},
      {"a pause in the last block", 2, 200},
  };
  std::string log = bytes(2500, 11);
  log[1500] = 'z';
  config.logFiles = {{"LOG1.log", log}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(connect());
    // The latest script serves first.
    board->script(C_GETFILEBLOCK, ReplyScript::delivered(Delivery::split({c.cut}, 1000), 1));
    if (c.block > 0) board->script(C_GETFILEBLOCK, ReplyScript::delivered({}, c.block));
    board->clearReceived();
    downloadOrGiveUp();
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
    EXPECT_EQ(blockRequests(), (std::vector<std::string>{"116|LOG1.log", "117|0", "117|1024", "117|2048"}));
    EXPECT_TRUE(testsupport::TestEnvironment::readFile(folder / "LOG1.log") == log) << "the file as the board has it";
  }
}

// A stall longer than the quiet gap ends a block early, and the rest of it
// then comes where the next block belongs: such a file is reported, never
// saved as downloaded, also when that rest begins with a "z". The board's
// stall lasts until the manager has asked for the next block.
TEST_F(Download, BlocksThatDoNotAddUpFailTheFile) {
  struct Case {
    const char* what;
    int block;
    std::size_t cut;
  };
  const Case cases[] = {
      {"a stall in the first block", 0, 401},
      {"a stall before a z byte", 0, 501},
      {"a stall before a z byte in the last block", 2, 1 + 2100 - 2048},
  };
  std::string log = bytes(2500, 11);
  log[400] = 'q';
  log[500] = log[2100] = 'z';
  config.logFiles = {{"LOG1.log", log}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(connect());
    window->setBlockStallMs(kShortStallMs);
    board->timeline().setManual(true);
    const int stallMs = 1000;
    board->script(C_GETFILEBLOCK, ReplyScript::delivered(Delivery::split({c.cut}, stallMs), 1));
    if (c.block > 0) board->script(C_GETFILEBLOCK, ReplyScript::delivered({}, c.block));
    const std::string next = "117|" + std::to_string(c.block * 1024 + c.cut - 1);
    testsupport::Play stall(
        {{[&] { return last(C_GETFILEBLOCK) == next; }, [&] { board->timeline().advance(stallMs); }}}, [] {});
    downloadOrGiveUp();
    EXPECT_TRUE(stall.done());
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"These files were not downloaded:\n"
                                                     "LOG1.log: the board's blocks do not add up"}));
    EXPECT_FALSE(fs::exists(folder / "LOG1.log"));
    EXPECT_TRUE(window->Connected);
  }
}

// A last block that brings more than the file's end (a board that pads it)
// ends with the file: what it brings past the end is neither written nor
// taken for the reply that comes next.
TEST_F(Download, AnOverlongLastBlockBeforeTheNextReply) {
  struct Case {
    const char* what;
    std::string surplus;
    Delivery delivery;
  };
  const Case cases[] = {
      {"padded to 1024 bytes", std::string(1024 - 452, '\0'), {}},
      {"a tail that looks like frames", "ab#$84|X.log#cd", {}},
      {"padding that comes after a pause", std::string(100, '\0'), Delivery::split({1 + 452}, 50)},
  };
  const std::string log = bytes(2500, 7);
  const std::string next = bytes(300, 5);
  config.logFiles = {{"LOG1.log", log}, {"LOG2.log", next}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(connect());
    board->script(C_GETFILEBLOCK, ReplyScript::delivered({}));
    board->script(C_GETFILEBLOCK, ReplyScript::answer("z" + log.substr(2048) + c.surplus, 1, c.delivery));
    board->script(C_GETFILEBLOCK, ReplyScript::delivered({}, 2));
    board->clearReceived();
    downloadOrGiveUp();
    EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
    EXPECT_EQ(blockRequests(),
              (std::vector<std::string>{"116|LOG1.log", "117|0", "117|1024", "117|2048", "116|LOG2.log", "117|0"}));
    EXPECT_TRUE(testsupport::TestEnvironment::readFile(folder / "LOG1.log") == log);
    EXPECT_TRUE(testsupport::TestEnvironment::readFile(folder / "LOG2.log") == next);
    EXPECT_EQ(window->lstFiles->count(), 2);
  }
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
