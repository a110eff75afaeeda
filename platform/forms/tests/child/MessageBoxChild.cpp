// A program that runs unattended and shows one message box per argument (the
// argument is the box's style) and prints each result, for the tests of
// unattended answers.
#include <QApplication>

#include <iostream>
#include <string>

#include "platform/forms/MessageBox.h"
#include "platform/forms/ProgramStart.h"

int main(int argc, char** argv) {
  platform::forms::prepareProgram("messagebox_child", platform::forms::Display::Optional);
  QApplication app(argc, argv);
  for (int i = 1; i < argc; ++i) {
    const auto title = i == 1 ? std::string() : "Caja " + std::to_string(i);
    std::cout << platform::forms::msgBox("¿Seguir?\r\nPaso " + std::to_string(i), std::stoi(argv[i]), title)
              << std::endl;
  }
  return 0;
}
