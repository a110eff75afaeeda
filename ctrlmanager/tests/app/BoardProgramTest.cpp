// Torvane against the TWarden program in board mode, started as a child
// process the way a technician plays the board by hand.
#include <QListWidget>
#include <QProcess>
#include <filesystem>

#include "ctrlmanager/tests/app/ManagerFixture.h"
#include "testsupport/RefusingPort.h"

namespace ctrlmanager::testing {
namespace {

namespace fs = std::filesystem;

TEST_F(ManagerTest, TheBoardProgramServesItsFolderOfPackedLogs) {
  // Longer than one block of 1024 bytes, so the download takes several requests.
  env.writeFile("board/LOG1.log", std::string(3000, 'a'));
  env.writeFile("board/LOG2.log", "two");
  // One port for each of the board's two links; they go to the program as "host,office,seed", and
  // the manager below is aimed at the first with the same seed.
  const auto ports = testsupport::freeLoopbackPorts(2);
  const std::uint16_t host = ports[0], office = ports[1];
  QProcess program;
  program.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  program.start(qEnvironmentVariable("TW_BIN_DIR") + "/TWarden",
                {"--board", QString::fromStdString((env.root() / "board").string()), "--firmware", "1.5",
                 "--no-version", QString("%1,%2,1234567").arg(host).arg(office)});
  ASSERT_TRUE(program.waitForStarted());
  // Also ends when the program exits early; without a line to read, the next check then fails.
  ASSERT_TRUE(pumpUntil([&] { return program.canReadLine() || program.state() != QProcess::Running; }));
  ASSERT_TRUE(program.readLine().startsWith("TWarden listening"));

  aimAt(host, 1234567);
  window->cmdConnect->click();
  ASSERT_TRUE(pumpUntil([&] { return window->lstFiles->count() == 2; }));
  // The program was given firmware 1.5, but --no-version keeps it out of the network reply, so the
  // window has no version to show.
  EXPECT_EQ(window->txtFW->text(), "Unknown") << "an older board's reply ends with the identity";
  EXPECT_FALSE(window->NewBoard);

  fs::create_directories(env.root() / "downloads");
  window->optDL->click();
  window->lstFiles->item(0)->setSelected(true);
  answerFileDialog(QString::fromStdString((env.root() / "downloads").string()), {"LOG1.log"});
  window->cmdDownload->click();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"File downloaded!"}));
  EXPECT_EQ(testsupport::TestEnvironment::readFile(env.root() / "downloads" / "LOG1.log"), std::string(3000, 'a'));

  program.write("quit\n");
  program.closeWriteChannel();
  // A program that has not quit within three seconds is killed, so it does not outlive the test.
  if (!program.waitForFinished(3000)) program.kill();
}

}  // namespace
}  // namespace ctrlmanager::testing
