#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <QTemporaryDir>

#include "platform/process/Process.h"
#include "testsupport/Eventually.h"

namespace fs = std::filesystem;
using platform::process::startProgram;

// The program gets its arguments byte for byte, runs in its own folder, and
// is found there whatever bytes the folder's name holds.
TEST(Process, ArgumentsReachTheProgramUntouched) {
  struct Case {
    const char* name;
    std::string folder, argument;
  } cases[] = {
      {"a shell's words are no command", "Service", "8001,8002,123456; touch pwned"},
      {"a folder and an argument that are not UTF-8", "Caf\xe9", "Caf\xe9/Ventas.log"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    QTemporaryDir dir;
    const fs::path folder = fs::path(dir.path().toStdString()) / c.folder;
    fs::create_directory(folder);
    const fs::path script = folder / "Record";
    {
      std::ofstream out(script);
      out << "#!/bin/sh\nprintf '%s\\n' \"$#\" \"$1\" \"$(pwd)\" > \"$(dirname \"$0\")/args.tmp\"\n"
             "mv \"$(dirname \"$0\")/args.tmp\" \"$(dirname \"$0\")/args\"\n";
    }
    fs::permissions(script, fs::perms::owner_all);
    long long seenPid = 0;
    auto previous = platform::process::setStartObserver([&](const fs::path&, long long pid) { seenPid = pid; });
    const auto started = startProgram(script, {c.argument});
    platform::process::setStartObserver(previous);
    ASSERT_TRUE(started) << started.error;
    EXPECT_EQ(seenPid, started.pid);
    EXPECT_TRUE(testsupport::eventually([&] { return fs::exists(folder / "args"); }));
    std::ifstream in(folder / "args");
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "1\n" + c.argument + "\n" + folder.string() + "\n");
    EXPECT_FALSE(fs::exists(folder / "pwned"));
    fs::remove_all(folder);  // QTemporaryDir takes its names through QString
  }
}

// The program started (a service that runs on after its caller) takes none of
// the caller's standard streams: the lines waiting on the caller's input stay
// the caller's, and a pipe on the caller's output closes when the caller
// closes it. It runs in a session of its own.
TEST(Process, TheProgramStartedTakesNoneOfTheCallersStreams) {
  QTemporaryDir dir;
  const fs::path folder = dir.path().toStdString();
  const fs::path script = folder / "Service";
  {
    std::ofstream out(script);
    out << "#!/bin/sh\nd=$(dirname \"$0\")\ncat > \"$d/input\"\necho out; echo err >&2\n"
           "read -r _ _ _ _ _ sid _ < /proc/$$/stat\necho \"$sid\" > \"$d/sid.tmp\"; mv \"$d/sid.tmp\" \"$d/sid\"\n"
           "exec sleep 5\n";
  }
  fs::permissions(script, fs::perms::owner_all);

  int input[2];
  int output[2];
  ASSERT_EQ(pipe(input), 0);
  ASSERT_EQ(pipe(output), 0);
  ASSERT_EQ(write(input[1], "first\nsecond\n", 13), 13);
  close(input[1]);
  const int savedIn = dup(0);
  const int savedOut = dup(1);
  const int savedErr = dup(2);
  dup2(input[0], 0);
  dup2(output[1], 1);
  dup2(output[1], 2);
  close(input[0]);
  close(output[1]);
  const auto started = startProgram(script, {});
  dup2(savedOut, 1);
  dup2(savedErr, 2);
  close(savedOut);
  close(savedErr);
  ASSERT_TRUE(started) << started.error;

  EXPECT_TRUE(testsupport::eventually([&] { return fs::exists(folder / "sid"); }));
  // The caller's end of the pipe is closed: the reader sees its end at once,
  // not when the service ends.
  std::string piped;
  bool ended = false;
  for (pollfd wait{output[0], POLLIN, 0}; !ended && poll(&wait, 1, 2000) > 0;) {
    char buffer[64];
    const ssize_t got = read(output[0], buffer, sizeof buffer);
    if (got <= 0)
      ended = true;
    else
      piped.append(buffer, static_cast<size_t>(got));
  }
  close(output[0]);
  EXPECT_TRUE(ended) << "the service holds the caller's pipe";
  EXPECT_EQ(piped, "");

  char lines[32] = {};
  const ssize_t got = read(0, lines, sizeof lines);
  dup2(savedIn, 0);
  close(savedIn);
  EXPECT_EQ(std::string(lines, got > 0 ? static_cast<size_t>(got) : 0), "first\nsecond\n");
  std::ifstream eaten(folder / "input");
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(eaten), {}), "");
  std::ifstream sid(folder / "sid");
  long long session = 0;
  sid >> session;
  EXPECT_NE(session, static_cast<long long>(getsid(0)));
  kill(static_cast<pid_t>(started.pid), SIGTERM);
}

TEST(Process, AProgramThatCannotStartIsAClearError) {
  QTemporaryDir dir;
  const fs::path notExecutable = fs::path(dir.path().toStdString()) / "TWarden";
  std::ofstream(notExecutable) << "#!/bin/sh\n";
  for (const fs::path& program : {fs::path("/nonexistent/TWarden"), notExecutable, fs::path("no-such-program-here")}) {
    const auto started = startProgram(program, {"1,2,3"});
    EXPECT_FALSE(started) << program;
    EXPECT_NE(started.error.find(program.string()), std::string::npos) << started.error;
  }
}

TEST(Process, ABareNameIsFoundOnThePath) {
  QTemporaryDir dir;
  const fs::path marker = fs::path(dir.path().toStdString()) / "touched";
  const auto started = startProgram("touch", {marker.string()});
  ASSERT_TRUE(started) << started.error;
  EXPECT_TRUE(testsupport::eventually([&] { return fs::exists(marker); }));
}
