#pragma once
// The object list: the room's drawn objects by key, the selected one marked
// on the editor's surface, deleted after a question or handed to the mover.
// Every action works on the stored key of the selected row.
#include <QPushButton>
#include <QTreeWidget>

#include <optional>
#include <string>

#include "roomplan/app/Controls.h"
#include "roomplan/core/DrawingStore.h"

namespace roomplan {

class ROOMPLAN;

class ROOMPLAN_LISTA_OBJETOS : public DesignerWindow {
 public:
  explicit ROOMPLAN_LISTA_OBJETOS(ROOMPLAN& editor);

  // Fills the list; false when the program was ended.
  bool load() { return Cargar_Lista(); }
  bool Cargar_Lista();

  QTreeWidget* Lista;
  QPushButton* BtnMover;
  QPushButton* btnEliminar;
  QPushButton* BtnSalir;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  // Left only through its own buttons.
  bool queryUnload(UnloadMode mode) override { return mode == UnloadMode::Code; }

 private:
  std::optional<std::string> selectedKey() const;
  // The selected row's object, read by its key, with the room redrawn from
  // its rows so that no earlier mark stays; none when there is no selection,
  // the row is gone, or the program was ended.
  std::optional<DrawnObject> selectedObjectOnCleanSurface();
  void mark();
  void deleteSelected();
  void moveSelected();

  ROOMPLAN& editor_;
};

}  // namespace roomplan
