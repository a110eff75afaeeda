/*
 * Runs KOTPRINT against databases, devices and folders made for the test and compares what reaches
 * the ports, which boxes appear and which rows remain. The tests store centres and lines, map a
 * device to a file, pipe or pseudo-terminal, then start the real program as a child process or
 * call runKotprint with a host that records messages, sleeps and reports. A line passes from
 * Comancenpre to the work table TransiComancenpre and leaves that once printed, so the row counts
 * of the two tables tell how far a run came. Environment variables have to be set before a child
 * starts, as it inherits them at that moment.
 */
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <thread>

#include "kitchenprint/core/Kotprint.h"
#include "kitchenprint/tests/ChildProgram.h"
#include "kitchenprint/tests/PointOfSale.h"
#include "kitchenprint/tests/RecordingHost.h"
#include "platform/forms/MessageBox.h"
#include "platform/printing/PrinterList.h"
#include "testsupport/Eventually.h"
#include "testsupport/FifoEnds.h"
#include "testsupport/LeavingPrinter.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/StalledPrinter.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;
namespace fs = std::filesystem;
using testsupport::TestEnvironment;

namespace {

// The last line gets its CR LF too, as a ticket ends with one: crlf({"a", "b"}) gives
// "a\r\nb\r\n".
std::string crlf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
std::string sp(size_t n) { return std::string(n, ' '); }
// The search resumes one character after the last hit, so overlapping hits count as well: "aa" is
// found twice in "aaa". Callers close a dish number with a blank or a full stop where it could
// otherwise be found inside a longer one.
size_t count(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// Pending lines of the first centre, one for each dish from 1 to n, stored at once.
void addDishes(PointOfSale& pv, int n, const std::function<std::string(int)>& dish) {
  platform::jet::RunTimeError error;
  // One transaction holds the n inserts, so they reach the file together. A failed ASSERT here
  // ends this helper alone; the calling test goes on with the failure recorded.
  ASSERT_TRUE(pv.datos().beginTrans(error)) << error.description;
  for (int i = 1; i <= n; ++i) {
    Line l;
    l.description = dish(i);
    pv.addLine(l);
  }
  ASSERT_TRUE(pv.datos().commitTrans(error)) << error.description;
}

// What a printer's pipe holds, read without waiting.
void readPrinted(int reader, std::string& printed) {
  char buffer[4096];
  // The loop ends on 0, when no writer has the pipe open, and on -1, which a non-blocking
  // descriptor returns while the pipe is empty. With a blocking descriptor it would hang as long
  // as a writer stayed idle.
  for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) printed.append(buffer, size_t(n));
}

// The explicit length 5 keeps the NUL bytes: built from the literal alone, kOn would stop after
// three bytes and kOff after two.
const std::string kOn("\x1b\x21\x10\0\0", 5), kOff("\x1b\x21\0\0\0", 5), kBuzzer("\x1b\x42\x03\x02\0", 5),
    kCut("\x1b\x6d\0\0\0", 5);
// Both are 40 columns wide: 5 for units, 24 for the dish, 5 for the time and 3 for the waiter make
// 37, and the three blanks between them make 40.
const std::string kHeaderA = "Unid. Comanda" + sp(18) + "Hora  Ca.",
                  kRuleA = "===== " + std::string(24, '=') + " ===== ===";

// Gives a test its own folder tree and an empty file behind LPT1. env_ has to stay declared before
// pv_, because members are built in that order and pv_ takes its folder from env_.
class KotprintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt1_ = env_.writeFile("spool/lpt1", "");
    env_.mapDevice("lpt1", lpt1_);
  }
  // The variable belongs to the whole test process, so a test that sets it would otherwise send
  // the system-printer output of later tests to a folder of its own.
  void TearDown() override { unsetenv(platform::printing::kFilePrintersVariable); }
  std::string lpt1() { return TestEnvironment::readFile(lpt1_); }
  // Lines that have not been moved yet; together with inWorkTable() it tells a run that failed
  // before the move from one that failed while printing.
  size_t pending() { return pv_.rows(pv_.datos(), "Comancenpre").size(); }
  size_t inWorkTable() { return pv_.rows(pv_.transi(), "TransiComancenpre").size(); }

  TestEnvironment env_;
  fs::path lpt1_;
  PointOfSale pv_{env_.programFolder()};
};

// ---- the real program, one case per layout and channel ----

struct Case {
  const char* name;
  // Stores the centres, lines and extra files of a case before the program starts, in the case's
  // own environment rather than the fixture's.
  std::function<void(PointOfSale&, TestEnvironment&)> prepare;
  QStringList arguments;
  std::vector<std::pair<fs::path, std::string>> expected;  // file under the test root -> bytes
};

