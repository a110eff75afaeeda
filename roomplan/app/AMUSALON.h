#pragma once
// The table layout window: the room picture with up to 60 numbered tables on
// it, placed by pointer, laid out automatically, moved, removed from the
// last, and saved to Mesas. The model lives here until it is saved; a layout
// that could not be read whole is never saved over the stored one.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <string>

#include "platform/surface/DrawingSurface.h"
#include "roomplan/app/Controls.h"
#include "roomplan/core/TableModel.h"
#include "roomplan/core/TableStore.h"

namespace roomplan {

// The table picture (56 x 86 pixels) and the eraser tile (62 x 95, white).
QImage tablePicture();
QImage eraserPicture();

class AMUSALON : public DesignerWindow {
 public:
  explicit AMUSALON(QWidget* parent = nullptr);

  // Reads the room, its tables and its picture; false when the program was ended.
  bool load();

  void Pinta_Mesa(int k);
  void Dibuja_Mesa(int k);
  // The room picture from its file as the picture of SALON; false when it
  // cannot be read.
  bool reloadPicture();

  TableModel& model() { return model_; }
  // The label of table k (1..60).
  platform::surface::SurfaceLabel* label(int k) const { return M[k]; }
  // Why saving is refused; empty when it is not.
  const std::string& saveRefusal() const { return saveRefusal_; }
  // The tables on screen are no longer the ones saved.
  void layoutChanged() { status->clear(); }

  QPushButton* Command2;
  QPushButton* Command1;
  QPushButton* Command3;
  QPushButton* btnMover;
  QPushButton* Command4;
  QLineEdit* NUMSALON;
  QLineEdit* NOMSALON;
  QLineEdit* TOTALMESAS;
  QPushButton* Command5;
  QLineEdit* COORDENADAX;
  QLineEdit* COORDENADAY;
  platform::surface::DrawingSurface* SALON;
  platform::surface::SurfaceLabel* M[kMaxTables + 1] = {};
  QLabel* status;  // the status line that confirms a save

 protected:
  // Left only through its own buttons.
  bool queryUnload(UnloadMode mode) override { return mode == UnloadMode::Code; }

 private:
  void placeTable();
  void autoLayout();
  void removeLast();
  void save();
  void redraw();
  void openMover();

  TableModel model_;
  QImage Picture1, Picture2;
  std::string saveRefusal_;
};

}  // namespace roomplan
