#include "printtools/core/Tool.h"

namespace printtools {

std::string errorMessage(const RunTimeError& error) {
  if (error.number == platform::errors::kPathFileAccess) return "Impresora desconectada ó sin papel";
  return "Error " + std::to_string(error.number);
}

int runTool(std::string_view tool, ToolHost& host, const std::function<bool(RunTimeError&)>& job) {
  RunTimeError error;
  if (job(error)) return 0;
  host.trace(std::string(tool) + ": error " + std::to_string(error.number) + " (" + error.description + ")");
  host.message(tool, errorMessage(error));
  return 1;
}

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

int serialPortNumber(std::string_view portText) {
  if (portText.size() < 4 || portText[3] < '0' || portText[3] > '9') return 0;
  return portText[3] - '0';
}

}  // namespace printtools
