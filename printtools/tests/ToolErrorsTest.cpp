/*
 * Drives the four printing tools, Imprime, ListPrint, InvoicePrint and cajon, into their failures
 * and checks the message, the exit code and the bytes that had reached the port by then. Each case
 * writes PARAMIMP.TMP and the work file into the program folder, with one thing spoiled, and then
 * runs the tool. The first tests call the tool's function with a RecordingHost, which keeps its
 * messages, sleeps and traces. The later ones run the built program and read the box from its
 * stderr, some of them with printers that are gone, stalled or leave during the job. Port, folder
 * and mapped devices are shared by the cases of a test, so the loops reset what a case could leave
 * behind.
 */
#include <functional>

#include "printtools/core/Cajon.h"
#include "printtools/core/Imprime.h"
#include "printtools/core/InvoicePrint.h"
#include "printtools/core/ListPrint.h"
#include "printtools/tests/RecordingHost.h"
#include "printtools/tests/ToolFixture.h"
#include "testsupport/LeavingPrinter.h"
#include "testsupport/StalledPrinter.h"

using namespace printtools;
using namespace printtools::testing;
namespace fs = std::filesystem;

namespace {

class ToolErrorsTest : public ToolFixture {};

using Tool = int (*)(ToolHost&);

// One failure of one tool. prepare runs on an emptied program folder and has to write the files
// the tool needs. The lpt1 value also dates the failure: "untouched" means that it came before the
// port was opened, an empty text that the port was open but nothing had been written.
struct Case {
  const char* name;
  Tool tool;
  const char* title;
  std::function<void(ToolErrorsTest&)> prepare;
  const char* message;
  std::string lpt1 = "untouched";  // what reached the port before the failure
};

// Gives the default ticket parameters after change has altered them. The test of change is needed
// because calling an empty std::function throws.
TicketParams ticket(const std::function<void(TicketParams&)>& change = {}) {
  TicketParams p;
  if (change) change(p);
  return p;
}

// Writes the parameters and a work file of one line. An empty work name leaves the work file out,
// for cajon, which prints none, and for the cases where the tool must miss it.
void files(ToolErrorsTest& t, const TicketParams& p, const char* work = "TEMPTICK.TMP") {
  t.programFile("PARAMIMP.TMP", paramImpTicket(p));
  if (*work) t.programFile(work, crlf({"linea"}));
}

TEST_F(ToolErrorsTest, TheFirstFailureShowsOneMessageTitledWithTheTool) {
  const Case cases[] = {
      {"no PARAMIMP.TMP", runImprime, "Imprime", [](auto& t) { t.programFile("TEMPTICK.TMP", "x\r\n"); }, "Error 53"},
      {"a PARAMIMP.TMP of 31 lines", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.lineCount = 31; })); }, "Error 62"},
      {"line 25 with nothing from column 13", runImprime, "Imprime",
       [](auto& t) {
         files(t, ticket([](auto& p) {
                 p.replaced = {{
                     24,
                     "Retardo.....",
                 }};
               }));
       },
       "Error 13"},
      {"line 25 shorter than its column", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) {
                             // One character less than the case above: with 11 the line ends
                             // before column 12, and the error is 5 instead of 13.
                             p.replaced = {{24, "Retardo...."}};
                           })); }, "Error 5"},
      {"line 25 that is no number", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.delay = "100 ms"; })); }, "Error 13"},
      {"a cut code above 255", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.cutCodes[2] = "256"; })); }, "Error 5"},
      {"a drawer code below 0", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.drawerCodes[4] = "-1"; })); }, "Error 5"},
      {"a size that is no number", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.size = "x1"; })); }, "Error 13"},
      {"an empty PuertoImpresora", runImprime, "Imprime",
       [](auto& t) {
         files(t, ticket());
         // The parameters name a good port, but a PuertoImpresora that exists is read in any case,
         // and an empty one fails with error 62.
         t.programFile("PuertoImpresora", "");
       },
       "Error 62"},
      {"no ticket after the drawer was opened", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.drawerWithTicket = "S"; }), ""); }, "Error 53",
       std::string("\x1b\x70\x00\x19\xfa\r\n", 7)},
      {"an empty ticket", runImprime, "Imprime",
       [](auto& t) {
         // The ticket exists but has no first line to read. The port is opened before that
         // reading, so it is left empty and not "untouched".
         files(t, ticket(), "");
         t.programFile("TEMPTICK.TMP", "");
       },
       "Error 62", ""},
      {"a port that is there but refuses to be written", runImprime, "Imprime",
       [](auto& t) {
         // A folder in the device's place exists but cannot be opened for writing. That gives the
         // message about the printer, while a port with no device behind it, as LPT3 in the next
         // case, gives error 53.
         fs::create_directories(t.env_.root() / "off");
         t.env_.mapDevice("lpt2", t.env_.root() / "off");
         files(t, ticket([](auto& p) { p.port = "LPT2"; }));
       },
       "Impresora desconectada ó sin papel"},
      {"a port that is not there", runImprime, "Imprime",
       [](auto& t) { files(t, ticket([](auto& p) { p.port = "LPT3"; })); }, "Error 53"},
      {"a printer number beyond the list", runImprime, "Imprime",
       [](auto& t) {
         // An empty port and direct "N" send the ticket to the system printer. The fixture has two
         // printers, numbered 0 and 1, so 2 is the first number beyond the list.
         files(t, ticket([](auto& p) {
                 p.port = "";
                 p.direct = "N";
                 p.numImpre = "2";
               }));
       },
       "Error 9"},
      {"a font line without <", runImprime, "Imprime",
       [](auto& t) {
         files(t, ticket([](auto& p) {
                 p.port = "";
                 p.direct = "N";
               }));
         // The first line is plain text, so the failure comes from the font line that follows it.
         // Here the < is missing and the error is 5; in the next case the | is missing and it is
         // 13.
         t.programFile("TEMPTICK.TMP", crlf({"uno", "##Arial 12|00*dos"}));
       },
       "Error 5"},
      {"a font line without |", runImprime, "Imprime",
       [](auto& t) {
         files(t, ticket([](auto& p) {
                 p.port = "";
                 p.direct = "N";
               }));
         t.programFile("TEMPTICK.TMP", crlf({"uno", "##Arial<12*dos"}));
       },
       "Error 13"},
      {"a negative list margin", runListPrint, "ListPrint",
       [](auto& t) {
         files(t, ticket(), "TEMPLIST.TMP");
         // The margin is read before the port is opened: in the three margin cases the port stays
         // "untouched". The file may also be absent, as in the case of the missing list, which
         // gets as far as opening the port.
         t.programFile("MargenList.TXT", "-2");
       },
       "Error 5"},
      {"a margin that no page can hold", runListPrint, "ListPrint",
       [](auto& t) {
         files(t, ticket(), "TEMPLIST.TMP");
         t.programFile("MargenList.TXT", "200000");
       },
       "Error 5"},
      {"an empty margin file", runListPrint, "ListPrint",
       [](auto& t) {
         files(t, ticket(), "TEMPLIST.TMP");
         // Blanks and a line end count as no value, so the error is 62, as for an empty file, and
         // not 13.
         t.programFile("MargenList.TXT", "  \r\n");
       },
       "Error 62"},
      {"no list after the port was opened", runListPrint, "ListPrint", [](auto& t) { files(t, ticket(), ""); },
       "Error 53", ""},
      {"an invoice size that is no number", runInvoicePrint, "InvoicePrint",
       [](auto& t) {
         // A size of blanks fails like a text that is no number, whereas the default " 0", with
         // one blank before its digit, is accepted.
         InvoiceParams p;
         p.size = "  ";
         t.programFile("PARAMIMP.TMP", paramImpFactura(p));
         t.programFile("TEMPTICK.TMP", "x\r\n");
       },
       "Error 13"},
      {"no invoice after the first start of page", runInvoicePrint, "InvoicePrint",
       [](auto& t) { t.programFile("PARAMIMP.TMP", paramImpFactura({})); }, "Error 53",
       std::string("\x1b\x40\0\0\0\r\n", 7)},
      {"a drawer file of 22 lines", runCajon, "cajon",
       [](auto& t) { files(t, ticket([](auto& p) { p.lineCount = 22; }), ""); }, "Error 62"},
      {"a drawer code above 255", runCajon, "cajon",
       [](auto& t) { files(t, ticket([](auto& p) { p.drawerOnly[0] = "300"; }), ""); }, "Error 5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Files such as PuertoImpresora or MargenList.TXT change what a tool does just by being there,
    // so none may stay for the next case.
    for (const auto& entry : fs::directory_iterator(env_.programFolder())) fs::remove(entry.path());
    env_.writeFile("spool/lpt1", "untouched");
    c.prepare(*this);
    RecordingHost host(env_.programFolder());
    EXPECT_EQ(c.tool(host), 1);
    // Stops the test here if there is no message, since the next lines read the first one.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, c.title);
    EXPECT_EQ(host.messages[0].second, c.message);
    EXPECT_EQ(lpt1(), c.lpt1);
  }
}

