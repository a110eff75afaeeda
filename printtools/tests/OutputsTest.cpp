/*
 * Runs printOnEachOutput in the test process and then looks at what a parallel port, a share and
 * the system printer Tickets have received. The two callbacks write one copy each, the first raw
 * to the port or share, the second through the system printer, and both go through the same
 * CanalImpresora. The return value, the error, the contents of the outputs and the traces together
 * show which outputs were opened and where the job stopped.
 */
#include "printtools/core/Outputs.h"

#include "printtools/tests/RecordingHost.h"
#include "printtools/tests/ToolFixture.h"

using namespace printtools;
using namespace printtools::testing;
namespace fs = std::filesystem;
using printchannel::ChannelKind;

namespace {

class OutputsTest : public ToolFixture {};

// One line a copy, on whatever the sequence has opened; where the raw copy
// fails it fails as a printer out of paper does.
TEST_F(OutputsTest, EachChosenOutputGetsEveryCopyAndTheFirstFailureStopsTheRest) {
  const std::string job = "document Tickets\nfont Courier New|10|0\ntext 0 0|copia\nend\n";
  // In lpt1, "untouched" means the port was never opened. An empty text means it was opened, which
  // empties the spool file, but no copy was written; that is what the case with rawFails expects.
  struct Case {
    const char* name;
    Outputs outputs;
    bool rawFails = false;
    std::string lpt1 = "untouched";  // what the parallel port holds afterwards
    std::string share{};             // what \\CAJA\TICKETS holds afterwards
    std::string printed{};           // what the system printer "Tickets" recorded
    bool traced = false;             // the line that says nothing was sent
  };
  const Case cases[] = {
      {.name = "two copies through one opening of the port, a print job each",
       .outputs = {.portText = "LPT1", .systemPrinter = true, .numImpre = 1, .fontName = "Courier New", .copies = 2},
       .lpt1 = "copia\r\ncopia\r\n",
       .printed = job + job},
      {.name = "a share is a port path where the tool takes it for one",
       .outputs = {.portText = "\\\\CAJA\\TICKETS"},
       .share = "copia\r\n"},
      {.name = "and no kind at all where it does not",
       .outputs = {.portText = "\\\\CAJA\\TICKETS", .sharesArePorts = false},
       .traced = true},
      {.name = "a port text in lower case is no port", .outputs = {.portText = "lpt1"}, .traced = true},
      {.name = "without a font the printer keeps its own",
       .outputs = {.systemPrinter = true, .numImpre = 1},
       .printed = "document Tickets\nfont Arial|10|0\ntext 0 0|copia\nend\n"},
      {.name = "a port that fails leaves the system printer alone",
       .outputs = {.portText = "LPT1", .systemPrinter = true, .numImpre = 1, .fontName = "Courier New"},
       .rawFails = true,
       .lpt1 = ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The spool file, the share and the recording of Tickets outlive a case, so they are reset
    // here; otherwise the jobs of one case would count in the next.
    env_.writeFile("spool/lpt1", "untouched");
    fs::remove_all(env_.dosDevices() / "unc");
    const fs::path share = this->share("caja", "tickets");
    fs::remove(env_.root() / "printers" / "Tickets.txt");
    RecordingHost host(env_.programFolder());
    printchannel::CanalImpresora canal;
    RunTimeError error;
    const bool done = printOnEachOutput(
        "Prueba", host, canal, c.outputs,
        [&](ChannelKind tipo, RunTimeError& e) {
          if (!c.rawFails) return canal.EscribirLinea(tipo, "copia", e);
          e = platform::errors::runTimeError(platform::errors::kPathFileAccess);
          return false;
        },
        [&](RunTimeError& e) { return canal.EscribirLinea(ChannelKind::ImpresoraSistema, "copia", e); }, error);
    EXPECT_EQ(done, !c.rawFails);
    if (c.rawFails) {
      EXPECT_EQ(error.number, platform::errors::kPathFileAccess);
    }
    // canal is still alive here, so the copies must have reached the outputs when
    // printOnEachOutput returns, not when the channel is destroyed.
    EXPECT_EQ(lpt1(), c.lpt1);
    EXPECT_EQ(testsupport::TestEnvironment::readFile(share), c.share);
    EXPECT_EQ(recorded("Tickets"), c.printed);
    EXPECT_EQ(host.traces.size(), c.traced ? 1u : 0u);
  }
}

}  // namespace
