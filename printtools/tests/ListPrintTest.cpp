/*
 * Runs the program ListPrint on a list file and compares the parallel port, the serial port, a
 * shared file and the system printer. A list is printed once, with an optional left margin; feed
 * lines and the cut go to the raw outputs but not to the system printer. PARAMIMP.TMP and
 * TEMPLIST.TMP must be written before the run.
 */
#include "printtools/tests/ToolFixture.h"
#include "testsupport/PseudoTerminal.h"

using namespace printtools::testing;

namespace {

// The length keeps the NUL bytes at the end.
const std::string kCut("\x1d\x56\x00\x00\x00", 5);
const std::string kList = crlf({"CIERRE DE CAJA",
                                "Ca\xF1"
                                "as  12"});

class ListPrintTest : public ToolFixture {};

TEST_F(ListPrintTest, MarginFeedsAndCutOnThePortAndTheSystemPrinter) {
  // Four blanks go before each list line on both outputs, but not before the feed lines.
  programFile("MargenList.TXT", "4\r\n");
  TicketParams p;
  p.copies = "3";  // read, but a list prints once
  p.feeds = "2";
  p.cut = "S";
  p.direct = "N";
  p.bold = "S";
  p.size = "9";
  p.numImpre = "1";
  p.drawerWithTicket = "S";  // no drawer in a list
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  programFile("TEMPLIST.TMP", kList);
  const auto run = runProgram("ListPrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // On the parallel port the cut is followed by a line end.
  EXPECT_EQ(lpt1(), crlf({"    CIERRE DE CAJA",
                          "    Ca\xA4"
                          "as  12",
                          "   ", "   "}) +
                        kCut + "\r\n");
  // Lines of 9 points are 9 x 23 = 207 twips apart, with no extra space between them.
  EXPECT_EQ(recorded("Tickets"),
            "document Tickets\nfont Courier New|9|1\ntext 0 0|    CIERRE DE CAJA\ntext 0 207|    Cañas  12\nend\n");
}

TEST_F(ListPrintTest, TheSerialPortGetsTheCutWithoutALineEnd) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com3", pty.slavePath());
  TicketParams p;
  p.port = "COM3";
  p.cut = "S";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  programFile("TEMPLIST.TMP", kList);
  const auto run = runProgram("ListPrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Without a number of feeds set by the test, one feed line comes before the cut.
  const std::string expected = lf({"CIERRE DE CAJA",
                                   "Ca\xA4"
                                   "as  12",
                                   "   "}) +
                               kCut;
  EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(ListPrintTest, ANetworkPathFromPuertoImpresora) {
  const auto share = this->share("caja", "listas");
  TicketParams p;
  p.port = "COM1";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  programFile("TEMPLIST.TMP", kList);
  // The line end is not part of the path, and COM1 from the parameters is not used.
  programFile("PuertoImpresora", "\\\\CAJA\\LISTAS\r\n");
  const auto run = runProgram("ListPrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(testsupport::TestEnvironment::readFile(share), crlf({"CIERRE DE CAJA",
                                                                 "Ca\xA4"
                                                                 "as  12",
                                                                 "   "}));
}

}  // namespace
