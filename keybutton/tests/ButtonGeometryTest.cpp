/*
 * Pins down the button's geometry in twips, first as plain arithmetic and then on placed controls.
 * bevelFor and arrangeContents are called with numbers alone, and restPositionsOf rounds the
 * arrangement to the whole twips from which a press shifts the caption. The later tests press,
 * resize and release buttons in a host and compare their parts() with those rules. Caption heights
 * depend on the font, so these tests read them from the button instead of fixing them.
 */
#include <gtest/gtest.h>

#include <QSignalSpy>

#include "ButtonHost.h"
#include "keybutton/core/ButtonLayout.h"

using namespace keybutton;

TEST(ButtonGeometry, BevelLinesInTwips) {
  struct Case {
    double w, h;
    std::array<TwipLine, 5> highlight;
    std::array<TwipLine, 3> shadow;
  };
  const Case cases[] = {
      {705,
       705,
       {{{10, 0, 10, 705, 5}, {0, 10, 680, 10, 2}, {0, 20, 675, 20, 2}, {0, 30, 663, 30, 2}, {0, 40, 647, 40, 2}}},
       {{{675, 0, 675, 705, 5}, {0, 685, 705, 685, 2}, {30, 665, 705, 665, 2}}}},
      {1665,
       540,
       {{{10, 0, 10, 540, 5}, {0, 10, 1640, 10, 2}, {0, 20, 1635, 20, 2}, {0, 30, 1623, 30, 2}, {0, 40, 1607, 40, 2}}},
       {{{1635, 0, 1635, 540, 5}, {0, 520, 1665, 520, 2}, {30, 500, 1665, 500, 2}}}},
      {705,
       2145,
       {{{10, 0, 10, 2145, 5}, {0, 10, 680, 10, 2}, {0, 20, 675, 20, 2}, {0, 30, 663, 30, 2}, {0, 40, 647, 40, 2}}},
       {{{675, 0, 675, 2145, 5}, {0, 2125, 705, 2125, 2}, {30, 2105, 705, 2105, 2}}}},
      {45,
       45,  // smaller than the bevel: lines run backwards, nothing is refused
       {{{10, 0, 10, 45, 5}, {0, 10, 20, 10, 2}, {0, 20, 15, 20, 2}, {0, 30, 3, 30, 2}, {0, 40, -13, 40, 2}}},
       {{{15, 0, 15, 45, 5}, {0, 25, 45, 25, 2}, {30, 5, 45, 5, 2}}}},
  };
  auto same = [](const TwipLine& a, const TwipLine& b) {
    return a.x1 == b.x1 && a.y1 == b.y1 && a.x2 == b.x2 && a.y2 == b.y2 && a.widthPixels == b.widthPixels;
  };
  for (const auto& c : cases) {
    const Bevel bevel = bevelFor(c.w, c.h);
    for (size_t i = 0; i < 5; ++i)
      EXPECT_TRUE(same(bevel.highlight[i], c.highlight[i])) << c.w << "x" << c.h << " Line1 " << highlightIndices[i];
    for (size_t i = 0; i < 3; ++i)
      EXPECT_TRUE(same(bevel.shadow[i], c.shadow[i])) << c.w << "x" << c.h << " Line2 " << shadowIndices[i];
  }
}

TEST(ButtonGeometry, CaptionAndPicturePlacement) {
  struct Case {
    const char* what;
    ContentsInput in;
    Contents expected;
    RestPositions rest;
  };
  // The earlier placement, with a different number in each field: an 11 to 15 in an expected row
  // marks a field left as it was.
  const Contents before{11, 12, 13, 14, 15, true};
  // In the picture-above row the block is 480 + 60 + 255 = 795 high, so it starts at (1200 - 795)
  // / 2 = 202.5 and the caption at 742.5. An empty caption counts for no height: (1200 - 480) / 2
  // = 360. An alignment of 7 still shows the picture and sets its top to 30, yet moves nothing
  // else.
  const Case cases[] = {
      {"key without picture", {705, 705, 255, false, false, 0, 0, 0}, {0, 225, 705, 14, 15, false}, {0, 225, 14, 15}},
      {"half twip rounds to even",
       {1665, 540, 255, false, false, 0, 0, 0},
       {0, 142.5, 1665, 14, 15, false},
       {0, 142, 14, 15}},
      {"odd half rounds up",
       {1665, 540, 225, false, false, 0, 0, 0},
       {0, 157.5, 1665, 14, 15, false},
       {0, 158, 14, 15}},
      {"picture left",
       {1665, 540, 255, false, true, 480, 480, PictureLeft},
       {660, 142.5, 1005, 120, 30, true},
       {660, 142, 120, 30}},
      {"picture right",
       {1665, 540, 255, false, true, 480, 480, PictureRight},
       {0, 142.5, 1005, 1065, 30, true},
       {0, 142, 1065, 30}},
      {"picture above",
       {1665, 1200, 255, false, true, 480, 480, PictureAbove},
       {0, 742.5, 1665, 592.5, 202.5, true},
       {0, 742, 592, 202}},
      {"picture above an empty caption",
       {1665, 1200, 255, true, true, 480, 480, PictureAbove},
       {0, 900, 1665, 592.5, 360, true},
       {0, 900, 592, 360}},
      {"alignment out of range",
       {1665, 540, 255, false, true, 480, 480, 7},
       {11, 12, 13, 14, 30, true},
       {11, 12, 14, 30}},
  };
  for (const auto& c : cases) {
    const Contents got = arrangeContents(c.in, before);
    EXPECT_DOUBLE_EQ(got.captionLeft, c.expected.captionLeft) << c.what;
    EXPECT_DOUBLE_EQ(got.captionTop, c.expected.captionTop) << c.what;
    EXPECT_DOUBLE_EQ(got.captionWidth, c.expected.captionWidth) << c.what;
    EXPECT_DOUBLE_EQ(got.pictureLeft, c.expected.pictureLeft) << c.what;
    EXPECT_DOUBLE_EQ(got.pictureTop, c.expected.pictureTop) << c.what;
    EXPECT_EQ(got.pictureVisible, c.expected.pictureVisible) << c.what;
    // Only the rest positions are rounded, the arrangement keeps its halves: 592.5 rests at 592
    // and 157.5 at 158.
    const RestPositions rest = restPositionsOf(got);
    EXPECT_EQ(rest.captionLeft, c.rest.captionLeft) << c.what;
    EXPECT_EQ(rest.captionTop, c.rest.captionTop) << c.what;
    EXPECT_EQ(rest.pictureLeft, c.rest.pictureLeft) << c.what;
    EXPECT_EQ(rest.pictureTop, c.rest.pictureTop) << c.what;
  }
}

