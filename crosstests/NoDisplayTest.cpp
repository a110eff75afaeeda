// Every program started where no display is (cron, ssh): the ones that need
// nobody run on the offscreen platform and end by themselves; the ones with
// windows for a person say in one line that they need a display and end with
// a failing status. None of them aborts in Qt.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

struct Ended {
  bool exited = false;  // by itself, not by a signal
  int status = -1;      // its exit status, or the signal
  std::string errors;   // what it wrote to standard error
};

// Runs the program of the build with standard input closed and its standard
// error in a file, killing it when it has not ended after half a minute.
Ended run(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder) {
  const fs::path binary = fs::path(std::getenv("TW_BIN_DIR")) / program;
  const fs::path errorFile = folder / (program + ".stderr");
  std::vector<std::string> words{binary.string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    const int in = open("/dev/null", O_RDONLY);
    const int err = open(errorFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, STDIN_FILENO);
    dup2(err, STDOUT_FILENO);
    dup2(err, STDERR_FILENO);
    execv(argv[0], argv.data());
    _exit(127);
  }
  int status = 0;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (waitpid(pid, &status, WNOHANG) == 0) {
    if (std::chrono::steady_clock::now() > deadline) {
      kill(pid, SIGKILL);
      waitpid(pid, &status, 0);
      break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Ended ended;
  ended.exited = WIFEXITED(status);
  ended.status = ended.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  ended.errors = testsupport::TestEnvironment::readFile(errorFile);
  return ended;
}

struct Program {
  std::string name;
  std::vector<std::string> arguments;
  bool needsPerson;
};

TEST(NoDisplay, UnattendedProgramsRunOffscreenTheOthersSaySoAndEnd) {
  testsupport::TestEnvironment env;
  // Nobody answers a box: the first one ends the program.
  setenv("TW_MESSAGEBOX_ANSWERS", env.writeFile("answers", "").c_str(), 1);
  const fs::path printers = env.root() / "printers";
  env.writeFile("printers/printers", "Lab\n");
  setenv("TW_FILE_PRINTERS", printers.c_str(), 1);
  unsetenv("DISPLAY");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");
  const std::string log = env.writeFile("payout.bin", "C").string();  // Logscope shows a log that is not empty

  const std::vector<Program> programs{
      {"Imprime", {}, false},
      {"InvoicePrint", {}, false},
      {"ListPrint", {}, false},
      {"cajon", {}, false},
      {"LayoutPrint", {}, false},
      {"PrinterScan", {}, false},
      {"NightSave", {}, false},
      {"SalesDump", {"X.ZIP"}, false},
      {"KOTPRINT", {}, false},
      {"TableSwap", {}, false},
      {"autocall", {"No.Such"}, false},
      {"PicUnpack", {}, true},
      {"BACKUP", {}, true},
      {"RESTORE", {}, true},
      {"ROOMPLAN", {}, true},
      {"DishTiles", {}, true},
      {"GroupTiles", {}, true},
      {"Logscope", {log}, true},
      {"Torvane", {}, true},
      {"PosStandin", {}, true},
  };
  for (const Program& program : programs) {
    SCOPED_TRACE(program.name);
    const Ended ended = run(program.name, program.arguments, env.root());
    EXPECT_TRUE(ended.exited) << "ended by signal " << ended.status << ":\n" << ended.errors;
    EXPECT_EQ(ended.errors.find("qt.qpa"), std::string::npos) << ended.errors;
    const std::string said = program.name + ": needs a display";
    if (program.needsPerson) {
      EXPECT_EQ(ended.status, 1);
      EXPECT_EQ(ended.errors.rfind(said, 0), 0u) << ended.errors;
      EXPECT_EQ(ended.errors.find('\n'), ended.errors.size() - 1) << ended.errors;
    } else {
      EXPECT_EQ(ended.errors.find(said), std::string::npos) << ended.errors;
    }
  }
  unsetenv("TW_MESSAGEBOX_ANSWERS");
  unsetenv("TW_FILE_PRINTERS");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace
