/*
 * Finds a control's ambient values by walking up from its parent to the first AmbientSource, and
 * otherwise builds them from palette and font.
 */
#include "platform/forms/Ambient.h"

#include <QApplication>
#include <QWidget>

namespace platform::forms {

AmbientProperties ambientFor(const QWidget& control) {
  for (const QWidget* w = control.parentWidget(); w; w = w->parentWidget()) {
    if (const auto* source = dynamic_cast<const AmbientSource*>(w)) {
      AmbientProperties result = source->ambientProperties();
      // The clone keeps the control's font changes from reaching the source's object. A source
      // without a font gives its widget font.
      result.font = result.font ? result.font->clone() : StdFont::fromQFont(w->font());
      return result;
    }
  }
  const QWidget* host = control.parentWidget();
  const QPalette palette = host ? host->palette() : QApplication::palette();
  AmbientProperties result;
  result.foreColor = fromQColor(palette.color(QPalette::WindowText));
  result.backColor = fromQColor(palette.color(QPalette::Window));
  result.font = StdFont::fromQFont(host ? host->font() : QApplication::font());
  return result;
}

}  // namespace platform::forms
