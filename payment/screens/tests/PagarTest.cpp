// The pay-out window against the machine stand-in over loopback.
#include <gtest/gtest.h>

#include "payment/screens/Pagar.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"

namespace lumo {
namespace {

using testing::BoxAnswers;
using testing::Step;

struct PayOut : testing::MoneyMachine {};

TEST_F(PayOut, Roads) {
  struct Case {
    const char* name;
    std::int32_t import;
    int failPayout = 0;  // error of the payout after its first piece (the 5,00 note), 0 none
    int pieceIntervalMs = 0;
    std::int32_t tiempoAbort = 0;
    std::deque<int> answers = {};
    bool correcte;
    std::int16_t errno_;
    std::int32_t pagat;
    std::vector<std::string> frames;
    bool levelsRefreshed;
    bool notesInBezel = false;  // each note waits there until the customer takes it
  } cases[] = {
      {.name = "paid out",
       .import = 800,
       .correcte = true,
       .errno_ = 0,
       .pagat = 800,
       .frames = {"29|800|0"},
       .levelsRefreshed = true},
      // The note goes, the coins stop; the retry pays the 3,00 left and
      // the amount paid counts both operations.
      {.name = "retried after 28",
       .import = 800,
       .failPayout = 28,
       .answers = {6},
       .correcte = true,
       .errno_ = 0,
       .pagat = 800,
       .frames = {"29|800|0", "29|300|0"},
       .levelsRefreshed = true},
      {.name = "retry refused after 27",
       .import = 800,
       .failPayout = 27,
       .answers = {7},
       .correcte = false,
       .errno_ = 27,
       .pagat = 500,
       .frames = {"29|800|0"},
       .levelsRefreshed = false},
      // A payment timeout is no retry here: it ends the pay-out at once.
      {.name = "a payment timeout ends it",
       .import = 800,
       .failPayout = 70,
       .correcte = false,
       .errno_ = 70,
       .pagat = 500,
       .frames = {"29|800|0"},
       .levelsRefreshed = false},
      {.name = "refused at the start",
       .import = -5,
       .correcte = false,
       .errno_ = 39,
       .pagat = 0,
       .frames = {},
       .levelsRefreshed = false},
      // The operator gives up waiting: no command stops the machine, so
      // the window follows the pay-out to its end, which stands.
      {.name = "abandoned at the countdown",
       .import = 800,
       .pieceIntervalMs = 3000,
       .tiempoAbort = 1,
       .answers = {7},
       .correcte = true,
       .errno_ = 0,
       .pagat = 800,
       .frames = {"29|800|0"},
       .levelsRefreshed = true},
      {.name = "notes wait in the bezel",
       .import = 1500,
       .correcte = true,
       .errno_ = 0,
       .pagat = 1500,
       .frames = {"29|1500|0"},
       .levelsRefreshed = true,
       .notesInBezel = true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    server.clearReceived();
    BoxAnswers boxes(c.answers);
    if (c.failPayout) server.machine().failNextPayout(c.failPayout, 1);
    server.machine().setPieceInterval(c.pieceIntervalMs);
    server.machine().setHoldNotesInBezel(c.notesInBezel);
    dg.setTiempoAbort(c.tiempoAbort);
    dg.RefrescaActuals();
    const std::int32_t stockBefore = dg.ImportCanvi();
    bool machineEnded = false;
    const auto watch = QObject::connect(&warden, &tw::TWarden::Disabled, [&] { machineEnded = true; });
    Pagar pagar;
    pagar.DG = &dg;
    pagar.Import = c.import;
    std::vector<Step> road;
    if (c.pieceIntervalMs > 0)  // slow enough to be seen paying
      road.push_back({[&] { return pagar.Pagat >= 500; }, [&] { testing::writeWindowPicture(pagar, "Pagar-paying"); }});
    // The notice stays up, and the window open, until the note is taken.
    if (c.notesInBezel)
      for (int note = 0; note < 2; ++note)
        road.push_back({[&] { return server.machine().noteInBezel() && BezelObert && pagar.isVisible(); },
                        [&] { ASSERT_TRUE(server.machine().takeNote().ok()); }});
    testing::runRoad(pagar, road);
    server.machine().setHoldNotesInBezel(false);
    EXPECT_EQ(pagar.Correcte, c.correcte);
    EXPECT_EQ(pagar.Errno, c.errno_);
    EXPECT_EQ(pagar.Pagat, c.pagat);
    EXPECT_EQ(pagar.LPagado->text().toStdString(), dg.Formateja(c.pagat));
    EXPECT_EQ(pagar.LTotal->text().toStdString(), dg.Formateja(c.import));
    for (const auto& frame : c.frames) EXPECT_TRUE(sent(frame)) << frame;
    EXPECT_TRUE(sent(9).empty()) << "Disable sent";
    EXPECT_EQ(dg.ImportCanvi(), c.levelsRefreshed ? stockBefore - c.pagat : stockBefore);
    EXPECT_TRUE(boxes.answers.empty());
    pagar.unload();
    // A pay-out the window left running ends before the next case starts.
    if (c.import > 0) {
      EXPECT_TRUE(server.waitUntil([&] { return machineEnded; }, 10000));
    }
    QObject::disconnect(watch);
  }
  server.machine().setPieceInterval(0);
}

}  // namespace
}  // namespace lumo
