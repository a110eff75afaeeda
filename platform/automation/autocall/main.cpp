// autocall PROGID: creates the object of that class late-bound and runs the
// calls read from standard input (see CallLine.h), printing
//   Member -> <result> [Name=<value> for each in/out parameter] ErrorCode=<n> ErrorDescription=<text>
// per call (the two error fields when the class has those members; a call
// that raises an automation error shows `Error <n> "<text>"` as its result)
// and `event Name(arg, ...)` per event. The class's library is found through
// the server table (platform/automation/ServerTable.h). With
// TW_WINDOW_PICTURES=<folder> the windows the class shows are pictured there
// (platform/forms/WindowPictures.h).
#include <QApplication>
#include <cstdio>
#include <cstring>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/autocall/Session.h"
#include "platform/forms/ProgramStart.h"
#include "platform/forms/WindowPictures.h"

namespace {

constexpr const char* kUsage =
    "usage: autocall PROGID < calls\n"
    "Creates the object of the class PROGID late bound and runs the calls read\n"
    "from standard input, one a line: Member [arguments], Property = value,\n"
    "wait <milliseconds>, ' comment. Prints one line per call and per event.\n";

}  // namespace

int main(int argc, char* argv[]) {
  if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
    std::fputs(kUsage, stdout);
    return 0;
  }
  if (argc != 2 || argv[1][0] == '-') {
    std::fputs(kUsage, stderr);
    return 1;
  }
  // Classes with windows need a GUI; without a display they get the
  // offscreen one.
  platform::forms::prepareProgram("autocall", platform::forms::Display::Optional);
  QApplication app(argc, argv);
  // TW_WINDOW_PICTURES: what the class's windows showed, for a person to see afterwards.
  const auto pictures = platform::forms::WindowPictures::fromEnvironment();

  platform::automation::ErrorInfo error;
  auto object = platform::automation::createObject(argv[1], error);
  if (!object) {
    std::fprintf(stderr, "autocall: %s (error %d)\n", error.description.c_str(), error.number);
    return 1;
  }
  autocall::Session session(object);
  session.start();
  return app.exec();
}
