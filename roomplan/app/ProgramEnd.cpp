/*
 * Ends the program by one path: an optional message, then all visible windows hidden, then the
 * exit handler if one is set, otherwise Qt's exit.
 */
#include "roomplan/app/ProgramEnd.h"

#include <QApplication>
#include <QWidget>

#include "platform/forms/MessageBox.h"

namespace roomplan {

namespace {
ExitHandler& exitHandler() {
  static ExitHandler handler;
  return handler;
}
}  // namespace

std::string runTimeErrorText(const RunTimeError& error) {
  return "Se ha producido el error '" + std::to_string(error.number) + "' en tiempo de ejecución:\r\n\r\n" +
         error.description;
}

void endProgram(int exitCode) {
  for (QWidget* window : QApplication::topLevelWidgets())
    if (window->isVisible()) window->hide();
  // Qt's exit only asks the event loop to leave and then returns, so callers must stop their own
  // work after ending the program.
  if (exitHandler())
    exitHandler()(exitCode);
  else
    QCoreApplication::exit(exitCode);
}

void endWithError(const RunTimeError& error) {
  platform::forms::msgBox(runTimeErrorText(error), platform::forms::vbCritical, kProgramTitle);
  endProgram(1);
}

void endWithMessage(const std::string& text) {
  platform::forms::msgBox(text, platform::forms::vbOKOnly, kProgramTitle);
  endProgram(1);
}

// Hands back the previous handler so that the caller can restore it.
ExitHandler setExitHandler(ExitHandler handler) { return std::exchange(exitHandler(), std::move(handler)); }

}  // namespace roomplan
