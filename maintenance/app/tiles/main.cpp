// DishTiles and GroupTiles <code><description>: the button picture editor,
// built with the dish or the group settings (TILE_SETTINGS).
#include <QApplication>

#include <filesystem>

#include "maintenance/app/ProgramStart.h"
#include "maintenance/app/TileEditorForm.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  QApplication app(argc, argv);
  const std::string program = std::filesystem::path(argv[0]).filename().string();
  const auto folder = maintenance::startProgram(program.c_str());
  if (!folder) return 1;
  maintenance::TileEditorForm form(*folder, maintenance::TILE_SETTINGS);
  form.run(maintenance::commandLine(argc, argv));
  return 0;
}
