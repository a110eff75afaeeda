// The refund window through MostraDevolver, against the machine stand-in.
#include <gtest/gtest.h>

#include <QTimer>

#include "cashclient/TWarden.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "wire/Codes.h"

namespace lumo {
namespace {

using testing::BoxAnswers;

// The pay-out under the refund window is begun as its opener begins it:
// the record is told, so the window follows its events.
struct Refund : testing::MoneyMachine {
  bool pay(std::int32_t amount) {
    if (!warden.Pay(amount, false)) return false;
    dg.operations.began(MachineOperations::Kind::Pays, warden.eventsReadBeforeReply());
    return true;
  }
};

TEST_F(Refund, Roads) {
  struct Case {
    const char* name;
    int pieceIntervalMs;
    std::int32_t tiempoAbort;
    std::deque<int> answers;
    bool correcte;
    std::string paidSeen;  // while the window was open
  } cases[] = {
      {"closes on the end of the payout", 0, 0, {}, true, ""},
      // The first piece (the 5,00 note) is out before the question.
      {"given up at the countdown", 3000, 1, {7}, false, "5,00"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    BoxAnswers boxes(c.answers);
    server.machine().setPieceInterval(c.pieceIntervalMs);
    dg.setTiempoAbort(c.tiempoAbort);
    ASSERT_TRUE(pay(800)) << warden.ErrorDescription();
    std::string total, paid;
    QTimer look;
    QObject::connect(&look, &QTimer::timeout, [&] {
      if (auto* w = dynamic_cast<Devolver*>(platform::forms::findWindow("Devolver"))) {
        total = w->LTotal->text().toStdString();
        paid = w->LPagado->text().toStdString();
        if (paid == "5,00") testing::writeWindowPicture(*w, "Devolver-returning");
      }
    });
    look.start(5);
    EXPECT_EQ(MostraDevolver(800, dg), c.correcte);
    EXPECT_FALSE(DevolverObert);
    EXPECT_EQ(total, "8,00");
    if (!c.paidSeen.empty()) {
      EXPECT_EQ(paid, c.paidSeen);
    }
    EXPECT_TRUE(boxes.answers.empty());
  }
  server.machine().setPieceInterval(0);
  dg.setTiempoAbort(0);
}

// The machine asks about coins right after the pay-out's last frame, and
// both reach the client in one read: the end is queued, the question
// raised at once, and the end raised while the question is up. The refund
// window stays under the box and unloads itself at its first 500 ms tick
// once the question is answered.
TEST_F(Refund, AnEndUnderItsQuestionWaitsForTheAnswer) {
  ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
  dg.setTiempoAbort(0);
  // The pay-out's end is held until the question goes with it.
  constexpr int kEndHeldMs = 1000;
  server.timeline().setManual(true);
  server.delayEvents(wire::E_DISABLED, kEndHeldMs);
  bool machineEnded = false;
  const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
  BoxAnswers boxes({6});
  bool openWhenEnded = false;
  boxes.beforeAnswer = [&](const std::string&) {
    EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
    const auto* refund = platform::forms::findWindow("Devolver");
    openWhenEnded = refund && refund->isVisible();
  };
  ASSERT_TRUE(pay(800)) << warden.ErrorDescription();
  // Both written before the client reads again: it runs on this thread.
  QTimer::singleShot(0, &server, [&] {
    server.timeline().advance(kEndHeldMs);
    server.push("$103|100|3#");
  });
  EXPECT_TRUE(MostraDevolver(800, dg));
  QObject::disconnect(watch);
  EXPECT_TRUE(openWhenEnded) << "the refund window closed under its box";
  EXPECT_EQ(boxes.shown, std::vector<std::string>{"Se van a devolver 3 monedas.\r\n¿Desea proceder?"});
  EXPECT_FALSE(DevolverObert);
}

}  // namespace
}  // namespace lumo
