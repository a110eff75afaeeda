// The analyser's windows driven through their controls, headless.
#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>
#include <QTest>
#include <QUrl>

#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <system_error>

#include "loganalyser/app/ClsLogscope.h"
#include "loganalyser/app/CommandLine.h"
#include "loganalyser/app/FrmLogscope.h"
#include "loganalyser/app/TimingFiles.h"
#include "loganalyser/records/NumberFormat.h"
#include "platform/alphabutton/AlphaButton.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "platform/forms/Window.h"
#include "platform/printing/PrintSetupDialog.h"
#include "platform/registry/Registry.h"
#include "testsupport/TestEnvironment.h"

namespace logscope {
namespace {

namespace fs = std::filesystem;

// A payout log whose simplified and full reports differ: one time-out.
std::string logTimeOut() {
  // Each record is the type, the status, eight zero bytes in the place of seconds and tick, the
  // payload length and the payload.
  std::string b;
  auto record = [&](char kind, int status, std::initializer_list<uint8_t> payload) {
    b += kind;
    b += static_cast<char>(status);
    b.append(8, '\0');
    b += static_cast<char>(payload.size());
    for (uint8_t x : payload) b += static_cast<char>(x);
  };
  record('C', 0, {0x07});
  // The response carries status 0 and no payload; with the command before it, it makes the single
  // failure that the report tests expect to see counted.
  record('R', 0, {});
  return b;
}

// Copies the rows into plain strings in list order, so that a whole report is compared in one
// expectation and a mismatch prints all of its lines.
std::vector<std::string> reportLines(const FrmLogscope& w) {
  std::vector<std::string> out;
  for (int i = 0; i < w.List()->count(); ++i) out.push_back(w.List()->item(i)->text().toStdString());
  return out;
}

void setLogMaster(const std::string& value) {
  platform::registry::Value v;
  v.text = value;
  // A failed ASSERT_EQ returns from this helper only: the calling test is marked as failed but
  // goes on running.
  ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden", "LogMaster", v), platform::registry::kSuccess);
}

// GoogleTest builds a new fixture object for each test, so each one starts with its own
// TestEnvironment.
class LogscopeWindow : public ::testing::Test {
 protected:
  // Runs before each test, so that no test depends on the number format another one left behind.
  void SetUp() override { setNumberFormat({",", ".", 3}); }
  std::string log(const std::string& name, const std::string& bytes = logTimeOut()) {
    return env.writeFile(name, bytes).string();
  }
  // As a member it outlives the locals of the test body, so the windows of a ClsLogscope are gone
  // before the environment is torn down.
  testsupport::TestEnvironment env;
};

// Covers the three outcomes: a path, an unreadable name with its reason, or neither. The empty log
// and the bare "x" are in the last group and give no message.
TEST_F(LogscopeWindow, CommandLine) {
  const std::string spaced = log("my logs/payout 1.log");
  const std::string plain = log("payout.log");
  const std::string empty = log("po_empty.log", "");
  const std::string gone = (env.root() / "gone.log").string();
  // Taken from the standard library, so the expected text follows the platform's own wording of
  // the error.
  const std::string notThere = ": " + std::make_error_code(std::errc::no_such_file_or_directory).message();
  // A command that begins with a quote is expected to lose its first and last characters, whatever
  // the last one is: text after the closing quote turns `second` into `secon` and leaves the inner
  // quote in the name.
  const struct {
    std::string command;
    std::optional<std::string> path;
    std::string unreadable;
  } cases[] = {
      {"\"" + spaced + "\"", spaced, ""},
      {plain, plain, ""},
      {spaced, spaced, ""},  // the whole text is one path, blanks and all
      {empty, std::nullopt, ""},
      {"x", std::nullopt, ""},
      {gone, std::nullopt, gone + notThere},
      {plain + " second", std::nullopt, plain + " second" + notThere},
      {"\"" + plain + "\" second", std::nullopt, plain + "\" secon" + notThere},
  };
  for (const auto& c : cases) {
    const NamedLog named = fileFromCommandLine(c.command);
    EXPECT_EQ(named.path, c.path) << c.command;
    EXPECT_EQ(named.unreadable, c.unreadable) << c.command;
  }
}

// The lower-case "s" shows that the comparison tells letter case apart, and "Y" that not just any
// value turns the full mode on.
TEST_F(LogscopeWindow, SimplifiedModeUnlessLogMasterIsExactlyS) {
  for (const char* value : {"s", "Y"}) {
    setLogMaster(value);
    // A new ClsLogscope is built for each check, after the registry value is written, so the mode
    // seen is the one for that value.
    EXPECT_FALSE(ClsLogscope().ModoPro) << value;
  }
  EXPECT_FALSE(ClsLogscope().ModoPro);
  setLogMaster("S");
  EXPECT_TRUE(ClsLogscope().ModoPro);
}

TEST_F(LogscopeWindow, ShowsTheReportOfTheChosenDecoder) {
  // This log and the ICS.log below hold the same bytes, so the different device labels can only
  // come from the path.
  const std::string path = log("logs/payout.bin");
  ClsLogscope logscope;
  logscope.ShowLogscope(path);
  ASSERT_EQ(logscope.Ventanas.size(), 1u);
  FrmLogscope& w = *logscope.Ventanas[0].second;
  EXPECT_EQ(w.windowTitle().toStdString(), "Vestrano - Analizador LOGs [" + path + "]");
  EXPECT_EQ(w.lbTipo()->text(), "Note Validator");
  EXPECT_EQ(w.lbFichero()->text().toStdString(), path);
  EXPECT_FALSE(w.btnPrint()->isVisible());
  EXPECT_EQ(reportLines(w),
            (std::vector<std::string>{"Messages...", "\t   1 comunication fails.",
                                      "\t\tIt can happen when software is running and Tillwarden is powered off.",
                                      "Events...", "Initial Notes...", "Inserted Notes...", "Final Notes...",
                                      "Notes in CashBox..."}));
  EXPECT_EQ(w.List()->currentRow(), 0) << "the first line is selected";
  // Fixes the layout from top to bottom: the list starts 120 twips under the device label, the
  // file label touches the bottom of the list, and the print button ends 16 pixels from the right
  // edge.
  EXPECT_EQ(w.List()->y(), w.lbTipo()->y() + w.lbTipo()->height() + platform::forms::pixelsFromTwips(120));
  EXPECT_EQ(w.lbFichero()->y(), w.List()->y() + w.List()->height());
  EXPECT_EQ(w.btnPrint()->x() + w.btnPrint()->width(), w.width() - 16);

  const std::string unknown = log("ICS.log");
  logscope.ShowLogscope(unknown);
  FrmLogscope& u = *logscope.Ventanas[1].second;
  // A file of no known type still gets a window, with an empty list in place of a report.
  EXPECT_EQ(u.lbTipo()->text(), "Unknow device type");
  EXPECT_EQ(u.List()->count(), 0);
}

TEST_F(LogscopeWindow, OneWindowPerPathPlacedAfterThePreviousOne) {
  const std::string a = log("payout.bin"), b = log("hopper.bin");
  ClsLogscope logscope;
  logscope.ShowLogscope(a);
  // A known position makes the place of the next window computable.
  logscope.Ventanas[0].second->move(100, 80);
  logscope.ShowLogscope(a);
  EXPECT_EQ(logscope.Ventanas.size(), 1u) << "the same path twice gives one window";
  logscope.ShowLogscope(b);
  ASSERT_EQ(logscope.Ventanas.size(), 2u);
  // At 96 dots per inch a pixel is 15 twips, so 1000 twips are 66.7 pixels, rounded to 67.
  EXPECT_EQ(logscope.Ventanas[1].second->pos(), QPoint(100 + 67, 80 + 67)) << "1000 twips right and down";
  const std::string upper = (env.root() / "PAYOUT.bin").string();
  // Needs a file system that tells letter case apart; on one that does not, source and target
  // would be the same file and copy_file would throw.
  fs::copy_file(a, upper);
  logscope.ShowLogscope(upper);
  EXPECT_EQ(logscope.Ventanas.size(), 3u) << "another letter case is another path";

  // Closing leaves the entry in Ventanas, so showing the path again finds it and the count stays
  // at 3.
  logscope.Ventanas[1].second->close();
  logscope.ShowLogscope(b);
  EXPECT_EQ(logscope.Ventanas.size(), 3u);
  EXPECT_TRUE(logscope.Ventanas[1].second->isVisible()) << "a closed window is shown again";
}

// The windows are the forms runtime's: loaded under their design name while
// shown, unloaded by the close box, loaded again when shown again.
TEST_F(LogscopeWindow, LoadedUnderItsDesignNameUntilClosed) {
  const std::string a = log("payout.bin");
  ClsLogscope logscope;
  logscope.ShowLogscope(a);
  // Kept from before the close, so that the last expectation proves the same window object came
  // back and not a new one in its place.
  QWidget* const window = logscope.Ventanas[0].second.get();
  EXPECT_EQ(static_cast<QWidget*>(platform::forms::findWindow("frmLogscope")), window);
  window->close();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(platform::forms::findWindow("frmLogscope"), nullptr);
  logscope.ShowLogscope(a);
  EXPECT_EQ(static_cast<QWidget*>(platform::forms::findWindow("frmLogscope")), window);
}

TEST_F(LogscopeWindow, ModeToggleAndCatchingUpOnActivation) {
  const std::string a = log("payout.bin"), b = log("po2.bin");
  ClsLogscope logscope;
  logscope.ShowLogscope(a);
  logscope.ShowLogscope(b);
  FrmLogscope& first = *logscope.Ventanas[0].second;
  FrmLogscope& second = *logscope.Ventanas[1].second;
  // The incomplete combination goes first, while the mode is still off, so a toggle by mistake
  // would show up here.
  QTest::keyClick(first.List(), Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier);
  EXPECT_FALSE(logscope.ModoPro) << "all three modifiers are needed";
  QTest::keyClick(first.List(), Qt::Key_F12, Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier);
  EXPECT_TRUE(logscope.ModoPro);
  EXPECT_EQ(first.List()->item(0)->text(), "Errors...");
  EXPECT_TRUE(first.btnPrint()->isVisible());
  EXPECT_EQ(second.List()->item(0)->text(), "Messages...") << "the other window waits until it is used";
  EXPECT_FALSE(second.btnPrint()->isVisible());
  // The mode is shared through logscope, but a window rebuilds its report only when activated.
  // sendEvent delivers the event before it returns, so the expectations can follow without running
  // the event loop.
  QApplication::setActiveWindow(&second);
  QEvent activation(QEvent::ActivationChange);
  QApplication::sendEvent(&second, &activation);
  EXPECT_EQ(second.List()->item(0)->text(), "Errors...");
  EXPECT_TRUE(second.btnPrint()->isVisible());
}

TEST_F(LogscopeWindow, DroppedFiles) {
  const std::string a = log("payout.bin"), b = log("hopper.bin"), c = log("ICS.log"), d = log("po3.bin");
  ClsLogscope logscope;
  logscope.ShowLogscope(a);
  // Refers to the window itself and not to its entry, so it stays valid while the drop adds
  // entries to Ventanas.
  FrmLogscope& w = *logscope.Ventanas[0].second;
  w.move(50, 40);
  QMimeData data;
  // The order matters: the first file goes to the window that takes the drop, and the others open
  // windows of their own in this order.
  data.setUrls({QUrl::fromLocalFile(QString::fromStdString(b)), QUrl::fromLocalFile(QString::fromStdString(c)),
                QUrl::fromLocalFile(QString::fromStdString(d))});
  QDropEvent drop(QPointF(5, 5), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
  // Straight to the window: outside a real drag, the application drops
  // drop events on the floor.
  static_cast<QObject&>(w).event(&drop);
  EXPECT_EQ(w.Fichero, b) << "the first file replaces the report of the dropping window";
  EXPECT_EQ(w.lbTipo()->text(), "Coin Recycler");
  EXPECT_EQ(logscope.Ventanas[0].first, a) << "its entry keeps the path it was opened with";
  ASSERT_EQ(logscope.Ventanas.size(), 3u);
  EXPECT_EQ(logscope.Ventanas[1].first, c);
  EXPECT_EQ(logscope.Ventanas[2].first, d);
  EXPECT_EQ(logscope.Ventanas[1].second->pos(), QPoint(50 + 67, 40 + 67));
  // Each window is placed from the one before it, with the step already rounded to pixels: 67 + 67
  // = 134, where 2000 twips converted at once would give 133.
  EXPECT_EQ(logscope.Ventanas[2].second->pos(), QPoint(50 + 134, 40 + 134));

  QMimeData text;
  text.setText("not a file");
  QDropEvent none(QPointF(5, 5), Qt::CopyAction, &text, Qt::LeftButton, Qt::NoModifier);
  static_cast<QObject&>(w).event(&none);
  EXPECT_EQ(w.Fichero, b) << "a drop without files does nothing";
}

TEST_F(LogscopeWindow, TimingFiles) {
  // The second call adds a line to the same file. A positive number is written with a blank in the
  // place of the sign, and both end with a blank before the line break.
  AfegeixTemps("CB", 1500);
  AfegeixTemps("CB", -5);
  // The lower-case name must not be taken for "R", whose file is checked below to be absent.
  AfegeixTemps("r", 1);
  AfegeixTemps("X", 1);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(env.driveC() / "TempsCB.csv"), " 1500 \r\n-5 \r\n");
  EXPECT_FALSE(fs::exists(env.driveC() / "TempsR.csv"));
  // A link planted in place of a timing file is not followed.
  const fs::path target = env.writeFile("elsewhere.txt", "keep");
  // The link is in place before the first write to that name, so following it would change the
  // target's text, "keep".
  fs::create_symlink(target, env.driveC() / "TempsP.csv");
  AfegeixTemps("P", 7);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(target), "keep");
}

}  // namespace
}  // namespace logscope

