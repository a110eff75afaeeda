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

// A play whose step never comes fails the test once its time is up and ends
// the wait it plays into through `stuck`, taking no later step.
TEST(PlayTest, AStuckPlayFailsAndEndsTheWait) {
  QEventLoop wait;
  bool later = false;
  std::size_t taken = 0;
  bool done = true;
  EXPECT_NONFATAL_FAILURE(
      {
        const Play play(
            {{{}, {}}, {[] { return false; }, {}}, {{}, [&] { later = true; }}}, [&] { wait.quit(); }, 50);
        wait.exec();
        taken = play.taken();
        done = play.done();
      },
      "the play was still waiting at step 1 after 50 ms");
  EXPECT_EQ(taken, 1u);
  EXPECT_FALSE(done);
  EXPECT_FALSE(later);
}

}  // namespace
