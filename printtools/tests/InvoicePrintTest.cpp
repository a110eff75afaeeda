/*
 * Runs the program InvoicePrint on invoices of one or more pages and compares the result on the
 * parallel port, the serial port and the system printer. A raw page is framed by a start sequence
 * and a form feed; on the system printer a page is a document of its own. The tests write
 * PARAMIMP.TMP and TEMPTICK.TMP first, and the margin, spacing and logo files where they matter.
 * Further cases cover the number of copies and the places where a page may end.
 */
#include <functional>

#include "printtools/tests/ToolFixture.h"
#include "testsupport/PseudoTerminal.h"

using namespace printtools::testing;

namespace {

// Five bytes by explicit length, since the last three are NUL.
const std::string kStart("\x1b\x40\x00\x00\x00", 5);  // lines 10-14
// Three pages: two lines end a page.
const std::vector<std::string> kInvoice = {"FACTURA 7",
                                           "Ca\xF1"
                                           "a 1,50 SIGUE --->",
                                           "Caf\xE9 1,20", "SIGUE --->", "TOTAL 2,70"};
// The invoice in DOS codes: \xF1 becomes \xA4 and \xE9 becomes \x82.
const std::vector<std::string> kInvoiceDos = {"FACTURA 7",
                                              "Ca\xA4"
                                              "a 1,50 SIGUE --->",
                                              "Caf\x82 1,20", "SIGUE --->", "TOTAL 2,70"};

class InvoicePrintTest : public ToolFixture {};

TEST_F(InvoicePrintTest, PagesAndCopiesOnTheParallelPort) {
  // The second and fourth lines carry the mark that ends a page, so the five lines fall into pages
  // of two, two and one.
  const std::string page1 = crlf({kInvoiceDos[0], kInvoiceDos[1]}), page2 = crlf({kInvoiceDos[2], kInvoiceDos[3]}),
                    page3 = crlf({kInvoiceDos[4]});
  const std::string start = kStart + "\r\n", formFeed = "\f\r\n";
  // The last page ends with a form feed too, so copies can follow each other without anything
  // between them.
  const std::string threePages = start + page1 + formFeed + start + page2 + formFeed + start + page3 + formFeed;
  struct Case {
    const char* name;
    std::string copies;
    std::vector<std::string> invoice;
    std::string lpt1;
  };
  const Case cases[] = {
      {"a three-page invoice", "1", kInvoice, threePages},
      {"copies 0 mean one", "0", kInvoice, threePages},
      {"a fraction prints its whole part", "2.5", kInvoice, threePages + threePages},
      {"a negative number prints none", "-1", kInvoice, ""},
      {"a first line never ends a page",
       "1",
       {"SIGUE ---> 1", "fin"},
       start + crlf({"SIGUE ---> 1", "fin"}) + formFeed},
      {"a last line that ends a page leaves an empty page",
       "1",
       {"uno", "SIGUE --->"},
       start + crlf({"uno", "SIGUE --->"}) + formFeed + start + formFeed},
  };
  // The loop does not reset the port file. The case of -1 copies follows one that printed two, so
  // its empty result also shows that a run without copies clears the file.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    InvoiceParams p;
    p.copies = c.copies;
    programFile("PARAMIMP.TMP", paramImpFactura(p));
    programFile("TEMPTICK.TMP", crlf(c.invoice));
    const auto run = runProgram("InvoicePrint");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(lpt1(), c.lpt1);
  }
}

TEST_F(InvoicePrintTest, TheSerialPortGetsBareStartSequencesAndFormFeeds) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com2", pty.slavePath());
  InvoiceParams p;
  p.port = "COM2";
  programFile("PARAMIMP.TMP", paramImpFactura(p));
  programFile("TEMPTICK.TMP", crlf(kInvoice));
  const auto run = runProgram("InvoicePrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // The serial form has no line end after the start sequence or the form feed, and LF alone after
  // the text lines.
  const std::string expected = kStart + lf({kInvoiceDos[0], kInvoiceDos[1]}) + "\f" + kStart +
                               lf({kInvoiceDos[2], kInvoiceDos[3]}) + "\f" + kStart + lf({kInvoiceDos[4]}) + "\f";
  EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(InvoicePrintTest, OnTheSystemPrinterEveryPageIsAJobWithTheLogo) {
  picture("LogoF.BMP", 30, 10);  // 450 x 150 twips
  // The number is read past the blanks and up to the comma. It moves the logo to 2880 twips, while
  // the texts stay at 0.
  programFile("MargenFac.TXT", "  2880, el margen\r\n");
  // The line without added space is the first of the invoice, not of each page: on page one the
  // second line is at 276, on page two it is at 276 + 45 = 321.
  programFile("InterLFac.TXT", "45\r\n");
  programFile("PuertoImpresora", "LPT1");  // an invoice never reads it
  InvoiceParams p;
  p.port = "\\\\CAJA\\FACTURAS";  // no raw kind for an invoice
  p.direct = "N";
  p.numImpre = "1";
  p.size = "12";
  programFile("PARAMIMP.TMP", paramImpFactura(p));
  programFile("TEMPTICK.TMP", crlf(kInvoice));
  const auto run = runProgram("InvoicePrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Lines of 12 points are 276 twips high; 45 more below every line but the first.
  EXPECT_EQ(recorded("Tickets"),
            "document Tickets\npicture 2880 0 450 150|LogoF.BMP\nfont Arial|12|0\n"
            "text 0 0|FACTURA 7\ntext 0 276|Caña 1,50 SIGUE --->\nend\n"
            "document Tickets\npicture 2880 0 450 150|LogoF.BMP\nfont Arial|12|0\n"
            "text 0 0|Café 1,20\ntext 0 321|SIGUE --->\nend\n"
            "document Tickets\npicture 2880 0 450 150|LogoF.BMP\nfont Arial|12|0\n"
            "text 0 0|TOTAL 2,70\nend\n");
  // Neither the override nor the network path in the parameters sends anything to the parallel
  // port.
  EXPECT_EQ(lpt1(), "");
}

TEST_F(InvoicePrintTest, NoSpacingFileOrANegativeOneAddsNoSpace) {
  for (const char* spacing : {"", "-30"}) {
    SCOPED_TRACE(spacing);
    // Both cases print to the same printer, so the first record has to go before the second run.
    std::filesystem::remove(env_.root() / "printers" / "Caja.txt");
    std::filesystem::remove(env_.programFolder() / "InterLFac.TXT");
    // With the file left out or holding -30, the lines of 10 points must stay 230 twips apart: 0,
    // 230, 460.
    if (*spacing) programFile("InterLFac.TXT", spacing);
    InvoiceParams p;
    p.port = "";
    p.direct = "n";
    programFile("PARAMIMP.TMP", paramImpFactura(p));
    programFile("TEMPTICK.TMP", crlf({"uno", "dos", "tres"}));
    const auto run = runProgram("InvoicePrint");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(recorded("Caja"), "document Caja\nfont Arial|10|0\ntext 0 0|uno\ntext 0 230|dos\ntext 0 460|tres\nend\n");
  }
}

}  // namespace