namespace logscope {
namespace {

// A payout log whose levels stop adding up: a note credited and stored,
// then the unit reports the old level; the 500,00 level report later goes
// to 0 (the text editor path).
std::string logDeviation() {
  std::string b;
  auto record = [&](char kind, int status, uint32_t tick, std::initializer_list<uint8_t> payload) {
    b += kind;
    b += static_cast<char>(status);
    // Seconds first and then the tick, each as four bytes with the lowest first, as the record
    // holds them. The seconds are the tick cut to whole ones, so 2600 gives 2.
    for (uint32_t v : {tick / 1000, tick})
      for (int i = 0; i < 4; ++i) b += static_cast<char>(v >> (8 * i));
    b += static_cast<char>(payload.size());
    for (uint8_t x : payload) b += static_cast<char>(x);
  };
  // Sent unchanged before and after the credited note: the repeated report is what disagrees with
  // the level the decoder has reached by then. Being a named variable, the list keeps its values
  // alive for both uses.
  const std::initializer_list<uint8_t> levels = {0xF0, 1, 2, 0, 0xF4, 1, 0, 0, 'E', 'U', 'R'};
  record('C', 0, 1000, {0x22});
  record('R', 3, 1000, levels);
  record('C', 0, 2000, {0x07});
  record('R', 3, 2000, {0xF0, 0xEF, 1});
  record('C', 0, 2600, {0x07});
  record('R', 3, 2600, {0xF0, 0xEE, 1, 0xDB});
  record('C', 0, 3000, {0x22});
  record('R', 3, 3000, levels);
  return b;
}

// Does not use the fixture, so it makes its own environment and sets the number format itself.
// Both registry values are written before the ClsLogscope is built.
TEST(LogscopeProgram, FullModeWarnsOfADeviationAndWritesTheTimingFiles) {
  testsupport::TestEnvironment env;
  setNumberFormat({",", ".", 3});
  platform::registry::Value s;
  s.text = "S";
  platform::registry::setValue("SOFTWARE\\Tillwarden", "LogMaster", s);
  platform::registry::setValue("SOFTWARE\\Tillwarden", "LogDetailFile", s);
  std::vector<std::string> boxes;
  // Answers each message box with OK and records its prompt, so the test does not wait for a
  // click.
  const auto previous = platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
    boxes.push_back(box.prompt);
    return int(platform::forms::vbOK);
  });
  ClsLogscope logscope;
  logscope.ShowLogscope(env.writeFile("payout.bin", logDeviation()).string());
  // The answerer holds a reference to the local `boxes`, so the earlier one is put back before the
  // test ends.
  platform::forms::setAnswerer(previous);
  // The time is that of the last response, tick 3000, in the "hh:mm:ss-tick" form.
  EXPECT_EQ(boxes, (std::vector<std::string>{"Descuadre detectat a \n00:00:03-3000\nDescuadre : 500"}));
  // 600 is the distance between the two polls, from tick 2000 to tick 2600.
  EXPECT_EQ(testsupport::TestEnvironment::readFile(env.driveC() / "TempsR.csv"), " 600 \r\n");
  EXPECT_EQ(logscope.Ventanas[0].second->List()->item(0)->text(), "Errors...");
}

}  // namespace
}  // namespace logscope
