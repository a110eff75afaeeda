/*
 * Runs a tool's job once and turns its first failure into a debugger line, a message box and exit
 * status 1.
 */
#include "printtools/core/Tool.h"

namespace printtools {

std::string errorMessage(const RunTimeError& error) {
  if (error.number == platform::errors::kPathFileAccess) return "Impresora desconectada ó sin papel";
  return "Error " + std::to_string(error.number);
}

int runTool(std::string_view tool, ToolHost& host, const std::function<bool(RunTimeError&)>& job) {
  RunTimeError error;
  if (job(error)) return 0;
  // The debugger line keeps the description, which the box leaves out.
  host.trace(std::string(tool) + ": error " + std::to_string(error.number) + " (" + error.description + ")");
  host.message(tool, errorMessage(error));
  return 1;
}

}  // namespace printtools
