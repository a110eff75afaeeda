// What the window system may do to the library's windows: the buttons
// their title bars ask it for, and its close of a money window while the
// machine is still moving money.
#include <gtest/gtest.h>

#include <QCloseEvent>
#include <QTest>
#include <QWindow>

#include <functional>
#include <memory>

#include "payment/screens/Anadir.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/CierreCaja.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/Inhibiciones.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/Vaciados.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/windows/Errores.h"
#include "payment/windows/Parametros.h"
#include "payment/windows/Qlbox.h"

namespace lumo {
namespace {

using testing::Step;

struct WindowSystem : testing::MoneyMachine {
  // The window system's close (the close box, Alt+F4), which reaches the
  // window's QWindow as a close event of its own.
  static void closeFromTheWindowSystem(QWidget& window) {
    QCloseEvent close;
    QApplication::sendEvent(window.windowHandle(), &close);
  }
};

// The buttons a window manager puts on the title bar for these flags:
// those they name, or all of them where the window customises none.
std::string titleButtons(Qt::WindowFlags flags) {
  const std::pair<Qt::WindowType, const char*> buttons[] = {{Qt::WindowSystemMenuHint, " menu"},
                                                            {Qt::WindowMinimizeButtonHint, " minimise"},
                                                            {Qt::WindowMaximizeButtonHint, " maximise"},
                                                            {Qt::WindowCloseButtonHint, " close"}};
  std::string named;
  for (const auto& [hint, name] : buttons)
    if (flags.testFlag(hint)) named += name;
  if (named.empty() && !flags.testFlag(Qt::CustomizeWindowHint)) return " menu minimise maximise close";
  return named;
}

// Only the cash-box closing keeps a close box; no window asks for a
// minimise or maximise button (a minimised modal window leaves a till that
// looks frozen).
TEST_F(WindowSystem, TitleBarsAskForTheButtonsOfTheirDesign) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<QWidget>()> make;
    std::string buttons;
  } cases[] = {
      {"Cobrar", [] { return std::make_unique<Cobrar>(); }, ""},
      {"Pagar", [] { return std::make_unique<Pagar>(); }, ""},
      {"Añadir", [] { return std::make_unique<Añadir>(); }, ""},
      {"Cambio", [] { return std::make_unique<Cambio>(); }, ""},
      {"Devolver", [this] { return std::make_unique<Devolver>(dg); }, ""},
      {"Caja", [] { return std::make_unique<Caja>(); }, ""},
      {"Vaciados", [] { return std::make_unique<Vaciados>(); }, ""},
      {"Inhibiciones", [] { return std::make_unique<Inhibiciones>(); }, ""},
      {"Parametros", [] { return std::make_unique<Parametros>(); }, ""},
      {"Errores", [] { return std::make_unique<Errores>(); }, ""},
      {"Qlbox", [] { return std::make_unique<Qlbox>(); }, ""},
      {"CierreCaja", [] { return std::make_unique<CierreCaja>(); }, " menu close"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::unique_ptr<QWidget> window = c.make();
    window->winId();  // what the window system is given
    EXPECT_TRUE(window->windowHandle()->flags().testFlag(Qt::WindowTitleHint));
    EXPECT_EQ(titleButtons(window->windowHandle()->flags()), c.buttons);
  }
}

// The window system's close in the middle of an operation is refused: the
// window stays up, the operation goes on, and the opener reads what the
// machine did.
TEST_F(WindowSystem, ACloseDuringAnOperationIsRefused) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<OperationWindow>()> make;
    int pieceIntervalMs;
    std::int32_t coin;  // inserted before the close, 0 none
    // True once the operation is under way; then what the operator does
    // after the refused close (nothing while a pay-out runs).
    std::function<bool(OperationWindow&)> underWay;
    std::function<void(OperationWindow&)> afterClose;
    std::function<std::int32_t(const OperationWindow&)> moved;
    std::int32_t expectedMoved;
  } cases[] = {
      {"Pagar, a paced pay-out of 8,00",
       [] {
         auto window = std::make_unique<Pagar>();
         window->Import = 800;
         return window;
       },
       700,
       0,
       [](OperationWindow& w) { return static_cast<Pagar&>(w).Pagat >= 500; },
       {},
       [](const OperationWindow& w) { return static_cast<const Pagar&>(w).Pagat; },
       800},
      {"Añadir, after a coin", [] { return std::make_unique<Añadir>(); }, 0, 200,
       [](OperationWindow& w) { return static_cast<Añadir&>(w).Afegit == 200; },
       [](OperationWindow& w) { QTest::mouseClick(static_cast<Añadir&>(w).cmdAceptar, Qt::LeftButton); },
       [](const OperationWindow& w) { return static_cast<const Añadir&>(w).Afegit; }, 200},
      // "Cancelar" gives the coin back behind the refund window.
      {"Cambio, after a coin", [] { return std::make_unique<Cambio>(); }, 0, 200,
       [](OperationWindow& w) { return static_cast<Cambio&>(w).ValorEntrado == 200; },
       [](OperationWindow& w) { QTest::mouseClick(static_cast<Cambio&>(w).cmdCancel, Qt::LeftButton); },
       [](const OperationWindow& w) { return static_cast<const Cambio&>(w).ValorPagado; }, 200},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.machine().setPieceInterval(c.pieceIntervalMs);
    bool machineEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
    const std::unique_ptr<OperationWindow> window = c.make();
    window->DG = &dg;
    std::vector<Step> road;
    if (c.coin)
      road.push_back(
          {[&] { return warden.State() == 2; }, [&] { ASSERT_TRUE(server.machine().insert(c.coin, true).ok()); }});
    road.push_back({[&] { return c.underWay(*window); },
                    [&] {
                      closeFromTheWindowSystem(*window);
                      EXPECT_TRUE(window->isVisible()) << "closed in the middle of the operation";
                      EXPECT_FALSE(machineEnded);
                      if (c.afterClose) c.afterClose(*window);
                    }});
    testing::runRoad(*window, road);
    EXPECT_TRUE(machineEnded) << "the window ended before the machine";
    EXPECT_TRUE(window->Correcte);
    EXPECT_EQ(window->Errno, 0);
    EXPECT_EQ(c.moved(*window), c.expectedMoved);
    window->unload();
    EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
    QObject::disconnect(watch);
  }
}

}  // namespace
}  // namespace lumo
