// The charge window against the machine stand-in over loopback: the roads a
// charge can take, what the window shows, what the machine is sent and what
// the opener reads.
#include <gtest/gtest.h>

#include <QKeyEvent>
#include <QTest>

#include "payment/screens/Cobrar.h"
#include "payment/screens/tests/Road.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "platform/debugout/DebugOut.h"

namespace lumo {
namespace {

using testing::BoxAnswers;
using testing::Step;

struct Charge : testing::Machine {
  void SetUp() override {
    Machine::SetUp();
    startAndLoad();
  }
  bool sent(const std::string& body) const {
    for (const auto& frame : server.received())
      if (frame.body == body) return true;
    return false;
  }
  std::string shown(const QLabel* label) const { return label->text().toStdString(); }
};

TEST_F(Charge, Roads) {
  struct Case {
    const char* name;
    std::int32_t import;
    std::vector<std::pair<std::int32_t, bool>> inserted;  // value, coin
    bool cancel;
    int failPayout;  // error of the change's payout after one piece, 0 none
    std::deque<int> answers;
    bool correcte;
    std::int16_t errno_;
    std::int32_t introduit, canvi;
    std::string aDevolver;
    std::vector<std::string> frames;
  } cases[] = {
      {"paid exactly", 700, {{500, false}, {200, true}}, false, 0, {}, true, 0, 700, 0, "0,00", {"42|700|1"}},
      {"overpaid", 492, {{500, false}}, false, 0, {}, true, 0, 500, 8, "0,08", {"42|492|1"}},
      {"cancelled with the money given back",
       1000,
       {{200, true}},
       true,
       0,
       {},
       false,
       0,
       200,
       200,
       "0,00",
       {"42|1000|1", "42|0|1"}},
      // The change stops after its first piece (5 of 8) and the rest is
      // paid by the retry: the change paid counts both.
      {"change retried after 27", 492, {{500, false}}, false, 27, {6}, true, 0, 500, 8, "0,08", {"29|3|0"}},
      {"change retry refused after 28", 492, {{500, false}}, false, 28, {7}, false, 28, 500, 5, "0,08", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.clearReceived();
    BoxAnswers boxes(c.answers);
    if (c.failPayout) server.machine().failNextPayout(c.failPayout, 1);
    Cobrar cobrar;
    cobrar.DG = &dg;
    cobrar.Import = c.import;
    std::vector<Step> road;
    road.push_back({[&] { return warden.State() == 2; }, {}});
    for (const auto& [value, coin] : c.inserted)
      road.push_back({{}, [&, value = value, coin = coin] { ASSERT_TRUE(server.machine().insert(value, coin).ok()); }});
    if (c.cancel)
      road.push_back({[&] { return cobrar.Introduit == c.inserted.front().first; },
                      [&] {
                        testing::writeWindowPicture(cobrar, "Cobrar-in-progress");
                        EXPECT_EQ(shown(cobrar.LTotal), "10,00");
                        EXPECT_EQ(shown(cobrar.LIntroducido), "2,00");
                        QTest::mouseClick(cobrar.Command1, Qt::LeftButton);
                        EXPECT_FALSE(cobrar.Command1->isEnabled());
                        EXPECT_FALSE(cobrar.cmdVaciarMonedas->isEnabled());
                      }});
    testing::runRoad(cobrar, road);
    EXPECT_EQ(cobrar.Correcte, c.correcte);
    EXPECT_EQ(cobrar.Errno, c.errno_);
    EXPECT_EQ(cobrar.Introduit, c.introduit);
    EXPECT_EQ(cobrar.Canvi, c.canvi);
    EXPECT_EQ(shown(cobrar.LADevolver), c.aDevolver);
    EXPECT_EQ(shown(cobrar.LDevuelto), dg.Formateja(c.canvi));
    for (const auto& frame : c.frames) EXPECT_TRUE(sent(frame)) << frame;
    EXPECT_TRUE(boxes.answers.empty());
    cobrar.unload();
  }
}

}  // namespace
}  // namespace lumo
