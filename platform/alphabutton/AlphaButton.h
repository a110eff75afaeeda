#pragma once
// A flat push button: a face of one colour with a thin border and a centred
// caption, lighter while the pointer is over it (hover effect) and drawn one
// pixel down and right while it is held (press effect). Stands in for the
// flat button control the analyser's window hosts; it offers what the window
// uses of it: caption, font, colours, border, the two effects, and the
// click.
#include <QAbstractButton>
#include <QColor>

namespace platform::alphabutton {

class AlphaButton : public QAbstractButton {
  Q_OBJECT
 public:
  explicit AlphaButton(QWidget* parent = nullptr);

  QColor faceColor() const { return face_; }
  void setFaceColor(const QColor& color);
  QColor textColor() const { return text_; }
  void setTextColor(const QColor& color);
  QColor borderColor() const { return border_; }
  void setBorderColor(const QColor& color);
  int borderWidth() const { return borderWidth_; }
  void setBorderWidth(int pixels);
  bool pressEffect() const { return pressEffect_; }
  void setPressEffect(bool on);
  bool hoverEffect() const { return hoverEffect_; }
  void setHoverEffect(bool on);

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;

 private:
  QColor face_{51, 51, 51};
  QColor text_{Qt::white};
  QColor border_{64, 64, 64};
  int borderWidth_ = 1;
  bool pressEffect_ = true;
  bool hoverEffect_ = true;
  bool hovered_ = false;
};

}  // namespace platform::alphabutton
