/*
 * Draws on a small shown surface and reads single pixels, or counts of a colour, back from its
 * image. Positions go in as twips and are checked as pixels, 15 twips to one. Signal spies record
 * the mouse events that QTest sends, and the saved bitmap is loaded again for comparison.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>
#include <QTest>

#include "platform/surface/DrawingSurface.h"
#include "testsupport/TestEnvironment.h"

namespace platform::surface {
namespace {

const QRgb kWhite = qRgb(255, 255, 255);
const QRgb kRed = qRgb(255, 0, 0);
const QRgb kBlue = qRgb(0, 0, 255);

// Every test gets a new surface of 200 by 100 pixels, which is 3000 by 1500 twips, white and with
// the text position at the corner.
class DrawingSurfaceTest : public ::testing::Test {
 protected:
  DrawingSurfaceTest() {
    surface.resize(200, 100);
    surface.show();
  }
  QRgb pixel(int x, int y) const { return surface.image().pixel(x, y); }
  // Scans the whole image, so comparing the result with 200 * 100 proves that no pixel has another
  // colour.
  int count(QRgb colour) const {
    int n = 0;
    for (int y = 0; y < surface.image().height(); ++y)
      for (int x = 0; x < surface.image().width(); ++x) n += pixel(x, y) == colour;
    return n;
  }
  DrawingSurface surface;
};

TEST_F(DrawingSurfaceTest, LinesRectanglesAndCirclesGoIntoTheImageInTwips) {
  surface.setDrawWidth(1);
  // Colours here hold red in the low byte, so 0x0000FF is red and 0xFF0000 is blue, the reverse of
  // qRgb's order.
  surface.line(150, 300, 1500, 300, 0x0000FF);  // pixels (10, 20) to (100, 20), red
  EXPECT_EQ(pixel(10, 20), kRed);
  EXPECT_EQ(pixel(60, 20), kRed);
  EXPECT_EQ(pixel(60, 22), kWhite);
  surface.rectangle(1650, 150, 2700, 1200, 0xFF0000);  // pixels (110, 10) to (180, 80), blue outline
  EXPECT_EQ(pixel(110, 40), kBlue);
  EXPECT_EQ(pixel(180, 40), kBlue);
  EXPECT_EQ(pixel(140, 10), kBlue);
  EXPECT_EQ(pixel(140, 80), kBlue);
  EXPECT_EQ(pixel(140, 40), kWhite);  // an outline only
  surface.cls();
  EXPECT_EQ(count(kWhite), 200 * 100);
  surface.circle(1500, 750, 300, 0x0000FF);  // centre (100, 50), radius 20 pixels
  EXPECT_EQ(pixel(120, 50), kRed);
  EXPECT_EQ(pixel(100, 30), kRed);
  EXPECT_EQ(pixel(100, 50), kWhite);
}

TEST_F(DrawingSurfaceTest, PenWidthIsInPixels) {
  surface.setDrawWidth(5);
  surface.line(150, 750, 2850, 750, 0);
  // The line's centre is 750 / 15 = 50, and a width of 5 reaches two pixels to each side: 48 to
  // 52.
  for (int y = 48; y <= 52; ++y) EXPECT_EQ(pixel(100, y), qRgb(0, 0, 0)) << y;
  EXPECT_EQ(pixel(100, 45), kWhite);
}

TEST_F(DrawingSurfaceTest, TextTakesItsFontColourAndPosition) {
  surface.setForeColor(0x0000FF);
  surface.currentX = 300;
  surface.currentY = 150;
  surface.print("MMMM");
  // Starting at the far edges makes the upper bounds below fail if no red pixel is found.
  int left = 200, top = 100;
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 200; ++x)
      if (pixel(x, y) == kRed) {
        left = std::min(left, x);
        top = std::min(top, y);
      }
  // The text starts at 300 / 15 = 20 across and 150 / 15 = 10 down; the few pixels allowed beyond
  // are the blank space around the letters.
  EXPECT_GE(left, 20);
  EXPECT_LE(left, 23);
  EXPECT_GE(top, 10);
  EXPECT_LE(top, 18);
  const int bigRed = count(kRed);
  surface.cls();
  surface.setFontSize(8);
  surface.setFontBold(false);
  surface.setForeColor(0x0000FF);
  surface.print("MMMM");
  // Fewer than half the pixels shows that both size and weight took effect on the same text.
  EXPECT_LT(count(kRed), bigRed / 2);
}

TEST_F(DrawingSurfaceTest, PicturesPaintAtTheirSizeAndTheBackgroundPictureStaysUnderCls) {
  QImage blue(10, 10, QImage::Format_RGB32);
  blue.fill(kBlue);
  surface.paintPicture(blue, 150, 150);
  EXPECT_EQ(pixel(10, 10), kBlue);
  // Ten pixels from 10 on end at 19, so 20 is already outside.
  EXPECT_EQ(pixel(19, 19), kBlue);
  EXPECT_EQ(pixel(20, 20), kWhite);
  QImage background(200, 100, QImage::Format_RGB32);
  background.fill(kRed);
  surface.setPicture(background);
  EXPECT_EQ(count(kRed), 200 * 100);
  // Something drawn over the background, which cls() must remove again.
  surface.line(0, 0, 1500, 0, 0xFF0000);
  surface.cls();
  EXPECT_EQ(count(kRed), 200 * 100);
}

TEST_F(DrawingSurfaceTest, SavedBitmapLoadsBackTheSameImage) {
  testsupport::TestEnvironment world;
  // 2985 / 15 = 199, the last column.
  surface.line(0, 750, 2985, 750, 0x00FF00);
  std::string error;
  const auto file = world.root() / "05.BMP";
  ASSERT_TRUE(surface.saveBitmap(file, error)) << error;
  QImage back(QString::fromStdString(file.string()), "BMP");
  ASSERT_EQ(back.size(), QSize(200, 100));
  EXPECT_EQ(back.pixel(100, 50), qRgb(0, 255, 0));
  EXPECT_EQ(back.pixel(100, 10), kWhite);
  // The folder does not exist, so no temp file can be made in it.
  EXPECT_FALSE(surface.saveBitmap(world.root() / "missing" / "05.BMP", error));
}

TEST_F(DrawingSurfaceTest, MouseIsInTwipsAndALabelKeepsItsOwnMouse) {
  QSignalSpy down(&surface, &DrawingSurface::mouseDown);
  QSignalSpy move(&surface, &DrawingSurface::mouseMove);
  QSignalSpy clicked(&surface, &DrawingSurface::clicked);
  QTest::mouseMove(&surface, QPoint(30, 40));
  ASSERT_FALSE(move.isEmpty());
  EXPECT_EQ(move.last().at(1).toDouble(), 450);
  EXPECT_EQ(move.last().at(2).toDouble(), 600);
  QTest::mouseClick(&surface, Qt::RightButton, {}, QPoint(2, 3));
  ASSERT_EQ(down.size(), 1);
  EXPECT_EQ(down.last().at(0).toInt(), int(vbRightButton));
  // 2 * 15 twips.
  EXPECT_EQ(down.last().at(1).toDouble(), 30);
  EXPECT_EQ(clicked.size(), 0);  // a click is the left button's
  QTest::mouseClick(&surface, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(clicked.size(), 1);

  SurfaceLabel label(&surface);
  label.resize(17, 17);
  label.moveTo(1500, 750);
  label.show();
  EXPECT_EQ(label.pos(), QPoint(100, 50));
  // Counted after the label is in place, so that only events sent to the label could raise it.
  const auto moves = move.size();
  QTest::mouseMove(&label, QPoint(5, 5));
  QTest::mouseClick(&label, Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(move.size(), moves);
  EXPECT_EQ(clicked.size(), 1);
}

TEST_F(DrawingSurfaceTest, PointerShapes) {
  surface.setPointer(Pointer::Cross);
  EXPECT_EQ(surface.cursor().shape(), Qt::CrossCursor);
  // The pointer is still Cross, so this shape is only stored until Custom is chosen.
  surface.setCustomPointer(QCursor(Qt::PointingHandCursor));
  surface.setPointer(Pointer::Custom);
  EXPECT_EQ(surface.cursor().shape(), Qt::PointingHandCursor);
  surface.setPointer(Pointer::Arrow);
  EXPECT_EQ(surface.cursor().shape(), Qt::ArrowCursor);
}

}  // namespace
}  // namespace platform::surface
