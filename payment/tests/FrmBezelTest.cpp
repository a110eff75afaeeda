// The bezel notice: closed by the note-taken event from inside a nested
// handler, by its own time-out, and by TancaFinestres.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/FrmBezel.h"
#include "payment/windows/ModIntegra.h"

namespace lumo {
namespace {

struct Bezel : testing::Machine {
  void SetUp() override {
    Machine::SetUp();
    startAndLoad();
  }
};

TEST_F(Bezel, TheNoteTakenEventClosesTheNoticeFromANestedHandler) {
  bool shown = false;
  QObject::connect(&warden, &tw::_TWarden::NoteHeldInBezel, &server, [&](bool present) {
    if (present) {
      BezelObert = true;
      shown = true;
      FrmBezel::showShared(dg);  // returns when the next event closes it
      BezelObert = false;
    } else {
      EXPECT_TRUE(FrmBezel::Shared().isVisible());
      testing::writeWindowPicture(FrmBezel::Shared(), "FrmBezel");
      FrmBezel::unloadShared();
    }
  });
  server.push("$113|1#");
  QTimer::singleShot(300, &server, [&] { server.push("$113|0#"); });
  ASSERT_TRUE(server.waitUntil([&] { return shown && !BezelObert; }, 5000));
  EXPECT_FALSE(FrmBezel::Shared().loaded());
  FrmBezel::unloadShared();  // not loaded: nothing happens
}

TEST_F(Bezel, TheNoticeClosesByItselfAndByTancaFinestres) {
  FrmBezel::timeoutMs = 200;
  QElapsedTimer clock;
  clock.start();
  FrmBezel::showShared(dg);
  EXPECT_GE(clock.elapsed(), 150);
  FrmBezel::timeoutMs = 40000;
  BezelObert = true;
  QTimer::singleShot(100, &server, [] { TancaFinestres(); });
  FrmBezel::showShared(dg);
  EXPECT_TRUE(BezelObert);  // the opener clears its own flag
  BezelObert = false;
  EXPECT_EQ(FrmBezel::Shared().lblNiveles0->text().toStdString(), "¡BILLETE PENDIENTE DE SER RETIRADO!");
}

}  // namespace
}  // namespace lumo
