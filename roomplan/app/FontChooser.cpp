#include "roomplan/app/FontChooser.h"

#include <QFontDialog>
#include <QFontInfo>

namespace roomplan {

namespace {
FontChooser& installed() {
  static FontChooser chooser;
  return chooser;
}
}  // namespace

FontChoice chooseFont(const FontChoice& start, QWidget* parent) {
  if (installed()) return installed()(start, parent);
  QFont initial(QString::fromStdString(start.name));
  initial.setPointSizeF(start.size);
  initial.setBold(start.bold);
  initial.setItalic(start.italic);
  initial.setUnderline(start.underline);
  // A name such as Arial is an alias here, which the dialog does not list:
  // it shows the face the name stands for, and a choice left on that face
  // keeps the room's own name.
  const QString face = QFontInfo(initial).family();
  initial.setFamily(face);
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return {};
  const std::string name = font.family() == face ? start.name : font.family().toStdString();
  return {name, font.pointSizeF(), font.bold(), font.italic(), font.underline()};
}

FontChooser setFontChooser(FontChooser chooser) { return std::exchange(installed(), std::move(chooser)); }

}  // namespace roomplan
