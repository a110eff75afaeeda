/*
 * Checks the scan that fills the tables ListaImpresoras and ListaFuentes of DATImpres.MDB with the
 * printers and fonts that a test has set up. The scan runs either as listPrinters inside the test
 * or as the PrinterScan program in a process of its own, and the rows are read back from the
 * database afterwards. The failure tests first delete the database or a table, then follow the
 * error from its number to the message, the exit code and, on a display of the test's own, the
 * windows. The last test looks at the program's window alone.
 */
#include <QProcess>

#include <algorithm>

#include "platform/jet/Database.h"
#include "printtools/app/PreparingWindow.h"
#include "printtools/core/PrinterScan.h"
#include "printtools/tests/ToolFixture.h"
#include "standins/posdb/PrintingSchema.h"
#include "testsupport/Eventually.h"
#include "testsupport/OwnDisplay.h"
#include "testsupport/WantOf.h"

using namespace printtools;
using namespace printtools::testing;

namespace {

class PrinterScanTest : public ToolFixture {
 public:
  // The scan does not make the database itself: without this file listPrinters fails with error
  // 3024, which the failure tests bring about by deleting it again.
  PrinterScanTest() {
    RunTimeError error;
    EXPECT_TRUE(standins::posdb::createDatImpres(env_.programFolder(), error)) << error.description;
  }

