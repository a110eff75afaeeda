#include "maintenance/app/ProgramStart.h"

#include <iostream>

#include "maintenance/core/RestorePlacement.h"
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
  // Before anything reads the folder: a restore cut short leaves it with
  // restored and current files mixed, and a copy of that is no copy.
  if (folder && !settleInterruptedRestore(folder->path, error)) {
    error = "Una restauración interrumpida no se ha podido terminar ni deshacer (" + error +
            "); no se usa la carpeta del programa hasta entonces.";
    folder.reset();
  }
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