// Each case gets a fresh environment, runs KOTPRINT as a child and compares whole files, so a
// stray blank or line end fails it. Both tables must be empty afterwards, since a line that has
// printed has left them.
TEST_F(KotprintTest, TicketsReachTheirPortsByteForByte) {
  // The 24th character is the ú, which takes two bytes in UTF-8: cutting at 24 bytes would split
  // it, while the expected ticket has it whole, as the single byte \xfa.
  const std::string dish30 = "Ensalada templada de atún y tomate";  // cut at 24 characters
  // The expected accents are single bytes. Some literals are split right after the escape because
  // a hex escape takes in the hex digits that follow: without the split, the `a` after \xed would
  // become part of the number.
  const std::vector<Case> cases = {
      {"layout A: double height, buzzer, feeds and cut",
       [&](PointOfSale& pv, TestEnvironment&) {
         Centre c;
         // Any value but 0 turns these on. The double-height sequence opens the ticket and its
         // counterpart closes it, each with a line end of its own, as the buzzer and the cut have.
         // feedBefore 1 adds one line of three blanks to the one that opens a block, and feedAfter
         // 2 puts two before the cut.
         c.doubleHeight = c.buzzer = c.cut = -1;
         c.feedAfter = 2;
         c.feedBefore = 1;
         pv.addCentre(c);
         Line l;
         l.description = dish30;
         l.units = 2;
         pv.addLine(l);
       },
       {},
       {{"spool/lpt1", kOn + "\r\n" + kBuzzer + "\r\n" +
                           crlf({"   ", "   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA,
                                 "    2 Ensalada templada de at\xfa 13:05   7", "   ", "   "}) +
                           kCut + "\r\n" + kOff + "\r\n"}}},
      {"layout B: waiter names, diners, courses and two blocks",
       [](PointOfSale& pv, TestEnvironment&) {
         // The tickets expected in these cases show what the three arguments switch: no time,
         // rooms by name, waiter names. Here the third alone is on, so the code column goes and
         // the dish column grows from 24 to 28.
         pv.setConfiguration(0, 0, -1);
         pv.addCentre(Centre{});
         // The waiter line is cut at 40 columns: "  CAM: " takes 7, which leaves 33 characters of
         // the name, the last of them the blank after "y". Waiter 8 has a Null name and prints as
         // an empty one.
         pv.addWaiter(7, "Ana María Fernández de la Peña y Gómez-Rodríguez");
         pv.addWaiter(8, Value());
         Line l;
         l.description = "Sopa";
         l.course = 1;
         l.diners = 4;
         pv.addLine(l);
         // The same Line is stored again with a few fields changed, so course 1 and the 4 diners
         // carry over. The change of waiter alone opens a second block with its own header,
         // although room and table are the same.
         l.description = "Pan";
         l.waiter = 8;
         l.time = Value();
         pv.addLine(l);
         l.description = "Vino";
         // Waiter and table stay the same, so the new course adds its heading inside the current
         // block instead of starting another.
         l.course = 2;
         pv.addLine(l);
       },
       {},
       {{"spool/lpt1", crlf({"   ",
                             "SALON: 1   MESA: 12",
                             "       4 Comensales",
                             "  CAM: Ana Mar\xed"
                             "a Fern\xe1"
                             "ndez de la Pe\xf1"
                             "a y ",
                             "",
                             "Unid. Comanda" + sp(22) + "Hora",
                             "===== " + std::string(28, '=') + " =====",
                             sp(13) + "** PRIMEROS **",
                             "    1 Sopa" + sp(24) + " 13:05",
                             "   ",
                             "SALON: 1   MESA: 12",
                             "       4 Comensales",
                             "  CAM: ",
                             "",
                             "Unid. Comanda" + sp(22) + "Hora",
                             "===== " + std::string(28, '=') + " =====",
                             sp(13) + "** PRIMEROS **",
                             "    1 Pan" + sp(25) + " " + sp(5),
                             sp(13) + "** SEGUNDOS **",
                             "    1 Vino" + sp(24) + " " + sp(5)})}}},
      {"layout C: no time, units with decimals, an order without a table",
       [](PointOfSale& pv, TestEnvironment&) {
         pv.setConfiguration(-1, 0, 0);
         pv.addCentre(Centre{});
         Line l;
         // Without a table the header shows the order number from the command line, 25. The units
         // 1.5 print as "  1,5" with a decimal comma, and waiter 1234 keeps its last three digits,
         // " 234", in a column of three.
         l.table = 0;
         l.units = 1.5;
         l.waiter = 1234;
         l.description = "Caña";
         l.course = 6;
         pv.addLine(l);
       },
       {"25"},
       {{"spool/lpt1", crlf({"   ", "Pedido n\xba 25", "Unid. Comanda" + sp(18) + "Ca.",
                             "===== " + std::string(24, '=') + " ===", sp(14) + "** SEXTOS **",
                             "  1,5 Ca\xf1"
                             "a" +
                                 sp(20) + " 234"})}}},
      {"layout D: rooms by name, and one that is missing",
       [](PointOfSale& pv, TestEnvironment&) {
         // The 1 switches waiter names on just as -1 does, so the setting is tested for not being
         // 0. Waiter 7 is not stored in this case, which leaves the name after "CAM:" empty.
         pv.setConfiguration(-1, -1, 1);
         pv.addCentre(Centre{});
         pv.addRoom(1, "Terraza");
         Line l;
         l.description = "Tarta";
         pv.addLine(l);
         // Room 2 has no row in Salones, so its name is left blank, and the change of room starts
         // a new block.
         l.room = 2;
         pv.addLine(l);
       },
       {"0"},
       {{"spool/lpt1",
         crlf({"   ", "SALON: Terraza    MESA: 12", "  CAM: ", "", "Unid. Comanda", "===== " + std::string(28, '='),
               "    1 Tarta" + sp(23), "   ", "SALON:      MESA: 12", "  CAM: ", "", "Unid. Comanda",
               "===== " + std::string(28, '='), "    1 Tarta" + sp(23)})}}},
      {"repetition to another centre with a Null in its cut, and lines left in the work table",
       [](PointOfSale& pv, TestEnvironment&) {
         Centre kitchen;
         // The copy for centre 2 is made when a line moves to the work table. That is why the Flan
         // appears in both outputs, while the Entrecot, stored in the work table directly, prints
         // at centre 1 alone.
         kitchen.repeat[0] = "2";
         pv.addCentre(kitchen);
         Centre bar;
         bar.code = 2;
         bar.description = "Barra";
         bar.port = "C:\\BARRA.TXT";
         bar.cut = -1;
         // The Null adds no byte, so four of the five values go out, 1b 6d 00 00, and the CR LF
         // brings the expected tail to 6 bytes.
         bar.cutSequence = {27, Value(), 109, 0, 0};
         pv.addCentre(bar);
         Line l;
         l.description = "Entrecot";
         l.table = 5;
         pv.addLine(l, true);  // from a run that stopped before printing it
         l.description = "Flan";
         l.table = 12;
         pv.addLine(l);
       },
       {},
       {{"spool/lpt1", crlf({"   ", "SALON: 1   MESA: 5", kHeaderA, kRuleA, "    1 Entrecot" + sp(16) + " 13:05   7",
                             "   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Flan" + sp(20) + " 13:05   7"})},
        {"drive_c/BARRA.TXT",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Flan" + sp(20) + " 13:05   7"}) +
             std::string("\x1b\x6d\0\0\r\n", 6)}}},
      {"the centre's port file",
       [](PointOfSale& pv, TestEnvironment& env) {
         pv.addCentre(Centre{});
         // The file bears the centre's description, in another case, and its first line replaces
         // the port stored with the centre. LPT1 on the second line is not used, so the spool file
         // has to stay empty.
         env.writeFile("program/COCINA", "C:\\COMANDAS.TXT\r\nLPT1\r\n");
         pv.addLine(Line{});
       },
       {},
       {{"spool/lpt1", ""},
        {"drive_c/COMANDAS.TXT",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"})}}},
      {"blanks and tabs after a device name are dropped, as Windows drops them",
       [](PointOfSale& pv, TestEnvironment&) {
         Centre c;
         c.port = "LPT1 \t ";
         pv.addCentre(c);
         pv.addLine(Line{});
       },
       {},
       {{"spool/lpt1",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"})}}},
      {"a port file outside the folder does not count",
       [](PointOfSale& pv, TestEnvironment& env) {
         Centre c;
         // Joined to the program folder, this description leads to the file `fuera` one level up,
         // which exists and names another port. The ticket still goes to LPT1, so that file was
         // not followed.
         c.description = "../fuera";
         pv.addCentre(c);
         env.writeFile("fuera", "C:\\FUERA.TXT\r\n");
         pv.addLine(Line{});
       },
       {},
       {{"spool/lpt1",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"})}}},
      {"waiters and rooms from the server folder",
       [](PointOfSale& pv, TestEnvironment& env) {
         pv.setConfiguration(0, -1, -1);
         pv.addCentre(Centre{});
         // The same codes are stored here and on the server with other names, so the printed names
         // show which database was read. The folder is made first, to give the second PointOfSale
         // a place for its files.
         pv.addWaiter(7, "Local");
         pv.addRoom(1, "Local");
         fs::create_directories(env.driveC() / "Servidor");
         PointOfSale server(env.driveC() / "Servidor");
         server.addWaiter(7, "Marta");
         server.addRoom(1, "Comedor");
         // The path is the first of two comma-separated values, with blanks before it, quotes
         // around it and a backslash at its end. Its upper case still finds the folder `Servidor`.
         env.writeFile("program/RutaServidor", "  \"C:\\SERVIDOR\\\",2026\r\n");
         pv.addLine(Line{});
       },
       {},
       {{"spool/lpt1", crlf({"   ", "SALON: Comedor    MESA: 12", "  CAM: Marta", "", "Unid. Comanda" + sp(22) + "Hora",
                             "===== " + std::string(28, '=') + " =====", "    1 Ensalada" + sp(20) + " 13:05"})}}},
  };
  for (const auto& case_ : cases) {
    SCOPED_TRACE(case_.name);
    // These locals hide nothing of the fixture but replace its use: a file or row left by one case
    // cannot reach the next.
    TestEnvironment env;
    const fs::path lpt1 = env.writeFile("spool/lpt1", "");
    env.mapDevice("lpt1", lpt1);
    PointOfSale pv(env.programFolder());
    case_.prepare(pv, env);
    const ChildResult r = runProgram("KOTPRINT", case_.arguments);
    ASSERT_EQ(r.exitCode, 0) << r.standardError;
    // The paths are relative to the test root, so a case can name spool files and files on drive C
    // alike. An expected empty text shows that the port was left alone.
    for (const auto& [file, bytes] : case_.expected)
      EXPECT_EQ(TestEnvironment::readFile(env.root() / file), bytes) << file;
    EXPECT_TRUE(pv.rows(pv.datos(), "Comancenpre").empty());
    EXPECT_TRUE(pv.rows(pv.transi(), "TransiComancenpre").empty());
  }
}

// A serial ticket ends its lines with LF alone and has no line end between the cut and the
// sequence that switches double height off, unlike the ticket for LPT1. The program writes to the
// slave side of the pseudo-terminal and the test reads the other side.
TEST_F(KotprintTest, SerialPortTicketEndsLinesWithLineFeeds) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com12", pty.slavePath());
  Centre c;
  c.port = "COM12";
  c.doubleHeight = c.cut = -1;
  c.feedAfter = 1;
  pv_.addCentre(c);
  pv_.addLine(Line{});
  const ChildResult r = runProgram("KOTPRINT");
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  const std::string expected = kOn + "\n" + "   \nSALON: 1   MESA: 12\n" + kHeaderA + "\n" + kRuleA + "\n" +
                               "    1 Ensalada" + sp(16) + " 13:05   7\n   \n" + kCut + kOff + "\n";
  EXPECT_EQ(pty.read(expected.size()), expected);
  EXPECT_EQ(inWorkTable(), 0u);
}

// With no port and direct at 0 the ticket becomes a document for the named printer. Its seven
// lines lie 230 units apart, from 0 to 6 x 230 = 1380: the opening blank line, header, column
// heading, rule, dish and two feed lines.
TEST_F(KotprintTest, SystemPrinterTicketGoesToTheFilePrinter) {
  env_.writeFile("printers/printers", "Barra\nCocina\n");
  setenv(platform::printing::kFilePrintersVariable, (env_.root() / "printers").c_str(), 1);
  Centre c;
  c.port = "";
  c.direct = 0;
  c.printer = "Cocina";
  c.font = "Courier New";
  c.feedAfter = 2;
  c.doubleHeight = c.cut = -1;  // no sequences go to a system printer
  pv_.addCentre(c);
  pv_.addLine(Line{});
  const ChildResult r = runProgram("KOTPRINT");
  ASSERT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(TestEnvironment::readFile(env_.root() / "printers" / "Cocina.txt"),
            "document Cocina\nfont Courier New|10|0\ntext 0 0|   \ntext 0 230|SALON: 1   MESA: 12\n"
            "text 0 460|" +
                kHeaderA + "\ntext 0 690|" + kRuleA + "\ntext 0 920|    1 Ensalada" + sp(16) +
                " 13:05   7\ntext 0 1150|   \ntext 0 1380|   \nend\n");
  // The list also names Barra; a file for it would mean that the ticket had gone to the wrong
  // printer as well.
  EXPECT_FALSE(fs::exists(env_.root() / "printers" / "Barra.txt"));
  EXPECT_EQ(inWorkTable(), 0u);
}

// ---- errors, in process so that the test's host answers the boxes ----

// A second centre, whose tickets go to a file.
Centre barra() {
  Centre c;
  c.code = 2;
  c.description = "Barra";
  c.port = "C:\\BARRA.TXT";
  return c;
}

// What a default Line prints at a default Centre. It is built from kHeaderA and kRuleA, so it has
// to stay below them: globals of one source file are initialised in the order they are written.
const std::string kEnsaladaTicket =
    crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"});

TEST_F(KotprintTest, APrinterThatIsOffIsReportedAndTriedAgain) {
  // A directory cannot be opened for writing, and that failure stands here for a printer that is
  // switched off.
  fs::create_directories(env_.root() / "off");
  env_.mapDevice("lpt1", env_.root() / "off");
  pv_.addCentre(Centre{});
  pv_.addLine(Line{});
  RecordingHost host;
  // The callback already finds the current message in the list, so the device is put back during
  // the second box and the third attempt prints. The ticket must come out once, with nothing from
  // the failed attempts.
  host.onMessage = [&] {
    if (host.messages.size() == 2) env_.mapDevice("lpt1", lpt1_);  // switched on after the second box
  };
  EXPECT_EQ(runKotprint("", host), 0);
  EXPECT_EQ(host.messages, std::vector<std::string>(2, "Impresora Cocina desconectada ó sin papel"));
  EXPECT_EQ(lpt1(), kEnsaladaTicket);
  EXPECT_EQ(inWorkTable(), 0u);
}

// A printer that runs out of paper in the middle of a line has taken part of
// it: once the paper is in again, the line goes on where it stopped.
TEST_F(KotprintTest, AfterTheBoxALineTakenInPartGoesOnWhereItStopped) {
  testsupport::PseudoTerminal pty;  // the printer: nobody reads it until the box
  {                                 // it takes the bytes as they are, without a terminal's line ends
    // The settings belong to the terminal, not to the descriptor, so they hold after the close
    // while the master side is open. In the default mode the terminal would turn each LF into CR
    // LF and spoil the byte comparison. O_NOCTTY keeps it from becoming the test's controlling
    // terminal.
    const int fd = ::open(pty.slavePath().c_str(), O_RDWR | O_NOCTTY | O_CLOEXEC);
    ASSERT_GE(fd, 0);
    termios t{};
    ASSERT_EQ(tcgetattr(fd, &t), 0);
    cfmakeraw(&t);
    ASSERT_EQ(tcsetattr(fd, TCSANOW, &t), 0);
    ::close(fd);
  }
  env_.mapDevice("lpt1", pty.slavePath());
  pv_.addCentre(Centre{});
  std::string expected = crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA});
  platform::jet::RunTimeError error;
  ASSERT_TRUE(pv_.transi().beginTrans(error)) << error.description;
  for (int i = 1; i <= 800; ++i) {  // more than the terminal holds
    Line l;
    // Adding 1000 and dropping the first digit pads the number: 7 gives 1007 and then "007". The
    // text is thus 9 characters long, and 15 blanks fill the dish column of 24.
    l.description = "Plato " + std::to_string(1000 + i).substr(1);
    pv_.addLine(l, true);
    // A dish line takes 42 bytes with its CR LF, so the 800 lines make 33,600 bytes. They share
    // one header because centre, room, table and waiter do not change.
    expected += crlf({"    1 " + l.description + sp(15) + " 13:05   7"});
  }
  ASSERT_TRUE(pv_.transi().commitTrans(error)) << error.description;
  std::string printed;
  std::thread paper;
  RecordingHost host;
  host.onMessage = [&] {
    // The thread starts at the first box and not again: assigning to a std::thread that is still
    // joinable ends the process.
    if (!paper.joinable()) paper = std::thread([&] { printed = pty.read(expected.size()); });
  };
  EXPECT_EQ(runKotprint("", host), 0);
  // The thread writes `printed`, so it has to be joined before the text is compared.
  if (paper.joinable()) paper.join();
  EXPECT_EQ(host.messages, std::vector<std::string>{"Impresora Cocina desconectada ó sin papel"});
  // The length is compared first. The contents go through EXPECT_TRUE, so a failure prints the
  // position of the first difference and not two texts of more than 33,000 bytes.
  EXPECT_EQ(printed.size(), expected.size());
  EXPECT_TRUE(printed == expected)
      << "the first difference at byte "
      << std::mismatch(printed.begin(), printed.end(), expected.begin(), expected.end()).first - printed.begin();
  EXPECT_EQ(inWorkTable(), 0u);
}

TEST_F(KotprintTest, WithNobodyToCloseTheBoxAPrinterThatIsOffEndsTheRun) {
  fs::create_directories(env_.root() / "off");
  env_.mapDevice("lpt1", env_.root() / "off");
  pv_.addCentre(Centre{});
  pv_.addLine(Line{});
  RecordingHost host;
  // With nobody to answer, the box is shown once and not repeated for ever: the general message
  // with error 75 follows, the run ends with 1 and the line stays in the work table.
  host.nobodyWatches = true;
  EXPECT_EQ(runKotprint("", host), 1);
  ASSERT_EQ(host.messages.size(), 2u);
  EXPECT_EQ(host.messages[0], "Impresora Cocina desconectada ó sin papel");
  // rfind with position 0 can match at the start alone, so a result of 0 means that the text
  // begins with this prefix.
  EXPECT_EQ(host.messages[1].rfind("Error 75,(", 0), 0u) << host.messages[1];
  EXPECT_EQ(inWorkTable(), 1u);
}

// A missing port is waited for without a box: ten sleeps of 250, then error 53. That differs from
// a device that is there but cannot be opened, which shows the box for the centre's printer.
TEST_F(KotprintTest, APortThatIsNotThereIsRetriedTenTimesInARun) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"no link", [&] { fs::remove(env_.dosDevices() / "lpt1"); }},
      {"a USB printer switched off: its device is gone, its folder is there",
       [&] {
         fs::create_directories(env_.root() / "usb");
         // The folder exists and the file does not, so an open that creates files would leave an
         // ordinary file here and seem to print. The test later makes sure that no such file was
         // made.
         env_.mapDevice("lpt1", env_.root() / "usb" / "lp0");
       }},
  };
  pv_.addCentre(Centre{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Empties the spool file, which still holds the ticket of the case before, so that the
    // comparison below sees this case alone.
    env_.writeFile("spool/lpt1", "");
    c.prepare();
    pv_.addLine(Line{});
    RecordingHost host;
    EXPECT_EQ(runKotprint("", host), 1);
    EXPECT_EQ(host.sleeps, std::vector<int>(10, 250));
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind("Error 53,(", 0), 0u) << host.messages[0];
    EXPECT_EQ(host.messages[0].back(), ')');
    // The line has left Comancenpre and waits, unprinted, in the work table.
    EXPECT_EQ(pending(), 0u);
    EXPECT_EQ(inWorkTable(), 1u);
    EXPECT_FALSE(fs::exists(env_.root() / "usb" / "lp0"));

    // The next run finds the port on its third try and prints it.
    RecordingHost next;
    // The sleep is already in the list when the callback runs. The device comes back during the
    // second sleep, so the third try finds it and no third sleep follows.
    next.onSleep = [&] {
      if (next.sleeps.size() == 2) env_.mapDevice("lpt1", lpt1_);
    };
    EXPECT_EQ(runKotprint("", next), 0);
    EXPECT_EQ(next.sleeps.size(), 2u);
    EXPECT_TRUE(next.messages.empty());
    EXPECT_EQ(lpt1(), kEnsaladaTicket);
    EXPECT_EQ(inWorkTable(), 0u);
  }
}

// A port file as Linux editors and `echo LPT1 > Cocina` write it: the port is
// the device, and the lines leave the tables only once they have printed.
// A port text that can name no port is refused before anything is written:
// no file is made of it and the lines wait.
TEST_F(KotprintTest, APortFileWrittenOnLinuxNamesItsPort) {
  struct Case {
    const char* portFile;
    bool prints;
  };
  // Blanks, a colon or a full stop after LPT1 still name the device. Other text after a tab, or a
  // question mark, gives error 52 and leaves the line in the work table.
  const Case cases[] = {
      {"LPT1\n", true}, {"LPT1 :\n", true}, {"LPT1.\n", true}, {"LPT1\tCocina\n", false}, {"LPT1?\r\n", false},
  };
  pv_.addCentre(Centre{});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.portFile);
    env_.writeFile("spool/lpt1", "");
    env_.writeFile("program/Cocina", c.portFile);
    pv_.addLine(Line{});
    RecordingHost host;
    EXPECT_EQ(runKotprint("", host), c.prints ? 0 : 1);
    EXPECT_EQ(pending(), 0u);
    if (c.prints) {
      // The text after << is evaluated on failure alone, when the list is not empty, so front()
      // does not run on an empty list.
      EXPECT_TRUE(host.messages.empty()) << host.messages.front();
      EXPECT_EQ(lpt1(), kEnsaladaTicket);
      EXPECT_EQ(inWorkTable(), 0u);
    } else {
      ASSERT_EQ(host.messages.size(), 1u);
      EXPECT_EQ(host.messages[0], "Error 52,(Nombre o número de archivo incorrecto)");
      EXPECT_EQ(lpt1(), "");
      EXPECT_EQ(inWorkTable(), 1u);
      // The refused line would otherwise still be there in the next case, which expects a single
      // row in the work table.
      pv_.execute(pv_.transi(), "DELETE FROM TransiComancenpre");
    }
    // Looks for an ordinary file named after the port, which is what opening the port text as a
    // relative path would have left in the program folder.
    for (const auto& entry : fs::directory_iterator(env_.programFolder()))
      EXPECT_NE(entry.path().filename().string().rfind("LPT", 0), 0u) << entry.path();
  }
}

TEST_F(KotprintTest, BadStartsEndWithTheGeneralMessage) {
  pv_.addCentre(Centre{});
  pv_.addLine(Line{});
  struct Case {
    const char* name;
    std::function<void()> prepare;
    std::string commandLine;
    std::string message;
  };
  // The order matters: the last case removes the transit database and nothing puts it back. 40000
  // is a number but lies above 32767, the largest 16-bit integer, hence an overflow and not a type
  // mismatch.
  const Case cases[] = {
      {"a command line that is not a number", [] {}, "doce", "Error 13,(No coinciden los tipos)"},
      {"a number that does not fit", [] {}, "40000", "Error 6,(Desbordamiento)"},
      {"no transit database", [&] { fs::remove(pv_.transiFile()); }, "", "Error 3024,("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.prepare();
    RecordingHost host;
    EXPECT_EQ(runKotprint(c.commandLine, host), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].rfind(c.message, 0), 0u) << host.messages[0];
    // These failures come before the move, so the one line stored above is still pending after
    // each case.
    EXPECT_EQ(pending(), 1u);
    EXPECT_EQ(lpt1(), "");
  }
}

// A centre's printer that takes no data shows that centre's box; once the
// printer takes data again, its ticket and the next centre's print.
TEST_F(KotprintTest, APrinterThatTakesNoDataIsReportedAndTheOtherCentresPrint) {
  using testsupport::StalledPrinter;
  // Both ways of stalling must look the same from outside: one box for the first centre, then its
  // ticket, then the ten lines of the second centre.
  const StalledPrinter::Stall stalls[] = {StalledPrinter::Stall::NoReader, StalledPrinter::Stall::Full};
  for (const auto stall : stalls) {
    SCOPED_TRACE(stall == StalledPrinter::Stall::NoReader ? "nobody reads it" : "it has stopped reading");
    TestEnvironment env;
    StalledPrinter printer(env.root() / "lp0", stall);
    env.mapDevice("lpt1", printer.path());
    PointOfSale pv(env.programFolder());
    pv.addCentre(Centre{});
    pv.addCentre(barra());
    pv.addLine(Line{});
    Line drink;
    drink.centre = 2;
    for (int i = 0; i < 10; ++i) pv.addLine(drink);
    // The file holds a single answer. A second box would find none left, so the run can end with 0
    // only if one box was enough.
    setenv("TW_MESSAGEBOX_ANSWERS", env.writeFile("answers", "OK\n").c_str(), 1);
    QProcess run;
    run.start(programPath("KOTPRINT"), {});
    std::string errors;
    // The child runs while the test plays the printer, in rounds of 20 ms for up to 30 s. The
    // printer resumes once the box shows up on standard error, not before, so the box must have
    // come from the stall.
    for (int waited = 0; !run.waitForFinished(20) && waited < 30000; waited += 20) {
      errors += run.readAllStandardError().toStdString();
      if (errors.find("msgbox:") != std::string::npos) printer.resume();  // paper is in again
      printer.printed();
    }
    unsetenv("TW_MESSAGEBOX_ANSWERS");
    if (run.state() != QProcess::NotRunning) {
      printer.resume();  // lets a run stuck on the printer go
      run.kill();
      run.waitForFinished();
    }
    errors += run.readAllStandardError().toStdString();
    EXPECT_EQ(run.exitCode(), 0) << errors;
    // Exactly one box, for the stalled centre; the ticket compared below is whole and not printed
    // twice.
    EXPECT_EQ(count(errors, "msgbox: title=\"KOTPRINT\" text=\"Impresora Cocina desconectada ó sin papel\""), 1u)
        << errors;
    EXPECT_EQ(printer.printed(), kEnsaladaTicket);
    EXPECT_EQ(count(TestEnvironment::readFile(env.driveC() / "BARRA.TXT"), "Ensalada"), 10u);
    EXPECT_TRUE(pv.rows(pv.transi(), "TransiComancenpre").empty());
  }
}

// A printer that goes away in the middle of a ticket (the bridge to a network
// printer drops): KOTPRINT says so, and however the run then ends, the lines
// that reached the printer have left the work table, so that the next run
// prints each dish once.
TEST_F(KotprintTest, APrinterThatGoesAwayMidTicketPrintsEachDishOnce) {
  struct Case {
    const char* name;
    const char* answers;  // the boxes' answers file; none: nobody can close a box
    int exitCode;
  };
  // An empty answers file and no file at all are different: the first ends the run with the status
  // for an unanswered box, the second with the general error status 1.
  const Case cases[] = {
      {"the answers run out at the box", "", platform::forms::kUnansweredExitStatus},
      {"nobody can close the box", nullptr, 1},
  };
  // Without these variables the child has no display to open, so its boxes are written to standard
  // error, where the test looks for them.
  const QStringList noDisplay = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  constexpr int kDishes = 225;
  const auto dish = [](int i) {
    const std::string number = std::to_string(1000 + i).substr(1);
    return "Plato " + number;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnvironment env;
    testsupport::LeavingPrinter printer(env.root() / "lp0", 200);
    env.mapDevice("lpt1", printer.path());
    PointOfSale pv(env.programFolder());
    pv.addCentre(Centre{});
    addDishes(pv, kDishes, dish);
    if (c.answers) setenv("TW_MESSAGEBOX_ANSWERS", env.writeFile("answers", c.answers).c_str(), 1);
    ChildResult r = runProgram("KOTPRINT", {}, noDisplay);
    unsetenv("TW_MESSAGEBOX_ANSWERS");
    EXPECT_EQ(r.exitCode, c.exitCode) << r.standardError;
    EXPECT_NE(r.standardError.find("Impresora Cocina desconectada ó sin papel"), std::string::npos) << r.standardError;
    EXPECT_TRUE(printer.left());
    const size_t waiting = pv.rows(pv.transi(), "TransiComancenpre").size();
    // Part of the ticket must have been recorded as printed and part not. With no rows or all 225
    // left, the run would not have been cut in the middle.
    EXPECT_GT(waiting, 0u);
    EXPECT_LT(waiting, size_t(kDishes));

    printer.comeBack();
    r = runProgram("KOTPRINT", {}, noDisplay);
    EXPECT_EQ(r.exitCode, 0) << r.standardError;
    const std::string printed = printer.printed();
    // The text covers both runs, so a dish missing here was lost between them and one found twice
    // had been printed without leaving the work table. The blank after the number closes it.
    for (int i = 1; i <= kDishes; ++i) EXPECT_EQ(count(printed, dish(i) + " "), 1u) << dish(i);
    EXPECT_TRUE(pv.rows(pv.transi(), "TransiComancenpre").empty());
  }
}

// ---- lines that cannot print ----

TEST_F(KotprintTest, WhatCanNeverPrintIsReportedAndLeftWhileTheRestPrints) {
  struct Case {
    const char* name;
    std::function<void(PointOfSale&)> spoil;  // spoils the line described "Malo"
    bool inWorkTable;                         // where the bad line is put and stays
    const char* reason;
  };
  // A work-table row copied from a centre set up without that column's value.
  const auto nullInWorkRow = [](const char* column) {
    // Returns a step that blanks one column of the bad row. The column name is captured by value,
    // as the returned function runs long after this call has ended.
    return [column](PointOfSale& pv) {
      pv.execute(pv.transi(),
                 std::string("UPDATE TransiComancenpre SET [") + column + "]=NULL WHERE [Descripción plato]='Malo'");
    };
  };
  const Case cases[] = {
      {"a pending line without a centre",
       [](PointOfSale& pv) {
         pv.execute(pv.datos(), "UPDATE Comancenpre SET Centro=NULL WHERE [Descripción plato]='Malo'");
       },
       false, "Error 94,("},
      {"a pending line of course 7",
       [](PointOfSale& pv) {
         pv.execute(pv.datos(), "UPDATE Comancenpre SET [Orden servicio]=7 WHERE [Descripción plato]='Malo'");
       },
       false, "Error 9,("},
      {"a pending line whose copy for another centre has a Null port",
       [](PointOfSale& pv) {
         // Centre 2 itself is in order, but the copy it asks for in centre 3 cannot be made. The
         // line then stays pending as a whole: BARRA.TXT is not written for centre 2 either.
         pv.execute(pv.datos(), "UPDATE [Centros de preparación] SET RepetirEnCentro=3 WHERE [Código]=2");
         pv.execute(pv.datos(), "UPDATE [Centros de preparación] SET [Puerto impresora]=NULL WHERE [Código]=3");
       },
       false, "Error 94,("},
      {"a work-table row of course 7",
       [](PointOfSale& pv) {
         pv.execute(pv.transi(), "UPDATE TransiComancenpre SET [Orden servicio]=7 WHERE [Descripción plato]='Malo'");
       },
       true, "Error 9,("},
      {"a work-table row without a centre",
       [](PointOfSale& pv) { pv.execute(pv.transi(), "UPDATE TransiComancenpre SET Centro=NULL"); }, true,
       "Error 94,(Uso no válido de Null (columna Centro))"},
      {"a work-table row without serial settings", nullInWorkRow("Parametros serie"), true,
       "Error 94,(Uso no válido de Null (columna Parametros serie))"},
      {"a work-table row without a font", nullInWorkRow("Fuente"), true,
       "Error 94,(Uso no válido de Null (columna Fuente))"},
      {"a work-table row without feed lines before", nullInWorkRow("AvancePrevioAImpresion"), true,
       "Error 94,(Uso no válido de Null (columna AvancePrevioAImpresion))"},
      {"a work-table row without feed lines after", nullInWorkRow("Nº líneas avance"), true,
       "Error 94,(Uso no válido de Null (columna Nº líneas avance))"},
      {"a centre whose double-height sequence is out of range",
       [](PointOfSale& pv) {
         // The value lies outside 0 to 255. The error belongs to the centre and not to the line,
         // so it turns up when the ticket is about to print and the line waits in the work table.
         pv.execute(pv.datos(), "UPDATE [Centros de preparación] SET [Secuencia DobleAltura 1]=300 WHERE [Código]=2");
       },
       true, "Error 5,("},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnvironment env;
    const fs::path lpt1 = env.writeFile("spool/lpt1", "");
    env.mapDevice("lpt1", lpt1);
    PointOfSale pv(env.programFolder());
    pv.addCentre(Centre{});
    const Centre other = barra();
    pv.addCentre(other);
    Centre third = other;
    third.code = 3;
    third.description = "Horno";
    pv.addCentre(third);
    Line bad;
    bad.centre = 2;
    bad.description = "Malo";
    // The bad line goes in before the good one, so the good ticket shows that a line which cannot
    // print does not hold up those behind it.
    pv.addLine(bad, c.inWorkTable);
    pv.addLine(Line{});
    // The spoiling comes after both lines are stored. A statement on the work table without WHERE
    // still touches the bad row alone, because the good line is pending at that moment.
    c.spoil(pv);
    for (int run = 0; run < 2; ++run) {  // the same again: nothing piles up, the good line is not printed twice
      RecordingHost host;
      EXPECT_EQ(runKotprint("", host), 0) << (host.messages.empty() ? "" : host.messages[0]);
      EXPECT_TRUE(host.messages.empty());
      // The problem goes to the reports and not to a box, and the run still ends with 0: a line
      // that cannot print must not stop the kitchen's other tickets.
      ASSERT_EQ(host.reports.size(), 1u);
      EXPECT_NE(host.reports[0].find(c.reason), std::string::npos) << host.reports[0];
      EXPECT_EQ(TestEnvironment::readFile(lpt1), kEnsaladaTicket);
      EXPECT_EQ(pv.rows(pv.datos(), "Comancenpre").size(), c.inWorkTable ? 0u : 1u);
      EXPECT_EQ(pv.rows(pv.transi(), "TransiComancenpre").size(), c.inWorkTable ? 1u : 0u);
      EXPECT_FALSE(fs::exists(env.driveC() / "BARRA.TXT"));
    }
  }
}

// Two lines for the same centre give one report, not two. They have moved to the work table and
// wait there until the centre gets a port that can be used.
TEST_F(KotprintTest, LinesWithNowhereToGoStayAndAreReported) {
  Centre c;
  c.port = "Impresora de cocina";  // neither port kind, and direct printing
  pv_.addCentre(c);
  pv_.addLine(Line{});
  pv_.addLine(Line{});
  RecordingHost host;
  EXPECT_EQ(runKotprint("", host), 0);
  EXPECT_TRUE(host.messages.empty());
  EXPECT_EQ(host.reports,
            std::vector<std::string>{"No hay impresora para el centro Cocina: sus comandas quedan pendientes"});
  EXPECT_EQ(pending(), 0u);
  EXPECT_EQ(inWorkTable(), 2u);
}

// ---- nothing lost, nothing twice ----

TEST_F(KotprintTest, SystemPrinterLinesLeaveOnlyOnceTheDocumentIsHandedOver) {
  const fs::path printers = env_.root() / "printers";
  env_.writeFile("printers/printers", "Cocina\n");
  setenv(platform::printing::kFilePrintersVariable, printers.c_str(), 1);
  // Writes to /dev/full fail with "no space left", so the document fails although its file can be
  // opened.
  fs::create_symlink("/dev/full", printers / "Cocina.txt");  // the spool's disk is full
  Centre c;
  c.port = "";
  c.direct = 0;
  c.printer = "Cocina";
  pv_.addCentre(c);
  pv_.addLine(Line{});
  pv_.addLine(Line{});
  RecordingHost host;
  EXPECT_EQ(runKotprint("", host), 1);
  ASSERT_EQ(host.messages.size(), 1u);
  EXPECT_EQ(host.messages[0].rfind("Error 482,(", 0), 0u) << host.messages[0];
  // Both rows are still there because neither may go before the document as a whole has been
  // handed over.
  EXPECT_EQ(inWorkTable(), 2u);

  // Removes the link, so that the next run makes an ordinary file. Both lines must then be in one
  // document.
  fs::remove(printers / "Cocina.txt");
  RecordingHost next;
  EXPECT_EQ(runKotprint("", next), 0);
  const std::string printed = TestEnvironment::readFile(printers / "Cocina.txt");
  EXPECT_EQ(count(printed, "Ensalada"), 2u) << printed;
  EXPECT_EQ(count(printed, "document Cocina"), 1u) << printed;
  EXPECT_EQ(inWorkTable(), 0u);
}

// Killed in the middle of a long ticket (a crash, or the system shutting
// down): the lines that the printer took before have left the work table, so
// the next run repeats few dishes, or none when KOTPRINT was asked to end.
TEST_F(KotprintTest, AKillInTheMiddleOfALongTicketRepeatsFewDishes) {
  struct Case {
    const char* name;
    int signal;
    size_t mostRepeated;  // dishes that may print twice
  };
  // SIGKILL leaves no chance to tidy up, so up to 32 dishes may print again. SIGTERM can be
  // caught, and there the limit is 0.
  const Case cases[] = {{"killed", SIGKILL, 32}, {"asked to end, as at shutdown", SIGTERM, 0}};
  constexpr int kDishes = 1500;
  constexpr size_t kLinesBeforeTheKill = 600;
  const auto dish = [](int i) { return "Plato " + std::to_string(10000 + i).substr(1) + " "; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnvironment env;
    const fs::path fifo = env.root() / "lp0";
    testsupport::makeFifo(fifo);
    env.mapDevice("lpt1", fifo);
    const int reader = testsupport::openFifoEnd(fifo, O_RDONLY);
    // fcntl returns the size it really set, hence the comparison. At 42 bytes a line the pipe
    // holds about 97 lines, so KOTPRINT cannot run far ahead of what the test has read.
    ASSERT_EQ(fcntl(reader, F_SETPIPE_SZ, 4096), 4096);  // the printer's buffer: a page
    std::string printed;
    const auto drain = [&] { readPrinted(reader, printed); };
    PointOfSale pv(env.programFolder());
    pv.addCentre(Centre{});
    addDishes(pv, kDishes, dish);

    QProcess first;
    first.start(programPath("KOTPRINT"), {});
    ASSERT_TRUE(first.waitForStarted());
    // The printer takes lines until it has the known number, then none: the
    // kill finds KOTPRINT in the middle of the ticket.
    EXPECT_TRUE(testsupport::eventually([&] {
      drain();
      return count(printed, "\r\n") >= kLinesBeforeTheKill;
    }));
    ASSERT_EQ(::kill(pid_t(first.processId()), c.signal), 0);
    while (!first.waitForFinished(20)) drain();  // the printer goes on taking what comes
    drain();
    // Both signals must end the process as a signal does and not as a normal exit; the exit code
    // then carries the signal's number.
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitCode(), c.signal);
    // Fewer lines than dishes shows that the signal did arrive in the middle of the ticket.
    // Otherwise the second run would prove nothing.
    EXPECT_LT(count(printed, " Plato "), size_t(kDishes));

    QProcess second;
    second.start(programPath("KOTPRINT"), {});
    while (!second.waitForFinished(20)) drain();
    drain();
    ::close(reader);
    EXPECT_EQ(second.exitCode(), 0) << second.readAllStandardError().toStdString();
    size_t repeated = 0;
    // The text holds the output of both runs. A count of 0 is a lost dish, 2 a repeated one, and a
    // third copy is not accepted for either signal.
    for (int i = 1; i <= kDishes; ++i) {
      const size_t n = count(printed, dish(i));
      EXPECT_GE(n, 1u) << dish(i);
      EXPECT_LE(n, 2u) << dish(i);
      repeated += n > 1;
    }
    EXPECT_LE(repeated, c.mostRepeated);
    EXPECT_TRUE(pv.rows(pv.transi(), "TransiComancenpre").empty());
  }
}

