#pragma once
// What every program with windows or printing does before it makes its
// application object. A program started where no display is (cron, ssh, a
// service) would otherwise die in Qt, which aborts when it cannot load the
// platform of a display.
#include <string_view>

namespace platform::forms {

// Whether a person has to see the program's windows.
enum class Display {
  Required,  // windows for a person: without a display the program cannot run
  Optional,  // runs unattended: without a display it draws offscreen
};

// Exit status of a program that needs a display and has none.
inline constexpr int kNoDisplayExitStatus = 1;

// Unless QT_QPA_PLATFORM chooses a platform, an Optional program draws on the
// display of DISPLAY or WAYLAND_DISPLAY and, when there is none or it cannot
// be opened (a stale DISPLAY copied into a crontab or left by an ssh
// session), on Qt's offscreen platform. A Required one without DISPLAY and
// WAYLAND_DISPLAY writes one line to standard error and false comes back, for
// main to end with kNoDisplayExitStatus.
// A write to a printer, pipe or socket whose reader has gone away fails with
// EPIPE, which the program reports as it reports a printer that is off,
// instead of being ended without a word by SIGPIPE.
bool prepareProgram(std::string_view program, Display display);

// Whether nobody sees the windows: an Optional program that draws on Qt's
// offscreen or minimal platform. Its message boxes then take their default
// answer (MessageBox.h), and a window that would wait for a person to close
// it is not shown.
bool nobodySeesTheWindows();

}  // namespace platform::forms
