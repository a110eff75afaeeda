// The accept and inhibit window against the machine stand-in: the states
// read and shown, the click cycles, what goes back to the machine, the
// firmware's refusal of "accept without paying out", and the reads that
// leave nothing safe to show.
#include <gtest/gtest.h>

#include <QTest>

#include "payment/screens/Inhibiciones.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/WindowPictures.h"
#include "platform/forms/Twips.h"
#include "wire/FrameWriter.h"

namespace lumo {
namespace {

using namespace lumo::testing;
using wire::C_GETINHIBITSTATE;
using wire::C_SETINHIBITSTATE;

// Coins 1, 2, 5 then notes 500, 1000.
constexpr std::int32_t kValues[] = {1, 2, 5, 500, 1000};

// States are 0 green, 1 orange (accepted but not paid out) and 2 dark red (inhibited). The helpers
// share one index k, a position in kValues. The window lays its denominations out in that same
// order, so one vector can be compared with the machine, the screen and the frame sent.
struct InhibitWindow : ScreenMachine {
  void setStates(const std::vector<int>& states) {
    for (std::size_t k = 0; k < states.size(); ++k) server.machine().find(kValues[k], k < 3)->acceptState = states[k];
  }
  std::vector<int> machineStates() {
    std::vector<int> states;
    for (std::size_t k = 0; k < 5; ++k) states.push_back(server.machine().find(kValues[k], k < 3)->acceptState);
    return states;
  }
  // Sized by the window's own shapes, so comparing with a five-entry vector also proves that it
  // drew five denominations.
  static std::vector<int> shown(const Inhibiciones& w) {
    std::vector<int> states;
    for (std::size_t k = 0; k < w.ShpInhibit.size(); ++k) states.push_back(w.stateShown(k));
    return states;
  }
  static void click(Inhibiciones& w, std::size_t k, int times = 1) {
    for (int i = 0; i < times; ++i) QTest::mouseClick(w.LblCoin[k], Qt::LeftButton);
  }
};

TEST_F(InhibitWindow, ClicksCycleAndAcceptSendsTheBoxes) {
  struct Case {
    const char* what;
    std::vector<int> before;  // on the machine
    std::vector<int> clicks;  // per denomination
    std::vector<int> after;   // shown, sent and then on the machine
  } cases[] = {
      {"the second coin inhibited", {0, 0, 0, 0, 0}, {0, 1, 0, 0, 0}, {0, 2, 0, 0, 0}},
      {"a coin goes 0 2 1 0", {0, 0, 0, 0, 0}, {1, 2, 3, 0, 0}, {2, 1, 0, 0, 0}},
      {"from orange and dark red", {1, 2, 2, 2, 0}, {1, 1, 2, 1, 0}, {0, 1, 0, 0, 0}},
      // A note read as orange turns green and never comes back to orange.
      {"a note read as orange", {0, 0, 0, 1, 1}, {0, 0, 0, 1, 4}, {0, 0, 0, 0, 2}},
  };
  startAndLoad();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    setStates(c.before);
    // The cases share one machine, and the count of one frame below holds only if earlier frames
    // are dropped.
    server.clearReceived();
    Inhibiciones w;
    w.DG = &dg;
    whileShown(w, [&] {
      EXPECT_EQ(shown(w), c.before);
      for (std::size_t k = 0; k < 5; ++k) click(w, k, c.clicks[k]);
      EXPECT_EQ(shown(w), c.after);
      // The text is white on dark red and black on the other two colours.
      for (std::size_t k = 0; k < 5; ++k)
        EXPECT_EQ(foreColorOf(*w.LblCoin[k]), c.after[k] == 2 ? 0xFFFFFFu : 0x000000u) << k;
      QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    });
    w.unload();
    std::string list;
    for (int s : c.after) list += (list.empty() ? "" : ",") + std::to_string(s);
    ASSERT_EQ(sent(C_SETINHIBITSTATE).size(), 1u);
    EXPECT_EQ(sent(C_SETINHIBITSTATE)[0], (std::vector<std::string>{"EUR", "1,2,5,500,1000", list}));
    EXPECT_EQ(machineStates(), c.after);
    EXPECT_TRUE(boxes.empty());
  }
}

// Refusal 39 turns just the orange entries to 2 and keeps the window open, so a second accept can
// send the corrected list.
TEST_F(InhibitWindow, RefusedAcceptOnlyTurnsOrangeToInhibitedAndStaysOpen) {
  startAndLoad();
  setStates({0, 0, 0, 0, 0});
  Inhibiciones w;
  w.DG = &dg;
  whileShown(w, [&] {
    click(w, 0, 2);  // coin 1 orange
    click(w, 1, 1);  // coin 2 dark red
    writeWindowPicture(w, "Inhibiciones");
    EXPECT_EQ(shown(w), (std::vector<int>{1, 2, 0, 0, 0}));
    // The machine refuses the orange state for this denomination.
    reply(C_SETINHIBITSTATE, *wire::failureReply(C_SETINHIBITSTATE, 39, "Invalid value"));
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0],
              "El firmware actual del dispositivo no acepta el modo 'Aceptar / No pagar'\r\n"
              "o bien se esta intentado poner el modo 'Aceptar / No pagar' a alguna denominación sin alternativa.");
    EXPECT_EQ(shown(w), (std::vector<int>{2, 2, 0, 0, 0}));
    EXPECT_EQ(foreColorOf(*w.LblCoin[0]), 0xFFFFFFu);
    writeWindowPicture(w, "Inhibiciones-refused");
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
  });
  w.unload();
  const auto frames = sent(C_SETINHIBITSTATE);
  ASSERT_EQ(frames.size(), 2u);
  EXPECT_EQ(frames[0][2], "1,2,0,0,0");
  EXPECT_EQ(frames[1][2], "2,2,0,0,0");
  EXPECT_EQ(machineStates(), (std::vector<int>{2, 2, 0, 0, 0}));
}

