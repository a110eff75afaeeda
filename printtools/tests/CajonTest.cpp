/*
 * Runs the program cajon on a prepared program folder and compares what arrives at its outputs:
 * the captured parallel port, a shared file, a pseudo terminal in place of a serial port, and the
 * record of the system printer. The parameters must be in PARAMIMP.TMP before the run, since the
 * tool reads its settings from there. One table covers the choice of output; the other tests cover
 * the port override and the serial port.
 */
#include <functional>

#include "printtools/tests/ToolFixture.h"
#include "testsupport/PseudoTerminal.h"

using namespace printtools::testing;
namespace fs = std::filesystem;

namespace {

// The length is given because the third byte is a NUL, where a string built from the literal alone
// would end.
const std::string kDrawer("\x1b\x70\x00\x32\xfa", 5);  // lines 6-10: 27, 112, 0, 50, 250

class CajonTest : public ToolFixture {};

TEST_F(CajonTest, TheDrawerSequenceReachesEachChosenOutput) {
  struct Case {
    const char* name;
    std::function<void(TicketParams&, CajonTest&)> prepare;
    std::string lpt1;
    std::string printed;  // what the system printer "Tickets" recorded
  };
  const Case cases[] = {
      {"the five bytes, the NUL included, and nothing else", [](TicketParams&, CajonTest&) {}, kDrawer, ""},
      {"a drawer not in use gets nothing", [](TicketParams& p, CajonTest&) { p.drawerInUse = "X"; }, "untouched", ""},
      {"a small s is in use too", [](TicketParams& p, CajonTest&) { p.drawerInUse = "s"; }, kDrawer, ""},
      {"a ticket port of its own does not count",
       [](TicketParams& p, CajonTest&) {
         // The drawer's port is empty, so nothing may be sent although the ticket port names LPT1.
         p.drawerPort = "";
         p.port = "LPT1";
       },
       "untouched", ""},
      {"through the port and the printer's driver, in its drawer font",
       [](TicketParams& p, CajonTest& t) {
         p.drawerThroughSystem = "N";
         p.drawerNumImpre = "1";
         t.printerFonts("Tickets", "Arial\nfontcontrol\ncontrol\n");
       },
       kDrawer, "document Tickets\nfont fontcontrol|10|0\ntext 0 0|A\nend\n"},
      {"a driver without a drawer font prints a plain A",
       [](TicketParams& p, CajonTest& t) {
         p.drawerThroughSystem = "n";
         p.drawerNumImpre = "1";
         p.drawerPort = "";
         // Control with a capital is not taken for a drawer font, so the A comes out in Arial.
         t.printerFonts("Tickets", "Control\nArial\n");
       },
       "untouched", "document Tickets\nfont Arial|10|0\ntext 0 0|A\nend\n"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A port that is not written keeps this text; one that is written must hold the new bytes
    // alone.
    env_.writeFile("spool/lpt1", "untouched");
    // The record of an earlier case would otherwise be read as output of this one.
    fs::remove(env_.root() / "printers" / "Tickets.txt");
    TicketParams p;
    p.lineCount = 23;  // all that cajon reads
    c.prepare(p, *this);
    programFile("PARAMIMP.TMP", paramImpTicket(p));
    const auto run = runProgram("cajon");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(lpt1(), c.lpt1);
    EXPECT_EQ(recorded("Tickets"), c.printed);
  }
}

TEST_F(CajonTest, PuertoCajonReplacesLine21WithANetworkPath) {
  // The share is made in lower case and named in capitals below: the path must match without
  // regard to case.
  const auto share = this->share("caja", "cajon");
  TicketParams p;
  p.drawerPort = "LPT1";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  programFile("PUERTOCAJON", "\\\\CAJA\\CAJON");
  const auto run = runProgram("cajon");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(testsupport::TestEnvironment::readFile(share), kDrawer);
  // The override takes the place of LPT1 and does not add a second output.
  EXPECT_EQ(lpt1(), "");
}

TEST_F(CajonTest, TheSerialPortGetsTheBareSequence) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com4", pty.slavePath());
  TicketParams p;
  p.drawerPort = "COM4";
  p.drawerSerial = "19200,n,8,1";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  const auto run = runProgram("cajon");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(pty.read(kDrawer.size()), kDrawer);
}

}  // namespace
