/*
 * Builds labels and buttons for the payment windows from positions in twips, 1/1440 inch each.
 * Each builder names and places its control and returns it, while the parent window owns and
 * deletes it, as Qt does with child widgets. wrapCaption needs a button that already has its final
 * width and font, since it measures with both.
 */
#include "payment/screens/AmountBox.h"

#include <QFontMetrics>

#include "payment/windows/Controls.h"
#include "payment/windows/LumoWindow.h"
#include "platform/forms/Twips.h"

namespace lumo {

QLabel* captionLabel(QWidget* window, const std::string& name, int index, const std::string& text, int left, int top,
                     int width) {
  auto* label = new QLabel(QString::fromStdString(text), window);
  nameControl(label, name, index);
  const QFont font = arial(12);
  label->setFont(font);
  setForeColor(*label, 0xFFFFFF);
  platform::forms::moveInTwips(*label, left, top, width, 300);
  return label;
}

QLabel* amountLabel(QWidget* window, const std::string& name, platform::forms::OleColor box, int left, int top,
                    int width, int height) {
  auto* label = new QLabel("0,00", window);
  nameControl(label, name);
  const QFont font = arial(21.75, true);
  label->setFont(font);
  label->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  // A QLabel does not fill its background from the palette by default.
  label->setAutoFillBackground(true);
  setBackColor(*label, box);
  setForeColor(*label, 0x000000);
  platform::forms::moveInTwips(*label, left, top, width, height);
  return label;
}

QPushButton* commandButton(QWidget* window, const std::string& name, const std::string& text, int left, int top,
                           int width, int height) {
  auto* button = new QPushButton(QString::fromStdString(text), window);
  nameControl(button, name);
  platform::forms::moveInTwips(*button, left, top, width, height);
  return button;
}

void wrapCaption(QPushButton& button) {
  const QFontMetrics metrics(button.font());
  const int room = button.width() - 8;
  QString text = button.text();
  if (metrics.horizontalAdvance(text) <= room) return;
  // Blanks are tried from the right, so the first line is the longest that fits. In a button 100
  // wide the room is 92: if "Cancel the sale" measures 130 and "Cancel the" 85, the break falls
  // before "sale". Where no blank fits, the caption stays on one line.
  for (qsizetype blank = text.lastIndexOf(' '); blank > 0; blank = text.lastIndexOf(' ', blank - 1))
    if (metrics.horizontalAdvance(text.left(blank)) <= room) {
      text[blank] = '\n';
      button.setText(text);
      return;
    }
}

}  // namespace lumo
