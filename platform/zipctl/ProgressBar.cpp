/*
 * Holds the text, percentage, colours and border flag of the bar; each setter stores its value and
 * asks Qt for a repaint, and paintEvent() draws from them.
 */
#include "platform/zipctl/ProgressBar.h"

#include <QPainter>

#include <algorithm>

namespace platform::zipctl {

ProgressBar::ProgressBar(QWidget* parent) : QWidget(parent) {}

void ProgressBar::StatusText(const std::string& text) {
  text_ = text;
  update();
}

void ProgressBar::StatusPercent(int32_t percent) {
  // Keeps the marker's width between nothing and the whole box.
  percent_ = std::clamp(percent, 0, 100);
  update();
}

void ProgressBar::BackColor(forms::OleColor color) {
  back_ = color;
  update();
}

void ProgressBar::ForeColor(forms::OleColor color) {
  fore_ = color;
  update();
}

void ProgressBar::BorderVisible(bool visible) {
  border_ = visible;
  update();
}

void ProgressBar::MarkerColor(forms::OleColor color) {
  marker_ = color;
  update();
}

void ProgressBar::reset() {
  BackColor(0xFFFFFF);
  ForeColor(0);
  BorderVisible(true);
  MarkerColor(0xFFFF);
  StatusText({});
  StatusPercent(0);
}

void ProgressBar::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  const QRect box = rect();
  painter.fillRect(box, forms::toQColor(back_, palette()));
  QRect marker = box;
  // Multiplied before dividing, since percent_ / 100 alone is 0 below 100; 250 pixels at 33 % give
  // 82, rounded down.
  marker.setWidth(box.width() * percent_ / 100);
  painter.fillRect(marker, forms::toQColor(marker_, palette()));
  painter.setPen(forms::toQColor(fore_, palette()));
  painter.drawText(box, Qt::AlignCenter, QString::fromStdString(text_));
  if (border_) {
    painter.setPen(Qt::black);
    // A one-pixel outline reaches one pixel past the rectangle's size, so without the -1 its right
    // and bottom edges would fall outside the widget.
    painter.drawRect(box.adjusted(0, 0, -1, -1));
  }
}

}  // namespace platform::zipctl
