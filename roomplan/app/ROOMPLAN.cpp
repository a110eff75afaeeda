/*
 * Runs the drawing surface of one room as a two-press machine whose state lives in the window's
 * own boxes. The first press writes the start into INICIOLINEAX and INICIOLINEAY and opens the
 * tool box, which either places a text, cancels, or picks the kind of shape the second press will
 * store. Pointer moves keep the end point in COORDENADAX and COORDENADAY. After a change the rows
 * are read and drawn again, so the surface follows the store. Store errors end the program, and
 * callers stop on a false result.
 */
#include "roomplan/app/ROOMPLAN.h"

#include <QGuiApplication>
#include <QScreen>

#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/app/ROOMPLAN_LISTA_OBJETOS.h"
#include "roomplan/app/ROOMPLAN_OBJETOS.h"
#include "roomplan/app/RoomFiles.h"
#include "roomplan/core/Numbers.h"
#include "roomplan/core/ObjectKey.h"

namespace roomplan {

using platform::forms::msgBox;
using platform::surface::Pointer;

namespace {
const OleColor kMarkRed = 0x0000FF;

std::string text(const QLineEdit* box) { return box->text().toStdString(); }
}  // namespace

std::string coordinateText(double twips) { return singleText(twips, decimalSign()); }

ROOMPLAN::ROOMPLAN(QWidget* parent)
    : DesignerWindow(parent, "ROOMPLAN", "Diseño de salón", 15060, 10395), store_(databaseFile()) {
  auto caption = [&](const char* words, Place place) {
    QLabel* l = label(this, "", words, place);
    setBackColor(*l, kWhite);
  };
  caption("Coordenada X", {60, 75, 1095, 255});
  COORDENADAX = textBox(this, "COORDENADAX", "0", {1185, 60, 855, 285});
  caption("Coordenada Y", {60, 435, 1095, 255});
  COORDENADAY = textBox(this, "COORDENADAY", "0", {1185, 420, 855, 285});
  caption("Inicio línea X", {2130, 75, 1050, 255});
  INICIOLINEAX = textBox(this, "INICIOLINEAX", "0", {3180, 60, 855, 285});
  caption("Inicio línea Y", {2130, 435, 1050, 255});
  INICIOLINEAY = textBox(this, "INICIOLINEAY", "0", {3180, 420, 855, 285});

  QLabel* roomCaption = label(this, "Label4", "Salón", {8955, 45, 975, 345});
  setBackColor(*roomCaption, kSalmon);
  setForeColor(*roomCaption, kWhite);
  roomCaption->setAlignment(Qt::AlignCenter);
  roomCaption->setFont(arial(11.25, true));
  NUMSALON = textBox(this, "NUMSALON", "", {9915, 45, 645, 345});
  NOMSALON = textBox(this, "NOMSALON", "", {10545, 45, 4500, 345});
  for (QLineEdit* box : {NUMSALON, NOMSALON}) {
    box->setReadOnly(true);
    box->setFont(arial(11.25, true));
  }

  // These hidden boxes carry the kind chosen in the tool box. The horizontal and vertical ones
  // also hold one coordinate still in pointerMove, and EsRectangulo decides the shape in
  // secondPress.
  EsLinea = hiddenCheckBox(this, "EsLinea");
  EsLineaHorizontal = hiddenCheckBox(this, "EsLineaHorizontal");
  EsLineaVertical = hiddenCheckBox(this, "EsLineaVertical");
  EsRectangulo = hiddenCheckBox(this, "EsRectangulo");
  // The background of this hidden label is the current drawing colour; currentColor and
  // setCurrentColor read and write it.
  Color = label(this, "Color", "", {0, 0, 15, 15});
  Color->hide();
  setCurrentColor(0x000000);

  SALON = new platform::surface::DrawingSurface(this);
  SALON->setObjectName("SALON");
  platform::forms::moveInTwips(*SALON, 30, 795, 15015, 8775);
  SALON->setBackColor(kWhite);
  connect(SALON, &platform::surface::DrawingSurface::mouseDown, this, [this](int, double x, double y) { press(x, y); });
  connect(SALON, &platform::surface::DrawingSurface::mouseMove, this,
          [this](int, double x, double y) { pointerMove(x, y); });

  Borrar = button(this, "Borrar", "&Borrar definición", {30, 9615, 2985, 690}, kButtonPink, 9.75);
  btnListaObjetos = button(this, "btnListaObjetos", "Lista de &objetos", {6045, 9615, 2985, 690}, kButtonPink, 9.75);
  Command1 = button(this, "Command1", "Sa&lir", {12060, 9615, 2985, 690}, kButtonPink, 9.75);
  connect(Borrar, &QPushButton::clicked, this, [this] { deleteDrawing(); });
  connect(btnListaObjetos, &QPushButton::clicked, this, [this] {
    // A new list for each click, living until showModal returns. When load fails the program is
    // already ending, so nothing is shown.
    ROOMPLAN_LISTA_OBJETOS list(*this);
    if (list.load()) list.showModal();
  });
  connect(Command1, &QPushButton::clicked, this, [this] { unload(); });

  // The window sits a third of the way down the screen.
  if (const QScreen* screen = QGuiApplication::primaryScreen()) {
    const QRect area = screen->availableGeometry();
    move(area.x() + (area.width() - width()) / 2,
         area.y() + (area.height() - height()) / 3 - platform::forms::pixelsFromTwips(150));
  }
}

// NUMSALON must be filled before drawing, because Redibuja_Salon takes the room number from its
// text through room().
bool ROOMPLAN::load() {
  const auto loaded = loadRoomOrEnd();
  if (!loaded) return false;
  NUMSALON->setText(QString::fromStdString(loaded->text));
  NOMSALON->setText(QString::fromStdString(loaded->name));
  return Redibuja_Salon();
}

// A text that gives no room number counts as room 0.
int ROOMPLAN::room() const { return roomFromText(text(NUMSALON)).value_or(0); }

// Draws with the surface's current line width, which the caller sets. An object of another kind
// than these three draws nothing.
void ROOMPLAN::draw(const DrawnObject& object) {
  if (object.kind == kLinea) {
    SALON->line(object.x1, object.y1, object.x2, object.y2, object.color);
  } else if (object.kind == kRectangulo) {
    SALON->rectangle(object.x1, object.y1, object.x2, object.y2, object.color);
  } else if (object.kind == kTexto) {
    // A text without a font name or size keeps those of the text before it.
    if (object.font) SALON->setFontName(*object.font);
    if (object.fontSize && *object.fontSize > 0) SALON->setFontSize(*object.fontSize);
    SALON->setFontBold(object.bold);
    SALON->setFontItalic(object.italic);
    SALON->setFontUnderline(object.underline);
    // The print position has to be set before print, which starts writing there.
    SALON->currentX = object.x1;
    SALON->currentY = object.y1;
    SALON->setForeColor(object.color);
    SALON->print(object.text);
  }
}

// Rebuilds the picture from the rows. Clearing first also removes red marks and shapes that were
// drawn but not stored.
bool ROOMPLAN::Redibuja_Salon() {
  SALON->cls();
  SALON->setDrawWidth(5);
  RoomDrawing drawing;
  RunTimeError error;
  if (!store_.readRoom(room(), drawing, error)) {
    endWithError(error);
    return false;
  }
  for (const auto& object : drawing.objects) draw(object);
  // Redrawing happens after nearly every action, so the flag limits this notice to once per
  // window. It is set before the message appears, and the usable objects are already drawn by
  // then.
  if (!drawing.unusableKeys.empty() && !reportedUnusable_) {
    reportedUnusable_ = true;
    std::string keys;
    for (const auto& key : drawing.unusableKeys) keys += (keys.empty() ? "" : ", ") + key;
    msgBox("Estos objetos del salón no tienen coordenadas o color y no se dibujan: " + keys);
  }
  return true;
}

// Two outcomes need separate checks: false means the program is ending, while true with an empty
// key means there is no number left and the caller must store nothing but still finish its work.
bool ROOMPLAN::Nombre_Objeto(const std::string& Tipo, std::optional<std::string>& key) {
  std::optional<std::string> greatest;
  RunTimeError error;
  if (!store_.greatestKey(room(), Tipo, greatest, error)) {
    endWithError(error);
    return false;
  }
  key = nextObjectKey(Tipo, greatest);
  if (!key) msgBox(objectsFullMessage(Tipo));
  return true;
}

void ROOMPLAN::press(double x, double y) {
  double startX = 0, startY = 0;
  RunTimeError error;
  if (!boxNumber(text(INICIOLINEAX), startX, error) || !boxNumber(text(INICIOLINEAY), startY, error)) {
    endWithError(error);
    return;
  }
  // Zero in both start boxes means no object is begun. Whatever finishes or cancels an object must
  // therefore put both back to 0, or the next press would be taken as its end.
  if (startX == 0 && startY == 0)
    firstPress(x, y);
  else
    secondPress();
}

// Marks the start with two circles in a thin line, then restores the width of 5 used for shapes.
void ROOMPLAN::firstPress(double x, double y) {
  SALON->setDrawWidth(1);
  SALON->circle(x, y, 10, kMarkRed);
  SALON->circle(x, y, 70, kMarkRed);
  SALON->setDrawWidth(5);
  INICIOLINEAX->setText(QString::fromStdString(coordinateText(x)));
  // The end point starts equal to the start. A text is placed there, and a vertical or horizontal
  // line needs it because pointerMove leaves one of the two boxes as it is.
  COORDENADAX->setText(INICIOLINEAX->text());
  INICIOLINEAY->setText(QString::fromStdString(coordinateText(y)));
  COORDENADAY->setText(INICIOLINEAY->text());
  SALON->setPointer(Pointer::Cross);
  ROOMPLAN_OBJETOS tools(*this);
  setBackColor(*tools.ColorActual, currentColor());
  tools.showModal();
}

// Takes the end from the coordinate boxes, not from the press itself, so straight lines stay
// straight. For a vertical line begun at 1000, 500 with the pointer now at 1040, 2000, X stays
// 1000 and the line runs to 1000, 2000.
void ROOMPLAN::secondPress() {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  RunTimeError error;
  if (!boxNumber(text(INICIOLINEAX), x1, error) || !boxNumber(text(INICIOLINEAY), y1, error) ||
      !boxNumber(text(COORDENADAX), x2, error) || !boxNumber(text(COORDENADAY), y2, error)) {
    endWithError(error);
    return;
  }
  SALON->setDrawWidth(5);
  const bool rectangle = EsRectangulo->isChecked();
  const char* kind = rectangle ? kRectangulo : kLinea;
  if (rectangle)
    SALON->rectangle(x1, y1, x2, y2, currentColor());
  else
    SALON->line(x1, y1, x2, y2, currentColor());
  std::optional<std::string> key;
  if (!Nombre_Objeto(kind, key)) return;
  // Without a free key the shape is not stored, and the redraw below takes it off the surface
  // again.
  if (key && !store_.addShape(room(), kind, *key, x1, y1, x2, y2, currentColor(), error)) {
    endWithError(error);
    return;
  }
  INICIOLINEAX->setText("0");
  INICIOLINEAY->setText("0");
  SALON->setPointer(Pointer::Arrow);
  Redibuja_Salon();
}

// Runs with or without an object begun. The mode stays checked after a shape is finished, so the
// held box moves again only with the next first press or another mode.
void ROOMPLAN::pointerMove(double x, double y) {
  if (!EsLineaVertical->isChecked()) COORDENADAX->setText(QString::fromStdString(coordinateText(x)));
  if (!EsLineaHorizontal->isChecked()) COORDENADAY->setText(QString::fromStdString(coordinateText(y)));
}

void ROOMPLAN::deleteDrawing() {
  if (msgBox("¿ Desea borrar la definición completa del salón ?", platform::forms::vbYesNo, "Confirma operación") ==
      platform::forms::vbNo)
    return;
  // Clearing is enough here, as the room has no rows left to draw once the delete succeeds.
  SALON->cls();
  RunTimeError error;
  if (!store_.deleteRoom(room(), error)) endWithError(error);
}

// Never refuses to close. If the redraw fails the program is already ending and the picture is not
// saved.
bool ROOMPLAN::queryUnload(UnloadMode) {
  // The picture shows the rows, never the marks of an object not finished.
  if (!Redibuja_Salon()) return true;
  std::string reason;
  if (!SALON->saveBitmap(pictureFile(text(NUMSALON)), reason))
    endWithError({platform::errors::kPathFileAccess,
                  platform::errors::describe(platform::errors::kPathFileAccess) + " (" + reason + ")"});
  return true;
}

}  // namespace roomplan
