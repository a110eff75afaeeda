// The refund window through MostraDevolver, against the machine stand-in.
#include <gtest/gtest.h>

#include "cashclient/TWarden.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"

namespace lumo {
namespace {

using testing::BoxAnswers;

struct Refund : testing::MoneyMachine {};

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
    ASSERT_TRUE(warden.Pay(800, false));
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

}  // namespace
}  // namespace lumo
