/*
 * Checks the conversions between the units and colours of the forms and those of Qt, and the
 * ambient colours and font a control takes from its surroundings. Twips become pixels at 15 to the
 * pixel, and colour numbers become QColor either directly or through a palette. The ambient test
 * builds on both kinds of colour: a plain host yields actual colours, an AmbientSource its own
 * values.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QPalette>
#include <QRect>
#include <QWidget>

#include "platform/forms/Ambient.h"
#include "platform/forms/OleColor.h"
#include "platform/forms/Twips.h"

using namespace platform::forms;

TEST(Twips, PixelsAndWholeTwipsRound) {
  struct Case {
    double twips;
    int pixel;
    std::int32_t whole;
  };
  // Pixels round halves away from zero: 142.5 / 15 = 9.5 gives 10, and -7.5 / 15 = -0.5 gives -1.
  // Whole twips round halves to the even number: 142.5 gives 142, but 143.5 gives 144.
  const Case cases[] = {
      {0, 0, 0},        {10, 1, 10},      {20, 1, 20},  {7.5, 1, 8},    {7.4, 0, 7},    {705, 47, 705},
      {142.5, 10, 142}, {143.5, 10, 144}, {-0.5, 0, 0}, {-7.5, -1, -8}, {663, 44, 663}, {1665, 111, 1665},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(pixelsFromTwips(c.twips), c.pixel) << c.twips;
    EXPECT_EQ(wholeTwips(c.twips), c.whole) << c.twips;
  }
  EXPECT_EQ(twipsFromPixels(47), 705);
}

// Neighbouring keys laid out in twips meet without gaps or overlaps.
TEST(Twips, RectanglesKeepNeighboursTogether) {
  EXPECT_EQ(pixelRectFromTwips(5370, 1290, 705, 705), QRect(358, 86, 47, 47));
  const QRect a = pixelRectFromTwips(0, 0, 100, 10);
  const QRect b = pixelRectFromTwips(100, 0, 100, 10);
  // The shared edge at 100 twips is 6.67 pixels and rounds to 7 for both rectangles.
  // QRect::right() is the last pixel inside, here 6, hence the + 1.
  EXPECT_EQ(a.right() + 1, b.left());
  QWidget parent;
  QWidget child(&parent);
  moveInTwips(child, 6090, 2010, 705, 2145);
  EXPECT_EQ(child.geometry(), QRect(406, 134, 47, 143));
}

TEST(OleColor, OwnAndSystemColours) {
  // Red sits in the lowest byte and blue in the third, so 0x2FA0FF is red FF, green A0, blue 2F.
  EXPECT_EQ(toQColor(0x002FA0FF), QColor(0xFF, 0xA0, 0x2F));
  EXPECT_EQ(toQColor(rgb(1, 2, 3)), QColor(1, 2, 3));
  EXPECT_EQ(rgb(255, 255, 255), 0x00FFFFFFu);
  EXPECT_EQ(fromQColor(QColor(0x30, 0x40, 0x50)), 0x00504030u);

  // A different colour in each role shows which one a system colour is read from; vbGrayText takes
  // the text of the disabled group.
  QPalette palette;
  palette.setColor(QPalette::Active, QPalette::Button, QColor(1, 2, 3));
  palette.setColor(QPalette::Active, QPalette::ButtonText, QColor(4, 5, 6));
  palette.setColor(QPalette::Disabled, QPalette::Text, QColor(7, 8, 9));
  EXPECT_EQ(toQColor(vbButtonFace, palette), QColor(1, 2, 3));
  EXPECT_EQ(toQColor(vbButtonText, palette), QColor(4, 5, 6));
  EXPECT_EQ(toQColor(vbGrayText, palette), QColor(7, 8, 9));
  // The high bit marks a system colour, so the low byte FF is not read as red; this one matches no
  // palette role and gives black.
  EXPECT_EQ(toQColor(0x800000FF, palette), QColor(0, 0, 0));
  EXPECT_TRUE(isSystemColor(vbInfoBackground));
  EXPECT_FALSE(isSystemColor(0x00FFFFFF));
}

namespace {

// A window that supplies its ambient values itself, in the order text colour, back colour, font.
// It makes a new font object on every call.
struct ColouredWindow : QWidget, AmbientSource {
  AmbientProperties ambientProperties() const override {
    return {vbButtonText, vbButtonFace, std::make_shared<StdFont>("Tahoma", 12, true)};
  }
};

}  // namespace

TEST(Ambient, FromHostPaletteOrFromAnAmbientSource) {
  QWidget plain;
  QPalette palette = plain.palette();
  palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  palette.setColor(QPalette::WindowText, QColor(0xFF, 0xFF, 0xFF));
  plain.setPalette(palette);
  plain.setFont(QFont("Arial", 14));
  QWidget inPlain(&plain);
  const AmbientProperties a = ambientFor(inPlain);
  EXPECT_EQ(a.backColor, 0x00303030u);
  EXPECT_EQ(a.foreColor, 0x00FFFFFFu);
  ASSERT_TRUE(a.font);
  EXPECT_EQ(a.font->name(), "Arial");
  EXPECT_DOUBLE_EQ(a.font->size(), 14);

  ColouredWindow window;
  QWidget panel(&window);
  QWidget deep(&panel);
  // The source is found two levels up, past a panel that is none, and its system colours arrive
  // unresolved.
  const AmbientProperties b = ambientFor(deep);
  EXPECT_EQ(b.foreColor, vbButtonText);
  EXPECT_EQ(b.backColor, vbButtonFace);
  EXPECT_EQ(b.font->name(), "Tahoma");
  EXPECT_TRUE(b.font->bold());
  // Each control gets a font object of its own.
  EXPECT_NE(ambientFor(deep).font, b.font);
}