TEST_F(InhibitWindow, TheStandInRefusesANoteAcceptedWithoutPayingOut) {
  startAndLoad();
  setStates({0, 0, 0, 1, 0});  // a note the machine reports orange
  Inhibiciones w;
  w.DG = &dg;
  whileShown(w, [&] {
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
    EXPECT_TRUE(w.isVisible());
    EXPECT_EQ(shown(w), (std::vector<int>{0, 0, 0, 2, 0}));
    QTest::mouseClick(w.cmdAceptar, Qt::LeftButton);
  });
  w.unload();
  EXPECT_EQ(boxes.size(), 1u);
  EXPECT_EQ(machineStates(), (std::vector<int>{0, 0, 0, 2, 0}));
}

// A refusal other than 39, here 42, closes the window like a cancel. Neither pass changes the
// machine, so the states are set once before the loop.
TEST_F(InhibitWindow, OtherRefusalsAndCancelCloseWithoutAMessage) {
  startAndLoad();
  setStates({0, 0, 0, 0, 0});
  for (bool cancel : {false, true}) {
    SCOPED_TRACE(cancel ? "cancel" : "refused");
    server.clearReceived();
    Inhibiciones w;
    w.DG = &dg;
    whileShown(w, [&] {
      click(w, 2);
      if (!cancel) reply(C_SETINHIBITSTATE, *wire::failureReply(C_SETINHIBITSTATE, 42, "Unexpected"));
      QTest::mouseClick(cancel ? w.cmdCancelar : w.cmdAceptar, Qt::LeftButton);
    });
    w.unload();
    EXPECT_EQ(sent(C_SETINHIBITSTATE).size(), cancel ? 0u : 1u);
    EXPECT_TRUE(boxes.empty());
    EXPECT_EQ(machineStates(), (std::vector<int>{0, 0, 0, 0, 0}));
  }
}

// The short reply gives two states for five denominations. In both cases the window must close
// itself with one message, since sending from an incomplete read would overwrite states it never
// saw.
TEST_F(InhibitWindow, AReadThatFailsOrFallsShortClosesWithoutSending) {
  struct Case {
    const char* what;
    std::string reply;
    std::string message;
  } cases[] = {
      {"refused", *wire::failureReply(C_GETINHIBITSTATE, 57, "Invalid country code"), "Invalid country code"},
      {"short", *wire::successReply(C_GETINHIBITSTATE, {"0,2"}),
       "La máquina no ha dado el estado de todas las denominaciones."},
  };
  startAndLoad();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    boxes.clear();
    server.clearReceived();
    reply(C_GETINHIBITSTATE, c.reply);
    Inhibiciones w;
    w.DG = &dg;
    // showModal blocks until the window closes, so without this timer a window that stayed open
    // would hang the test. Tied to w, it dies with it and can't fire in the next case.
    QTimer::singleShot(3000, &w, [&] {
      ADD_FAILURE() << "the window stayed open";
      w.hide();
    });
    w.showModal();
    w.unload();
    EXPECT_EQ(boxes, std::vector<std::string>{c.message});
    EXPECT_TRUE(sent(C_SETINHIBITSTATE).empty());
  }
}

// Relies on the small machine listing its three coins first; the 500 and 1000 notes remain.
standins::controller::MachineConfig notesOnly() {
  standins::controller::MachineConfig config = smallMachine();
  config.denominations.erase(config.denominations.begin(), config.denominations.begin() + 3);
  return config;
}

struct NotesOnlyWindow : ScreenMachine {
  NotesOnlyWindow() : ScreenMachine(notesOnly()) {}
};

// With no coins, the first note sits at 1140 twips and the next 780 lower, at 1920. Each label
// starts 90 twips right of its shape.
TEST_F(NotesOnlyWindow, NotesStartAtTheDesignHeightOnTheRight) {
  namespace forms = platform::forms;
  startAndLoad();
  Inhibiciones w;
  w.DG = &dg;
  whileShown(w, [&] {
    ASSERT_EQ(w.ShpInhibit.size(), 2u);
    EXPECT_EQ(w.ShpInhibit[0]->x(), forms::pixelsFromTwips(2280));
    EXPECT_EQ(w.ShpInhibit[0]->y(), forms::pixelsFromTwips(1140));
    EXPECT_EQ(w.ShpInhibit[1]->y(), forms::pixelsFromTwips(1140 + 780));
    EXPECT_EQ(w.LblCoin[0]->x(), forms::pixelsFromTwips(2370));
    EXPECT_EQ(w.LblCoin[1]->text(), QString::fromStdString(dg.Formateja(1000)));
    writeWindowPicture(w, "Inhibiciones-notes-only");
    QTest::mouseClick(w.cmdCancelar, Qt::LeftButton);
  });
  w.unload();
}

}  // namespace
}  // namespace lumo
