/*
 * Edits the table layout of a room: a click, an automatic layout or a removal changes both the
 * model and the surface. A table shows in two ways, as a picture painted into SALON and as a
 * numbered label that is an object of its own, so the picture goes away by painting over it or
 * reloading the room, and the label by hiding it. load comes before the other actions, since it
 * fills the room boxes that reloadPicture and save read back. Saving hands the whole model to
 * TableStore unless load recorded a refusal.
 */
#include "roomplan/app/AMUSALON.h"

#include <QPainter>

#include "platform/forms/MessageBox.h"
#include "platform/forms/StdPicture.h"
#include "platform/forms/Twips.h"
#include "roomplan/app/MoverMesa.h"
#include "roomplan/app/ProgramEnd.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/app/RoomFiles.h"
#include "roomplan/core/Numbers.h"

namespace roomplan {

using platform::forms::msgBox;
using platform::surface::SurfaceLabel;

namespace {

QCursor tablePointer() {
  // A corner with a small table under it: the pointer marks the picture's
  // top-left corner.
  QPixmap icon(32, 32);
  // A new pixmap starts with undefined pixels, so it is cleared before anything is drawn.
  icon.fill(Qt::transparent);
  QPainter painter(&icon);
  painter.setPen(QPen(Qt::black, 2));
  painter.drawLine(1, 1, 14, 1);
  painter.drawLine(1, 1, 1, 14);
  painter.setPen(QPen(Qt::black, 1));
  painter.setBrush(QColor(0xA0, 0x60, 0x30));
  painter.drawRect(8, 10, 14, 18);
  return QCursor(icon, 0, 0);
}

}  // namespace

QImage tablePicture() {
  QImage picture(56, 86, QImage::Format_RGB32);
  picture.fill(Qt::white);
  QPainter painter(&picture);
  const QColor wood(0xA0, 0x60, 0x30), seat(0x60, 0x60, 0x60);
  painter.setPen(Qt::NoPen);
  painter.setBrush(seat);
  for (int y : {3, 71}) painter.drawRect(16, y, 24, 12);  // a chair at each end
  painter.setBrush(wood);
  painter.setPen(QPen(QColor(0x50, 0x30, 0x10), 2));
  painter.drawRect(6, 17, 44, 52);
  return picture;
}

// Painted from the same corner, this tile covers the 56 x 86 table picture and reaches 6 pixels
// further right and 9 further down.
QImage eraserPicture() {
  QImage picture(62, 95, QImage::Format_RGB32);
  picture.fill(Qt::white);
  return picture;
}

// The extra 300 twips of height hold the status line, which starts at 9675, just below the
// surface.
AMUSALON::AMUSALON(QWidget* parent)
    : DesignerWindow(parent, "AMUSALON", "Amuebla salón", 15105, 9675 + 300),
      Picture1(tablePicture()),
      Picture2(eraserPicture()) {
  Command2 = button(this, "Command2", "&Borra últ. mesa", {1740, 30, 1440, 735}, kButtonPink, 9.75);
  Command1 = button(this, "Command1", "&Guarda distribución", {3180, 30, 1425, 735}, kButtonPink, 9.75);
  Command3 = button(this, "Command3", "&Redibuja", {4605, 30, 1425, 735}, kButtonPink, 9.75);
  btnMover = button(this, "btnMover", "&Mover mesa", {6030, 30, 1425, 735}, kButtonPink, 9.75);
  Command4 = button(this, "Command4", "Sa&lir", {7455, 30, 1425, 735}, kButtonPink, 9.75);
  for (auto [name, words, place] :
       {std::tuple{"Label4", "Salón", Place{9000, 45, 1050, 345}},
        std::tuple{"Label2", "Diseño automático (nº de mesas)", Place{9000, 420, 3900, 345}}}) {
    QLabel* caption = roomplan::label(this, name, words, place);
    setBackColor(*caption, kSalmon);
    setForeColor(*caption, kWhite);
    caption->setAlignment(Qt::AlignCenter);
    caption->setFont(arial(11.25, true));
  }
  NUMSALON = textBox(this, "NUMSALON", "", {10035, 45, 585, 345});
  NOMSALON = textBox(this, "NOMSALON", "", {10605, 45, 4455, 345});
  TOTALMESAS = textBox(this, "TOTALMESAS", "0", {12885, 420, 840, 345});
  for (QLineEdit* box : {NUMSALON, NOMSALON, TOTALMESAS}) box->setFont(arial(11.25, true));
  NUMSALON->setReadOnly(true);
  NOMSALON->setReadOnly(true);
  Command5 = button(this, "Command5", "Crear", {13755, 420, 1305, 345}, kButtonPink, 9.75);
  setBackColor(*roomplan::label(this, "X", "Coord. X", {60, 120, 750, 255}), kWhite);
  COORDENADAX = textBox(this, "COORDENADAX", "0", {810, 90, 855, 285});
  setBackColor(*roomplan::label(this, "Label1", "Coord. Y", {60, 480, 750, 255}), kWhite);
  COORDENADAY = textBox(this, "COORDENADAY", "0", {810, 450, 855, 285});

  SALON = new platform::surface::DrawingSurface(this);
  SALON->setObjectName("SALON");
  platform::forms::moveInTwips(*SALON, 45, 855, 15015, 8775);
  SALON->setBackColor(platform::forms::vbWindowBackground);
  SALON->setForeColor(platform::forms::vbWindowText);
  SALON->setCustomPointer(tablePointer());
  SALON->setPointer(platform::surface::Pointer::Custom);
  // The labels are made once and hidden, then shown and moved as tables come and go. M[0] stays
  // null, so that the index is the table number.
  for (int k = 1; k <= kMaxTables; ++k) {
    auto* number = new SurfaceLabel(SALON);
    number->setObjectName(QString::fromStdString("M" + roomText(k)));
    number->setText(QString::fromStdString(roomText(k)));
    number->setAlignment(Qt::AlignCenter);
    number->setFont(arial(9.75, true));
    setBackColor(*number, kWhite);
    number->resize(platform::forms::pixelsFromTwips(255), platform::forms::pixelsFromTwips(255));
    number->hide();
    M[k] = number;
  }
  status = roomplan::label(this, "status", "", {45, 9675, 15015, 285});

  // The read-outs are more than display: placeTable takes the position from them. Both sides use
  // the same decimal sign, or the text would not read back.
  connect(SALON, &platform::surface::DrawingSurface::mouseMove, this, [this](int, double x, double y) {
    COORDENADAX->setText(QString::fromStdString(singleText(x, decimalSign())));
    COORDENADAY->setText(QString::fromStdString(singleText(y, decimalSign())));
  });
  connect(SALON, &platform::surface::DrawingSurface::clicked, this, [this] { placeTable(); });
  connect(Command5, &QPushButton::clicked, this, [this] { autoLayout(); });
  connect(Command2, &QPushButton::clicked, this, [this] { removeLast(); });
  connect(Command1, &QPushButton::clicked, this, [this] { save(); });
  connect(Command3, &QPushButton::clicked, this, [this] { redraw(); });
  connect(btnMover, &QPushButton::clicked, this, [this] { openMover(); });
  connect(Command4, &QPushButton::clicked, this, [this] { hide(); });
}

// False means only that there is no room to edit. When the tables or the picture cannot be read
// the result is still true, and the window opens with what it has.
bool AMUSALON::load() {
  const auto room = loadRoomOrEnd();
  if (!room) return false;
  NUMSALON->setText(QString::fromStdString(room->text));
  NOMSALON->setText(QString::fromStdString(room->name));
  RunTimeError error;
  long rows = 0;
  if (!TableStore(databaseFile()).load(room->number, model_, rows, error)) {
    // An empty layout saved over the stored one would erase it.
    saveRefusal_ = kLoadFailedMessage;
    msgBox(std::string(kLoadFailedMessage) + "\r\n" + error.description);
    return true;
  }
  if (rows > kMaxTables) {
    // The layout is still shown, but saving it would drop the rows beyond the limit.
    saveRefusal_ = kTooManyRowsMessage;
    msgBox(kTooManyRowsMessage);
  }
  const std::filesystem::path picture = pictureFile(room->text);
  std::error_code ec;
  if (!std::filesystem::exists(picture, ec)) {
    // The room gets a picture: its name on the blank surface.
    SALON->currentX = SALON->currentY = 0;
    SALON->print("      " + room->name);
    std::string reason;
    SALON->saveBitmap(picture, reason);
    return true;
  }
  // The room picture goes on first and the tables over it.
  if (!reloadPicture()) return true;
  const int tables = model_.NumMesas();
  for (int k = 1; k <= tables; ++k) Dibuja_Mesa(k);
  return true;
}

bool AMUSALON::reloadPicture() {
  // Read by the picture object, since a program folder whose name is not
  // UTF-8 would not survive a QString; the designer saved the picture the same way.
  std::string reason;
  const auto picture = platform::forms::StdPicture::loadPicture(pictureFile(NUMSALON->text().toStdString()), reason);
  if (!picture) return false;
  SALON->setPicture(picture->image());
  return true;
}

// Paints the picture alone and leaves the label as it is. A table the model has no point for is
// skipped without a message.
void AMUSALON::Pinta_Mesa(int k) {
  TablePoint at;
  RunTimeError error;
  if (model_.point(k, at, error)) SALON->paintPicture(Picture1, at.x, at.y);
}

void AMUSALON::Dibuja_Mesa(int k) {
  Pinta_Mesa(k);
  TablePoint at;
  RunTimeError error;
  // The range is checked before M is indexed: 0 would give the null entry, and a number above
  // kMaxTables would run past the array.
  if (k < 1 || k > kMaxTables || !model_.point(k, at, error)) return;
  const TablePoint place = labelPoint(at);
  M[k]->moveTo(float(place.x), float(place.y));
  M[k]->show();
}

// Adds a table after the last one, so with 4 tables on screen a click makes number 5. The click
// brings no coordinates of its own; they come from the read-outs the pointer last filled.
void AMUSALON::placeTable() {
  if (model_.NumMesas() == kMaxTables) {
    msgBox(kTooManyTables, platform::forms::vbOKOnly, kTooManyTablesTitle);
    return;
  }
  const auto x = readNumber(COORDENADAX->text().toStdString(), decimalSign());
  const auto y = readNumber(COORDENADAY->text().toStdString(), decimalSign());
  if (!x || !y) return;  // a typed read-out that is no number places nothing
  const int n = model_.NumMesas() + 1;
  RunTimeError error;
  // The count goes up before the coordinates are set, so that entry n belongs to the layout when
  // they arrive.
  if (!model_.setNumMesas(n, error) || !model_.setX(n, *x, error) || !model_.setY(n, *y, error)) return;
  layoutChanged();
  Dibuja_Mesa(n);
}

// Replaces the whole layout by `count` tables. The entry is checked and the picture reloaded
// before the model is touched, so a refused number or an unreadable picture leaves the old layout
// standing.
void AMUSALON::autoLayout() {
  int count = 0;
  switch (readAutoLayoutCount(TOTALMESAS->text().toStdString(), decimalSign(), count)) {
    case AutoLayoutEntry::NotNumber:
      msgBox(kAutoLayoutNotNumber, platform::forms::vbOKOnly, kProgramTitle);
      return;
    case AutoLayoutEntry::OutOfRange:
      msgBox(kAutoLayoutOutOfRange, platform::forms::vbOKOnly, kProgramTitle);
      return;
    case AutoLayoutEntry::Valid:
      break;
  }
  if (!reloadPicture()) return;
  layoutChanged();
  RunTimeError error;
  // The old entries are cleared while the count still covers them. Going from 10 tables to 4,
  // numbers 5 to 10 keep neither coordinates nor a visible label, and 1 to 4 are shown again
  // below.
  for (int k = 1; k <= model_.NumMesas(); ++k) {
    model_.setX(k, 0.0, error);
    model_.setY(k, 0.0, error);
    M[k]->hide();
  }
  model_.setNumMesas(0, error);
  for (int k = 1; k <= count; ++k) {
    const TablePoint at = autoLayoutPoint(k);
    model_.setNumMesas(k, error);
    model_.setX(k, at.x, error);
    model_.setY(k, at.y, error);
    Dibuja_Mesa(k);
  }
}

// Takes away the highest number only, so the remaining tables stay numbered from 1 without a gap.
void AMUSALON::removeLast() {
  const int k = model_.NumMesas();
  if (k == 0) return;
  TablePoint at;
  RunTimeError error;
  if (!model_.point(k, at, error)) return;
  // The tile is painted while the model still knows the point, which is zeroed below. It leaves
  // white where the room picture was, until the picture is next reloaded.
  SALON->paintPicture(Picture2, at.x, at.y);
  M[k]->hide();
  model_.setX(k, 0.0, error);
  model_.setY(k, 0.0, error);
  model_.setNumMesas(k - 1, error);
  layoutChanged();
}

void AMUSALON::save() {
  // An earlier confirmation must not stay in view when this save is refused or fails.
  status->clear();
  if (!saveRefusal_.empty()) {
    msgBox(saveRefusal_);
    return;
  }
  const auto room = roomFromText(NUMSALON->text().toStdString());
  RunTimeError error;
  // A room number that cannot be read stops here before the store is opened, and is reported with
  // the same message as a failed save.
  if (!room || !TableStore(databaseFile()).save(*room, model_, error)) {
    msgBox(std::string(kSaveFailedMessage) + "\r\n" + error.description);
    return;
  }
  status->setText(kSavedStatus);
}

// Reloading removes the painted tables, so they are painted again. The labels kept their places
// and need no Dibuja_Mesa.
void AMUSALON::redraw() {
  if (!reloadPicture()) return;
  const int tables = model_.NumMesas();
  for (int k = 1; k <= tables; ++k) Pinta_Mesa(k);
}

// The mover works directly on this window's model and labels, so there is nothing to copy back
// when it closes.
void AMUSALON::openMover() {
  if (model_.NumMesas() == 0) return;
  MoverMesa mover(*this);
  mover.showModal();
}

}  // namespace roomplan
