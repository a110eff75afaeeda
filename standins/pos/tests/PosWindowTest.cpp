// The till window driven through its controls, headless, against the small
// stand-in class: what reaches the class and what the log pane shows.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTest>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ServerTable.h"
#include "platform/debugout/DebugOut.h"
#include "standins/pos/app/PosWindow.h"
#include "standins/pos/tests/FakeTill.h"
#include "testsupport/TestEnvironment.h"

namespace standins::pos {
namespace {

namespace pa = platform::automation;

// TW_WINDOW_PICTURES=<folder>: the till as the test left it, <folder>/<name>.png.
void writePicture(QWidget& window, const char* name) {
  // Without the variable nothing is written, so an ordinary run leaves no pictures behind.
  const QString folder = qEnvironmentVariable("TW_WINDOW_PICTURES");
  if (folder.isEmpty()) return;
  QDir().mkpath(folder);
  window.grab().save(folder + "/" + name + ".png");
}

// The fake is declared before the window: it is registered by the time SetUp creates the till, and
// it is destroyed last, after the window and the till that use it.
struct PosWindowTest : ::testing::Test {
  testing::FakeTillClass fake;
  std::unique_ptr<PosWindow> window;

  void SetUp() override {
    pa::ErrorInfo error;
    auto till = Till::create(error);
    ASSERT_TRUE(till) << error.description;
    window = std::make_unique<PosWindow>(std::move(till));
    window->show();
  }
  void click(Operation operation) { QTest::mouseClick(window->buttons.at(operation), Qt::LeftButton); }
  // The field is cleared first because keyClicks adds to the text already there.
  void type(QLineEdit* field, const QString& text) {
    field->clear();
    QTest::keyClicks(field, text);
  }
  void choose(QComboBox* box, const QString& name) {
    const int index = box->findText(name);
    // A failed assertion leaves only this helper; the test itself goes on with the old choice in
    // the box.
    ASSERT_GE(index, 0) << name.toStdString();
    box->setCurrentIndex(index);
  }
};

// Follows 12,50 from the field to the class and back: it arrives as 1250, the fake takes 2000 as
// paid in, and 750 is shown as paid out. The trace lines have to stand between the call line and
// the result line, since they are written while the call runs.
TEST_F(PosWindowTest, AChargeShowsTheCallItsTraceLinesAndItsResult) {
  QTemporaryDir pictures;
  window->setPictureFolder(pictures.path().toStdString());
  type(window->amount, "12,50");
  click(Operation::Charge);
  // The till as it was after the call.
  QApplication::processEvents();
  EXPECT_TRUE(QFileInfo::exists(pictures.filePath("001-PosStandin-Charge.png")));
  EXPECT_EQ(fake.till->calls, std::vector<std::string>{"Charge 1250"});
  EXPECT_EQ(window->logLines(),
            (QStringList{"Charge 1250, PaidInValue, PaidOutValue", "  trace: Charge Inici", "  trace: Charge Fi",
                         "Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0 "
                         "ErrorDescription=\"\""}));
  writePicture(*window, "PosStandin-charge");
}

// Decimals and factor change while the window is open, so the window has to go by the values the
// class has at the time of the click. "100,01" is 10001, just over the fake's limit, and "1.000"
// is a thousand with a group sign, 100000, so both fail with error 27. With no decimals and factor
// 1, "80" is sent as 80 and "0,8" cannot be read.
TEST_F(PosWindowTest, TheAmountFollowsTheCurrencyOfTheClass) {
  struct Case {
    const char* typed;
    std::uint8_t decimals, factor;
    const char* line;  // the log's last line
  };
  const Case cases[] = {
      {"100,01", 2, 100, "Pay -> False PaidOutValue=0 ErrorCode=27 ErrorDescription=\"No hay cambio suficiente\""},
      {"1.000", 2, 100, "Pay -> False PaidOutValue=0 ErrorCode=27 ErrorDescription=\"No hay cambio suficiente\""},
      {"12,505", 2, 100, "Pay: \"12,505\" is not an amount"},
      {"veinte", 2, 100, "Pay: \"veinte\" is not an amount"},
      {"80", 0, 1, "Pay -> True PaidOutValue=80 ErrorCode=0 ErrorDescription=\"\""},
      {"0,8", 0, 1, "Pay: \"0,8\" is not an amount"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    // Cleared for each row, so that an empty list proves this row's amount was refused before the
    // call.
    fake.till->calls.clear();
    fake.till->decimals = c.decimals;
    fake.till->factor = c.factor;
    type(window->amount, c.typed);
    click(Operation::Pay);
    EXPECT_EQ(window->logLines().back().toStdString(), c.line);
    // A refused amount reaches nothing.
    EXPECT_EQ(fake.till->calls.empty(), std::string(c.line).find("not an amount") != std::string::npos);
  }
}

// Sets each control and then presses its button, and compares the whole list of calls, so an extra
// call would fail as well. Mode 7 sends 0 in place of the unreadable "abc", while mode 15 sends
// 80,00 as 8000. The IP address shows up once, after Return, and not for each key typed.
TEST_F(PosWindowTest, TheChoicesBesideTheButtonsReachTheClass) {
  type(window->amount, "abc");  // not read: only the closing by value takes an amount
  choose(window->cashBoxMode, "CBC_Blind");
  click(Operation::CashBoxControl);
  type(window->amount, "80,00");
  choose(window->cashBoxMode, "CBC_Blind_By_Value");
  click(Operation::CashBoxControl);
  choose(window->levelType, "TWL_Max");
  click(Operation::GetLevels);
  choose(window->device, "TWD_Notes");
  click(Operation::EmptyCashBox);
  window->errorCode->setValue(41);
  type(window->errorDescription, "Atasco");
  click(Operation::ErrorManage);
  QTest::mouseClick(window->onErrorDiscard, Qt::LeftButton);
  type(window->ip, "10.0.0.7");
  QTest::keyClick(window->ip, Qt::Key_Return);
  EXPECT_EQ(fake.till->calls,
            (std::vector<std::string>{"CashBoxControl 7, 0", "CashBoxControl 15, 8000", "GetLevels 1", "EmptyCashBox 1",
                                      "ErrorManage 41, Atasco", "OnErrorDiscard = True", "IP = 10.0.0.7"}));
  EXPECT_TRUE(window->logLines().contains("OnErrorDiscard = True"));
  EXPECT_TRUE(window->logLines().contains("IP = \"10.0.0.7\""));
}

// Runs parsed commands through the window and expects the same calls a person's clicks would make,
// with 30,00 arriving as 3000. The controls keep what the commands set: the amount still reads
// 30,00 after the four later commands.
TEST_F(PosWindowTest, ACommandSetsTheControlsAndPressesTheButton) {
  std::vector<std::string> echoed;
  // Set before the first command, so that the echoed lines can equal the whole log at the end.
  window->setEcho([&](const std::string& line) { echoed.push_back(line); });
  for (const char* line : {"CashBoxControl CBC_Blind_By_Value 30,00", "GetLevels TWL_Max", "OnErrorDiscard True",
                           "IP 10.0.0.7", "ErrorManage 41 Atasco de billetes"}) {
    std::string error;
    const auto command = parseTillCommand(line, error);
    ASSERT_TRUE(command) << error;
    window->runCommand(*command);
  }
  EXPECT_EQ(fake.till->calls,
            (std::vector<std::string>{"CashBoxControl 15, 3000", "GetLevels 1", "OnErrorDiscard = True",
                                      "IP = 10.0.0.7", "ErrorManage 41, Atasco de billetes"}));
  // What a person sees afterwards, and the console the same lines.
  EXPECT_EQ(window->amount->text(), "30,00");
  EXPECT_EQ(window->cashBoxMode->currentText(), "CBC_Blind_By_Value");
  EXPECT_EQ(window->levelType->currentText(), "TWL_Max");
  EXPECT_TRUE(window->onErrorDiscard->isChecked());
  EXPECT_EQ(window->ip->text(), "10.0.0.7");
  EXPECT_EQ(window->errorDescription->text(), "Atasco de billetes");
  QStringList shown;
  for (const auto& line : echoed) shown << QString::fromStdString(line);
  EXPECT_EQ(shown, window->logLines());
}

// An amount of "5" is readable, so the operations that need one are not refused, and the fake's
// Configuration returns at once because its window is off by default. Exactly one call is expected
// from each click.
TEST_F(PosWindowTest, EveryOperationHasItsButton) {
  for (const Operation operation : operations()) {
    SCOPED_TRACE(memberName(operation));
    fake.till->calls.clear();
    type(window->amount, "5");
    click(operation);
    ASSERT_EQ(fake.till->calls.size(), 1u);
    // Only the start is compared, as some calls carry arguments: Charge is kept as "Charge 500".
    EXPECT_EQ(fake.till->calls.front().substr(0, memberName(operation).size()), memberName(operation));
  }
}

// Stands outside the fixture, which would register the class. The window is built from an empty
// till and the error of the failed creation, which becomes its only log line, and each button has
// to be disabled.
TEST(PosWindowWithoutClassTest, SaysWhyAndOffersNothing) {
  testsupport::TestEnvironment env;
  setenv(pa::kServerTableVariable, env.root().c_str(), 1);
  pa::ErrorInfo error;
  auto till = Till::create(error);
  // Removed as soon as the creation has been tried, so that later tests in this process do not
  // inherit it.
  unsetenv(pa::kServerTableVariable);
  PosWindow window(std::move(till), error);
  ASSERT_EQ(window.logLines().size(), 1);
  EXPECT_TRUE(window.logLines().front().startsWith("cannot create TWLumoV2.LumoTillwarden: error 429"));
  for (const auto& [operation, button] : window.buttons) EXPECT_FALSE(button->isEnabled());
}

}  // namespace
}  // namespace standins::pos