TEST_F(ToolErrorsTest, TheDelayFollowsEachDrawerOpening) {
  struct DelayCase {
    const char* drawer;
    const char* delay;
    std::vector<std::uint32_t> sleeps;
  };
  // Two copies open the drawer twice, so a delay of 150 gives two sleeps. Zero and negative delays
  // give no sleep and no error, and a small "s" does not open the drawer, so nothing is waited
  // for.
  const DelayCase cases[] = {{"S", "150", {150, 150}}, {"S", "0", {}}, {"S", "-5", {}}, {"s", "150", {}}};
  for (const auto& c : cases) {
    TicketParams p;
    p.copies = "2";
    p.drawerWithTicket = c.drawer;
    p.delay = c.delay;
    files(*this, p);
    RecordingHost host(env_.programFolder());
    EXPECT_EQ(runImprime(host), 0);
    EXPECT_EQ(host.sleeps, c.sleeps) << c.drawer << " " << c.delay;
  }
}

TEST_F(ToolErrorsTest, NoOutputChosenPrintsNothingAndLeavesATrace) {
  // PRN is not taken for a port and no system printer is chosen, so no output is left. The tool
  // still counts this as success, and its trace quotes the port text.
  files(*this, ticket([](auto& p) { p.port = "PRN"; }));
  RecordingHost host(env_.programFolder());
  EXPECT_EQ(runImprime(host), 0);
  EXPECT_TRUE(host.messages.empty());
  ASSERT_EQ(host.traces.size(), 1u);
  EXPECT_NE(host.traces[0].find("\"PRN\""), std::string::npos) << host.traces[0];
  EXPECT_EQ(lpt1(), "");
}

}  // namespace

