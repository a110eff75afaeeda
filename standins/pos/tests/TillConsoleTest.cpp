// The till's console: operations one at a time and in order, and the
// operator's lines working the window an operation has open.
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>

#include "standins/pos/app/PosWindow.h"
#include "standins/pos/app/TillConsole.h"
#include "standins/pos/tests/FakeTill.h"

namespace standins::pos {
namespace {

struct TillConsoleTest : ::testing::Test {
  testing::FakeTillClass fake;
  std::unique_ptr<PosWindow> window;
  std::vector<std::string> complaints;
  std::unique_ptr<TillConsole> console;

  void SetUp() override {
    platform::automation::ErrorInfo error;
    window = std::make_unique<PosWindow>(Till::create(error));
    window->show();
    console = std::make_unique<TillConsole>(*window, [this](const std::string& why) { complaints.push_back(why); });
  }
  // Feeds the lines as one read of standard input brings them, then serves
  // events until the console has run them all.
  void play(std::initializer_list<const char*> lines) {
    for (const char* line : lines) console->feed(line);
    QElapsedTimer clock;
    clock.start();
    do QApplication::processEvents(QEventLoop::AllEvents, 20);
    while (!console->idle() && clock.elapsed() < 5000);
    ASSERT_TRUE(console->idle()) << "the console did not finish";
  }
};

TEST_F(TillConsoleTest, TheOperatorWorksTheOpenWindowAndTheNextOperationWaits) {
  fake.till->configurationWindow = true;
  play({"Configuration", "wait 30", "press ImgCoin(2)", "press imgcoin(0)", "# the operator accepts", "press aceptar",
        "GetAmounts", "Pay 5"});
  EXPECT_EQ(fake.till->calls, (std::vector<std::string>{"Configuration", "touched 2", "touched 0",
                                                        "Configuration closed", "GetAmounts", "Pay 500"}));
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

// A button that opens a window of its own: the lines after it work that
// window, as a person does, before the one under it.
TEST_F(TillConsoleTest, TheOperatorWorksAWindowOpenedFromTheOpenWindow) {
  fake.till->configurationWindow = true;
  play({"Configuration", "wait 30", "press Mas", "press Cerrar", "press Aceptar", "GetAmounts"});
  EXPECT_EQ(fake.till->calls, (std::vector<std::string>{"Configuration", "Maximos", "Maximos closed",
                                                        "Configuration closed", "GetAmounts"}));
  EXPECT_TRUE(complaints.empty()) << complaints.front();
}

TEST_F(TillConsoleTest, WhatCannotRunIsToldAndTheRestRuns) {
  fake.till->configurationWindow = true;
  play({"press Aceptar", "Cobrar 5", "Configuration", "press Cancelar", "press ImgCoin(3)", "press Aceptar",
        "GetAmounts"});
  EXPECT_EQ(fake.till->calls, (std::vector<std::string>{"Configuration", "Configuration closed", "GetAmounts"}));
  EXPECT_EQ(complaints, (std::vector<std::string>{
                            "press Aceptar: no window of an operation is open",
                            "no till operation \"Cobrar\"",
                            "press Cancelar: the open window has no such control, or it is disabled",
                            "press ImgCoin(3): the open window has no such control, or it is disabled",
                        }));
}

}  // namespace
}  // namespace standins::pos
