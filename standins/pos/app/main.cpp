// PosStandin: the point-of-sale stand-in. It creates the payment library's
// class TWLumoV2.LumoTillwarden late bound, as the point-of-sale program
// does (the library is found through the automation server table), and
// offers its operations in a window; the log pane shows every call, its
// outputs, ErrorCode, ErrorDescription and the library's trace lines, and
// standard output shows the same lines.
//
// Standard input takes till commands, one a line (see
// core/TillCommand.h: "Charge 12,50", "GetLevels TWL_Current"...), as if
// the controls were set and the button pressed, and the operator's
// presses in the library's open window (app/TillConsole.h); at its end the
// window stays. With TW_WINDOW_PICTURES=<folder> every window shown (the till's
// and the library's) is pictured there, and the till after each operation.
#include <unistd.h>

#include <QApplication>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/fonts/FontAliases.h"
#include "platform/forms/ProgramStart.h"
#include "platform/forms/WindowPictures.h"
#include "platform/process/InputLines.h"
#include "standins/pos/app/PosWindow.h"
#include "standins/pos/app/TillConsole.h"

using namespace standins::pos;

int main(int argc, char* argv[]) {
  if (argc > 1) {
    const bool help = std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0;
    std::fputs(
        "usage: PosStandin < till commands\n"
        "A till window that calls TWLumoV2.LumoTillwarden late bound; standard input takes\n"
        "till commands such as \"Charge 12,50\" or \"CashBoxControl CBC_Blind\".\n",
        help ? stdout : stderr);
    return help ? 0 : 2;
  }
  std::string fontError;
  if (!platform::fonts::installFontAliases(fontError)) std::fprintf(stderr, "PosStandin: %s\n", fontError.c_str());
  if (!platform::forms::prepareProgram("PosStandin", platform::forms::Display::Required))
    return platform::forms::kNoDisplayExitStatus;
  QApplication app(argc, argv);
  const auto pictures = platform::forms::WindowPictures::fromEnvironment();

  platform::automation::ErrorInfo error;
  auto till = Till::create(error);
  if (!till)
    std::fprintf(stderr, "PosStandin: cannot create %s: error %d %s\n", kTillProgId, error.number,
                 error.description.c_str());
  PosWindow window(std::move(till), error);
  window.setEcho([](const std::string& line) {
    std::fputs((line + "\n").c_str(), stdout);
    std::fflush(stdout);
  });
  if (const char* folder = std::getenv(platform::forms::kWindowPicturesVariable); folder && *folder)
    window.setPictureFolder(folder);
  window.show();

  TillConsole console(window, [](const std::string& why) { std::fprintf(stderr, "PosStandin: %s\n", why.c_str()); });
  platform::process::InputLines input(STDIN_FILENO, [&](const std::string& line) { console.feed(line); });
  return app.exec();
}
