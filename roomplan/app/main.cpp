// ROOMPLAN: the dining-room layout designer that the point-of-sale program
// starts after writing the room to SALON.DSG in its folder.
#include <QApplication>

#include "platform/fonts/FontAliases.h"
#include "platform/forms/ProgramStart.h"
#include "roomplan/app/Menu.h"
#include "roomplan/app/ProgramEnd.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  std::string fontError;
  platform::fonts::installFontAliases(fontError);
  QApplication app(argc, argv);
  QApplication::setApplicationName(roomplan::kProgramTitle);
  roomplan::Menu menu;
  if (!menu.load()) return 1;
  menu.show();
  return app.exec();
}
