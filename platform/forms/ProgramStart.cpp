#include "platform/forms/ProgramStart.h"

#include <csignal>
#include <cstdio>
#include <cstdlib>

namespace platform::forms {

namespace {

bool isSet(const char* variable) {
  const char* value = std::getenv(variable);
  return value && *value;
}

}  // namespace

bool prepareProgram(std::string_view program, Display display) {
  std::signal(SIGPIPE, SIG_IGN);
  if (isSet("QT_QPA_PLATFORM") || isSet("DISPLAY") || isSet("WAYLAND_DISPLAY")) return true;
  if (display == Display::Optional) {
    setenv("QT_QPA_PLATFORM", "offscreen", 1);
    return true;
  }
  std::fprintf(stderr, "%.*s: needs a display to show its windows (neither DISPLAY nor WAYLAND_DISPLAY is set)\n",
               int(program.size()), program.data());
  return false;
}

}  // namespace platform::forms