namespace {

// The programs themselves, run from outside with their one box answered.
TEST_F(ToolErrorsTest, ProgramsRunUnattendedShowTheirBoxAndEnd) {
  struct ProgramCase {
    const char* program;
    std::function<void(ToolErrorsTest&)> prepare;
    const char* box;
    std::string lpt1 = "untouched";
  };
  const ProgramCase cases[] = {
      {"Imprime", [](auto& t) { t.programFile("TEMPTICK.TMP", "x\r\n"); }, "title=\"Imprime\" text=\"Error 53\""},
      {"ListPrint",
       [](auto& t) {
         fs::create_directories(t.env_.root() / "off");
         t.env_.mapDevice("lpt2", t.env_.root() / "off");
         files(t, ticket([](auto& p) { p.port = "LPT2"; }), "TEMPLIST.TMP");
       },
       "title=\"ListPrint\" text=\"Impresora desconectada ó sin papel\""},
      {"InvoicePrint", [](auto& t) { t.programFile("PARAMIMP.TMP", paramImpFactura({})); },
       "title=\"InvoicePrint\" text=\"Error 53\"", std::string("\x1b\x40\0\0\0\r\n", 7)},
      {"cajon", [](auto& t) { files(t, ticket([](auto& p) { p.drawerOnly[1] = "999"; }), ""); },
       "title=\"cajon\" text=\"Error 5\""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    // The program reads the same folder as the test, so files of the case before would reach it
    // too.
    for (const auto& entry : fs::directory_iterator(env_.programFolder())) fs::remove(entry.path());
    env_.writeFile("spool/lpt1", "untouched");
    c.prepare(*this);
    answers("OK\n");
    const auto run = runProgram(c.program);
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    // The line has to show the title, the text and the answer together, which ties the message to
    // the one box of this program.
    EXPECT_NE(run.errors.find(std::string("msgbox: ") + c.box + " answer=OK"), std::string::npos) << run.errors;
    EXPECT_EQ(lpt1(), c.lpt1);
  }
}

}  // namespace

namespace {

// A ticket for a printer that is switched off or stops taking paper: the
// tool says so and ends; nothing is written into a file in its place.
TEST_F(ToolErrorsTest, APrinterThatIsGoneOrTakesNoDataIsReportedNeverAFile) {
  using testsupport::StalledPrinter;
  struct PrinterCase {
    const char* name;
    // The printer is handed back so that it lives as long as the case needs it; the case without a
    // device returns null.
    std::function<std::unique_ptr<StalledPrinter>(ToolErrorsTest&)> prepare;  // maps LPT2
    const char* box;
  };
  const auto stalled = [](StalledPrinter::Stall stall) {
    // stall is captured by value because the inner function is called later, when the parameter of
    // the outer one is gone.
    return [stall](ToolErrorsTest& t) {
      auto printer = std::make_unique<StalledPrinter>(t.env_.root() / "lp0", stall);
      t.env_.mapDevice("lpt2", printer->path());
      return printer;
    };
  };
  const PrinterCase cases[] = {
      {"a USB printer switched off: its device is gone, its folder is there",
       [](auto& t) {
         fs::create_directories(t.env_.root() / "usb");
         // The folder exists and lp0 does not, so an opening that creates missing files would
         // succeed here and leave a file in place of the printer.
         t.env_.mapDevice("lpt2", t.env_.root() / "usb" / "lp0");
         return nullptr;
       },
       "Error 53"},
      {"a printer that nobody reads", stalled(StalledPrinter::Stall::NoReader), "Impresora desconectada ó sin papel"},
      {"a printer that has stopped taking data", stalled(StalledPrinter::Stall::Full),
       "Impresora desconectada ó sin papel"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The cases share these paths, so the folder and the device of the case before are removed
    // first.
    fs::remove_all(env_.root() / "usb");
    fs::remove(env_.root() / "lp0");
    // Has to stay in scope until the program has ended; as a temporary the stalled printer would
    // be destroyed before the run.
    const auto printer = c.prepare(*this);
    files(*this, ticket([](auto& p) { p.port = "LPT2"; }));
    answers("OK\n");
    const auto run = runProgram("Imprime");
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string("msgbox: title=\"Imprime\" text=\"") + c.box + "\" answer=OK"),
              std::string::npos)
        << run.errors;
    EXPECT_FALSE(fs::exists(env_.root() / "usb" / "lp0"));
  }
}

}  // namespace

