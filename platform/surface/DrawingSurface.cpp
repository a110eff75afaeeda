/*
 * Draws into an off-screen image and copies that image to the widget when it is painted. The
 * drawing methods share one path: fitImage() brings the image to the widget's size, a painter
 * draws at positions turned from twips into pixels, and update() asks for a repaint. Lines, shapes
 * and text also move currentX and currentY, which print() reads as its starting point. Mouse
 * events take the opposite way, from pixels to twips, and leave as signals.
 */
#include "platform/surface/DrawingSurface.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include <cmath>

#include "platform/forms/StdFont.h"
#include "platform/forms/Twips.h"
#include "platform/winpath/WholeFile.h"

namespace platform::surface {

using platform::forms::toQColor;
using platform::forms::twipsPerPixel;

namespace {

// Twips to the surface's pixels; a point at twip 0 is the centre of pixel 0.
QPointF at(double x, double y) { return {x / twipsPerPixel, y / twipsPerPixel}; }

// One button, for press and release events; a button other than these three is still reported, as
// 0.
int buttonOf(Qt::MouseButton button) {
  switch (button) {
    case Qt::LeftButton:
      return vbLeftButton;
    case Qt::RightButton:
      return vbRightButton;
    case Qt::MiddleButton:
      return vbMiddleButton;
    default:
      return 0;
  }
}

// The values are bits, so buttons held together add up: left and right give 1 | 2 = 3.
int buttonsOf(Qt::MouseButtons buttons) {
  return (buttons & Qt::LeftButton ? vbLeftButton : 0) | (buttons & Qt::RightButton ? vbRightButton : 0) |
         (buttons & Qt::MiddleButton ? vbMiddleButton : 0);
}

}  // namespace

// Tracking makes moves arrive with no button held. The opaque attribute stops Qt from filling the
// background first, which paintEvent() relies on the image to cover.
DrawingSurface::DrawingSurface(QWidget* parent) : QWidget(parent) {
  setMouseTracking(true);
  setAttribute(Qt::WA_OpaquePaintEvent);
  image_ = QImage(1, 1, QImage::Format_RGB32);
  cls();
}

double DrawingSurface::twipsX(int pixels) { return platform::forms::twipsFromPixels(pixels); }

void DrawingSurface::setBackColor(OleColor color) {
  backColor_ = color;
  cls();
}

QFont DrawingSurface::textFont() const {
  platform::forms::StdFont font(fontName_, fontSize_, bold_);
  font.setItalic(italic_);
  font.setUnderline(underline_);
  return font.toQFont();
}

void DrawingSurface::cls() {
  fitImage();
  image_.fill(toQColor(backColor_, palette()));
  // The picture lies at the top-left corner at its own size: a smaller one leaves the back colour
  // visible around it, a larger one is cut at the edge.
  if (!picture_.isNull()) {
    QPainter painter(&image_);
    painter.drawImage(0, 0, picture_);
  }
  currentX = currentY = 0;
  update();
}

QPen DrawingSurface::pen(OleColor color) const {
  QPen pen(toQColor(color, palette()));
  pen.setWidth(drawWidth_);
  pen.setCapStyle(Qt::RoundCap);
  pen.setJoinStyle(Qt::MiterJoin);
  return pen;
}

void DrawingSurface::line(double x1, double y1, double x2, double y2, OleColor color) {
  fitImage();
  QPainter painter(&image_);
  painter.setPen(pen(color));
  painter.drawLine(at(x1, y1), at(x2, y2));
  currentX = x2;
  currentY = y2;
  update();
}

void DrawingSurface::rectangle(double x1, double y1, double x2, double y2, OleColor color) {
  fitImage();
  QPainter painter(&image_);
  QPen outline = pen(color);
  outline.setCapStyle(Qt::SquareCap);
  painter.setPen(outline);
  // normalized() lets the corners come in any order, while the position below still takes the
  // second corner as given. No brush is set, so the inside stays untouched.
  painter.drawRect(QRectF(at(x1, y1), at(x2, y2)).normalized());
  currentX = x2;
  currentY = y2;
  update();
}

void DrawingSurface::circle(double x, double y, double radius, OleColor color) {
  fitImage();
  QPainter painter(&image_);
  painter.setPen(pen(color));
  // The radius is in twips too: at 15 twips to a pixel, 300 becomes 20 pixels. The position ends
  // at the centre.
  const double r = radius / twipsPerPixel;
  painter.drawEllipse(at(x, y), r, r);
  currentX = x;
  currentY = y;
  update();
}

void DrawingSurface::print(std::string_view text) {
  fitImage();
  QPainter painter(&image_);
  const QFont font = textFont();
  painter.setFont(font);
  painter.setPen(toQColor(foreColor_, palette()));
  const QFontMetricsF metrics(font, &image_);
  const QPointF corner = at(currentX, currentY);
  // drawText() places the baseline, so the ascent is added to make the text position the top of
  // the line.
  painter.drawText(QPointF(corner.x(), corner.y() + metrics.ascent()),
                   QString::fromUtf8(text.data(), qsizetype(text.size())));
  currentX = 0;
  // The metrics are in pixels, so the line height goes back to twips before it is added.
  currentY += metrics.height() * twipsPerPixel;
  update();
}

// Unlike the other drawing methods, this one leaves the text position where it was.
void DrawingSurface::paintPicture(const QImage& picture, double x, double y) {
  fitImage();
  QPainter painter(&image_);
  painter.drawImage(at(x, y), picture);
  update();
}

void DrawingSurface::setPicture(const QImage& picture) {
  // RGB32 matches the format of the image and has no transparency. A null picture stays null, and
  // cls() then skips it.
  picture_ = picture.convertToFormat(QImage::Format_RGB32);
  cls();
}

bool DrawingSurface::saveBitmap(const std::filesystem::path& file, std::string& error) const {
  fitImage();
  QByteArray bytes;
  QBuffer buffer(&bytes);
  buffer.open(QIODevice::WriteOnly);
  // Encoding goes to memory first, so a failure here leaves the file on disk untouched.
  if (!image_.save(&buffer, "BMP")) {
    error = "the picture could not be encoded";
    return false;
  }
  return platform::winpath::replaceFile(file, std::string_view(bytes.constData(), size_t(bytes.size())), error);
}

void DrawingSurface::setPointer(Pointer pointer) {
  pointer_ = pointer;
  switch (pointer) {
    case Pointer::Default:
      // With no cursor of its own the widget shows its parent's.
      unsetCursor();
      break;
    case Pointer::Arrow:
      setCursor(Qt::ArrowCursor);
      break;
    case Pointer::Cross:
      setCursor(Qt::CrossCursor);
      break;
    case Pointer::Custom:
      setCursor(customCursor_);
      break;
  }
}

void DrawingSurface::setCustomPointer(const QCursor& cursor) {
  customCursor_ = cursor;
  // The shape may be set before or after Pointer::Custom is chosen; it shows at once only while
  // that pointer is in use.
  if (pointer_ == Pointer::Custom) setCursor(customCursor_);
}

void DrawingSurface::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.drawImage(0, 0, image_);
}

