#pragma once
// The object mover: one drawn object shifted up, down, left or right by a
// chosen step, each step stored at once and the room drawn again.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>

#include "roomplan/app/Controls.h"
#include "roomplan/core/TableModel.h"

namespace roomplan {

class ROOMPLAN;

// The four arrow pictures of the movers, pointing the arrow's way.
QPixmap arrowPicture(Arrow arrow);

class MoverObjeto : public DesignerWindow {
 public:
  explicit MoverObjeto(ROOMPLAN& editor);

  QLabel* NombreObjeto;
  QLineEdit* COORDENADAX1;
  QLineEdit* COORDENADAY1;
  QLineEdit* COORDENADAX2;
  QLineEdit* COORDENADAY2;
  QListWidget* List1;
  ClickLabel* btnArriba;
  ClickLabel* btnIzda;
  ClickLabel* btnDcha;
  ClickLabel* btnAbajo;
  QLabel* TipoObjeto;
  QLabel* Movim;
  QPushButton* Command4;

 protected:
  // Left only through its own buttons.
  bool queryUnload(UnloadMode mode) override { return mode == UnloadMode::Code; }

 private:
  void chooseStep();
  void press(Arrow arrow);

  ROOMPLAN& editor_;
};

}  // namespace roomplan
