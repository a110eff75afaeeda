// A run-time error raised inside a library window's handler, against the
// machine stand-in: the call that opened the window returns with it, the
// process goes on and so does the next operation.
#include <gtest/gtest.h>

#include "payment/tests/TillFixture.h"
#include "payment/windows/Parametros.h"
#include "wire/Codes.h"

namespace lumo {
namespace {

using testing::Play;
using testing::shownWindow;
namespace wire = wire;

using WindowErrors = testing::Till;

// The low levels come back with three entries for the two notes: refreshing
// them after Aceptar raises error 9 inside the button's handler.
TEST_F(WindowErrors, AnErrorInTheParametersWindowEndsItsCall) {
  setLevel(5, 10);
  connect();
  reply(wire::C_GETLOWLEVELNOTES, "$8|1|1,2,3#");
  {
    Play play({{[] { return shownWindow<Parametros>("Parametros"); },
                [] { shownWindow<Parametros>("Parametros")->cmdAceptar->click(); }}});
    EXPECT_FALSE(till->Configuration());
    EXPECT_TRUE(play.done());
  }
  EXPECT_EQ(till->ErrorCode(), 9);
  EXPECT_EQ(till->ErrorDescription(), platform::errors::describe(9));
  EXPECT_EQ(platform::forms::findWindow("Parametros"), nullptr);
  std::int32_t out = 0;
  EXPECT_TRUE(till->Pay(5, out)) << till->ErrorDescription();
  EXPECT_EQ(out, 5);
}

// The pay-out is over when the levels that follow it come back short: the
// money has left the machine, so the call reports it, and the levels are
// read again by the next operation.
TEST_F(WindowErrors, APayOutStandsWhenTheLevelsAfterItCannotBeRead) {
  setLevel(5, 10);
  connect();
  server.script(wire::C_GETCURRENTLEVEL, standins::controller::ReplyScript::answer("$19|1|7,8#", 2));
  std::int32_t out = 0;
  EXPECT_TRUE(till->Pay(5, out)) << till->ErrorDescription();
  EXPECT_EQ(out, 5);
  EXPECT_EQ(till->ErrorCode(), 0);
  EXPECT_EQ(server.machine().find(5)->level, 9);
  server.clearReceived();
  std::string denoms, counts;
  std::int32_t value = 0;
  ASSERT_TRUE(till->GetAmounts(denoms, counts, value));
  EXPECT_EQ(counts, "0,0,9,0,0");
  EXPECT_EQ(sent({wire::C_GETCURRENTLEVEL}).size(), 1u);
}

// The euro machine, whose notes of 200 and 500 can make a cash box worth
// more than 32 bits hold.
struct WindowErrorsOnTheEuroMachine : testing::Till {
  WindowErrorsOnTheEuroMachine() : Till(standins::controller::MachineConfig::euro()) {}
};

// The cash box the machine reports after a pay-out is worth more than 32
// bits hold, a reply the model cannot take: the money has left all the
// same, so the call reports the pay-out and the next call still answers.
TEST_F(WindowErrorsOnTheEuroMachine, APayOutStandsWhenTheCashBoxAfterItCannotBeTaken) {
  connect();
  for (const std::int32_t note : {20000, 50000}) server.machine().find(note, false)->cashBox = 32767;
  const std::int64_t stockBefore = server.machine().stockValue();
  std::int32_t out = 0;
  EXPECT_TRUE(till->Pay(700, out)) << till->ErrorDescription();
  EXPECT_EQ(out, 700);
  EXPECT_EQ(till->ErrorCode(), 0) << till->ErrorDescription();
  EXPECT_EQ(stockBefore - server.machine().stockValue(), 700);
  std::string denoms, counts;
  std::int32_t value = 0;
  EXPECT_TRUE(till->GetAmounts(denoms, counts, value));
  EXPECT_EQ(value, server.machine().stockValue());
}

}  // namespace
}  // namespace lumo
