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

// Unless QT_QPA_PLATFORM chooses a platform, a program draws on the display
// of DISPLAY or WAYLAND_DISPLAY. A display that cannot be opened (a stale
// DISPLAY copied into a crontab or left by an ssh session) counts as none:
// an Optional program then draws on Qt's offscreen platform, as it does with
// no display at all. A Required one with no display writes one line to
// standard error and false comes back, for main to end with
// kNoDisplayExitStatus; with one that cannot be opened it writes that line
// and ends with kNoDisplayExitStatus as its application object starts.
// A write to a printer, pipe or socket whose reader has gone away fails with
// EPIPE, which the program reports as it reports a printer that is off,
// instead of being ended without a word by SIGPIPE.
bool prepareProgram(std::string_view program, Display display);

// Whether nobody sees the windows: an Optional program that draws on Qt's
// offscreen or minimal platform, and the libraries it loads. Their message
// boxes then take their default answer (MessageBox.h), and a window that
// would wait for a person to close it is not shown.
bool nobodySeesTheWindows();

}  // namespace platform::forms