  // The rows of a list as "number name" texts, in the order they were added.
  std::vector<std::string> rows(const char* table, const char* column) {
    RunTimeError error;
    auto db = platform::jet::DBEngine::openDatabase(env_.programFolder() / "DATImpres.MDB", error);
    // If the database does not open, rs is null, the loop is skipped and the list comes back
    // empty.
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
  // Courier is kept, Nunca is not listed, and the scan goes on: Barra still gets its fonts under
  // number 2 and the program ends with 0.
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
  // Five font rows from the program's run and five from the call above make ten.
  EXPECT_EQ(rows("ListaFuentes", "NomFuente").size(), 2 * fontRows.size());
}

TEST_F(PrinterScanTest, NoPrinterOrNoFonts) {
  struct Case {
    std::vector<std::string> printers;
    std::vector<std::string> printerRows, fontRows;
  };
  // A printer without fonts still uses up its number: Vacia takes 0 and has no font row, so Caja's
  // Arial is stored under 1.
  const Case cases[] = {{{}, {}, {}}, {{"Vacia", "Caja"}, {"0 Vacia", "1 Caja"}, {"1 Arial"}}};
  printerFonts("Vacia", "");
  printerFonts("Caja", "Arial\n");
  for (const auto& c : cases) {
    // Scans append, so each case needs a new database or it would find the rows of the case
    // before.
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
    // The inner block closes this connection before the scan opens the database for itself.
    auto db = platform::jet::DBEngine::openDatabase(env_.programFolder() / "DATImpres.MDB", error);
    ASSERT_TRUE(db && db->execute("DROP TABLE ListaFuentes", {}, error));
  }
  EXPECT_FALSE(listPrinters(env_.programFolder(), error));
  EXPECT_EQ(error.number, 3078);
  EXPECT_EQ(printerScanMessage(error), "Ha ocurrido un error nº 3078 al generar lista de impresoras");
  // Caja has a font to store, yet Tickets is there as well: both printer rows are in place before
  // the missing font table stops the job.
  EXPECT_EQ(rows("ListaImpresoras", "NomImpre"), (std::vector<std::string>{"0 Caja", "1 Tickets"}));

  std::filesystem::remove(env_.programFolder() / "DATImpres.MDB");
  // error still holds 3078 from the scan before, so finding 3024 shows that the new failure
  // replaces it.
  EXPECT_FALSE(listPrinters(env_.programFolder(), error));
  EXPECT_EQ(error.number, 3024);
}

// Where nobody sees the windows (offscreen, as from cron) the program ends
// after its message with a failing status, whoever answers the box: its
// window would wait for a person who is not there.
TEST_F(PrinterScanTest, WithNobodyToSeeItAFailureEndsAfterItsMessage) {
  std::filesystem::remove(env_.programFolder() / "DATImpres.MDB");
  const std::string text = "Ha ocurrido un error nº 3024 al generar lista de impresoras";
  struct Case {
    const char* answers;  // nullptr: no answers file, nobody answers
    std::string said;
  };
  const Case cases[] = {
      {"OK\n", "msgbox: title=\"PrinterScan\" text=\"" + text + "\" answer=OK\n"},
      {nullptr, "PrinterScan: " + text + "\n"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.answers ? "answered from the file" : "nobody answers");
    // The program inherits the environment of the test, so the variable has to go from here;
    // otherwise the second case would still find the answers of the first.
    if (c.answers)
      answers(c.answers);
    else
      unsetenv("TW_MESSAGEBOX_ANSWERS");
    const auto run = runProgram("PrinterScan");
    // runProgram gives -2 for a program it had to kill, so a 1 also shows that no window was left
    // waiting.
    EXPECT_EQ(run.exitCode, 1) << run.errors;
    EXPECT_NE(run.errors.find(c.said), std::string::npos) << run.errors;
  }
}

// Where a person sees the windows, the message comes in a box; once the
// person has closed it, the window stays until it is closed too, and the
// program ends with it.
TEST_F(PrinterScanTest, WhereAPersonSeesItTheWindowStaysUntilClosed) {
  std::string whyNot;
  const auto display = testsupport::OwnDisplay::start(whyNot);
  if (!display) TW_SKIP_FOR_WANT_OF("a display of the test's own: " + whyNot);
  std::filesystem::remove(env_.programFolder() / "DATImpres.MDB");
  // Started directly because runProgram would block until the program ends, and here its windows
  // have to be closed while it runs. Declared after display, it is destroyed first: if an ASSERT
  // leaves the test early, the QProcess destructor kills the program while its display is still
  // there.
  QProcess program;
  auto environment = QProcessEnvironment::systemEnvironment();
  // Each of these would keep the box off the test's display: a platform such as offscreen, a
  // Wayland session that Qt may prefer to DISPLAY, or a file that answers the box in place of a
  // person.
  for (const char* variable : {"QT_QPA_PLATFORM", "WAYLAND_DISPLAY", "TW_MESSAGEBOX_ANSWERS"})
    environment.remove(variable);
  environment.insert("DISPLAY", QString::fromStdString(display->name()));
  program.setProcessEnvironment(environment);
  program.start(qEnvironmentVariable("TW_BIN_DIR") + "/PrinterScan");
  ASSERT_TRUE(program.waitForStarted());
  // Finds the first window on view whose id is not other. No X window has the id 0, so shown(0,
  // ...) accepts whichever window comes first.
  const auto shown = [&](std::uint32_t other, testsupport::OwnDisplay::Window& found) {
    for (const auto& window : display->shownWindows())
      if (window.id != other) {
        found = window;
        return true;
      }
    return false;
  };
  const auto isA = [](const testsupport::OwnDisplay::Window& window, const char* type) {
    return std::find(window.types.begin(), window.types.end(), type) != window.types.end();
  };

  testsupport::OwnDisplay::Window box, window;
  ASSERT_TRUE(testsupport::eventually([&] { return shown(0, box); }, 60000)) << "no box";
  EXPECT_EQ(box.title, "PrinterScan");
  EXPECT_TRUE(isA(box, "_NET_WM_WINDOW_TYPE_DIALOG"));
  ASSERT_TRUE(display->close(box.id));
  // The box is left out by its id because it may still be on view for a moment after the request
  // to close it.
  ASSERT_TRUE(testsupport::eventually([&] { return shown(box.id, window); }, 60000)) << "no window after the box";
  EXPECT_EQ(window.title, "PrinterScan");
  // On X11 this is the type Qt gives to a Qt::Tool window.
  EXPECT_TRUE(isA(window, "_NET_WM_WINDOW_TYPE_UTILITY"));

  // Nobody closes it for a second: the program waits, its window on view.
  // (waitForFinished is false for a program that has ended already too; the
  // state tells the two apart.)
  EXPECT_FALSE(program.waitForFinished(1000));
  EXPECT_EQ(program.state(), QProcess::Running);
  testsupport::OwnDisplay::Window still;
  // The same id shows that this is still the first window and not one opened anew.
  EXPECT_TRUE(shown(box.id, still) && still.id == window.id);

  ASSERT_TRUE(display->close(window.id));
  ASSERT_TRUE(program.waitForFinished(30000)) << "still running after its window was closed";
  // Checked apart from the exit code, which means nothing after a crash.
  EXPECT_EQ(program.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(program.exitCode(), 1) << program.readAllStandardError().toStdString();
}

TEST(PreparingWindow, WhiteFixedAndWithoutATaskbarEntry) {
  PreparingWindow window;
  window.show();
  EXPECT_TRUE(window.windowFlags() & Qt::Tool);
  // Equal minimum and maximum sizes are what keep the window from being resized.
  EXPECT_EQ(window.minimumSize(), window.maximumSize());
  EXPECT_EQ(window.palette().color(QPalette::Window), QColor(Qt::white));
  EXPECT_EQ(window.lblPreparando()->text(), "Preparando lista de impresoras disponibles en el sistema");
  EXPECT_EQ(window.lblPreparando()->font().family(), "Arial Black");
  EXPECT_DOUBLE_EQ(window.lblPreparando()->font().pointSizeF(), 21.75);
  EXPECT_TRUE(window.lblPreparando()->alignment() & Qt::AlignHCenter);
  // The picture is saved only on request, when TW_WINDOW_PICTURES names a folder.
  if (const QString folder = qEnvironmentVariable("TW_WINDOW_PICTURES"); !folder.isEmpty()) {
    EXPECT_TRUE(window.grab().save(folder + "/PrinterScan.png"));
  }
}

}  // namespace
