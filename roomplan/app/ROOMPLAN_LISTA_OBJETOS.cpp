/*
 * Lets the operator pick a stored object by key and marks it on the editor's surface. Clicks,
 * keyboard moves and focus all lead to mark, which rereads the row, redraws the room and puts
 * circles on the object's points. Deleting reloads the list and redraws; moving hides the list and
 * opens the mover with the object's values. The editor owns the store and surface used here, so it
 * must outlive this window.
 */
#include "roomplan/app/ROOMPLAN_LISTA_OBJETOS.h"

#include <QEvent>
#include <QHeaderView>

#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "roomplan/app/MoverObjeto.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/core/ObjectKey.h"

namespace roomplan {

namespace {
// The key is kept as item data apart from the shown text, and selectedKey reads this copy.
const int kKeyRole = Qt::UserRole;
}

ROOMPLAN_LISTA_OBJETOS::ROOMPLAN_LISTA_OBJETOS(ROOMPLAN& editor)
    : DesignerWindow(&editor, "ROOMPLAN_LISTA_OBJETOS", "Lista de objetos", 5100, 7920), editor_(editor) {
  Lista = new QTreeWidget(this);
  Lista->setObjectName("Lista");
  Lista->setColumnCount(1);
  Lista->setHeaderLabels({"Objeto"});
  Lista->setRootIsDecorated(false);
  Lista->setEditTriggers(QAbstractItemView::NoEditTriggers);
  Lista->setSelectionMode(QAbstractItemView::SingleSelection);
  Lista->setFont(arial(9.75, true));
  Lista->header()->setSectionsClickable(true);
  platform::forms::moveInTwips(*Lista, 15, 15, 5070, 6045);
  Lista->installEventFilter(this);
  connect(Lista, &QTreeWidget::itemClicked, this, [this] { mark(); });
  // Covers moves with the keyboard. The focus test ignores changes of row made while the operator
  // is elsewhere in the window.
  connect(Lista, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (item && Lista->hasFocus()) mark();
  });
  connect(Lista->header(), &QHeaderView::sectionClicked, this, [this] { mark(); });

  BtnMover = button(this, "BtnMover", "&Mover objeto", {45, 6105, 4980, 570}, kButtonPink, 9.75);
  btnEliminar = button(this, "btnEliminar", "&Eliminar objeto", {45, 6675, 4980, 570}, kButtonPink, 9.75);
  BtnSalir = button(this, "BtnSalir", "Sa&lir", {45, 7245, 4980, 570}, kButtonPink, 9.75);
  connect(BtnMover, &QPushButton::clicked, this, [this] { moveSelected(); });
  connect(btnEliminar, &QPushButton::clicked, this, [this] { deleteSelected(); });
  connect(BtnSalir, &QPushButton::clicked, this, [this] {
    // The redraw removes the last mark before the window goes. If it fails, ending the program has
    // already hidden the windows.
    if (editor_.Redibuja_Salon()) hide();
  });
  // Starting on a button keeps the list from receiving the focus, which would mark the first row
  // at once.
  BtnMover->setFocus();
}

bool ROOMPLAN_LISTA_OBJETOS::eventFilter(QObject* watched, QEvent* event) {
  // The focus can arrive late, once the window is already gone: a mark
  // then would stay on the drawing.
  if (watched == Lista && event->type() == QEvent::FocusIn && isVisible()) mark();
  return DesignerWindow::eventFilter(watched, event);
}

bool ROOMPLAN_LISTA_OBJETOS::Cargar_Lista() {
  // Clearing and selecting the first row would otherwise emit currentItemChanged, and with the
  // focus on the list each change could read the store and redraw the room.
  const QSignalBlocker quiet(Lista);
  Lista->clear();
  std::vector<std::string> keys;
  RunTimeError error;
  if (!editor_.store().listKeys(editor_.room(), keys, error)) {
    endWithError(error);
    return false;
  }
  for (const auto& key : keys) {
    // Giving the tree as parent adds the row and hands over its ownership; the next clear deletes
    // it.
    auto* item = new QTreeWidgetItem(Lista, {QString::fromStdString(key)});
    item->setData(0, kKeyRole, QString::fromStdString(key));
  }
  // Selects the first row so the buttons have an object to work on. An empty room leaves no
  // current row, and the actions then do nothing.
  if (Lista->topLevelItemCount() > 0) Lista->setCurrentItem(Lista->topLevelItem(0));
  return true;
}

