#pragma once
// The object list: the room's drawn objects by key, the selected one marked
// on the editor's surface, deleted after a question or handed to the mover.
// Every action works on the stored key of the selected row.
#include <QPushButton>
#include <QTreeWidget>

#include <optional>
#include <string>

#include "roomplan/app/Controls.h"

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
  void mark();
  void deleteSelected();
  void moveSelected();

  ROOMPLAN& editor_;
};

}  // namespace roomplan
