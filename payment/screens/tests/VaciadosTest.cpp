// The emptying window against the machine stand-in: each button's command
// and device, the wait window of a change emptying closed by the machine's
// end (later while a message box is open), and the refusals, the dropped
// link and the time-out that keep the counts honest.
#include <gtest/gtest.h>

#include <QTest>

#include "payment/screens/Vaciados.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/ModIntegra.h"
#include "platform/forms/Window.h"
#include "wire/FrameWriter.h"

namespace lumo {
namespace {

using namespace lumo::testing;
using namespace wire;
using standins::controller::ReplyScript;

struct Emptying : ScreenMachine {
  void SetUp() override {
    ScreenMachine::SetUp();
    setLevel(2, 30);
    setLevel(500, 6, false);
    server.machine().find(5, true)->cashBox = 8;
    server.machine().find(1000, false)->cashBox = 3;
    startAndLoad();
    server.clearReceived();
  }
  static bool waitWindowShown() {
    for (auto* w : platform::forms::loadedWindows())
      if (w->Name() == "FondoEspera" && w->isVisible()) return true;
    return false;
  }
};

TEST_F(Emptying, EachButtonSendsItsCommandAndDevice) {
  struct Case {
    QPushButton* Vaciados::*button;
    int code;
    const char* device;
  } cases[] = {
      {&Vaciados::cmdMonedas, C_EMPTYCASHBOX, "1"},  {&Vaciados::cmdBilletes, C_EMPTYCASHBOX, "2"},
      {&Vaciados::cmdAmbos, C_EMPTYCASHBOX, "5"},    {&Vaciados::cmdMonedas2, C_EMPTYDEVICE, "1"},
      {&Vaciados::cmdBilletes2, C_EMPTYDEVICE, "2"}, {&Vaciados::cmdAmbos2, C_EMPTYDEVICE, "5"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.code) + " " + c.device);
    server.clearReceived();
    Vaciados w;
    w.DG = &dg;
    whileShown(w, [&] {
      if (c.code == C_EMPTYDEVICE) writeWindowPicture(w, "Vaciados");
      QTest::mouseClick(w.*c.button, Qt::LeftButton);
    });
    w.unload();
    ASSERT_EQ(sent(c.code).size(), 1u);
    EXPECT_EQ(sent(c.code)[0], std::vector<std::string>{c.device});
    EXPECT_TRUE(boxes.empty());
  }
  // What went where, as the refreshed counts show it.
  EXPECT_EQ(dg.Actuals(1), 0);
  EXPECT_EQ(dg.Actuals(3), 0);
  EXPECT_EQ(dg.CashBox(1), 30);
}

TEST_F(Emptying, TheWaitWindowClosesAtTheEndOnceNoMessageBoxIsOpen) {
  server.script(C_EMPTYDEVICE, ReplyScript::answer(*successReply(C_EMPTYDEVICE), 1));  // no end of its own
  Vaciados w;
  w.DG = &dg;
  whileShown(w, [&] {
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &w, [&] {
      if (!waitWindowShown()) return;
      poll.stop();
      EXPECT_TRUE(w.waiting());
      MissatgesOberts = 1;  // a library message box stands open as the end comes
      server.push("$100|0||0|0|1|5#");
      ASSERT_TRUE(server.waitUntil([&] { return w.tmrOut->isActive(); }));
      EXPECT_TRUE(w.waiting());
      MissatgesOberts = 0;
    });
    poll.start(5);
    QTest::mouseClick(w.cmdAmbos2, Qt::LeftButton);
    EXPECT_FALSE(w.waiting());
    EXPECT_FALSE(w.tmrOut->isActive());
  });
  w.unload();
  EXPECT_TRUE(boxes.empty());
}

TEST_F(Emptying, ARefusedCommandShowsTheErrorAndStaysOpen) {
  for (int code : {C_EMPTYCASHBOX, C_EMPTYDEVICE}) {
    SCOPED_TRACE(code);
    boxes.clear();
    server.machine().find(5, true)->cashBox = 8;
    dg.RefrescaCashBox();
    reply(code, *failureReply(code, 37, "Maquina ocupada"));
    Vaciados w;
    w.DG = &dg;
    whileShown(w, [&] {
      QTest::mouseClick(code == C_EMPTYCASHBOX ? w.cmdMonedas : w.cmdMonedas2, Qt::LeftButton);
      EXPECT_TRUE(w.isVisible());
      EXPECT_EQ(boxes, std::vector<std::string>{"Maquina ocupada"});
      QTest::mouseClick(w.cmdSalir, Qt::LeftButton);
    });
    w.unload();
    EXPECT_EQ(server.machine().find(5, true)->cashBox, 8);
    EXPECT_EQ(dg.CashBox(2), 8);
  }
}

TEST_F(Emptying, ADroppedLinkOrNoEndEndsTheWaitWithAnError) {
  const int saved = EmptyingWatch::boundMs;
  EmptyingWatch::boundMs = 300;
  for (bool drop : {true, false}) {
    SCOPED_TRACE(drop ? "dropped" : "no end");
    boxes.clear();
    // The command is accepted, and the machine never ends the emptying.
    server.script(C_EMPTYDEVICE, ReplyScript::answer(*successReply(C_EMPTYDEVICE), 1));
    Vaciados w;
    w.DG = &dg;
    whileShown(w, [&] {
      if (drop) QTimer::singleShot(50, &server, [&] { server.closeLinks(); });
      QTest::mouseClick(w.cmdMonedas2, Qt::LeftButton);
    });
    w.unload();
    EXPECT_EQ(boxes, std::vector<std::string>{drop ? "Error de comunicación con Tillwarden (HLSV)"
                                                   : "Timeout esperando respuesta de Tillwarden (HLSV)"});
    if (drop) start();  // a new link for the next case
  }
  EmptyingWatch::boundMs = saved;
}

}  // namespace
}  // namespace lumo
