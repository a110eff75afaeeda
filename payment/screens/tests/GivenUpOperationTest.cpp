// A money operation that the operator gives up at the inactivity question
// stays given up: the machine's end of it, which comes once the window has
// asked to close, reports nothing more to the opener.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <set>

#include "payment/screens/Anadir.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"

namespace lumo {
namespace {

using testing::BoxAnswers;

struct GivenUp : testing::MoneyMachine {};

const std::string kCountdownQuestion =
    "Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la operación?";

// A refused protected 10,00 note waits in the bezel, so the close the No
// asks for waits under its notice; the machine's end arrives meanwhile.
TEST_F(GivenUp, TheMachinesLaterEndLeavesTheAbandonedOutputs) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<OperationWindow>()> make;
    std::function<std::int32_t(const OperationWindow&)> inserted;
    std::string noteQuestion;
  } cases[] = {
      {"Cobrar",
       [] {
         auto window = std::make_unique<Cobrar>();
         window->Import = 1000;
         return window;
       },
       [](const OperationWindow& w) { return static_cast<const Cobrar&>(w).Introduit; },
       "Se ha introducido un billete de 10€\r\n¿Desea aceptarlo?"},
      {"Añadir", [] { return std::make_unique<Añadir>(); },
       [](const OperationWindow& w) { return static_cast<const Añadir&>(w).Afegit; },
       "Se ha introducido un billete de 10\r\n¿Desea aceptarlo?"},
  };
  server.machine().setProtectedNotes({1000});
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.clearReceived();
    dg.setTiempoAbort(0);
    bool machineEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
    BoxAnswers boxes({7, 7});
    bool bezelUnderTheQuestion = false;
    boxes.beforeAnswer = [&](const std::string& prompt) {
      if (prompt == c.noteQuestion) {
        dg.setTiempoAbort(1);  // the question comes a second after the note is refused
      } else {
        dg.setTiempoAbort(0);
        bezelUnderTheQuestion = BezelObert;
      }
    };
    const std::unique_ptr<OperationWindow> window = c.make();
    window->DG = &dg;
    testing::runRoad(*window, {{[&] { return warden.State() == 2; },
                                [&] { ASSERT_TRUE(server.machine().insert(1000, false).ok()); }},
                               {[&] { return machineEnded; },
                                [&] {
                                  EXPECT_TRUE(window->isVisible()) << "the close did not wait for the bezel notice";
                                  ASSERT_TRUE(server.machine().takeNote().ok());
                                }}});
    QObject::disconnect(watch);
    EXPECT_TRUE(bezelUnderTheQuestion);
    EXPECT_EQ(boxes.shown, (std::vector<std::string>{c.noteQuestion, kCountdownQuestion}));
    for (const char* frame : {"32", "9|0", "52|255"}) EXPECT_TRUE(sent(frame)) << frame;
    EXPECT_FALSE(window->Correcte);
    EXPECT_EQ(window->Errno, 23);
    EXPECT_EQ(window->ErrDes, "Pago rechazado por el operador");
    EXPECT_EQ(c.inserted(*window), 0);
    window->unload();
  }
  server.machine().setProtectedNotes({});
  dg.setTiempoAbort(0);
}

}  // namespace
}  // namespace lumo
