/*
 * Loads a PNG resource and paints it over a filled canvas, so that the resulting picture needs no
 * transparency of its own.
 */
#include "payment/core/PNGSupport.h"

#include <QImage>
#include <QPainter>

#include "payment/core/ResourceManager.h"

namespace lumo {

Picture LoadPngPicture(const std::string& Nom, const std::string& Tipus, platform::forms::OleColor BackColor) {
  const auto bytes = ResourceManager::Shared().CargaRecurso(Nom, Tipus);
  const QColor background = platform::forms::toQColor(BackColor);
  // A single byte counts as a missing resource too, and gives the plain pixel instead of the
  // exception.
  if (bytes.size() <= 1) {
    QImage pixel(1, 1, QImage::Format_RGB32);
    pixel.fill(background);
    return std::make_shared<platform::forms::StdPicture>(pixel);
  }
  QImage png;
  if (!png.loadFromData(bytes.data(), int(bytes.size()), "PNG")) throw PictureError(Nom);
  // The format has no alpha channel, so the blending has to happen here, over the fill.
  QImage canvas(png.size(), QImage::Format_RGB32);
  canvas.fill(background);
  QPainter painter(&canvas);
  painter.setRenderHint(QPainter::SmoothPixmapTransform);
  painter.drawImage(canvas.rect(), png);
  painter.end();
  return std::make_shared<platform::forms::StdPicture>(canvas);
}

}  // namespace lumo