// Stopped while it moves the pending lines to the work table: by a crash,
// by the system shutting down or a Ctrl+C, or by a power cut (the files as
// the disk holds them at that moment, their journals with them). Each stop
// comes right after one step of the move's commit to disk. The next run
// prints every dish once, and none is lost. SQLite commits a database in
// WAL mode by itself: a stop between the two files' commits may then repeat
// the move's dishes, but it loses none.
TEST_F(KotprintTest, AStopWhileTheLinesMoveToTheWorkTableLeavesEachDishToPrintOnce) {
  struct Case {
    const char* name;
    bool datosInWal;
    const char* at;    // the step the first run stops after
    const char* by;    // KILL, TERM, INT, or "copy" for the power cut
    int signal;        // the first run ends by it
    int mostRepeated;  // dishes that may print twice
  };
  constexpr int kDishes = 200;
  const Case cases[] = {
      {"killed once the work table's file had committed", false, "unlink:PXTransi.MDB-journal", "KILL", SIGKILL, 0},
      {"killed with the work table's rows in its file", false, "sync:PXTransi.MDB", "KILL", SIGKILL, 0},
      {"killed with the pending lines' removal in their file", false, "sync:PXDatos.MDB", "KILL", SIGKILL, 0},
      {"asked to end there, as at shutdown", false, "unlink:PXTransi.MDB-journal", "TERM", SIGTERM, 0},
      {"interrupted there", false, "unlink:PXTransi.MDB-journal", "INT", SIGINT, 0},
      {"a power cut once the work table's file had committed", false, "unlink:PXTransi.MDB-journal", "copy", SIGKILL,
       0},
      {"a power cut with the work table's rows in its file", false, "sync:PXTransi.MDB", "copy", SIGKILL, 0},
      // A new WAL has its header written first, then what is committed.
      {"PXDatos in WAL mode, killed between the two files' commits", true, "sync:PXTransi.MDB-wal*2", "KILL", SIGKILL,
       kDishes},
      {"PXDatos in WAL mode, asked to end there", true, "sync:PXTransi.MDB-wal*2", "TERM", SIGTERM, 0},
      {"PXDatos in WAL mode, interrupted there", true, "sync:PXTransi.MDB-wal*2", "INT", SIGINT, 0},
      {"PXDatos in WAL mode, killed once the removal is in its WAL", true, "sync:PXDatos.MDB-wal*2", "KILL", SIGKILL,
       0},
      {"PXDatos in WAL mode, a power cut there", true, "sync:PXDatos.MDB-wal*2", "copy", SIGKILL, 0},
  };
  const auto dish = [](int i) { return " Plato " + std::to_string(1000 + i).substr(1) + " "; };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TestEnvironment env;
    const fs::path port = env.writeFile("spool/lpt1", "");
    env.mapDevice("lpt1", port);
    const fs::path folder = env.programFolder(), disk = env.root() / "disk";
    {
      // The inner block closes the databases before KOTPRINT starts, so the journals and commits
      // that follow are the program's own. WAL mode is stored in the database file and holds for
      // the program's connection too.
      PointOfSale pv(folder);
      pv.addCentre(Centre{});
      if (c.datosInWal) pv.execute(pv.datos(), "PRAGMA journal_mode = WAL");
      // dish() begins with the blank that separates the units from the dish on the ticket. The
      // stored text goes without it, and the search below uses it again.
      addDishes(pv, kDishes, [&](int i) { return dish(i).substr(1); });
    }

    QProcess first;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // The preloaded library gets the step to stop after and the way to stop through the TW_STOP
    // variables. They go into the first run's environment alone, so the second run is not stopped.
    environment.insert("LD_PRELOAD", TW_STOP_PRELOAD);
    // AddressSanitizer refuses to start when another library is loaded ahead of its runtime; this
    // option, added to those already set, turns that test off.
    environment.insert("ASAN_OPTIONS", environment.value("ASAN_OPTIONS") + ":verify_asan_link_order=0");
    environment.insert("TW_STOP_AT", c.at);
    environment.insert("TW_STOP_BY", std::string_view(c.by) == "copy" ? "copy:" + QString(disk.c_str()) : c.by);
    first.setProcessEnvironment(environment);
    first.start(programPath("KOTPRINT"), {});
    ASSERT_TRUE(first.waitForFinished(30000));
    EXPECT_EQ(first.exitStatus(), QProcess::CrashExit) << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.exitCode(), c.signal) << "the run stopped at " << c.at;
    std::string printed = TestEnvironment::readFile(port);
    // For a power cut, the program's files are replaced by the copy taken at the stop. The old
    // ones are removed first, because a journal that is not in the copy would otherwise remain
    // beside a database it does not belong to. The prefix PX takes in the journals as well.
    if (std::string_view(c.by) == "copy") {
      const auto databases = [](const fs::path& in) {
        std::vector<fs::path> files;
        for (const auto& entry : fs::directory_iterator(in))
          if (entry.path().filename().string().starts_with("PX")) files.push_back(entry.path());
        return files;
      };
      for (const auto& file : databases(folder)) fs::remove(file);
      for (const auto& file : databases(disk)) fs::copy_file(file, folder / file.filename());
    }

    const ChildResult second = runProgram("KOTPRINT");
    EXPECT_EQ(second.exitCode, 0) << second.standardError;
    printed += TestEnvironment::readFile(port);
    int lost = 0, repeated = 0;
    for (int i = 1; i <= kDishes; ++i) {
      const size_t n = count(printed, dish(i));
      lost += n == 0;
      repeated += n > 1;
      EXPECT_LE(n, 2u) << dish(i);
    }
    // No dish may be lost in any of the cases. Repeats have a limit for each case, and just one
    // case allows them: PXDatos in WAL mode, killed between the two commits.
    EXPECT_EQ(lost, 0);
    EXPECT_LE(repeated, c.mostRepeated);
    platform::jet::RunTimeError error;
    // Opens both files anew, as the second run left them, to show that neither table keeps a row
    // behind.
    for (const auto& [file, table] :
         {std::pair{folder / "PXDatos.MDB", "Comancenpre"}, std::pair{folder / "PXTransi.MDB", "TransiComancenpre"}}) {
      auto db = platform::jet::DBEngine::openDatabase(file, error);
      ASSERT_TRUE(db) << error.description;
      auto rows = db->openRecordset(table, error);
      ASSERT_TRUE(rows) << error.description;
      EXPECT_EQ(rows->recordCount(), 0) << table;
    }
  }
}