// The placed control: released and held, in shift and in recolour mode, for
// the keypad's key sizes.
TEST(ButtonGeometry, HeldButtonSinksOrRecolours) {
  keybutton::testing::ButtonHost host;
  struct Size {
    double w, h;
  };
  const Size sizes[] = {{705, 705}, {1425, 705}, {705, 2145}, {1665, 540}};
  for (const auto& size : sizes) {
    for (const VbBoolean recolour : {platform::forms::vbFalse, platform::forms::vbTrue}) {
      BotonQLGrafico* b = host.addButton(0, 0, size.w, size.h);
      b->put_Caption("7");
      b->put_PressEffect(recolour);
      const auto rest = b->parts();
      EXPECT_DOUBLE_EQ(rest.captionLeft, 0);
      EXPECT_DOUBLE_EQ(rest.captionWidth, size.w);
      EXPECT_DOUBLE_EQ(rest.captionTop, (size.h - rest.captionHeight) / 2);
      EXPECT_EQ(rest.bevel.highlight[1].x2, size.w - 25);
      EXPECT_EQ(rest.bevel.shadow[1].y1, size.h - 20);

      host.press(b);
      const auto held = b->parts();
      // Shift mode sinks the caption from its rest position (a whole twip);
      // recolour mode leaves it where the layout put it.
      const double heldLeft = recolour ? rest.captionLeft : rest.rest.captionLeft + 30;
      // Here rest is the parts as first laid out and rest.rest their rounded positions. A caption
      // top of 142.5 rests at 142, so a shift press puts it at 172 and the release at 142, not
      // back at 142.5.
      const double heldTop = recolour ? rest.captionTop : rest.rest.captionTop + 30;
      EXPECT_DOUBLE_EQ(held.captionLeft, heldLeft) << size.w << "x" << size.h;
      EXPECT_DOUBLE_EQ(held.captionTop, heldTop) << size.w << "x" << size.h;
      for (OleColor c : held.highlightColors) EXPECT_EQ(c, BotonQLGrafico::shadowColor);
      for (OleColor c : held.shadowColors) EXPECT_EQ(c, BotonQLGrafico::highlightColor);
      host.release(b);
      const auto after = b->parts();
      EXPECT_DOUBLE_EQ(after.captionLeft, recolour ? rest.captionLeft : rest.rest.captionLeft);
      EXPECT_DOUBLE_EQ(after.captionTop, recolour ? rest.captionTop : rest.rest.captionTop);
      for (OleColor c : after.highlightColors) EXPECT_EQ(c, BotonQLGrafico::highlightColor);
      for (OleColor c : after.shadowColors) EXPECT_EQ(c, BotonQLGrafico::shadowColor);
      // The next round puts its button at the same corner, so this one goes first.
      delete b;
    }
  }
}

// The keypad's example: the caption of a 705 x 705 key and where a press sinks it.
TEST(ButtonGeometry, KeypadKeyExample) {
  keybutton::testing::ButtonHost host;
  BotonQLGrafico* b = host.addButton(0, 0, 705, 705);
  b->put_Caption("7");
  const auto parts = b->parts();
  const double h = parts.captionHeight;
  EXPECT_GT(h, 0);
  // With a caption 255 twips high the top is (705 - 255) / 2 = 225, and the press sinks it to 255.
  EXPECT_EQ(parts.rest.captionTop, platform::forms::wholeTwips((705 - h) / 2));
  host.press(b);
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 30);
  EXPECT_DOUBLE_EQ(b->parts().captionTop, parts.rest.captionTop + 30);
  host.release(b);
}

// Resizing a held button lays it out again: the shift is gone and the
// release leaves the caption where the new layout put it.
TEST(ButtonGeometry, ResizeWhileHeldRemovesTheShift) {
  keybutton::testing::ButtonHost host;
  BotonQLGrafico* b = host.addButton(0, 0, 705, 705);
  host.press(b);
  // The resize comes between press and release, so the layout runs while the button is held and
  // sets the caption's left back to 0; the bevel line follows the new width, 1425 - 25 = 1400.
  platform::forms::moveInTwips(*b, 0, 0, 1425, 705);
  const auto held = b->parts();
  EXPECT_DOUBLE_EQ(held.captionLeft, 0);
  EXPECT_EQ(held.bevel.highlight[1].x2, 1400);
  // The pressed colours survive the resize.
  EXPECT_EQ(held.highlightColors[0], BotonQLGrafico::shadowColor);
  host.release(b);
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 0);
  EXPECT_EQ(b->parts().captionTop, held.rest.captionTop);
  // Rounding to a whole twip moves the top by half a twip at most, the only difference allowed
  // between the new layout and the release.
  EXPECT_LE(std::abs(held.captionTop - held.rest.captionTop), 0.5);
}
