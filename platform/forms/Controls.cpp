/*
 * Gives widgets of different kinds one common set of design properties by translating them into Qt
 * object names, dynamic properties and palette roles. rolesOf makes the choice of palette role,
 * and the colour setters and getters share it so that they agree. The control index and the OLE
 * back colour travel with the widget as dynamic properties.
 */
#include "platform/forms/Controls.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QPalette>
#include <QVariant>
#include <QWidget>

#include "platform/forms/Twips.h"

namespace platform::forms {

namespace {

constexpr const char* kIndexProperty = "controlIndex";
// Kept beside the palette so that a system colour reads back as itself.
constexpr const char* kBackColorProperty = "oleBackColor";

bool isButton(const QWidget& control) { return qobject_cast<const QAbstractButton*>(&control) != nullptr; }

struct Roles {
  QPalette::ColorRole back, fore;
};

// The scroll area test must come first, because the widget's own roles need not be those its
// viewport draws with.
Roles rolesOf(const QWidget& control) {
  // A list or a multi-line box draws in its viewport, a field of its own.
  if (qobject_cast<const QAbstractScrollArea*>(&control)) return {QPalette::Base, QPalette::Text};
  return {control.backgroundRole(), control.foregroundRole()};
}

}  // namespace

void nameControl(QWidget* control, std::string_view name, int index) {
  control->setObjectName(QString::fromUtf8(name.data(), qsizetype(name.size())));
  control->setProperty(kIndexProperty, index);
}

std::string controlName(const QWidget* control) { return control->objectName().toStdString(); }

int controlIndex(const QWidget* control) {
  const QVariant index = control->property(kIndexProperty);
  // A widget that never went through nameControl has no such property and reads as -1, like a
  // control outside an array.
  return index.isValid() ? index.toInt() : -1;
}

void place(QWidget& control, const Place& place) {
  moveInTwips(control, place.left, place.top, place.width, place.height);
}

void setBackColor(QWidget& control, OleColor color) {
  QPalette palette = control.palette();
  const QColor drawn = toQColor(color);
  palette.setColor(rolesOf(control).back, drawn);
  // The style shades a button's frame from Window, so the face colour alone would leave the frame
  // in the old colour.
  if (isButton(control)) palette.setColor(QPalette::Window, drawn);
  control.setPalette(palette);
  control.setAutoFillBackground(true);
  // The palette holds only the resolved colour, so the OLE value is stored beside it.
  control.setProperty(kBackColorProperty, qlonglong(color));
}

void setForeColor(QWidget& control, OleColor color) {
  QPalette palette = control.palette();
  palette.setColor(rolesOf(control).fore, toQColor(color));
  control.setPalette(palette);
}

// The stored value wins over the palette. Change a back colour through setBackColor, since a
// palette changed directly would not show here.
OleColor backColorOf(const QWidget& control) {
  const QVariant stored = control.property(kBackColorProperty);
  if (stored.isValid()) return OleColor(stored.toLongLong());
  return fromQColor(control.palette().color(rolesOf(control).back));
}

OleColor foreColorOf(const QWidget& control) { return fromQColor(control.palette().color(rolesOf(control).fore)); }

QFont arial(double points, bool bold) {
  QFont font = arial(points);
  // Setting bold to false also fixes the weight, so a bold parent font no longer affects it.
  font.setBold(bold);
  return font;
}

QFont arial(double points) {
  QFont font("Arial");
  font.setPointSizeF(points);
  return font;
}

}  // namespace platform::forms
