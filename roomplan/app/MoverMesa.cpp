/*
 * Moves one table of the open layout window step by step with four arrows. Typing a number shows
 * that table's coordinates; an arrow changes one of them in the layout's model, then moves the
 * label and repaints the surface. The window keeps no position of its own, only a reference to the
 * layout, which must outlive it. Moves take effect at once and reach the database only when the
 * layout is saved.
 */
#include "roomplan/app/MoverMesa.h"

#include <QEvent>
#include <QTimer>

#include "roomplan/app/AMUSALON.h"
#include "roomplan/app/MoverObjeto.h"
#include "roomplan/app/RoomFiles.h"
#include "roomplan/core/Numbers.h"

namespace roomplan {

namespace {
// An empty cell shows as an empty box, which keeps it apart from a stored 0.
QString cellText(const Cell& cell) {
  return cell ? QString::fromStdString(singleText(*cell, decimalSign())) : QString();
}
}  // namespace

MoverMesa::MoverMesa(AMUSALON& layout)
    : DesignerWindow(&layout, "MoverMesa", "Mover mesa", 3285, 4590), layout_(layout) {
  setBackColor(*this, kWhite);
  QLabel* caption = label(this, "Label2", "Nº mesa", {165, 120, 1260, 345});
  caption->setAlignment(Qt::AlignCenter);
  caption->setFont(arial(11.25, true));
  setBackColor(*caption, kButtonGreen);
  NumeroMesa = textBox(this, "NumeroMesa", "0", {165, 450, 1260, 390});
  NumeroMesa->setFont(arial(11.25, true));
  label(this, "X", "Coord. X", {1530, 180, 750, 255});
  COORDENADAX = textBox(this, "COORDENADAX", "0", {2280, 150, 855, 285});
  label(this, "Label1", "Coord. Y", {1530, 540, 750, 255});
  COORDENADAY = textBox(this, "COORDENADAY", "0", {2280, 510, 855, 285});
  // One row per arrow ties the member it fills to its place and direction, so all four share the
  // code below.
  const std::tuple<ClickLabel**, const char*, Place, Arrow> arrows[] = {
      {&btnArriba, "btnArriba", {1260, 1170, 900, 915}, Arrow::Up},
      {&btnIzda, "btnIzda", {390, 1905, 915, 900}, Arrow::Left},
      {&btnDcha, "btnDcha", {2145, 1905, 915, 900}, Arrow::Right},
      {&btnAbajo, "btnAbajo", {1260, 2625, 900, 915}, Arrow::Down}};
  for (const auto& [slot, name, place, way] : arrows) {
    ClickLabel* arrow = clickLabel(this, name, place);
    arrow->setPixmap(arrowPicture(way));
    arrow->setAlignment(Qt::AlignCenter);
    *slot = arrow;
    connect(arrow, &ClickLabel::clicked, this, [this, way = way] { press(way); });
  }
  Command4 = button(this, "Command4", "Sa&lir", {120, 3720, 3045, 735}, kButtonGreen, 9.75);
  connect(Command4, &QPushButton::clicked, this, [this] { hide(); });
  connect(NumeroMesa, &QLineEdit::textChanged, this, [this] { chooseTable(); });
  NumeroMesa->installEventFilter(this);
  setTabOrder(NumeroMesa, COORDENADAX);
  setTabOrder(COORDENADAX, COORDENADAY);
  setTabOrder(COORDENADAY, Command4);
  NumeroMesa->setFocus();
  NumeroMesa->selectAll();
}

bool MoverMesa::eventFilter(QObject* watched, QEvent* event) {
  // Typing replaces the number: the whole text is selected on entry (after
  // the focus change has placed the cursor).
  if (watched == NumeroMesa && event->type() == QEvent::FocusIn)
    QTimer::singleShot(0, NumeroMesa, [box = NumeroMesa] { box->selectAll(); });
  // The event is passed on, so the box still takes the focus in the usual way.
  return DesignerWindow::eventFilter(watched, event);
}

void MoverMesa::chooseTable() {
  const auto n = readTableEntry(NumeroMesa->text().toStdString(), decimalSign(), layout_.model().NumMesas());
  if (!n) {
    // This changes the text and so runs chooseTable once more. It ends there, because setting "0"
    // over "0" is no change and sends no signal.
    NumeroMesa->setText("0");
    return;
  }
  showPosition(*n);
}

void MoverMesa::showPosition(int n) {
  Cell x, y;
  RunTimeError error;
  // Both coordinates are read before either box is written, so the boxes do not mix two tables.
  if (!layout_.model().x(n, x, error) || !layout_.model().y(n, y, error)) return;
  COORDENADAX->setText(cellText(x));
  COORDENADAY->setText(cellText(y));
}

// The number is read from the box again on each press, against the current table count, so no
// chosen table has to be remembered.
void MoverMesa::press(Arrow arrow) {
  const auto n = readTableEntry(NumeroMesa->text().toStdString(), decimalSign(), layout_.model().NumMesas());
  if (!n) return;
  TableModel& model = layout_.model();
  Cell cell;
  RunTimeError error;
  const bool alongX = movesX(arrow);
  if (!(alongX ? model.x(*n, cell, error) : model.y(*n, cell, error))) return;
  // An empty cell counts as 0 here, so its first press starts from the edge. No result means no
  // move, and the model stays as it is.
  const auto moved = pressArrow(arrow, cell.value_or(0));
  if (!moved) return;
  if (!(alongX ? model.setX(*n, *moved, error) : model.setY(*n, *moved, error))) return;
  showPosition(*n);
  TablePoint at;
  // Labels start at 1, so a lower number must not reach label(). The label is placed from both
  // coordinates, though only one has changed.
  if (*n >= 1 && model.point(*n, at, error)) {
    layout_.layoutChanged();
    const TablePoint place = labelPoint(at);
    layout_.label(*n)->moveTo(float(place.x), float(place.y));
  }
  // A picture that can no longer be read leaves the surface as it stands.
  if (!layout_.reloadPicture()) return;
  // Reloading wiped the table from its old place, and the others with it, so all are painted
  // again. Where two overlap, the higher number ends on top.
  const int tables = model.NumMesas();
  for (int k = 1; k <= tables; ++k) layout_.Pinta_Mesa(k);
}

}  // namespace roomplan
