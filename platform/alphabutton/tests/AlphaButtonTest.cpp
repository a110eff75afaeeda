// The flat button draws its face, border and caption and clicks like a
// push button.
#include <gtest/gtest.h>

#include <QImage>
#include <QSignalSpy>
#include <QTest>

#include "platform/alphabutton/AlphaButton.h"

namespace platform::alphabutton {
namespace {

TEST(AlphaButton, DrawsFaceBorderAndCaption) {
  AlphaButton b;
  b.setText("Imprimir");
  b.setFaceColor(QColor(51, 51, 51));
  b.setBorderColor(QColor(64, 64, 64));
  b.setTextColor(Qt::white);
  b.resize(113, 29);
  const QImage img = b.grab().toImage();
  EXPECT_EQ(img.pixelColor(0, 0), QColor(64, 64, 64)) << "border";
  // The border is one pixel wide by default, so (3, 3) lies inside it and still well away from the
  // centred caption.
  EXPECT_EQ(img.pixelColor(3, 3), QColor(51, 51, 51)) << "face";
  bool white = false;
  // Face and border have lightness 51 and 64, so a pixel above 200 can come only from the caption.
  for (int x = 0; x < img.width() && !white; ++x)
    for (int y = 0; y < img.height() && !white; ++y) white = img.pixelColor(x, y).lightness() > 200;
  EXPECT_TRUE(white) << "caption drawn in the text colour";
}

TEST(AlphaButton, ClicksAndPressEffect) {
  AlphaButton b;
  b.setText("OK");
  b.resize(80, 30);
  b.show();
  // The spy has to be connected before the click, as it records only signals emitted after that.
  QSignalSpy clicks(&b, &QAbstractButton::clicked);
  QTest::mouseClick(&b, Qt::LeftButton);
  EXPECT_EQ(clicks.count(), 1);
  b.setDown(true);
  const QImage pressed = b.grab().toImage();
  b.setPressEffect(false);
  const QImage flat = b.grab().toImage();
  // With the effect on, the face is darker and the caption sits one pixel down and right.
  EXPECT_NE(pressed, flat) << "a held button is drawn pressed only with the press effect";
}

}  // namespace
}  // namespace platform::alphabutton
