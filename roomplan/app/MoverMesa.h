#pragma once
// The table mover: one table of the layout nudged in steps of 100 twips
// within the surface's limits. It changes only the layout window's model,
// labels and surface; saving the layout stores the moves.
#include <QLineEdit>
#include <QPushButton>

#include "roomplan/app/Controls.h"
#include "roomplan/core/TableModel.h"

namespace roomplan {

class AMUSALON;

class MoverMesa : public DesignerWindow {
 public:
  explicit MoverMesa(AMUSALON& layout);

  QLineEdit* NumeroMesa;
  QLineEdit* COORDENADAX;
  QLineEdit* COORDENADAY;
  ClickLabel* btnArriba;
  ClickLabel* btnIzda;
  ClickLabel* btnDcha;
  ClickLabel* btnAbajo;
  QPushButton* Command4;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Left only through its own buttons.
  bool queryUnload(UnloadMode mode) override { return mode == UnloadMode::Code; }

 private:
  void chooseTable();
  void showPosition(int n);
  void press(Arrow arrow);

  AMUSALON& layout_;
};

}  // namespace roomplan
