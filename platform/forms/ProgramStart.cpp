#include "platform/forms/ProgramStart.h"

#include <QGuiApplication>

#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>

namespace platform::forms {

namespace {

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

bool& runsUnattended() {
  static bool unattended = false;
  return unattended;
}

}  // namespace

bool prepareProgram(std::string_view program, Display display) {
  std::signal(SIGPIPE, SIG_IGN);
  runsUnattended() = display == Display::Optional;
  if (isSet("QT_QPA_PLATFORM")) return true;
  if (display == Display::Optional) {
    // Qt takes the first platform of the list that starts, in the order it
    // prefers them itself.
    std::string platforms;
    if (isSet("WAYLAND_DISPLAY")) platforms += "wayland;";
    if (isSet("DISPLAY")) platforms += "xcb;";
    setenv("QT_QPA_PLATFORM", (platforms + "offscreen").c_str(), 1);
    return true;
  }
  if (isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return true;
  std::fprintf(stderr, "%.*s: needs a display to show its windows (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
               int(program.size()), program.data());
  return false;
}

bool nobodySeesTheWindows() {
  const QString platform = QGuiApplication::platformName();
  return runsUnattended() && (platform == "offscreen" || platform == "minimal");
}

}  // namespace platform::forms
