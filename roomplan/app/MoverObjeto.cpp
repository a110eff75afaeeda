/*
 * Builds the window that shifts one object and carries out each shift. The caller fills
 * NombreObjeto, TipoObjeto and the coordinate boxes before showing it, and these controls then
 * hold the working state. Choosing a row of List1 puts its twips into the hidden Movim. A click on
 * an arrow reads Movim and the boxes, writes the new values back, stores them under the object's
 * key and has the editor redraw the room. A failure on that path ends the program.
 */
#include "roomplan/app/MoverObjeto.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

#include "platform/basic/Conversions.h"
#include "platform/forms/Twips.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/app/RoomFiles.h"
#include "roomplan/core/Numbers.h"
#include "roomplan/core/ObjectKey.h"

namespace roomplan {

namespace errors = platform::errors;

namespace {

struct Step {
  const char* name;
  int twips;
};
// The name is both the row shown in List1 and what chooseStep looks up, so the names must stay
// distinct. The order here is the order of the rows.
const Step kSteps[] = {{"Corto", 10}, {"Medio", 25}, {"Largo", 50}, {"ExtraLargo", 100}};

// Without a 32-bit whole number for the value, error gets the overflow and out keeps what it had,
// so the caller must test the result before using out.
bool toWhole(double value, std::int32_t& out, RunTimeError& error) {
  const auto whole = platform::basic::rounded<std::int32_t>(value);
  if (!whole) {
    error = platform::errors::runTimeError(errors::kOverflow);
    return false;
  }
  out = *whole;
  return true;
}

}  // namespace

QPixmap arrowPicture(Arrow arrow) {
  // An arrow pointing up, turned to the arrow's way.
  QImage up(60, 61, QImage::Format_RGB32);
  up.fill(Qt::white);
  {
    // The inner block ends the painter before the image is read for turning.
    QPainter painter(&up);
    painter.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.moveTo(30, 4);
    shape.lineTo(56, 32);
    shape.lineTo(40, 32);
    shape.lineTo(40, 57);
    shape.lineTo(20, 57);
    shape.lineTo(20, 32);
    shape.lineTo(4, 32);
    shape.closeSubpath();
    painter.fillPath(shape, QColor(0x20, 0x40, 0xA0));
  }
  // Indexed by the value of Arrow, so the angles must stay in the order of its enumerators.
  // Rotation runs clockwise on screen: 90 makes the upward arrow point right, 270 left.
  const int turn[] = {0, 180, 270, 90};
  return QPixmap::fromImage(up.transformed(QTransform().rotate(turn[int(arrow)])));
}

MoverObjeto::MoverObjeto(ROOMPLAN& editor)
    : DesignerWindow(&editor, "MoverObjeto", "Mover objeto", 4740, 5880), editor_(editor) {
  NombreObjeto = label(this, "NombreObjeto", "", {105, 90, 4530, 255});
  NombreObjeto->setAlignment(Qt::AlignCenter);
  NombreObjeto->setFont(arial(9.75, true));
  auto caption = [&](const char* name, const char* words, Place place) {
    QLabel* l = label(this, name, words, place);
    setBackColor(*l, kWhite);
    l->adjustSize();  // sized to its text
  };
  caption("X", "Coordenada X1", {90, 495, 1110, 195});
  COORDENADAX1 = textBox(this, "COORDENADAX1", "0", {1290, 465, 855, 285});
  caption("Label1", "Coordenada Y1", {90, 855, 1110, 195});
  COORDENADAY1 = textBox(this, "COORDENADAY1", "0", {1290, 825, 855, 285});
  caption("Label3", "Coordenada X2", {2565, 495, 1110, 195});
  COORDENADAX2 = textBox(this, "COORDENADAX2", "0", {3765, 465, 855, 285});
  caption("Label2", "Coordenada Y2", {2565, 855, 1110, 195});
  COORDENADAY2 = textBox(this, "COORDENADAY2", "0", {3765, 825, 855, 285});

  List1 = new QListWidget(this);
  List1->setObjectName("List1");
  List1->setFont(arial(12, true));
  platform::forms::moveInTwips(*List1, 105, 1200, 4530, 1170);
  Movim = label(this, "Movim", "25", {3930, 2820, 645, 375});
  Movim->hide();
  TipoObjeto = label(this, "TipoObjeto", "", {495, 2760, 1095, 300});
  TipoObjeto->hide();
  for (const auto& step : kSteps) List1->addItem(step.name);
  connect(List1, &QListWidget::currentRowChanged, this, [this] { chooseStep(); });
  // Done after the rows, the connection and Movim exist: the change of row runs chooseStep, which
  // writes 25 for "Medio" into Movim.
  List1->setCurrentRow(1);

  const std::pair<ClickLabel**, std::pair<const char*, Place>> arrows[] = {
      {&btnArriba, {"btnArriba", {1920, 2490, 900, 915}}},
      {&btnIzda, {"btnIzda", {1050, 3225, 915, 900}}},
      {&btnDcha, {"btnDcha", {2805, 3225, 915, 900}}},
      {&btnAbajo, {"btnAbajo", {1920, 3945, 900, 915}}}};
  const Arrow ways[] = {Arrow::Up, Arrow::Left, Arrow::Right, Arrow::Down};
  for (int i = 0; i < 4; ++i) {
    ClickLabel* arrow = clickLabel(this, arrows[i].second.first, arrows[i].second.second);
    arrow->setPixmap(arrowPicture(ways[i]));
    arrow->setAlignment(Qt::AlignCenter);
    *arrows[i].first = arrow;
    // Copied for the lambda, which runs long after the local array is gone.
    const Arrow way = ways[i];
    connect(arrow, &ClickLabel::clicked, this, [this, way] { press(way); });
  }
  Command4 = button(this, "Command4", "Sa&lir", {105, 5040, 4530, 735}, kButtonGreen, 9.75);
  connect(Command4, &QPushButton::clicked, this, [this] { hide(); });
  Command4->setFocus();
}

// Finds the twips by the text of the current row; without a current row Movim keeps its last step.
void MoverObjeto::chooseStep() {
  const QListWidgetItem* item = List1->currentItem();
  if (!item) return;
  for (const auto& step : kSteps)
    if (item->text() == step.name) Movim->setText(QString::number(step.twips));
}

// Moves the object one step along one axis. With Movim at 25, Left takes X1 100 and X2 400 to 75
// and 375 and leaves both Y boxes alone.
void MoverObjeto::press(Arrow arrow) {
  const bool alongX = movesX(arrow);
  // Y grows downwards on the surface, so Up subtracts just as Left does.
  const double sign = arrow == Arrow::Up || arrow == Arrow::Left ? -1 : 1;
  QLineEdit* first = alongX ? COORDENADAX1 : COORDENADAY1;
  QLineEdit* second = alongX ? COORDENADAX2 : COORDENADAY2;
  // Only a text has no second point; a line or rectangle moves both, also a
  // coordinate that is 0 (a line ending on the left edge keeps its shape).
  const bool hasSecond = TipoObjeto->text() != kTexto;
  RunTimeError error;
  double step = 0, from = 0, to = 0;
  std::int32_t stored = 0, storedSecond = 0;
  // For a text the second box is not even read, so its content cannot cause an error.
  if (!boxNumber(Movim->text().toStdString(), step, error) || !boxNumber(first->text().toStdString(), from, error) ||
      (hasSecond && !boxNumber(second->text().toStdString(), to, error))) {
    endWithError(error);
    return;
  }
  from += sign * step;
  to += sign * step;
  // Both ends are converted before any box or row changes, so an overflow in the second cannot
  // leave the object half moved.
  if (!toWhole(from, stored, error) || (hasSecond && !toWhole(to, storedSecond, error))) {
    endWithError(error);
    return;
  }
  // The box gets the value before rounding, while the store gets the whole number; the next press
  // starts from the box.
  first->setText(QString::fromStdString(coordinateText(from)));
  if (hasSecond) second->setText(QString::fromStdString(coordinateText(to)));
  bool found = false;
  if (!editor_.store().moveObject(editor_.room(), NombreObjeto->text().toStdString(), alongX ? Axis::X : Axis::Y,
                                  stored, hasSecond ? std::optional<std::int32_t>(storedSecond) : std::nullopt, found,
                                  error)) {
    endWithError(error);
    return;
  }
  editor_.Redibuja_Salon();
}

}  // namespace roomplan
