#pragma once
// The font dialog of the common dialog control: it starts from a font and
// gives back the choice, or an empty name when nothing was chosen. Tests put
// a chooser of their own in its place.
#include <functional>
#include <string>

class QWidget;

namespace roomplan {

struct FontChoice {
  std::string name;
  double size = 10;
  bool bold = false, italic = false, underline = false;
};

using FontChooser = std::function<FontChoice(const FontChoice& start, QWidget* parent)>;

FontChoice chooseFont(const FontChoice& start, QWidget* parent);
// Installs a chooser (empty: the system's dialog again); returns the previous one.
FontChooser setFontChooser(FontChooser chooser);

}  // namespace roomplan
