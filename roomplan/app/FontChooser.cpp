#include "roomplan/app/FontChooser.h"

#include <QFontDialog>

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
  bool ok = false;
  const QFont font = QFontDialog::getFont(&ok, initial, parent);
  if (!ok) return {};
  return {font.family().toStdString(), font.pointSizeF(), font.bold(), font.italic(), font.underline()};
}

FontChooser setFontChooser(FontChooser chooser) { return std::exchange(installed(), std::move(chooser)); }

}  // namespace roomplan
