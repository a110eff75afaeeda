/*
 * Offers what can follow the first press on the editor's surface: a kind of shape, a colour, or a
 * text in a chosen font. Choosing a shape only sets the editor's hidden mode boxes and hides the
 * window, leaving the start point in place for the second press. Inserting a text stores it here
 * at the pressed point. Both inserting and cancelling set the start boxes back to 0 and redraw,
 * which returns the editor to waiting for a first press.
 */
#include "roomplan/app/ROOMPLAN_OBJETOS.h"

#include <QPainter>

#include "platform/forms/Twips.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/app/RoomFiles.h"
#include "roomplan/core/Numbers.h"
#include "roomplan/core/ObjectKey.h"

namespace roomplan {

using platform::forms::pixelRectFromTwips;
using platform::forms::pixelsFromTwips;

// The index is the swatch number: the constructor paints Color[i] with entry i, and a click on it
// sets the same entry.
const OleColor kPalette[17] = {0x000000, 0xC00000, 0x0000FF, 0x008000, 0xE9A465, 0xC000C0, 0x00C0C0, 0x00FFFF, 0xFFC0FF,
                               0x8080FF, 0xC0FFC0, 0x004080, 0x404040, 0xC0C0C0, 0x004000, 0x400040, 0xFFFFFF};

namespace {

// Places in twips for one shape tile: paintEvent draws the frame, while the constructor puts a
// caption and a clickable label over it.
struct TileLayout {
  const char* caption;
  Place frame;
  Place captionPlace;
  Place click;
};

// The order must match the clicks, names and modes arrays in the constructor, or a tile would
// select another kind than its caption says.
const TileLayout kTiles[4] = {
    {"Línea", {90, 105, 2385, 1815}, {195, 1530, 2130, 240}, {105, 105, 2385, 1830}},
    {"Línea horizontal", {90, 2055, 2385, 1815}, {195, 3480, 2130, 240}, {90, 2040, 2385, 1830}},
    {"Línea vertical", {2625, 105, 2385, 1815}, {2730, 1530, 2130, 240}, {2625, 90, 2385, 1830}},
    {"Rectángulo", {2625, 2055, 2385, 1815}, {2730, 3480, 2130, 240}, {2640, 2040, 2385, 1830}},
};

// Columns and rows of the swatches. Swatch 5 falls in column 1 and row 1, at 5595, 600; swatch 16
// stands alone in the fifth row, at 5205, 1815.
const double kSwatchLeft[4] = {5205, 5595, 6000, 6390};
const double kSwatchTop[5] = {195, 600, 1005, 1410, 1815};

QPoint pixel(double x, double y) { return {pixelsFromTwips(x), pixelsFromTwips(y)}; }

}  // namespace

ROOMPLAN_OBJETOS::ROOMPLAN_OBJETOS(ROOMPLAN& editor)
    : DesignerWindow(&editor, "ROOMPLAN_OBJETOS", "Objeto a dibujar", 6855, 6270), editor_(editor) {
  setBackColor(*this, kWhite);
  ClickLabel** clicks[4] = {&btnLinea, &btnLineaHorizontal, &btnLineaVertical, &btnRectangulo};
  const char* names[4] = {"btnLinea", "btnLineaHorizontal", "btnLineaVertical", "btnRectangulo"};
  // These check boxes belong to the editor, so a choice made here is still there after this window
  // is destroyed.
  QCheckBox* modes[4] = {editor.EsLinea, editor.EsLineaHorizontal, editor.EsLineaVertical, editor.EsRectangulo};
  for (int i = 0; i < 4; ++i) {
    QLabel* caption = label(this, "", kTiles[i].caption, kTiles[i].captionPlace);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(arial(9.75, true));
    *clicks[i] = clickLabel(this, names[i], kTiles[i].click);
    QCheckBox* mode = modes[i];
    connect(*clicks[i], &ClickLabel::clicked, this, [this, mode] { chooseKind(mode); });
  }
  for (int i = 0; i < 17; ++i) {
    const Place place{kSwatchLeft[i < 16 ? i % 4 : 0], kSwatchTop[i < 16 ? i / 4 : 4], 345, 360};
    Color[i] = clickLabel(this, "Color", place, i);
    setBackColor(*Color[i], kPalette[i]);
    if (i == 16) Color[i]->setFrameStyle(QFrame::Box | QFrame::Plain);
    connect(Color[i], &ClickLabel::clicked, this, [this, i] {
      // The colour goes to two places: insertText reads ColorActual, while the shape drawn by the
      // second press uses the editor's current colour. Setting only one would give texts and
      // shapes different colours.
      setBackColor(*ColorActual, kPalette[i]);
      editor_.setCurrentColor(kPalette[i]);
    });
  }
  QLabel* current = label(this, "Label5", "Color actual", {5400, 2235, 1400, 240});
  current->setFont(arial(9.75, true));
  ColorActual = label(this, "ColorActual", "", {5205, 2490, 1530, 1365});
  ColorActual->setFrameStyle(QFrame::Box | QFrame::Plain);

  label(this, "Label6", "Texto a insertar", {225, 3945, 1650, 345})->setFont(arial(9.75, true));
  Texto = textBox(this, "Texto", "", {90, 4230, 6645, 360});
  Texto->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
  Texto->setFont(arial(9.75, true));
  lbFuente = clickLabel(this, "lbFuente", {90, 4620, 6645, 330});
  lbFuente->setText("Arial");
  lbFuente->setFont(arial(14.25, true));
  lbTam = clickLabel(this, "lbTam", {90, 4950, 6645, 315});
  lbTam->setText("10 puntos");
  lbTam->setFont(arial(9.75, true));
  for (QLabel* l : {static_cast<QLabel*>(lbFuente), static_cast<QLabel*>(lbTam)}) {
    l->setAlignment(Qt::AlignCenter);
    setBackColor(*l, kWhite);
    connect(static_cast<ClickLabel*>(l), &ClickLabel::clicked, this, [this] { chooseFont(); });
  }
  CommandButton1 = button(this, "CommandButton1", "Insertar texto", {90, 5490, 2145, 690}, kButtonPink, 9.75);
  btnCancelar = button(this, "btnCancelar", "Cancelar", {4590, 5490, 2145, 690}, kButtonPink, 9.75);
  connect(CommandButton1, &QPushButton::clicked, this, [this] { insertText(); });
  connect(btnCancelar, &QPushButton::clicked, this, [this] { cancel(); });
  // Holds the bare size that insertText converts to a number, since lbTam also carries the word
  // "puntos". Its 10 must agree with the size first shown there.
  TamFuente = label(this, "TamFuente", "10", {0, 0, 15, 15});
  TamFuente->hide();
  Negrita = hiddenCheckBox(this, "Negrita");
  Cursiva = hiddenCheckBox(this, "Cursiva");
  Subrayado = hiddenCheckBox(this, "Subrayado");

  setTabOrder(btnCancelar, Texto);
  setTabOrder(Texto, CommandButton1);
  btnCancelar->setFocus();
}

void ROOMPLAN_OBJETOS::paintEvent(QPaintEvent* event) {
  DesignerWindow::paintEvent(event);
  QPainter painter(this);
  painter.setPen(QColor(0xC0, 0xC0, 0xC0));
  for (const auto& tile : kTiles) {
    const QRect frame = pixelRectFromTwips(tile.frame.left, tile.frame.top, tile.frame.width, tile.frame.height);
    // With a one-pixel pen drawRect covers one pixel more than the rectangle's width and height. A
    // frame 100 pixels wide is passed as 99 and so covers exactly 100.
    painter.drawRect(frame.adjusted(0, 0, -1, -1));
  }
  painter.setPen(Qt::black);
  // The four sample figures, one inside each tile frame.
  painter.drawLine(pixel(495, 270), pixel(1950, 1260));
  painter.drawLine(pixel(450, 2805), pixel(1980, 2820));
  painter.drawLine(pixel(3810, 270), pixel(3810, 1350));
  painter.drawRect(pixelRectFromTwips(3075, 2370, 1470, 795));
}

// Checks the given box and unchecks the other three, so one kind at most is active. The start
// boxes are left alone, which makes the next press on the surface the end of the shape.
void ROOMPLAN_OBJETOS::chooseKind(QCheckBox* mode) {
  for (QCheckBox* box : {editor_.EsLinea, editor_.EsLineaHorizontal, editor_.EsLineaVertical, editor_.EsRectangulo})
    box->setChecked(box == mode);
  hide();
}

void ROOMPLAN_OBJETOS::chooseFont() {
  // The qualified name is needed because this method hides the free function of the same name. The
  // last accepted choice is passed in.
  const FontChoice choice = roomplan::chooseFont(lastChoice_, this);
  // A blank font name leaves the previous choice and all its controls as they were.
  if (QString::fromStdString(choice.name).trimmed().isEmpty()) return;
  lastChoice_ = choice;
  lbFuente->setText(QString::fromStdString(choice.name));
  const std::string size = singleText(choice.size, decimalSign());
  lbTam->setText(QString::fromStdString(size + " puntos"));
  TamFuente->setText(QString::fromStdString(size));
  Negrita->setChecked(choice.bold);
  Cursiva->setChecked(choice.italic);
  Subrayado->setChecked(choice.underline);
}

// An empty text does nothing and keeps the window open. Otherwise the text goes to the point in
// the editor's coordinate boxes, where firstPress copied the press.
void ROOMPLAN_OBJETOS::insertText() {
  if (Texto->text().isEmpty()) return;
  RunTimeError error;
  double x = 0, y = 0, size = 0;
  if (!boxNumber(editor_.COORDENADAX->text().toStdString(), x, error) ||
      !boxNumber(editor_.COORDENADAY->text().toStdString(), y, error) ||
      !boxNumber(TamFuente->text().toStdString(), size, error)) {
    endWithError(error);
    return;
  }
  std::optional<std::string> key;
  if (!editor_.Nombre_Objeto(kTexto, key)) return;
  if (key) {
    // The size is stored whole, with halves going to the even number: 10.5 becomes 10 and 11.5
    // becomes 12.
    const TextStyle style{lbFuente->text().toStdString(), int(roundHalfEven(size)), Negrita->isChecked(),
                          Cursiva->isChecked(), Subrayado->isChecked()};
    if (!editor_.store().addText(editor_.room(), *key, x, y, backColorOf(*ColorActual), Texto->text().toStdString(),
                                 style, error)) {
      endWithError(error);
      return;
    }
  }
  // Reached also when no key was free: nothing is stored then, but the object still counts as
  // finished and the next press begins a new one.
  editor_.INICIOLINEAX->setText("0");
  editor_.INICIOLINEAY->setText("0");
  editor_.SALON->setPointer(platform::surface::Pointer::Arrow);
  if (!editor_.Redibuja_Salon()) return;
  hide();
}

// Abandons the object begun by the first press. The redraw takes its red circles off the surface,
// as they are in no row.
void ROOMPLAN_OBJETOS::cancel() {
  editor_.INICIOLINEAX->setText("0");
  editor_.INICIOLINEAY->setText("0");
  editor_.SALON->setPointer(platform::surface::Pointer::Arrow);
  hide();
  editor_.Redibuja_Salon();
}

}  // namespace roomplan
