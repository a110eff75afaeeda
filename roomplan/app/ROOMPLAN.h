#pragma once
// The wall drawing editor: lines and rectangles drawn with two presses on the
// surface, texts placed through the tool box, each stored in Salones_Def at
// once; the surface is drawn again from the room's rows after every change,
// and leaving saves it as the room picture. The tool box, the object list
// and the object mover read and write its controls.
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <optional>
#include <string>

#include "platform/surface/DrawingSurface.h"
#include "roomplan/app/Controls.h"
#include "roomplan/core/DrawingStore.h"

namespace roomplan {

class ROOMPLAN : public DesignerWindow {
 public:
  explicit ROOMPLAN(QWidget* parent = nullptr);

  // Reads the room and draws it; false when the program was ended.
  bool load();

  // Clears the surface and draws every object of the room; false when the
  // program was ended.
  bool Redibuja_Salon();
  // The next key of the kind in the room, none when the kind's numbers are
  // used up (the operator was told); false when the program was ended.
  bool Nombre_Objeto(const std::string& Tipo, std::optional<std::string>& key);

  // The room of NUMSALON.
  int room() const;
  OleColor currentColor() const { return backColorOf(*Color); }
  void setCurrentColor(OleColor color) { setBackColor(*Color, color); }
  const DrawingStore& store() const { return store_; }

  QLineEdit* COORDENADAX;
  QLineEdit* COORDENADAY;
  QLineEdit* INICIOLINEAX;
  QLineEdit* INICIOLINEAY;
  QCheckBox* EsLinea;
  QCheckBox* EsLineaHorizontal;
  QCheckBox* EsLineaVertical;
  QCheckBox* EsRectangulo;
  QLabel* Color;
  QLineEdit* NUMSALON;
  QLineEdit* NOMSALON;
  platform::surface::DrawingSurface* SALON;
  QPushButton* Borrar;
  QPushButton* btnListaObjetos;
  QPushButton* Command1;

 protected:
  // Every way out keeps the rows, so each saves the picture of them.
  bool queryUnload(UnloadMode mode) override;

 private:
  void press(double x, double y);
  void firstPress(double x, double y);
  void secondPress();
  void pointerMove(double x, double y);
  void deleteDrawing();
  void draw(const DrawnObject& object);

  DrawingStore store_;
  bool reportedUnusable_ = false;
};

// A coordinate box's text for a value in twips.
std::string coordinateText(double twips);

}  // namespace roomplan
