// What the manager takes from its receive buffer, a download written to
// disk, and the firmware file served to the board.
#include <gtest/gtest.h>

#include <filesystem>

#include "ctrlmanager/core/DownloadSession.h"
#include "ctrlmanager/core/FirmwareServer.h"
#include "ctrlmanager/core/FrameIntake.h"
#include "testsupport/TestEnvironment.h"

using namespace ctrlmanager;
namespace fs = std::filesystem;

namespace {

// Checks the pieces that move files between the manager and the board. takeIntake looks at the
// front of the receive buffer and says whether a "$...#" frame, a "z" block or text to drop is
// there, and how many bytes to remove. DownloadSession asks for a file, is told its size and
// answers each block with the offset reached until the file is complete or has failed.
// FirmwareServer works the other way, giving the size of the chosen file and then blocks from the
// offsets asked for.
TEST(FrameIntake, TakesFramesBlocksOrWaits) {
  struct Case {
    const char* what;
    std::string buffer;
    bool awaitingBlock;
    std::size_t blockBytes;
    bool quiet;
    Intake::Kind kind;
    std::size_t consumed;
  };
  // A full block is the letter z and 1024 data bytes, 1025 in the buffer; the z counts in consumed
  // but isn't part of the block handed over.
  const std::string full = "z" + std::string(1024, 'a');
  // A z opens a block only while one is awaited; otherwise it is text to drop. Once 1025 bytes are
  // there the block ends at that point. A shorter last block has no end mark, so it takes what
  // came with it: "zabc$80|1#" is consumed as 10 bytes though 3 were expected. Too few bytes wait
  // until the stream is quiet. Stray consumes nothing, so the caller has to change its state
  // before asking again.
  const Case cases[] = {
      {"empty", "", false, 0, false, Intake::Nothing, 0},
      {"a frame and the start of another", "$58|5#$8", false, 0, false, Intake::Frame, 6},
      {"half a frame", "$82|1|BO", false, 0, false, Intake::Nothing, 0},
      {"half a frame after a silence", "$82|1|BO", false, 0, true, Intake::Nothing, 0},
      {"text before a frame is dropped", "xx#$58#", false, 0, false, Intake::Dropped, 3},
      {"only the text before a frame is dropped",
       "\x01\x02"
       "ab$84|x#",
       false, 0, false, Intake::Dropped, 4},
      {"\"$#\" is no frame", "$#", false, 0, false, Intake::Dropped, 2},
      {"a z outside a download is text", "z12#", false, 3, false, Intake::Dropped, 4},
      {"a z before the length is text", "z12$80|3#", false, 0, false, Intake::Dropped, 3},
      {"a full block, a frame behind it", full + "$80|1#", true, 1024, false, Intake::Block, 1025},
      {"a full block, more behind it", full + "bbb", true, 1024, false, Intake::Block, 1025},
      {"a last block takes along what came with it", "zabc$80|1#", true, 3, false, Intake::Block, 10},
      {"a padded last block ends at 1024 bytes", full + "$9#", true, 3, false, Intake::Block, 1025},
      {"a block still arriving", "zab", true, 3, false, Intake::Nothing, 0},
      {"a block still arriving after a pause", "z" + std::string(600, 'a'), true, 1024, false, Intake::Nothing, 0},
      {"a short block once the stream is quiet", "zab", true, 3, true, Intake::Block, 3},
      {"a block alone once the stream is quiet", "z", true, 1024, true, Intake::Block, 1},
      {"an empty last block takes along what came with it", "z$9#", true, 0, false, Intake::Block, 4},
      {"a frame while a block is awaited", "$116|x#", true, 3, false, Intake::Frame, 7},
      {"other bytes where a block belongs are stray", "abc#", true, 3, false, Intake::Stray, 0},
      {"they are stray after a silence too", "abc#", true, 3, true, Intake::Stray, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    const Intake intake = takeIntake(c.buffer, c.awaitingBlock, c.blockBytes, c.quiet);
    EXPECT_EQ(intake.kind, c.kind);
    EXPECT_EQ(intake.consumed, c.consumed);
  }
  // Empty fields between bars must stay, or the later fields would move to other positions.
  EXPECT_EQ(takeIntake("$10|||0#", false, 0, false).fields, (std::vector<std::string>{"10", "", "", "0"}));
  // The block may be longer than the 3 bytes expected; cutting it to the file's size is left to
  // DownloadSession::WriteBlock.
  EXPECT_EQ(takeIntake("zabc$", true, 3, false).block, "abc$");
  EXPECT_EQ(takeIntake("zab", true, 3, true).block, "ab");
  EXPECT_EQ(takeIntake(full + "$80|1#", true, 1024, false).block, full.substr(1));
}

class Download : public ::testing::Test {
 protected:
  testsupport::TestEnvironment env;
  // This initializer uses env, and members are set up in the order of declaration, so env has to
  // stay above it.
  fs::path folder = env.root();
  DownloadSession session;
};

// 2500 bytes are 1024 + 1024 + 452. Each reply carries the total written so far, which is the
// offset of the next block, and blockBytes() shrinks to what is left.
TEST_F(Download, ThreeBlocksOf2500Bytes) {
  const std::string file(2500, 'q');
  EXPECT_EQ(session.RequestFile(folder, "LOG1.log"), "$116|LOG1.log#");
  EXPECT_EQ(session.sizeAnnounced("2500"), "$117|0#");
  EXPECT_EQ(session.blockBytes(), 1024u);
  EXPECT_EQ(session.WriteBlock(file.substr(0, 1024)), "$117|1024#");
  EXPECT_EQ(session.WriteBlock(file.substr(1024, 1024)), "$117|2048#");
  EXPECT_EQ(session.blockBytes(), 452u);
  // The five bytes of "extra" came with the last block and are cut off. No reply is due after the
  // end, and a failure gives nullopt as well, so state() has to tell the two apart.
  EXPECT_EQ(session.WriteBlock(file.substr(2048) + "extra"), std::nullopt);
  EXPECT_EQ(session.state(), DownloadSession::Complete);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(folder / "LOG1.log"), file);
}

// A size of 0 is followed by one empty block, after which the session is complete. The old
// contents have to be gone even though no data byte is written.
TEST_F(Download, AnEmptyFileAndAnOldFileReplaced) {
  env.writeFile("LOG2.log", "old contents");
  session.RequestFile(folder, "LOG2.log");
  session.sizeAnnounced("0");
  EXPECT_EQ(session.WriteBlock(""), std::nullopt);
  EXPECT_EQ(session.state(), DownloadSession::Complete);
  EXPECT_EQ(fs::file_size(folder / "LOG2.log"), 0u);
}

TEST_F(Download, AnEndedTransferRemovesThePartialFile) {
  session.RequestFile(folder, "LOG3.log");
  session.sizeAnnounced("2000");
  session.WriteBlock(std::string(1024, 'a'));
  // An ASSERT, because the check after abandon() proves a removal only if the partial file existed
  // before.
  ASSERT_TRUE(fs::exists(folder / "LOG3.log"));
  session.abandon("the board closed the connection");
  EXPECT_EQ(session.state(), DownloadSession::Failed);
  EXPECT_EQ(session.error(), "the board closed the connection");
  EXPECT_FALSE(fs::exists(folder / "LOG3.log"));
}

// A short block is taken only after a long silence; bytes past the file's
// end after one show that the silence was a stall inside that block.
TEST_F(Download, BytesPastTheEndAfterAShortBlockFail) {
  session.RequestFile(folder, "LOG6.log");
  session.sizeAnnounced("1500");
  EXPECT_EQ(session.WriteBlock(std::string(600, 'a')), "$117|600#");
  // 600 + 901 is 1501, one byte past the announced 1500. After full blocks such a surplus is cut
  // off, as in the three-block test; after a short block it means the data can't be placed, so the
  // file is dropped.
  EXPECT_EQ(session.WriteBlock(std::string(901, 'b')), std::nullopt);
  EXPECT_EQ(session.state(), DownloadSession::Failed);
  EXPECT_EQ(session.error(), "the board's blocks do not add up");
  EXPECT_FALSE(fs::exists(folder / "LOG6.log"));
}

TEST_F(Download, RefusesNamesAndLengthsItCannotUse) {
  // These names are empty, mean a folder, hold a path or drive separator, or hold the bar that
  // separates fields in a frame.
  for (const char* name : {"", ".", "..", "../x.log", "a/b.log", "a\\b.log", "c:x.log", "a|b.log"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(session.RequestFile(folder, name));
    EXPECT_EQ(session.state(), DownloadSession::Failed);
  }
  EXPECT_FALSE(session.sizeAnnounced("100"));  // nothing was asked for
  for (const char* size : {"-1", "x", ""}) {
    // The request is repeated for each bad size because the last one left the session Failed; a
    // new request starts it afresh.
    session.RequestFile(folder, "LOG4.log");
    EXPECT_FALSE(session.sizeAnnounced(size));
    EXPECT_EQ(session.state(), DownloadSession::Failed);
  }
}

TEST_F(Download, AFileThatCannotBeWrittenFails) {
  // A folder that isn't empty stands where the file should go, so it can neither be opened for
  // writing nor be removed by a plain remove.
  fs::create_directories(folder / "LOG5.log" / "inside");
  session.RequestFile(folder, "LOG5.log");
  session.sizeAnnounced("3");
  EXPECT_FALSE(session.WriteBlock("abc"));
  EXPECT_EQ(session.state(), DownloadSession::Failed);
  EXPECT_EQ(session.error(), "it cannot be written");
}

// The 1500 bytes go out as 1024 and 476. An offset equal to the size gives a bare "z", the empty
// block at the end, while 1501 or text that isn't a number gets no answer.
TEST(Firmware, ServesOnlyTheChosenFile) {
  testsupport::TestEnvironment env;
  std::string file(1500, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i);
  const auto path = env.writeFile("fw/NV0200.bv1", file).string();
  FirmwareServer server;
  EXPECT_EQ(server.fileRequested(path), "$80|0#");  // nothing chosen yet
  server.setFirmwarePath(path);
  // An empty path gets no answer at all, unlike a wrong path, which is answered with size 0.
  EXPECT_EQ(server.fileRequested(""), std::nullopt);
  EXPECT_EQ(server.fileRequested(path), "$80|1500#");
  EXPECT_EQ(server.SendBlock("0"), "z" + file.substr(0, 1024));
  EXPECT_EQ(server.SendBlock("1024"), "z" + file.substr(1024));
  EXPECT_EQ(server.SendBlock("1500"), "z");
  EXPECT_EQ(server.SendBlock("1501"), std::nullopt);
  EXPECT_EQ(server.SendBlock("x"), std::nullopt);
  // A real neighbour file, the same name in other case and the path with a line feed: the match
  // must be exact.
  for (const std::string& other : {env.writeFile("fw/other.bv1", "x").string(),
                                   fs::path(path).parent_path().string() + "/nv0200.BV1", path + "\n"}) {
    SCOPED_TRACE(other);
    EXPECT_EQ(server.fileRequested(other), "$80|0#");
    // The chosen file was being served just before, so the bare "z" shows that a refused request
    // also ends the earlier one.
    EXPECT_EQ(server.SendBlock("0"), "z");
  }
}

}  // namespace
