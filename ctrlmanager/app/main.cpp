// Torvane: the controller manager. One window; the program ends when it is
// closed, and nothing is saved.
#include <QApplication>
#include <iostream>
#include <string>

#include "ctrlmanager/app/Main.h"
#include "platform/fonts/FontAliases.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram();
  std::string fontError;
  if (!platform::fonts::installFontAliases(fontError)) std::cerr << "Torvane: font aliases: " << fontError << "\n";
  QApplication app(argc, argv);
  QApplication::setApplicationName("Torvane");
  ctrlmanager::Main window;
  window.show();
  return app.exec();
}
