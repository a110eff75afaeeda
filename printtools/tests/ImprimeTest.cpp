/*
 * Runs the program Imprime on a ticket file and a parameter file and compares the bytes or drawing
 * records that reach its outputs. On a raw port a copy is the drawer sequence, the ticket in DOS
 * codes, the feed lines and the cut; on the system printer it is a document of positioned texts.
 * The tests write PARAMIMP.TMP and TEMPTICK.TMP before the run. The table of raw cases shares one
 * program folder, so its loop undoes what a case may leave behind.
 */
#include <functional>

#include "printtools/tests/ToolFixture.h"
#include "testsupport/PseudoTerminal.h"

using namespace printtools::testing;
namespace fs = std::filesystem;

namespace {

// A ticket with characters that Converdos turns into DOS codes.
const std::string kTicket = crlf({"BAR CENTRAL", "Mesa 4  N\xBA 12",
                                  "1 Ca\xF1"
                                  "a     1,50"});
// The same ticket after conversion: \xBA becomes \xA7 and \xF1 becomes \xA4. The literal is split
// after the escape because the following a would be read as one more hexadecimal digit.
const std::string kTicketDos = crlf({"BAR CENTRAL", "Mesa 4  N\xA7 12",
                                     "1 Ca\xA4"
                                     "a     1,50"});
const std::string kDrawer("\x1b\x70\x00\x19\xfa", 5);  // lines 26-30
// The explicit length keeps the three NUL bytes at the end.
const std::string kCut("\x1d\x56\x00\x00\x00", 5);     // lines 11-15
// A feed is a line of three blanks, not an empty line.
const std::string kFeed = "   \r\n";

class ImprimeTest : public ToolFixture {};

struct RawCase {
  const char* name;
  // Called before PARAMIMP.TMP is written, so it can change the parameters as well as put files in
  // the program folder.
  std::function<void(TicketParams&, ImprimeTest&)> prepare;
  std::string lpt1;  // what the parallel port receives
};

TEST_F(ImprimeTest, TicketsReachTheParallelPortByteForByte) {
  const RawCase cases[] = {
      {"two copies, drawer first, two feed lines, cut",
       [](TicketParams& p, ImprimeTest&) {
         p.copies = "2";
         p.feeds = "2";
         p.cut = "S";
         p.drawerWithTicket = "S";
       },
       [] {
         // The drawer sequence has a line end of its own, the cut has none. The drawer is opened
         // again with the second copy, because the whole block repeats.
         const std::string copy = kDrawer + "\r\n" + kTicketDos + kFeed + kFeed + kCut;
         return copy + copy;
       }()},
      {"drawer only for a capital S; cut for a small s too",
       [](TicketParams& p, ImprimeTest&) {
         // The two switches differ: a small s asks for the cut but leaves the drawer shut.
         p.drawerWithTicket = "s";
         p.cut = "s";
       },
       kTicketDos + kFeed + kCut},
      {"blank copies and feeds 0 mean one of each",
       [](TicketParams& p, ImprimeTest&) {
         p.copies = "   ";
         p.feeds = "0";
       },
       kTicketDos + kFeed},
      {"copies 2.5 round to 2, halves to even", [](TicketParams& p, ImprimeTest&) { p.copies = "2.5"; },
       kTicketDos + kFeed + kTicketDos + kFeed},
      {"a port text in lower case is no port", [](TicketParams& p, ImprimeTest&) { p.port = "lpt1"; }, "untouched"},
      {"PuertoImpresora replaces line 1 whole",
       [](TicketParams& p, ImprimeTest& t) {
         // COM1 from the parameters must not be used, nor the second line of the override. The
         // lower-case file name is found as well as the mixed-case one in the next test.
         p.port = "COM1";
         t.programFile("puertoimpresora", "LPT1\r\nCOM2\r\n");
       },
       kTicketDos + kFeed},
      {"blanks and tabs after a device name are dropped, as Windows drops them",
       [](TicketParams&, ImprimeTest& t) { t.programFile("puertoimpresora", "LPT1 \t \r\n"); }, kTicketDos + kFeed},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    env_.writeFile("spool/lpt1", "untouched");
    // An override left by an earlier case would redirect the cases after it, so it goes before
    // prepare runs.
    fs::remove(env_.programFolder() / "puertoimpresora");
    TicketParams p;
    c.prepare(p, *this);
    programFile("PARAMIMP.TMP", paramImpTicket(p));
    programFile("TEMPTICK.TMP", kTicket);
    const auto run = runProgram("Imprime");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(lpt1(), c.lpt1);
  }
}

TEST_F(ImprimeTest, ANetworkPathFromPuertoImpresoraIsWrittenAsAFile) {
  const fs::path tickets = share("caja", "tickets");
  programFile("PARAMIMP.TMP", paramImpTicket({}));
  programFile("TEMPTICK.TMP", kTicket);
  programFile("PuertoImpresora", "\\\\CAJA\\TICKETS");
  const auto run = runProgram("Imprime");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // A shared file gets the same bytes as the parallel port, with CR LF line ends.
  EXPECT_EQ(testsupport::TestEnvironment::readFile(tickets), kTicketDos + kFeed);
  EXPECT_EQ(lpt1(), "");
}

TEST_F(ImprimeTest, TheSerialPortGetsLinesEndedByLfAndBareSequences) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com1", pty.slavePath());
  TicketParams p;
  p.port = "COM12";  // the fourth character alone: port 1
  p.feeds = "2";
  p.cut = "S";
  p.drawerWithTicket = "S";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  programFile("TEMPTICK.TMP", kTicket);
  const auto run = runProgram("Imprime");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Unlike on the parallel port, no line end follows the drawer sequence, and the feed lines end
  // in LF as the ticket lines do.
  const std::string expected = kDrawer +
                               lf({"BAR CENTRAL", "Mesa 4  N\xA7 12",
                                   "1 Ca\xA4"
                                   "a     1,50",
                                   "   ", "   "}) +
                               kCut;
  EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(ImprimeTest, TheSystemPrinterGetsTheLogoFontLinesAndSixtyTwipsBelowEachLine) {
  picture("LogoT.BMP", 40, 20);  // 600 x 300 twips
  TicketParams p;
  p.port = "LPT1";  // and the system printer as well
  p.direct = "N";
  p.numImpre = "1";
  p.bold = "S";
  p.size = "10";
  p.drawerWithTicket = "S";  // never on the system printer
  p.cut = "S";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  // The second line asks for Arial at size 14 with three blanks before the text. Below the logo
  // the texts start at 300; a line of size 10 takes 230 + 60 = 290 and puts the next at 590, the
  // one of size 14 takes 322 + 60 = 382 and leads to 972, and 290 more gives 1262 for the feed
  // line.
  programFile("TEMPTICK.TMP", crlf({"Mesa 4", "##Arial<14|03*TOTAL 12,50", "Gracias, se\xF1or"}));
  const auto run = runProgram("Imprime");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // A line of size s is 23 s twips high; 60 twips more below each ticket line.
  EXPECT_EQ(recorded("Tickets"),
            "document Tickets\n"
            "picture 0 0 600 300|LogoT.BMP\n"
            "font Courier New|10|1\ntext 0 300|Mesa 4\n"
            "font Arial|14|1\ntext 0 590|   TOTAL 12,50\n"
            "font Courier New|10|1\ntext 0 972|Gracias, señor\n"
            "text 0 1262|   \n"
            "end\n");
  // The raw port gets the font line as plain text, marks included, together with the drawer
  // sequence and the cut that the system printer does not get.
  EXPECT_EQ(lpt1(),
            kDrawer + "\r\n" + crlf({"Mesa 4", "##Arial<14|03*TOTAL 12,50", "Gracias, se\xA4or"}) + kFeed + kCut);
}

TEST_F(ImprimeTest, WithoutASizeAFontLineSizeStaysAndAFirstLineIsPlainText) {
  TicketParams p;
  p.port = "";
  p.direct = "n";
  programFile("PARAMIMP.TMP", paramImpTicket(p));
  // The first line is printed as it stands, in Courier New 10. The second prints an empty text in
  // Arial 14, and the third returns to Courier New but keeps size 14. The steps are therefore 290,
  // then 382 twice: 0, 290, 672, 1054.
  programFile("TEMPTICK.TMP", crlf({"##Arial<12|00*uno", "##Arial<14|00*", "dos"}));
  const auto run = runProgram("Imprime");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  EXPECT_EQ(recorded("Caja"),
            "document Caja\n"
            "font Courier New|10|0\ntext 0 0|##Arial<12|00*uno\n"
            "font Arial|14|0\ntext 0 290|\n"
            "font Courier New|14|0\ntext 0 672|dos\n"
            "text 0 1054|   \n"
            "end\n");
}

}  // namespace
