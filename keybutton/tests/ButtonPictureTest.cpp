#include <gtest/gtest.h>

#include <cstdlib>

#include <QDir>
#include <QImage>
#include <QPixmap>

#include "ButtonHost.h"

using namespace keybutton;
using keybutton::testing::ButtonHost;
using platform::forms::vbFalse;
using platform::forms::vbTrue;

namespace {

constexpr OleColor face = 0x00804020;  // blue-ish, apart from every bevel colour

QImage grab(BotonQLGrafico& b, const char* state) {
  const QImage image = b.grab().toImage().convertToFormat(QImage::Format_RGB32);
  // Set KEYBUTTON_PICTURES to a folder to look at the states.
  if (const QByteArray folder = qgetenv("KEYBUTTON_PICTURES"); !folder.isEmpty()) {
    QDir().mkpath(QString::fromUtf8(folder));
    image.save(QString::fromUtf8(folder) + "/" + state + ".png");
  }
  return image;
}

QRgb rgbOf(OleColor c) { return qRgb(int(c & 0xFF), int(c >> 8 & 0xFF), int(c >> 16 & 0xFF)); }

int distance(QRgb a, QRgb b) {
  return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The pixels of the inner face (inside the bevel) drawn in `colour`: nearer
// to it than to the face, so that the smoothed edges of a face's glyphs count
// whichever font draws them and however it smooths them.
QRect inkBox(const QImage& image, OleColor colour, QRect inside) {
  QRect box;
  for (int y = inside.top(); y <= inside.bottom(); ++y)
    for (int x = inside.left(); x <= inside.right(); ++x)
      if (distance(image.pixel(x, y), rgbOf(colour)) < distance(image.pixel(x, y), rgbOf(face)))
        box |= QRect(x, y, 1, 1);
  return box;
}

}  // namespace

// A 705 x 705 key is 47 x 47 pixels: the frame on the outer ring, the white
// highlight on the left edge and top band, the grey shadow on the right edge
// and bottom band; a press swaps them and sinks the caption by two pixels.
TEST(ButtonPicture, KeyInItsMainStates) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  // The font first: the caption change then lays the key out with it.
  b->putref_Fuente(std::make_shared<StdFont>("Arial", 14, true));
  b->put_Caption("7");
  b->put_BackColor(face);
  b->put_ForeColor(0);
  const QRect inner(4, 4, 39, 39);

  const QImage released = grab(*b, "released");
  ASSERT_EQ(released.size(), QSize(47, 47));
  for (const QPoint p : {QPoint(0, 0), QPoint(46, 20), QPoint(20, 46), QPoint(20, 0), QPoint(0, 20)})
    EXPECT_EQ(released.pixel(p), qRgb(0, 0, 0)) << "frame at " << p.x() << "," << p.y();
  EXPECT_EQ(released.pixel(2, 20), qRgb(255, 255, 255)) << "left highlight";
  EXPECT_EQ(released.pixel(20, 2), qRgb(255, 255, 255)) << "top highlight";
  EXPECT_EQ(released.pixel(44, 20), qRgb(0xC0, 0xC0, 0xC0)) << "right shadow";
  EXPECT_EQ(released.pixel(20, 44), qRgb(0xC0, 0xC0, 0xC0)) << "bottom shadow";
  EXPECT_EQ(released.pixel(8, 38), rgbOf(face));
  const QRect text = inkBox(released, 0, inner);
  ASSERT_FALSE(text.isEmpty()) << "the caption is drawn in its colour";
  EXPECT_NEAR(text.center().x(), 23, 2) << "centred";
  EXPECT_NEAR(text.center().y(), 23, 3);

  host.press(b);
  const QImage pressed = grab(*b, "pressed-shift");
  EXPECT_EQ(pressed.pixel(2, 20), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(pressed.pixel(20, 2), qRgb(0xC0, 0xC0, 0xC0));
  EXPECT_EQ(pressed.pixel(44, 20), qRgb(255, 255, 255));
  EXPECT_EQ(pressed.pixel(20, 44), qRgb(255, 255, 255));
  EXPECT_EQ(pressed.pixel(0, 0), qRgb(0, 0, 0));
  EXPECT_EQ(inkBox(pressed, 0, inner), text.translated(2, 2));
  host.release(b);
  EXPECT_EQ(grab(*b, "released-again"), released);

  b->put_PressEffect(vbTrue);
  b->put_BackColorEff(0x00000080);
  b->put_ForeColorEff(0x00FFFFFF);
  host.press(b);
  const QImage recoloured = grab(*b, "pressed-recolour");
  EXPECT_EQ(recoloured.pixel(8, 38), qRgb(0x80, 0, 0));
  EXPECT_EQ(inkBox(recoloured, 0x00FFFFFF, inner), text) << "white caption where it stood";
  host.release(b);

  b->put_Enabled(vbFalse);
  const QImage disabled = grab(*b, "disabled");
  EXPECT_TRUE(inkBox(disabled, 0, inner).isEmpty());
  EXPECT_EQ(inkBox(disabled, BotonQLGrafico::disabledCaptionColor, inner), text);

  b->put_Enabled(vbTrue);
  b->put_Border(vbFalse);
  EXPECT_EQ(grab(*b, "no-frame").pixel(20, 0), qRgb(255, 255, 255)) << "the highlight shows without the frame";
}

TEST(ButtonPicture, PictureLeftOfTheCaptionWithItsBorder) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(0, 0, 1665, 540);
  b->put_BackColor(face);
  b->put_ForeColor(0);
  b->put_Caption("Cobrar");
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(QColor(0, 200, 0));
  b->putref_Picture(std::make_shared<StdPicture>(image));
  b->put_PicBorder(vbTrue);
  const QImage shot = grab(*b, "picture-left");
  // 120 twips from the edge is pixel 8; the picture is centred in height.
  EXPECT_EQ(shot.pixel(8, 10), qRgb(0, 0, 0)) << "picture border";
  EXPECT_EQ(shot.pixel(9, 11), qRgb(0, 200, 0));
  EXPECT_EQ(shot.pixel(24, 26), qRgb(0, 200, 0));
  const QRect text = inkBox(shot, 0, QRect(27, 4, 80, 28));
  ASSERT_FALSE(text.isEmpty());
  EXPECT_NEAR(text.center().x(), (28 + 111) / 2.0, 3) << "centred in the space beside the picture";
}