// Two orders stored in quick succession each start KOTPRINT.
TEST_F(KotprintTest, TwoRunsAtOncePrintEveryLineOnce) {
  const fs::path fifo = env_.root() / "lpt1.fifo";
  ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
  env_.mapDevice("lpt1", fifo);
  // Opened before the programs start and without blocking: a plain open for reading would wait for
  // a writer that does not exist yet.
  const int reader = ::open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  pv_.addCentre(Centre{});
  constexpr int kLines = 40;
  for (int i = 0; i < kLines; ++i) {
    Line l;
    // The full stop closes the number, so that "Plato 1." is not found in "Plato 10.". The 40
    // lines are spread over tables 1 to 5, eight for each.
    l.description = "Plato " + std::to_string(i) + ".";
    l.table = 1 + i % 5;
    pv_.addLine(l);
  }
  QProcess first, second;
  // Both are started before either is waited for, so that they can compete for the same lines.
  for (QProcess* p : {&first, &second}) p->start(programPath("KOTPRINT"), {});
  std::string printed;
  const auto drain = [&] { readPrinted(reader, printed); };
  // The pipe has to be emptied during the wait, or a program could block on a full pipe and not
  // end.
  for (QProcess* p : {&first, &second}) {
    while (!p->waitForFinished(20)) drain();
    EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardError().toStdString();
  }
  drain();
  ::close(reader);
  // The order is left open, since either run may print a line; what counts is that it appears
  // once.
  for (int i = 0; i < kLines; ++i) EXPECT_EQ(count(printed, " Plato " + std::to_string(i) + ". "), 1u) << i;
  EXPECT_EQ(pending(), 0u);
  EXPECT_EQ(inWorkTable(), 0u);
}

