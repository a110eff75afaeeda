#include <QProcess>

#include "platform/jet/Database.h"
#include "printtools/app/PreparingWindow.h"
#include "printtools/core/PrinterScan.h"
#include "printtools/tests/ToolFixture.h"
#include "standins/posdb/PrintingSchema.h"

using namespace printtools;
using namespace printtools::testing;

namespace {

class PrinterScanTest : public ToolFixture {
 public:
  PrinterScanTest() {
    RunTimeError error;
    EXPECT_TRUE(standins::posdb::createDatImpres(env_.programFolder(), error)) << error.description;
  }

  // The rows of a list as "number name" texts, in the order they were added.
  std::vector<std::string> rows(const char* table, const char* column) {
    RunTimeError error;
    auto db = platform::jet::DBEngine::openDatabase(env_.programFolder() / "DATImpres.MDB", error);
    auto rs = db ? db->openRecordset(std::string("SELECT * FROM ") + table, error) : nullptr;
    std::vector<std::string> out;
    for (; rs && !rs->eof(); rs->moveNext(error)) {
      platform::jet::Value number, name;
      rs->field("NumImpre", number, error);
      rs->field(column, name, error);
      out.push_back(number.textOr("?") + " " + name.textOr("?"));
    }
    return out;
  }
};

TEST_F(PrinterScanTest, PrintersAndTheirFontsAreAppendedWithTheirNumbers) {
  printers({"Caja", "Cocina", "Barra"});
  printerFonts("Caja", "Arial\ncontrol\n");
  printerFonts("Cocina", "Courier\n!error\nNunca\n");  // stops answering after one font
  printerFonts("Barra", "Arial\nTahoma\n");
  const auto run = runProgram("PrinterScan");
  EXPECT_EQ(run.exitCode, 0) << run.errors;
  const std::vector<std::string> printerRows = {"0 Caja", "1 Cocina", "2 Barra"};
  const std::vector<std::string> fontRows = {"0 Arial", "0 control", "1 Courier", "2 Arial", "2 Tahoma"};
  EXPECT_EQ(rows("ListaImpresoras", "NomImpre"), printerRows);
  EXPECT_EQ(rows("ListaFuentes", "NomFuente"), fontRows);

  // Nothing is emptied: a second run lists everything again, with the same numbers.
  RunTimeError error;
  ASSERT_TRUE(listPrinters(env_.programFolder(), error)) << error.description;
  std::vector<std::string> twice = printerRows;
  twice.insert(twice.end(), printerRows.begin(), printerRows.end());
  EXPECT_EQ(rows("ListaImpresoras", "NomImpre"), twice);
  EXPECT_EQ(rows("ListaFuentes", "NomFuente").size(), 2 * fontRows.size());
}

TEST_F(PrinterScanTest, NoPrinterOrNoFonts) {
  struct Case {
    std::vector<std::string> printers;
    std::vector<std::string> printerRows, fontRows;
  };
  const Case cases[] = {{{}, {}, {}}, {{"Vacia", "Caja"}, {"0 Vacia", "1 Caja"}, {"1 Arial"}}};
  printerFonts("Vacia", "");
  printerFonts("Caja", "Arial\n");
  for (const auto& c : cases) {
    std::filesystem::remove(env_.programFolder() / "DATImpres.MDB");
    RunTimeError error;
    ASSERT_TRUE(standins::posdb::createDatImpres(env_.programFolder(), error));
    printers(c.printers);
    ASSERT_TRUE(listPrinters(env_.programFolder(), error)) << error.description;
    EXPECT_EQ(rows("ListaImpresoras", "NomImpre"), c.printerRows);
    EXPECT_EQ(rows("ListaFuentes", "NomFuente"), c.fontRows);
  }
}

TEST_F(PrinterScanTest, ADatabaseErrorStopsTheJobAndKeepsTheRowsSaved) {
  printerFonts("Caja", "Arial\n");
  RunTimeError error;
  {
    auto db = platform::jet::DBEngine::openDatabase(env_.programFolder() / "DATImpres.MDB", error);
    ASSERT_TRUE(db && db->execute("DROP TABLE ListaFuentes", {}, error));
  }
  EXPECT_FALSE(listPrinters(env_.programFolder(), error));
  EXPECT_EQ(error.number, 3078);
  EXPECT_EQ(printerScanMessage(error), "Ha ocurrido un error nº 3078 al generar lista de impresoras");
  EXPECT_EQ(rows("ListaImpresoras", "NomImpre"), (std::vector<std::string>{"0 Caja", "1 Tickets"}));

  std::filesystem::remove(env_.programFolder() / "DATImpres.MDB");
  EXPECT_FALSE(listPrinters(env_.programFolder(), error));
  EXPECT_EQ(error.number, 3024);
}

// After its message the program keeps its window until the user closes it.
TEST_F(PrinterScanTest, AFailureShowsTheMessageAndTheWindowStays) {
  std::filesystem::remove(env_.programFolder() / "DATImpres.MDB");
  answers("OK\n");
  QProcess program;
  program.start(qEnvironmentVariable("TW_BIN_DIR") + "/PrinterScan");
  ASSERT_TRUE(program.waitForStarted());
  std::string errors;
  const std::string box =
      "msgbox: title=\"PrinterScan\" text=\"Ha ocurrido un error nº 3024 al generar lista de impresoras\" answer=OK";
  for (int i = 0; i < 100 && errors.find(box) == std::string::npos; ++i) {
    program.waitForReadyRead(100);
    errors += program.readAllStandardError().toStdString();
  }
  EXPECT_NE(errors.find(box), std::string::npos) << errors;
  EXPECT_FALSE(program.waitForFinished(500));  // the window is up
  program.kill();
  program.waitForFinished();
}

TEST(PreparingWindow, WhiteFixedAndWithoutATaskbarEntry) {
  PreparingWindow window;
  window.show();
  EXPECT_TRUE(window.windowFlags() & Qt::Tool);
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.lblPreparando()->text(), "Preparando lista de impresoras disponibles en el sistema");
  EXPECT_EQ(window.lblPreparando()->font().family(), "Arial Black");
  EXPECT_DOUBLE_EQ(window.lblPreparando()->font().pointSizeF(), 21.75);
  EXPECT_TRUE(window.lblPreparando()->alignment() & Qt::AlignHCenter);
  if (const QString folder = qEnvironmentVariable("TW_WINDOW_PICTURES"); !folder.isEmpty()) {
    EXPECT_TRUE(window.grab().save(folder + "/PrinterScan.png"));
  }
}

}  // namespace
