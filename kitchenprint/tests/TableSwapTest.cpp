/*
 * Runs the table swap notice against a point of sale filled by each test and compares the exact
 * output on a port, a serial line and a system printer. Three tests start the built program as a
 * child, which finds its devices through the test environment; the last calls it in process, so
 * that its message boxes can be read.
 */
#include <gtest/gtest.h>

#include <cstdlib>

#include "kitchenprint/core/TableSwap.h"
#include "kitchenprint/tests/ChildProgram.h"
#include "kitchenprint/tests/PointOfSale.h"
#include "kitchenprint/tests/RecordingHost.h"
#include "platform/printing/PrinterList.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;
namespace fs = std::filesystem;
using testsupport::TestEnvironment;

namespace {

// The texts for the change from 12 1 to 3 2 at 21:40. Seven spaces centre the 26 characters of the
// title over the 40 of the rule.
const std::string kTitle = "       CAMBIO DE MESA A LAS 21:40",
                  kRule(40, '-'), kBefore = "<< ORIGEN  = 12 1", kAfter = ">> DESTINO = 3 2";

class TableSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt1_ = env_.writeFile("spool/lpt1", "");
    env_.mapDevice("lpt1", lpt1_);
  }
  // The variable is set in the test's own process and would otherwise reach the tests that follow.
  void TearDown() override { unsetenv(platform::printing::kFilePrintersVariable); }
  // Yes is -1 and no is 0 in these fields. The port keeps its default, which the first test finds
  // to be lpt1.
  Centre notified(int code) {
    Centre c;
    c.code = code;
    c.notify = -1;
    return c;
  }

  // The folder must exist before the point of sale is built from it, so env_ stays declared ahead
  // of pv_.
  TestEnvironment env_;
  fs::path lpt1_;
  PointOfSale pv_{env_.programFolder()};
};

TEST_F(TableSwapTest, ANoticeOnAPortWithFeedsAndNothingElse) {
  Centre c = notified(1);
  c.feedBefore = 2;
  c.feedAfter = 3;
  pv_.addCentre(c);
  Centre silent = notified(2);
  silent.notify = 0;
  silent.port = "C:\\CALLADO.TXT";
  pv_.addCentre(silent);
  Centre notPrinting = notified(3);
  notPrinting.print = 0;
  notPrinting.port = "C:\\CALLADO.TXT";
  pv_.addCentre(notPrinting);
  // Two changes are waiting, but just the first is announced.
  pv_.addTableChange("2026-12-15 21:40:00", 12, 1, 3, 2);
  pv_.addTableChange("2026-12-15 22:00:00", 5, 1, 6, 1);
  const std::string expected =
      "\r\n\r\n" + kTitle + "\r\n" + kRule + "\r\n" + kBefore + "\r\n" + kAfter + "\r\n\r\n\r\n\r\n";
  // The file holds one notice after the second run too, not two.
  for (int run = 0; run < 2; ++run) {  // the change stays and is announced again
    const ChildResult r = runProgram("TableSwap");
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    EXPECT_EQ(TestEnvironment::readFile(lpt1_), expected);
  }
  EXPECT_FALSE(fs::exists(env_.driveC() / "CALLADO.TXT"));
  EXPECT_EQ(pv_.rows(pv_.transi(), "Transit_Notifica_TableSwap").size(), 2u);
}

TEST_F(TableSwapTest, SerialNoticeWithSequencesAndANullByte) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com1", pty.slavePath());
  Centre c = notified(1);
  c.port = "COM1";
  c.doubleHeight = c.cut = -1;
  // The null entry is skipped while the zeros are sent, so five entries give the four bytes 1b 6d
  // 00 00.
  c.cutSequence = {27, Value(), 109, 0, 0};
  c.feedAfter = 1;
  pv_.addCentre(c);
  pv_.addTableChange("2026-12-15 21:40:00", 12, 1, 3, 2);
  const ChildResult r = runProgram("TableSwap");
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  // The lengths are given because a literal would otherwise end at its first zero byte. Lines end
  // in \n here, not in \r\n as on lpt1.
  const std::string expected = std::string("\x1b\x21\x10\0\0\n", 6) + kTitle + "\n" + kRule + "\n" + kBefore + "\n" +
                               kAfter + "\n\n" + std::string("\x1b\x21\0\0\0\n", 6) + std::string("\x1b\x6d\0\0\n", 5);
  EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(TableSwapTest, SystemPrinterByNumberAndANullTime) {
  env_.writeFile("printers/printers", "Barra\nCocina\n");
  setenv(platform::printing::kFilePrintersVariable, (env_.root() / "printers").c_str(), 1);
  Centre c = notified(1);
  c.direct = 0;
  c.font = "Courier New";
  c.feedBefore = 2;
  c.buzzer = -1;
  pv_.addCentre(c);
  // Without a printer number the notice goes to Barra, the first in the list.
  pv_.execute(pv_.datos(), "UPDATE [Centros de preparación] SET NumImpre=NULL");
  pv_.addTableChange(Value(), 12, 1, 3, Value());
  const ChildResult r = runProgram("TableSwap");
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  // Null values print as nothing and the text around them stays. Lines are 230 apart from 0, so
  // the two feeds before the notice leave no gap.
  EXPECT_EQ(TestEnvironment::readFile(env_.root() / "printers" / "Barra.txt"),
            "document Barra\nfont Courier New|10|0\ntext 0 0|       CAMBIO DE MESA A LAS \ntext 0 230|" + kRule +
                "\ntext 0 460|" + kBefore + "\ntext 0 690|>> DESTINO = 3 \nend\n");
}

TEST_F(TableSwapTest, NoChangeNoPrintAndFailuresAreShown) {
  pv_.addCentre(notified(1));
  fs::remove(pv_.datosFile());  // not needed when there is nothing to announce
  RecordingHost quiet;
  EXPECT_EQ(runTableSwap(quiet), 0);
  EXPECT_TRUE(quiet.messages.empty());
  EXPECT_EQ(TestEnvironment::readFile(lpt1_), "");

  pv_.addTableChange("2026-12-15 21:40:00", 12, 1, 3, 2);
  RecordingHost host;
  EXPECT_EQ(runTableSwap(host), 1);
  ASSERT_EQ(host.messages.size(), 1u);
  // Finding the text at position 0 makes this a test of how the message begins.
  EXPECT_EQ(host.messages[0].rfind("Error 3024,(", 0), 0u) << host.messages[0];
}

}  // namespace