namespace {

// A printer that goes away in the middle of the job is a printer that is off:
// the tool says so and ends, and is never ended without a word.
TEST_F(ToolErrorsTest, APrinterThatGoesAwayMidJobIsReportedAsOff) {
  // 400 lines of 40 columns with CR LF make 16,800 bytes, enough for the printer to leave while
  // the tool is still sending.
  const std::vector<std::string> lines(400, "Una linea de ticket de cuarenta columnas");
  const std::pair<const char*, const char*> programs[] = {{"Imprime", "TEMPTICK.TMP"}, {"ListPrint", "TEMPLIST.TMP"}};
  for (const auto& [program, work] : programs) {
    SCOPED_TRACE(program);
    fs::remove(env_.root() / "lp0");
    testsupport::LeavingPrinter printer(env_.root() / "lp0", 100);
    env_.mapDevice("lpt2", printer.path());
    programFile("PARAMIMP.TMP", paramImpTicket(ticket([](auto& p) { p.port = "LPT2"; })));
    programFile(work, crlf(lines));
    answers("OK\n");
    const auto run = runProgram(program);
    // A program ended by a signal, as by writing to a pipe that nobody reads any more, would give
    // -3 here and no box.
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(std::string("msgbox: title=\"") + program +
                              "\" text=\"Impresora desconectada ó sin papel\" answer=OK"),
              std::string::npos)
        << run.errors;
    // Without this the test could pass on a printer that had failed for another reason and never
    // left.
    EXPECT_TRUE(printer.left());
  }
}

// The port files as Linux tools write them, a line feed after the port: the
// port prints, and no file is made of its name.
TEST_F(ToolErrorsTest, PortFilesWrittenOnLinuxNameTheirPort) {
  // The tickets and lists are expected with a line of three blanks after the text, from the one
  // line feed asked for in the parameters. cajon sends its codes 27, 112, 0, 50, 250 with no CR LF
  // after them, unlike the drawer opening of Imprime.
  struct PortCase {
    const char* program;
    const char* portFile;
    const char* work;
    std::string expected;
  };
  const PortCase cases[] = {
      {"Imprime", "PuertoImpresora", "TEMPTICK.TMP", crlf({"linea", "   "})},
      {"ListPrint", "PuertoImpresora", "TEMPLIST.TMP", crlf({"linea", "   "})},
      {"cajon", "PuertoCajon", "", std::string("\x1b\x70\0\x32\xfa", 5)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.program);
    for (const auto& entry : fs::directory_iterator(env_.programFolder())) fs::remove(entry.path());
    env_.writeFile("spool/lpt1", "");
    // The parameters name LPT9, which no device is mapped to, so output on LPT1 can only come from
    // the port file.
    files(*this, ticket([](auto& p) { p.port = p.drawerPort = "LPT9"; }), c.work);
    programFile(c.portFile, "LPT1\n");
    answers("");
    const auto run = runProgram(c.program);
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(lpt1(), c.expected);
    for (const auto& entry : fs::directory_iterator(env_.programFolder()))
      EXPECT_NE(entry.path().filename().string().rfind("LPT", 0), 0u) << entry.path();
  }
}

}  // namespace