// ---- the programs without a display ----

TEST_F(KotprintTest, WithoutADisplayTheProgramsRunAndTellStandardError) {
  pv_.addCentre(Centre{});
  pv_.addLine(Line{});
  const QStringList noDisplay = {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"};
  ChildResult r = runProgram("KOTPRINT", {}, noDisplay);
  EXPECT_EQ(r.exitCode, 0) << r.standardError;
  EXPECT_EQ(lpt1(), kEnsaladaTicket);

  // Leaves a table change waiting for TableSwap. The database file is removed after that, once the
  // first ticket has printed, so the starts below fail on opening it.
  pv_.addTableChange("2026-12-15 21:40:00", 12, 1, 3, 2);
  fs::remove(pv_.datosFile());
  struct Case {
    const char* program;
    QStringList arguments;
    const char* error;
  };
  // The first case still reports the argument, error 13, although the database is missing too: the
  // command line is read first.
  const Case cases[] = {
      {"KOTPRINT", {"doce"}, "KOTPRINT: Error 13,(No coinciden los tipos)"},
      {"KOTPRINT", {}, "KOTPRINT: Error 3024,("},
      {"TableSwap", {}, "TableSwap: Error 3024,("},
  };
  for (const auto& c : cases) {
    r = runProgram(c.program, c.arguments, noDisplay);
    EXPECT_EQ(r.exitCode, 1) << c.program << ": " << r.standardError;
    EXPECT_NE(r.standardError.find(c.error), std::string::npos) << r.standardError;
  }
}

// A script answers the boxes from a file; a printer that stays off ends the
// run once the answers run out, instead of waiting for ever.
TEST_F(KotprintTest, UnattendedRunsTakeTheirAnswersFromAFile) {
  fs::create_directories(env_.root() / "off");
  env_.mapDevice("lpt1", env_.root() / "off");
  pv_.addCentre(Centre{});
  pv_.addLine(Line{});
  setenv("TW_MESSAGEBOX_ANSWERS", env_.writeFile("answers", "OK\n").c_str(), 1);
  const ChildResult r = runProgram("KOTPRINT", {}, {"QT_QPA_PLATFORM", "DISPLAY", "WAYLAND_DISPLAY"});
  unsetenv("TW_MESSAGEBOX_ANSWERS");
  // The one answer closes the first box, the printer is still off, and the second box finds no
  // answer left. That makes two boxes, the status for an unanswered box, and a line that waits for
  // the next run.
  EXPECT_EQ(r.exitCode, platform::forms::kUnansweredExitStatus) << r.standardError;
  EXPECT_EQ(count(r.standardError, "text=\"Impresora Cocina desconectada"), 2u) << r.standardError;
  EXPECT_EQ(inWorkTable(), 1u);
}

}  // namespace
