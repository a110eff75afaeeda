#include "maintenance/app/ProgramStart.h"

#include <iostream>

#include "platform/debugout/DebugOut.h"
#include "platform/fonts/FontAliases.h"
#include "platform/forms/MessageBox.h"

namespace maintenance {

void reportUnattended(const char* title, const std::string& error) {
  const std::string line = std::string(title) + ": " + error;
  platform::debugout::write(line);
  std::cerr << line << "\n";
}

std::optional<ProgramFolder> startProgram(const char* title, bool unattended) {
  std::string error;
  if (!platform::fonts::installFontAliases(error)) std::cerr << title << ": font aliases: " << error << "\n";
  auto folder = findProgramFolder(error);
  if (!folder && unattended) reportUnattended(title, error);
  if (!folder && !unattended) platform::forms::msgBox(error, platform::forms::vbCritical, title);
  return folder;
}

std::string commandLine(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) line += (i > 1 ? " " : "") + std::string(argv[i]);
  return line;
}

}  // namespace maintenance
