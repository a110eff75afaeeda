#include "platform/forms/ProgramStart.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QVariant>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace platform::forms {

namespace {

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

// What prepareProgram was told, and whether it chose the platforms itself.
struct Start {
  std::string program;
  Display display = Display::Required;
  bool prepared = false;
  bool platformsChosen = false;
};

Start& start() {
  static Start current;
  return current;
}

// A library that a program loads (the payment library in a script host)
// has a copy of this layer of its own, which the program never prepares:
// the program's copy leaves what it was told on the application object,
// which the whole process shares.
constexpr const char* kProgramDisplay = "platform.forms.display";

bool drawsOffscreen() {
  const QString platform = QGuiApplication::platformName();
  return platform == "offscreen" || platform == "minimal";
}

// Run once the application object has its platform: a program for a person
// whose display could not be opened has fallen back on offscreen, where
// nobody could use its windows, and ends as it would without a display.
void refuseLostDisplay() {
  const Start& s = start();
  if (s.prepared) QCoreApplication::instance()->setProperty(kProgramDisplay, int(s.display));
  if (s.display != Display::Required || !s.platformsChosen || !drawsOffscreen()) return;
  std::fprintf(stderr, "%s: needs a display to show its windows (the display %s cannot be opened)\n", s.program.c_str(),
               std::getenv(isSet("DISPLAY") ? "DISPLAY" : "WAYLAND_DISPLAY"));
  std::fflush(nullptr);
  std::_Exit(kNoDisplayExitStatus);
}

// Qt looks into the user's runtime folder as its application object
// starts, and where XDG_RUNTIME_DIR is unset (cron, ssh, a service) it
// warns on standard error that it takes its own default: cron would mail a
// job's owner every night for a job that did its work. That default is
// named here when it is the user's alone, as Qt requires it; else Qt's
// warning stands, as it tells something.
void nameRuntimeFolder() {
  if (isSet("XDG_RUNTIME_DIR")) return;
  const passwd* user = ::getpwuid(::geteuid());
  std::error_code error;
  const std::filesystem::path temp = std::filesystem::temp_directory_path(error);
  if (!user || error) return;
  const std::string folder = (temp / (std::string("runtime-") + user->pw_name)).string();
  ::mkdir(folder.c_str(), 0700);
  struct stat made {};
  if (::lstat(folder.c_str(), &made) == 0 && S_ISDIR(made.st_mode) && made.st_uid == ::geteuid() &&
      (made.st_mode & 0777) == 0700)
    setenv("XDG_RUNTIME_DIR", folder.c_str(), 1);
}

}  // namespace

Q_COREAPP_STARTUP_FUNCTION(refuseLostDisplay)

bool prepareProgram(std::string_view program, Display display) {
  std::signal(SIGPIPE, SIG_IGN);
  start() = Start{std::string(program), display, true, false};
  nameRuntimeFolder();
  if (isSet("QT_QPA_PLATFORM")) return true;
  const bool hasDisplay = isSet("DISPLAY") || isSet("WAYLAND_DISPLAY");
  if (display == Display::Required && !hasDisplay) {
    std::fprintf(stderr, "%.*s: needs a display to show its windows (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
                 int(program.size()), program.data());
    return false;
  }
  // Qt takes the first platform of the list that starts, in the order it
  // prefers them itself; a display that cannot be opened leaves offscreen.
  std::string platforms;
  if (isSet("WAYLAND_DISPLAY")) platforms += "wayland;";
  if (isSet("DISPLAY")) platforms += "xcb;";
  setenv("QT_QPA_PLATFORM", (platforms + "offscreen").c_str(), 1);
  start().platformsChosen = true;
  return true;
}

bool nobodySeesTheWindows() {
  const Start& s = start();
  if (!drawsOffscreen()) return false;
  if (s.prepared) return s.display == Display::Optional;
  const QCoreApplication* app = QCoreApplication::instance();
  const QVariant display = app ? app->property(kProgramDisplay) : QVariant();
  return display.isValid() && display.toInt() == int(Display::Optional);
}

}  // namespace platform::forms
