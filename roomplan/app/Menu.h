#pragma once
// The start window "Menú": the room from SALON.DSG and the two editors, each
// shown modally and loaded afresh every time.
#include <QLineEdit>
#include <QPushButton>

#include "roomplan/app/Controls.h"

namespace roomplan {

class Menu : public DesignerWindow {
 public:
  Menu();

  // Reads the room; false when the program was ended.
  bool load();

  QLineEdit* NUMSALON;
  QLineEdit* NOMSALON;
  QPushButton* Command1;
  QPushButton* Command2;
  QPushButton* Command3;

 protected:
  bool queryUnload(UnloadMode) override {
    endProgram();
    return true;
  }

 private:
  static void endProgram();
};

}  // namespace roomplan
