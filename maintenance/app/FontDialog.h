#pragma once
// The font dialog of the picture editors: name, size, bold, italic,
// underline, strikethrough and colour. It keeps the values of the last
// confirmed choice; a cancelled one leaves them as they were. Headless runs
// answer it through an answerer, as message boxes are answered.
#include <QColor>

#include <functional>
#include <string>

#include "platform/forms/OleColor.h"

namespace maintenance {

struct FontChoice {
  std::string name = "Arial";
  double size = 9;
  bool bold = false, italic = false, underline = false, strikeout = false;
  platform::forms::OleColor colour = 0;  // black
};

class FontDialog {
 public:
  // Shows the dialog with the current values; true when the user confirmed
  // (the values are then the new ones).
  bool showFont();
  const FontChoice& values() const { return values_; }

  // Given the values shown, changes them and returns whether the user
  // confirmed; an empty function shows the real dialog again.
  using Answerer = std::function<bool(FontChoice&)>;
  static Answerer setAnswerer(Answerer answerer);

 private:
  FontChoice values_;
};

}  // namespace maintenance