void DrawingSurface::resizeEvent(QResizeEvent*) { fitImage(); }

void DrawingSurface::fitImage() const {
  // A hidden surface hears of its size only when it is shown; drawing on it
  // before then must already reach the whole image.
  if (image_.size() == size().expandedTo(QSize(1, 1))) return;
  // At least 1 by 1, since a painter cannot work on an empty image. The old image keeps its
  // top-left place: growth shows the back colour, and what a smaller size cuts off is gone.
  QImage grown(size().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
  grown.fill(toQColor(backColor_, palette()));
  {
    QPainter painter(&grown);
    painter.drawImage(0, 0, image_);
  }
  image_ = grown;
}

void DrawingSurface::mousePressEvent(QMouseEvent* event) {
  // Each press overwrites this, so pressing another button while the left one is held cancels the
  // click.
  pressedLeft_ = event->button() == Qt::LeftButton;
  const QPointF p = event->position();
  // Rounded down to the whole pixel before scaling, so the twips are multiples of one pixel: 30.6
  // gives 30 * 15 = 450.
  emit mouseDown(buttonOf(event->button()), std::floor(p.x()) * twipsPerPixel, std::floor(p.y()) * twipsPerPixel);
}

void DrawingSurface::mouseMoveEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit mouseMove(buttonsOf(event->buttons()), std::floor(p.x()) * twipsPerPixel, std::floor(p.y()) * twipsPerPixel);
}

void DrawingSurface::mouseReleaseEvent(QMouseEvent* event) {
  const QPointF p = event->position();
  emit mouseUp(buttonOf(event->button()), std::floor(p.x()) * twipsPerPixel, std::floor(p.y()) * twipsPerPixel);
  // The click follows mouseUp, and only when the release is still inside the surface.
  if (event->button() == Qt::LeftButton && pressedLeft_ && rect().contains(p.toPoint())) {
    pressedLeft_ = false;
    emit clicked();
  }
}

// Accepting the events and forbidding propagation both keep the parent from seeing them; tracking
// brings in moves without a button as well.
SurfaceLabel::SurfaceLabel(QWidget* parent) : QLabel(parent) {
  setAttribute(Qt::WA_NoMousePropagation);
  setMouseTracking(true);
}

void SurfaceLabel::moveTo(double left, double top) {
  move(platform::forms::pixelsFromTwips(left), platform::forms::pixelsFromTwips(top));
}

void SurfaceLabel::mousePressEvent(QMouseEvent* event) { event->accept(); }
void SurfaceLabel::mouseMoveEvent(QMouseEvent* event) { event->accept(); }
void SurfaceLabel::mouseReleaseEvent(QMouseEvent* event) { event->accept(); }

}  // namespace platform::surface
