// The link to the machine drops in the middle of each money window: no
// event can end the operation any more, so the window (and the refund
// window over it) ends with the client's communication error instead of
// waiting for ever.
#include <gtest/gtest.h>

#include <QTest>

#include <memory>

#include "payment/screens/Anadir.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"

namespace lumo {
namespace {

struct LinkDrop : testing::MoneyMachine {};

bool refundShown() {
  const auto* refund = platform::forms::findWindow("Devolver");
  return refund && refund->isVisible();
}

TEST_F(LinkDrop, EveryMoneyWindowEnds) {
  struct Case {
    const char* name;
    std::function<std::unique_ptr<OperationWindow>()> make;
    bool takesMoney;  // acts once the machine accepts money
    int pieceIntervalMs;
    // What the customer and the operator do before the link drops, and
    // when it drops.
    std::function<void(OperationWindow&)> before;
    std::function<bool(OperationWindow&)> dropWhen;
  } cases[] = {
      {"a charge after a coin",
       [] {
         auto w = std::make_unique<Cobrar>();
         w->Import = 1000;
         return w;
       },
       true, 0, [&](OperationWindow&) { ASSERT_TRUE(server.machine().insert(200, true).ok()); },
       [](OperationWindow& w) { return static_cast<Cobrar&>(w).Introduit == 200; }},
      {"a pay-out after its first piece",
       [] {
         auto w = std::make_unique<Pagar>();
         w->Import = 800;
         return w;
       },
       false,
       3000,
       {},
       [](OperationWindow& w) { return static_cast<Pagar&>(w).Pagat == 500; }},
      {"an add-change after a coin", [] { return std::make_unique<Añadir>(); }, true, 0,
       [&](OperationWindow&) { ASSERT_TRUE(server.machine().insert(200, true).ok()); },
       [](OperationWindow& w) { return static_cast<Añadir&>(w).Afegit == 200; }},
      {"a change while picking", [] { return std::make_unique<Cambio>(); }, true, 0,
       [&](OperationWindow&) { ASSERT_TRUE(server.machine().insert(500, false).ok()); },
       [](OperationWindow& w) { return static_cast<Cambio&>(w).ValorEntrado == 500; }},
      {"a change behind its refund window",
       [] {
         auto w = std::make_unique<Cambio>();
         w->credit = 1500;
         return w;
       },
       false, 3000,
       [](OperationWindow& w) {
         auto& cambio = static_cast<Cambio&>(w);
         QTest::mouseClick(cambio.Valor[1], Qt::LeftButton);  // 10,00
         QTest::mouseClick(cambio.Valor[0], Qt::LeftButton);  // 5,00
         QTest::mouseClick(cambio.cmdOK, Qt::LeftButton);
       },
       [](OperationWindow&) { return refundShown(); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (warden.State() == 0) start();
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }));
    server.machine().setPieceInterval(c.pieceIntervalMs);
    std::unique_ptr<OperationWindow> window = c.make();
    window->DG = &dg;
    testing::runRoad(*window, {{[&] { return !c.takesMoney || warden.State() == 2; },
                                [&] {
                                  if (c.before) c.before(*window);
                                }},
                               {[&] { return c.dropWhen(*window); }, [&] { server.closeLinks(); }}});
    EXPECT_FALSE(window->Correcte);
    EXPECT_EQ(window->Errno, 90);
    EXPECT_EQ(window->ErrDes, "Error de comunicación con Tillwarden (HLSV)");
    EXPECT_FALSE(refundShown());
    EXPECT_FALSE(DevolverObert);
    window->unload();
    // The machine forgets the operation of the link that went.
    server.machine().reset();
  }
}

}  // namespace
}  // namespace lumo
