#include <fcntl.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>

#include "testsupport/ForkedChild.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// A test run from a developer's shell has a terminal; a job of cron has
// none. A program that opens the terminal to ask its question (a password,
// a "continue?") must find none there, or it waits for a person who is not
// there, or reads what the developer types.
TEST(RunBounded, AJobFindsNoTerminalAlsoWhereTheTestHasOne) {
  testsupport::TestEnvironment env;
  const fs::path output = env.root() / "job.out";
  const int status = testsupport::runInChild([&] {
    // The session of a login at a terminal of its own.
    if (setsid() < 0) return testsupport::kChildNotSetUp;
    const int master = posix_openpt(O_RDWR | O_NOCTTY);
    if (master < 0 || grantpt(master) != 0 || unlockpt(master) != 0) return testsupport::kChildNotSetUp;
    const int terminal = ::open(ptsname(master), O_RDWR);
    if (terminal < 0 || ioctl(terminal, TIOCSCTTY, 0) != 0) return testsupport::kChildNotSetUp;
    const int seen = ::open("/dev/tty", O_RDWR);
    if (seen < 0) return testsupport::kChildNotSetUp;
    ::close(seen);
    const testsupport::ProgramEnd end = testsupport::runBounded(
        {"/bin/sh", "-c", "if ( : <>/dev/tty ) 2>/dev/null; then echo terminal; else echo none; fi"}, output, 10s);
    return end.exited ? end.status : testsupport::kChildNotSetUp;
  });
  ASSERT_EQ(status, 0);
  EXPECT_EQ(testsupport::TestEnvironment::readFile(output), "none\n");
}

}  // namespace
