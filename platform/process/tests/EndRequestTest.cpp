/*
 * Runs each case in a child process, since a request may end the process that gets it, and
 * compares the child's result with the one expected. The children signal themselves, so no timing
 * is involved.
 */
#include <gtest/gtest.h>
#include <signal.h>
#include <unistd.h>

#include <csignal>
#include <functional>

#include "platform/process/EndRequest.h"
#include "testsupport/ForkedChild.h"

using namespace platform::process;

namespace {

// The child's result: what it returned, or -1 when the request ended it.
constexpr int kEnded = -1;

// A signal that a single-threaded process sends itself unblocked is delivered before kill returns,
// so the next line can already test for it.
int askToEnd() { return ::kill(::getpid(), SIGTERM); }

}  // namespace

TEST(EndRequest, ARequestWaitsWhileHeldOffAndEndsTheProgramWhenLetThrough) {
  struct Case {
    const char* name;
    std::function<int()> body;
    int result;
  };
  const Case cases[] = {
      {"held off, then let through",
       [] {
         holdOffEnd();
         askToEnd();
         if (!endRequested()) return 1;
         letEndThrough();
         // Reached only when the signal failed to end the child; 2 differs from kEnded, so the
         // case fails.
         return 2;
       },
       kEnded},
      {"an interrupt (Ctrl+C) waits while held off",
       [] {
         holdOffEnd();
         ::kill(::getpid(), SIGINT);
         return endRequested() ? 2 : 1;
       },
       2},
      {"and ends the program once let through",
       [] {
         holdOffEnd();
         ::kill(::getpid(), SIGINT);
         letEndThrough();
         return 2;
       },
       kEnded},
      {"let through with no request, the program goes on and a later one ends it at once",
       [] {
         holdOffEnd();
         letEndThrough();
         if (endRequested()) return 1;
         askToEnd();
         return 2;
       },
       kEnded},
      {"a program that ignores the signal keeps ignoring it",
       [] {
         // Set before the hold, because holdOffEnd looks at the handler in place and leaves an
         // ignored signal alone: nothing is noted.
         std::signal(SIGTERM, SIG_IGN);
         holdOffEnd();
         askToEnd();
         letEndThrough();
         return endRequested() ? 1 : 2;
       },
       2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(testsupport::runInChild(c.body), c.result);
  }
}
