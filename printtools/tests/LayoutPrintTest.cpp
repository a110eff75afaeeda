/*
 * Prints an invoice from a database onto stationery and compares the recorded document with one
 * built from columns and rows. The fixture creates the database with a valid invoice of seven
 * lines, and a test changes it by SQL before the run. Some tests start the program itself; the
 * error tables call runLayoutPrint in this process with a host that records its messages. The
 * error tests also check that nothing was printed, since the tool must find a bad value before the
 * first page goes out.
 */
#include <memory>

#include "platform/jet/Database.h"
#include "printtools/core/LayoutPrint.h"
#include "printtools/tests/RecordingHost.h"
#include "printtools/tests/ToolFixture.h"
#include "standins/posdb/PrintingSchema.h"

using namespace printtools;
using namespace printtools::testing;
using platform::jet::Value;

namespace {

// An invoice on stationery: the header at rows 2 to 8, the body from row 10,
// the footer at rows 50 to 55; seven lines.
class LayoutPrintTest : public ToolFixture {
 public:
  LayoutPrintTest() {
    // The selected printer counts from 0: the 1 stored by reset is Facturas, and 2 is beyond this
    // list.
    printers({"Caja", "Facturas"});
    reset();
  }

  // A new database with the invoice, and nothing printed yet.
  void reset() {
    // The database is closed before its file is removed and made anew; the old connection must not
    // outlive the file.
    db_.reset();
    std::filesystem::remove(env_.programFolder() / "DATImprefac.MDB");
    std::filesystem::remove(env_.root() / "printers" / "Facturas.txt");
    RunTimeError error;
    ASSERT_TRUE(standins::posdb::createDatImprefac(env_.programFolder(), error)) << error.description;
    db_ = platform::jet::DBEngine::openDatabase(env_.programFolder() / "DATImprefac.MDB", error);
    // The body starts at row 10 and holds three lines a page, so seven lines make pages of three,
    // three and one.
    sql("INSERT INTO PosicionCuerpo VALUES (10, 3)");
    sql("INSERT INTO ImpresoraSeleccionada VALUES (1)");
    sql("INSERT INTO FuenteSel VALUES ('Courier New', 10)");
    // Number, date, time, customer code, name, NIF (left edge), address, town (not printed),
    // postal code, province (not printed), table, waiter.
    sql("INSERT INTO POSCabecera VALUES (60,2, 60,3, 72,3, 5,5, 5,6, 0,7, 5,8, 5,0, 40,8, 50,-1, 60,5, 70,5)");
    sql("INSERT INTO DatosCabecera VALUES ('F-0007', '2026-12-15', '13:05:00', 1234, 'Ana Ruiz', '12345678Z', "
        "'Calle Mayor 1', 'Reus', '43201', 'Tarragona', 12, 7)");
    // These are columns alone, for reference, description, quantity, price and amount; the row
    // follows from the line's place in the body.
    sql("INSERT INTO POSLineas VALUES (2, 10, 40, 50, 60)");
    // Eleven pairs of column and row, in the order of the values in DatosPie: four values at row
    // 50, four at row 51, two at row 53 and the final total at row 55.
    sql("INSERT INTO POSPie VALUES (10,50, 25,50, 35,50, 50,50, 10,51, 25,51, 35,51, 50,51, 10,53, 35,53, 60,55)");
    sql("INSERT INTO DatosPie VALUES ('10,00', '10', '1,00', '11,00', '20,00', '21', '4,20', '24,20', '30,00', "
        "'5,20', '35,20')");
    // The references R1 to R7 sort as text in the order of the lines, so a test can shorten the
    // invoice with a condition such as Referencia > 'R2'.
    for (int i = 1; i <= 7; ++i)
      sql("INSERT INTO DatosLineas VALUES (?, ?, '1', '5,00', '5,00')",
          {"R" + std::to_string(i), "Plato " + std::to_string(i)});
  }

  void sql(const std::string& statement, const std::vector<Value>& values = {}) {
    RunTimeError error;
    ASSERT_TRUE(db_->execute(statement, values, error)) << statement << ": " << error.description;
  }

