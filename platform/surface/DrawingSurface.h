#pragma once
// The picture box as a drawing surface: coordinates in twips from its top-
// left inner corner, a persistent image that every drawing goes into and that
// is what the surface shows and saves (AutoRedraw), a background picture that
// the image starts from, the pen width in pixels, the text position, font and
// colour, the pointer shape, and the mouse in twips. Drawing is not smoothed,
// as the system's own drawing is not, so a line in a colour is that colour.
#include <QCursor>
#include <QImage>
#include <QLabel>
#include <QWidget>

#include <filesystem>
#include <string>
#include <string_view>

#include "platform/forms/OleColor.h"

namespace platform::surface {

using platform::forms::OleColor;

// MousePointer values.
enum class Pointer { Default = 0, Arrow = 1, Cross = 2, Custom = 99 };

// Mouse buttons as the events carry them.
enum MouseButton { vbLeftButton = 1, vbRightButton = 2, vbMiddleButton = 4 };

class DrawingSurface : public QWidget {
  Q_OBJECT

 public:
  explicit DrawingSurface(QWidget* parent = nullptr);

  OleColor backColor() const { return backColor_; }
  void setBackColor(OleColor color);
  OleColor foreColor() const { return foreColor_; }
  void setForeColor(OleColor color) { foreColor_ = color; }
  int drawWidth() const { return drawWidth_; }
  void setDrawWidth(int pixels) { drawWidth_ = pixels < 1 ? 1 : pixels; }

  // The text font; it stays as set until changed.
  const std::string& fontName() const { return fontName_; }
  double fontSize() const { return fontSize_; }
  void setFontName(std::string name) { fontName_ = std::move(name); }
  void setFontSize(double points) { fontSize_ = points; }
  void setFontBold(bool on) { bold_ = on; }
  void setFontItalic(bool on) { italic_ = on; }
  void setFontUnderline(bool on) { underline_ = on; }
  QFont textFont() const;

  double currentX = 0, currentY = 0;  // where the next text goes, twips

  // Clears the image to the background picture on the back colour; the text
  // position goes back to the corner.
  void cls();
  void line(double x1, double y1, double x2, double y2, OleColor color);
  // The outline of the rectangle with corners (x1, y1) and (x2, y2).
  void rectangle(double x1, double y1, double x2, double y2, OleColor color);
  void circle(double x, double y, double radius, OleColor color);
  // The text with its top-left corner at the text position, in the fore
  // colour; the position moves to the start of the next line.
  void print(std::string_view text);
  // A picture at its own size with its top-left corner at (x, y).
  void paintPicture(const QImage& picture, double x, double y);

  // The background picture (the Picture property): it replaces everything
  // drawn, and cls() returns to it. A null image leaves the back colour alone.
  void setPicture(const QImage& picture);
  // The persistent image, the size of the surface.
  const QImage& image() const {
    fitImage();
    return image_;
  }
  // The image as a Windows bitmap, replacing the file in one step.
  bool saveBitmap(const std::filesystem::path& file, std::string& error) const;

  Pointer pointer() const { return pointer_; }
  void setPointer(Pointer pointer);
  void setCustomPointer(const QCursor& cursor);

  // Twips of a point in the surface's pixels.
  static double twipsX(int pixels);

 signals:
  void mouseDown(int button, double x, double y);
  void mouseMove(int button, double x, double y);
  void mouseUp(int button, double x, double y);
  // A left-button press and release over the surface.
  void clicked();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  QPen pen(OleColor color) const;
  void fitImage() const;

  mutable QImage image_;
  QImage picture_;
  OleColor backColor_ = 0xFFFFFF;
  OleColor foreColor_ = 0;
  int drawWidth_ = 1;
  std::string fontName_ = "Arial";
  double fontSize_ = 18;
  bool bold_ = true, italic_ = false, underline_ = false;
  Pointer pointer_ = Pointer::Default;
  QCursor customCursor_;
  bool pressedLeft_ = false;
};

// A label that lies on a surface as a control of its own: the mouse over it
// belongs to it, never to the surface beneath.
class SurfaceLabel : public QLabel {
 public:
  explicit SurfaceLabel(QWidget* parent = nullptr);
  // Left and top in the parent's twips.
  void moveTo(double left, double top);

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
};

}  // namespace platform::surface
