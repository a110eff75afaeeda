// Every program started where no display is, or none that it can open (cron,
// ssh): the ones that need nobody run on the offscreen platform and end by
// themselves; the ones with windows for a person say that they need a display
// and end with a failing status. None of them aborts in Qt.
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "platform/printing/PrinterList.h"
#include "platform/winpath/WinPath.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

struct Ended {
  testsupport::ProgramEnd end;
  std::string errors;  // what it wrote to standard error
};

// Runs the program of the build as cron would, killing it when it has not
// ended after `bound`.
Ended run(const std::string& program, const std::vector<std::string>& arguments, const fs::path& folder,
          std::chrono::milliseconds bound = 30s, testsupport::RunAs as = testsupport::RunAs::Caller) {
  std::vector<std::string> words{(fs::path(std::getenv("TW_BIN_DIR")) / program).string()};
  words.insert(words.end(), arguments.begin(), arguments.end());
  const fs::path errorFile = folder / (program + ".stderr");
  Ended ended{testsupport::runBounded(words, errorFile, bound, as), ""};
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
  // No display, then one that cannot be opened (left in a crontab by an ssh session).
  for (const char* display : {"", ":987"}) {
    if (*display)
      setenv("DISPLAY", display, 1);
    else
      unsetenv("DISPLAY");
    for (const Program& program : programs) {
      SCOPED_TRACE(program.name + " DISPLAY=" + display);
      const Ended ended = run(program.name, program.arguments, env.root());
      EXPECT_TRUE(ended.end.exited) << "ended by signal " << ended.end.status << ":\n" << ended.errors;
      const std::string said = program.name + ": needs a display";
      if (!program.needsPerson) {
        EXPECT_EQ(ended.errors.find(said), std::string::npos) << ended.errors;
      } else if (*display) {
        EXPECT_EQ(ended.end.status, 1);
        EXPECT_NE(ended.errors.find(said + " to show its windows (the display :987 cannot be opened)\n"),
                  std::string::npos)
            << ended.errors;
      } else {
        EXPECT_EQ(ended.end.status, 1);
        EXPECT_EQ(ended.errors.rfind(said, 0), 0u) << ended.errors;
        EXPECT_EQ(ended.errors.find('\n'), ended.errors.size() - 1) << ended.errors;
      }
      if (!*display) {
        EXPECT_EQ(ended.errors.find("qt.qpa"), std::string::npos) << ended.errors;
      }
    }
  }
  unsetenv("DISPLAY");
  unsetenv("TW_MESSAGEBOX_ANSWERS");
  unsetenv("TW_FILE_PRINTERS");
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

// Started by cron in an empty folder, with no display (or one that has gone
// away) and nobody to answer: a program that fails says why on standard error
// and ends by itself with a failing status, instead of waiting for ever on a
// box that nobody sees.
TEST(NoDisplay, ABoxThatNobodySeesIsWrittenToStandardErrorAndTheRunEnds) {
  testsupport::TestEnvironment env;
  const fs::path folder = env.driveC() / "TPV";
  const fs::path home = env.root() / "home";
  const fs::path printers = env.root() / "printers";
  env.writeFile("printers/printers", "Lab\n");
  fs::create_directories(folder);
  fs::create_directories(home);
  // Open to the ordinary user that the programs run as.
  fs::permissions(env.root(), fs::perms::all & ~fs::perms::group_write & ~fs::perms::others_write);
  for (const fs::path& open : {env.dosDevices(), env.driveC(), folder, home, printers})
    fs::permissions(open, fs::perms::all);
  const std::string savedHome = std::getenv("HOME") ? std::getenv("HOME") : "";
  setenv("HOME", home.c_str(), 1);
  setenv(platform::winpath::kProgramFolderVariable, folder.c_str(), 1);
  setenv(platform::printing::kFilePrintersVariable, printers.c_str(), 1);
  unsetenv("TW_MESSAGEBOX_ANSWERS");
  unsetenv("WAYLAND_DISPLAY");
  unsetenv("QT_QPA_PLATFORM");

  struct Case {
    std::string program;
    std::vector<std::string> arguments;
    const char* display;  // nullptr: none
    std::string said;
  };
  const Case cases[] = {
      {"Imprime", {}, nullptr, "Imprime: Error 53\n"},
      {"InvoicePrint", {}, nullptr, "InvoicePrint: Error 53\n"},
      {"ListPrint", {}, nullptr, "ListPrint: Error 53\n"},
      {"cajon", {}, nullptr, "cajon: Error 53\n"},
      {"LayoutPrint", {}, nullptr, "LayoutPrint: Se ha producido el error '3024' en tiempo de ejecución:"},
      {"PrinterScan", {}, nullptr, "PrinterScan: Ha ocurrido un error nº 3024 al generar lista de impresoras\n"},
      {"SalesDump", {"X.ZIP"}, nullptr, "SalesDump al cierre: Ha ocurrido un error nº 1\n"},
      {"NightSave", {}, ":987", "NightSave: SEGURIDAD.MDB: error 3024 "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.program);
    if (c.display)
      setenv("DISPLAY", c.display, 1);
    else
      unsetenv("DISPLAY");
    const Ended ended = run(c.program, c.arguments, env.root(), 20s, testsupport::RunAs::OrdinaryUser);
    if (ended.end.exited && ended.end.status == testsupport::kChildNotSetUp) {
      TW_SKIP_FOR_WANT_OF("no other user to run as");
    }
    EXPECT_FALSE(ended.end.hung) << "still waiting after 20 s:\n" << ended.errors;
    EXPECT_TRUE(ended.end.exited) << "ended by signal " << ended.end.status << ":\n" << ended.errors;
    EXPECT_NE(ended.end.status, 0) << ended.errors;
    EXPECT_NE(ended.errors.find(c.said), std::string::npos) << ended.errors;
  }
  unsetenv("DISPLAY");
  unsetenv(platform::printing::kFilePrintersVariable);
  setenv("HOME", savedHome.c_str(), 1);
  setenv("QT_QPA_PLATFORM", "offscreen", 1);
}

}  // namespace