  // A column is 120 twips wide and a row 240 high: column 60, row 2 is expected as "text 7200
  // 480".
  static std::string text(int column, int row, const std::string& value) {
    return "text " + std::to_string(column * 120) + " " + std::to_string(row * 240) + "|" + value + "\n";
  }
  // The texts stand in the order in which they are printed. The customer code has a blank on each
  // side, and column 0 of the NIF is a real place at the left edge, whereas a price column of 0
  // leaves the price out.
  static std::string header() {
    return text(60, 2, "F-0007") + text(60, 3, "15/12/2026") + text(72, 3, "13:05:00") + text(5, 5, " 1234 ") +
           text(5, 6, "Ana Ruiz") + text(0, 7, "12345678Z") + text(5, 8, "Calle Mayor 1") + text(40, 8, "43201") +
           text(60, 5, "12") + text(70, 5, "7");
  }
  // The first number is the row on the paper, the second the invoice line whose values stand
  // there.
  static std::string row(int row, int line) {
    const std::string n = std::to_string(line);
    return text(2, row, "R" + n) + text(10, row, "Plato " + n) + text(40, row, "1") + text(50, row, "5,00") +
           text(60, row, "5,00");
  }
  // The font turns bold just before the final total, so the font record belongs between the last
  // two texts.
  static std::string footer() {
    return text(10, 50, "10,00") + text(25, 50, "10") + text(35, 50, "1,00") + text(50, 50, "11,00") +
           text(10, 51, "20,00") + text(25, 51, "21") + text(35, 51, "4,20") + text(50, 51, "24,20") +
           text(10, 53, "30,00") + text(35, 53, "5,20") + "font Courier New|10|1\n" + text(60, 55, "35,20");
  }
  // Each page is a document of its own that sets the font and prints the header again. A page with
  // a logo cannot be built here, as its picture comes before the font.
  static std::string page(const std::string& body) {
    return "document Facturas\nfont Courier New|10|0\n" + header() + body + "end\n";
  }

  // Stays open while the tool reads the same file, so the changes go through this connection.
  std::unique_ptr<platform::jet::Database> db_;
};

TEST_F(LayoutPrintTest, ThreePagesWithTheHeaderOnEachAndTheFooterOnTheLast) {
  const auto run = runProgram("LayoutPrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  // Rows start again at 10 on each page. The footer follows the seventh line directly, though its
  // own rows begin at 50.
  EXPECT_EQ(recorded("Facturas"), page(row(10, 1) + row(11, 2) + row(12, 3)) +
                                      page(row(10, 4) + row(11, 5) + row(12, 6)) + page(row(10, 7) + footer()));
}

TEST_F(LayoutPrintTest, LayoutsOfTheStationery) {
  struct Case {
    const char* name;
    std::vector<std::string> changes;
    std::function<std::string()> printed;
  };
  const Case cases[] = {
      {"NumLineasCuerpo 0: every line on a page of its own",
       {"UPDATE PosicionCuerpo SET NumLineasCuerpo = 0", "DELETE FROM DatosLineas WHERE Referencia > 'R2'"},
       [] { return page(row(10, 1)) + page(row(10, 2) + footer()); }},
      {"exactly NumLineasCuerpo lines: one page",
       {"DELETE FROM DatosLineas WHERE Referencia > 'R3'"},
       [] { return page(row(10, 1) + row(11, 2) + row(12, 3) + footer()); }},
      {"a price column left out, a footer row above the body's end",
       {"UPDATE POSLineas SET PrecioX = 0", "UPDATE PosicionCuerpo SET ComienzoCuerpo = 52, NumLineasCuerpo = 10",
        "DELETE FROM DatosLineas WHERE Referencia > 'R2'"},
       [] {
         const auto noPrice = [](int r, int line) {
           const std::string n = std::to_string(line);
           return text(2, r, "R" + n) + text(10, r, "Plato " + n) + text(40, r, "1") + text(60, r, "5,00");
         };
         // The body takes rows 52 and 53, among the footer's rows 50 to 55. The footer keeps its
         // places and no new page is started for it.
         return page(noPrice(52, 1) + noPrice(53, 2) + footer());
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Changes would add up from case to case, so each starts from the full invoice again.
    reset();
    for (const auto& statement : c.changes) sql(statement);
    const auto run = runProgram("LayoutPrint");
    EXPECT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(recorded("Facturas"), c.printed());
  }
}

TEST_F(LayoutPrintTest, EmptyValuesWhereTheyMayBeAndTheLogo) {
  picture("LogoF.BMP", 24, 16);       // 360 x 240 twips
  // Three columns of 120 twips put the logo at 360; here the margin is not in twips.
  programFile("MargenFac.TXT", "3");  // character columns
  sql("DELETE FROM DatosLineas WHERE Referencia > 'R1'");
  // A date with a time of day prints both parts, while a time stored with the day 1899-12-30
  // prints the time alone.
  sql("UPDATE DatosCabecera SET NombreCliente = NULL, Fecha = '2026-12-15 09:30:00', Hora = '1899-12-30 13:05:00'");
  sql("UPDATE DatosPie SET BaseImponible2 = NULL, PorCeIVA2 = NULL, CuotaIVA2 = NULL, TotalConIVA2 = NULL");
  sql("UPDATE POSPie SET TotalCuotaIVAY = NULL");
  const auto run = runProgram("LayoutPrint");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  std::string head = header();
  head.replace(head.find("15/12/2026"), 10, "15/12/2026 9:30:00");
  // A missing customer name is printed as one blank, not as an empty text.
  head.replace(head.find("Ana Ruiz"), 8, " ");
  std::string foot = footer();
  // The search takes in the bar before the value and the line end after it, so "21" cannot match
  // inside another text. The bar stays: an empty value still prints an empty text at its place.
  for (const char* value : {"20,00", "21", "4,20", "24,20"})
    foot.replace(foot.find(std::string("|") + value + "\n") + 1, strlen(value), "");
  // An empty position, unlike an empty value, removes the whole text from the page.
  foot.erase(foot.find(text(35, 53, "5,20")), text(35, 53, "5,20").size());
  EXPECT_EQ(recorded("Facturas"), "document Facturas\npicture 360 0 360 240|LogoF.BMP\nfont Courier New|10|0\n" + head +
                                      row(10, 1) + foot + "end\n");
}

TEST_F(LayoutPrintTest, RunUnattendedTheReportGoesToTheBox) {
  // The seventh line is the one on the third page, so two pages without a fault come before it.
  sql("UPDATE DatosLineas SET Importe = NULL WHERE Referencia = 'R7'");
  // Closes the message box in place of a user.
  answers("OK\n");
  const auto run = runProgram("LayoutPrint");
  EXPECT_EQ(run.exitCode, 1) << run.errors;
  EXPECT_NE(run.errors.find("msgbox: title=\"LayoutPrint\" text=\"Se ha producido el error '94' en tiempo de "
                            "ejecución:\\n\\nUso no válido de Null\" answer=OK"),
            std::string::npos)
      << run.errors;
  EXPECT_EQ(recorded("Facturas"), "");  // not the two pages before the seventh line
}

TEST_F(LayoutPrintTest, AValueThatMayNotBeEmptyStopsTheRunBeforeAnythingPrints) {
  struct Case {
    const char* name;
    std::string change;
    int number;
  };
  const Case cases[] = {
      {"a body value on the second page", "UPDATE DatosLineas SET Cantidad = NULL WHERE Referencia = 'R5'", 94},
      {"the invoice number", "UPDATE DatosCabecera SET NumeroFactura = NULL", 94},
      {"a first-rate value", "UPDATE DatosPie SET CuotaIVA1 = NULL", 94},
      {"a header position", "UPDATE POSCabecera SET MesaX = NULL", 94},
      {"a date that is no date", "UPDATE DatosCabecera SET Fecha = 'mañana'", 13},
      {"an invoice without lines", "DELETE FROM DatosLineas", 3021},
      {"a printer beyond the list", "UPDATE ImpresoraSeleccionada SET NumImpreSel = 2", 9},
      {"a table that is not there", "DROP TABLE POSPie", 3078},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    sql(c.change);
    // The host stands in for the tool's surroundings and keeps the boxes as pairs of title and
    // text, so no answer has to be prepared.
    RecordingHost host(env_.programFolder());
    const int status = runLayoutPrint(host);
    EXPECT_EQ(status, 1);
    // Stops the test unless there is exactly one message, because the next checks read the first
    // one.
    ASSERT_EQ(host.messages.size(), 1u);
    EXPECT_EQ(host.messages[0].first, "LayoutPrint");
    // Compares up to the blank line, so the case needs the error number but not the description
    // that follows.
    EXPECT_TRUE(host.messages[0].second.starts_with("Se ha producido el error '" + std::to_string(c.number) +
                                                    "' en tiempo de ejecución:\n\n"))
        << host.messages[0].second;
    EXPECT_EQ(recorded("Facturas"), "");
  }
}

TEST_F(LayoutPrintTest, APlaceThatNoPageCanHoldIsAnOverflowBeforeAnythingPrints) {
  struct Case {
    const char* name;
    std::function<void()> change;
  };
  // 2000000000 still fits a 32-bit whole number, but as a row it becomes 2000000000 x 240 twips
  // and as a column x 120, which do not fit. 1e30 and 1e300 are too large even before they are
  // multiplied.
  const Case cases[] = {
      {"a footer column", [&] { sql("UPDATE POSPie SET TotalCuotaIVAX = 1e300"); }},
      {"a body column", [&] { sql("UPDATE POSLineas SET DescripcionX = 1e30"); }},
      {"a header row", [&] { sql("UPDATE POSCabecera SET NIFY = 2000000000"); }},
      {"the body's first row", [&] { sql("UPDATE PosicionCuerpo SET ComienzoCuerpo = 2000000000"); }},
      {"the logo's column",
       [&] {
         picture("LogoF.BMP", 24, 16);
         programFile("MargenFac.TXT", "2000000000");
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset();
    std::filesystem::remove(env_.programFolder() / "LogoF.BMP");
    c.change();
    RecordingHost host(env_.programFolder());
    EXPECT_EQ(runLayoutPrint(host), 1);
    ASSERT_EQ(host.messages.size(), 1u);
    // The full text can be compared here because each case must end in the same error 6.
    EXPECT_EQ(host.messages[0].second, "Se ha producido el error '6' en tiempo de ejecución:\n\nDesbordamiento");
    EXPECT_EQ(recorded("Facturas"), "");
  }
}

}  // namespace
