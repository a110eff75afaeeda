// The player of a test's timed steps, played into a wait as a window's modal
// show would be.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <QEventLoop>
#include <QTimer>

#include <string>
#include <vector>

#include "testsupport/Play.h"

namespace {

using testsupport::Play;
using testsupport::Step;

// Each step waits for its condition, then acts, in order; a step without
// a condition follows at once.
TEST(PlayTest, StepsPlayInOrderOnceTheirConditionHolds) {
  std::vector<std::string> seen;
  bool ready = false;
  QEventLoop wait;
  QTimer::singleShot(30, &wait, [&] {
    seen.push_back("ready");
    ready = true;
  });
  const Play play({
      {{}, [&] { seen.push_back("at once"); }},
      {[&] { return ready; }, [&] { seen.push_back("once ready"); }},
      {{},
       [&] {
         seen.push_back("right after");
         wait.quit();
       }},
  });
  wait.exec();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(seen, (std::vector<std::string>{"at once", "ready", "once ready", "right after"}));
}

// A play still alive when its time is up fails the test and ends the wait
// it plays into through `stuck`, taking no later step: a step that never
// comes, or a wait that goes on after the last step.
TEST(PlayTest, AStuckPlayFailsAndEndsTheWait) {
  struct Case {
    const char* name;
    bool stepNeverComes;
    const char* failure;
    std::size_t taken;
  } cases[] = {
      {"a step never comes", true, "the play was still waiting at step 1 after 50 ms", 1},
      {"the wait goes on", false, "the wait was still going on 50 ms after the play began, every step taken", 3},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    QEventLoop wait;
    int later = 0;
    std::size_t taken = 0;
    EXPECT_NONFATAL_FAILURE(
        {
          const Play play(
              {{{}, {}}, {[&] { return !c.stepNeverComes; }, {}}, {{}, [&] { ++later; }}}, [&] { wait.quit(); }, 50);
          wait.exec();
          taken = play.taken();
        },
        c.failure);
    EXPECT_EQ(taken, c.taken);
    EXPECT_EQ(later, c.stepNeverComes ? 0 : 1);
  }
}

}  // namespace
