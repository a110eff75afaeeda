#pragma once
// The drawing tool box that the editor's first press opens: the kind of
// object that the start point begins, the drawing colour, or a text with its
// font inserted at the pressed point.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "roomplan/app/Controls.h"
#include "roomplan/app/FontChooser.h"

namespace roomplan {

class ROOMPLAN;

// The palette's colours, swatch 0 to 16.
extern const OleColor kPalette[17];

class ROOMPLAN_OBJETOS : public DesignerWindow {
 public:
  explicit ROOMPLAN_OBJETOS(ROOMPLAN& editor);

  ClickLabel* btnLinea;
  ClickLabel* btnLineaHorizontal;
  ClickLabel* btnLineaVertical;
  ClickLabel* btnRectangulo;
  ClickLabel* Color[17];
  QLabel* ColorActual;
  QLineEdit* Texto;
  ClickLabel* lbFuente;
  ClickLabel* lbTam;
  QPushButton* CommandButton1;
  QPushButton* btnCancelar;
  QLabel* TamFuente;
  QCheckBox* Negrita;
  QCheckBox* Cursiva;
  QCheckBox* Subrayado;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void chooseKind(QCheckBox* mode);
  void chooseFont();
  void insertText();
  void cancel();

  ROOMPLAN& editor_;
  FontChoice lastChoice_{"Arial", 10};
};

}  // namespace roomplan
