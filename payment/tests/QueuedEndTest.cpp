// A charge the machine rested after, its end held back: 20 s after the
// rest the window asks the machine for its state, and the controller
// writes the sale's end just ahead of its answer. The end still waits in
// the client as the answer comes, so the sale is not over unheard: the
// window takes the end the client raises next, and the call tells it. The
// time of the client and of the machine runs only as the test moves it.
#include <gtest/gtest.h>

#include <string>

#include "payment/tests/TillFixture.h"
#include "wire/FrameWriter.h"

namespace lumo {
namespace {

using testing::Play;

struct QueuedEnd : testing::ClockedTill {
  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    connect();
    till->model().setTiempoAbort(0);
  }
};

TEST_F(QueuedEnd, AnEndAheadOfTheStateAnswerIsTheCallsResult) {
  server.delayEvents(wire::E_DISABLED, 3600000);
  Play play(
      {{[&] { return charge() && accepting(); },
        [&] {
          const int number = server.machine().operation().number;
          for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
            ASSERT_TRUE(server.machine().insert(value, coin).ok());
          ASSERT_TRUE(atRest()) << "the sale did not end";
          server.script(wire::C_STATE,
                        standins::controller::ReplyScript::answer("$100|0||1250|1250|1|" + std::to_string(number) +
                                                                      "#" + *wire::successReply(wire::C_STATE, {"1"}),
                                                                  1));
        }},
       // The client has read the sale's last word and the rest.
       {[&] { return charge() && till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); },
        [&] { pass(20000); }}});
  std::int32_t in = -7, out = -7;
  const bool result = till->Charge(1250, in, out);
  EXPECT_TRUE(play.done());
  EXPECT_FALSE(sent({wire::C_STATE}).empty()) << "the window never asked";
  EXPECT_TRUE(result) << till->ErrorCode() << " " << till->ErrorDescription();
  EXPECT_EQ(in, 1250);
  EXPECT_EQ(out, 0);
}

}  // namespace
}  // namespace lumo
