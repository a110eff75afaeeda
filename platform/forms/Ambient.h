#pragma once
// Ambient properties: what a control takes from the window that holds it
// (fore colour, back colour, font) when it is created or when a stored value
// is missing. A window class that keeps these as OLE values offers them by
// implementing AmbientSource; any other host gives its palette and font.
#include <memory>

#include "platform/forms/OleColor.h"
#include "platform/forms/StdFont.h"

class QWidget;

namespace platform::forms {

struct AmbientProperties {
  OleColor foreColor = 0;
  OleColor backColor = 0xFFFFFF;
  std::shared_ptr<StdFont> font;  // a fresh object, the control's own
};

class AmbientSource {
 public:
  virtual ~AmbientSource() = default;
  virtual AmbientProperties ambientProperties() const = 0;
};

// The ambient properties of `control`: those of the nearest ancestor that is
// an AmbientSource, else the palette (window text on window) and font of its
// parent, else of the application.
AmbientProperties ambientFor(const QWidget& control);

}  // namespace platform::forms