std::optional<std::string> ROOMPLAN_LISTA_OBJETOS::selectedKey() const {
  const QTreeWidgetItem* item = Lista->currentItem();
  if (!item) return std::nullopt;
  return item->data(0, kKeyRole).toString().toStdString();
}

std::optional<DrawnObject> ROOMPLAN_LISTA_OBJETOS::selectedObjectOnCleanSurface() {
  const auto key = selectedKey();
  if (!key) return std::nullopt;
  std::optional<DrawnObject> object;
  RunTimeError error;
  // The row is read before the redraw, so a key that no longer exists returns without touching the
  // surface.
  if (!editor_.store().findObject(editor_.room(), *key, object, error)) {
    endWithError(error);
    return std::nullopt;
  }
  if (!object || !editor_.Redibuja_Salon()) return std::nullopt;
  return object;
}

// Circles the points that define the object: both ends of a line, the start of a text, all four
// corners of a rectangle. From 100, 200 and 500, 800 the other two corners are 100, 800 and 500,
// 200.
void ROOMPLAN_LISTA_OBJETOS::mark() {
  const auto object = selectedObjectOnCleanSurface();
  if (!object) return;
  std::vector<std::pair<double, double>> points;
  if (object->kind == kLinea)
    points = {{object->x1, object->y1}, {object->x2, object->y2}};
  else if (object->kind == kRectangulo)
    points = {{object->x1, object->y1}, {object->x2, object->y2}, {object->x1, object->y2}, {object->x2, object->y1}};
  else if (object->kind == kTexto)
    points = {{object->x1, object->y1}};
  editor_.SALON->setDrawWidth(5);
  for (const auto& [x, y] : points) editor_.SALON->circle(float(x), float(y), 70, 0x0000FF);
}

void ROOMPLAN_LISTA_OBJETOS::deleteSelected() {
  const auto key = selectedKey();
  if (!key) return;
  if (platform::forms::msgBox("¿ Desea eliminar el objeto ?\r\n" + *key, platform::forms::vbYesNo,
                              "Confirma borrado") != platform::forms::vbYes) {
    Lista->setFocus();
    // Called directly as well, since setFocus sends no focus event when the list already has the
    // focus.
    mark();
    return;
  }
  RunTimeError error;
  if (!editor_.store().deleteObject(editor_.room(), *key, error)) {
    endWithError(error);
    return;
  }
  // The list is refilled with its signals blocked, so the new first row is selected but not
  // marked; the redraw then shows the room without the deleted object.
  if (Cargar_Lista()) editor_.Redibuja_Salon();
}

void ROOMPLAN_LISTA_OBJETOS::moveSelected() {
  const auto object = selectedObjectOnCleanSurface();
  if (!object) return;
  // The editor, not this list, is the mover's parent, so hiding the list below does not hide the
  // mover too.
  MoverObjeto mover(editor_);
  mover.NombreObjeto->setText(QString::fromStdString(object->key));
  // The mover's press compares this kind to decide whether there is a second point to move.
  mover.TipoObjeto->setText(QString::fromStdString(object->kind));
  const std::pair<QLineEdit*, double> boxes[] = {{mover.COORDENADAX1, object->x1},
                                                 {mover.COORDENADAY1, object->y1},
                                                 {mover.COORDENADAX2, object->x2},
                                                 {mover.COORDENADAY2, object->y2}};
  // A zero is skipped because the mover's boxes already start at "0".
  for (const auto& [box, value] : boxes)
    if (value != 0) box->setText(QString::fromStdString(coordinateText(value)));
  hide();
  mover.showModal();
}

}  // namespace roomplan
