/*
 * Computes the button's geometry from sizes alone: the bevel lines, where caption and picture go,
 * and the whole-twip positions a press starts from. It keeps no state; arrangeContents takes the
 * current placement and returns the new one, which restPositionsOf can then round.
 */
#include "keybutton/core/ButtonLayout.h"

#include "platform/forms/Twips.h"

namespace keybutton {
namespace {

// Margin between the picture and the outer edge, and between picture and caption.
constexpr double edgeMargin = 120;
constexpr double captionGap = 60;

}  // namespace

Bevel bevelFor(double w, double h) {
  Bevel b;
  // Each lower line ends further left, which slants the corner towards the shadow: at a width of
  // 1665 they end at 1640, 1635, 1623 and 1607.
  b.highlight = {{
      {10, 0, 10, h, 5},
      {0, 10, w - 25, 10, 2},
      {0, 20, w - 30, 20, 2},
      {0, 30, w - 42, 30, 2},
      {0, 40, w - 58, 40, 2},
  }};
  b.shadow = {{
      {w - 30, 0, w - 30, h, 5},
      {0, h - 20, w, h - 20, 2},
      {30, h - 40, w, h - 40, 2},
  }};
  return b;
}

void centreCaption(Contents& c, double width, double height, double captionHeight) {
  c.captionLeft = 0;
  c.captionTop = (height - captionHeight) / 2;
  c.captionWidth = width;
}

Contents arrangeContents(const ContentsInput& in, Contents c) {
  const double h = in.captionHeight;
  if (!in.hasPicture) {
    c.pictureVisible = false;
    centreCaption(c, in.width, in.height, h);
    return c;
  }
  c.pictureVisible = true;
  c.pictureTop = (in.height - in.pictureHeight) / 2;
  // With a picture 480 wide on a button 1665 wide this is 660, leaving the caption 1005 on either
  // side.
  const double besidePicture = in.pictureWidth + edgeMargin + captionGap;
  switch (in.alignment) {
    case PictureLeft:
      c.pictureLeft = edgeMargin;
      c.captionLeft = besidePicture;
      c.captionTop = (in.height - h) / 2;
      c.captionWidth = in.width - besidePicture;
      break;
    case PictureRight:
      c.pictureLeft = in.width - in.pictureWidth - edgeMargin;
      c.captionLeft = 0;
      c.captionTop = (in.height - h) / 2;
      c.captionWidth = in.width - besidePicture;
      break;
    case PictureAbove:
      c.pictureLeft = (in.width - in.pictureWidth) / 2;
      // Centres picture, gap and caption as one block: height 1200, picture 480 and caption 240
      // give top 210 and caption top 750. With an empty caption the picture stays centred alone.
      if (!in.captionEmpty) c.pictureTop = (in.height - (in.pictureHeight + captionGap + h)) / 2;
      c.captionLeft = 0;
      c.captionTop = c.pictureTop + in.pictureHeight + captionGap;
      c.captionWidth = in.width;
      break;
    default:
      // Caption and pictureLeft keep their incoming values; pictureTop and visibility are already
      // set.
      break;
  }
  return c;
}

RestPositions restPositionsOf(const Contents& c) {
  using platform::forms::wholeTwips;
  return {wholeTwips(c.captionLeft), wholeTwips(c.captionTop), wholeTwips(c.pictureLeft), wholeTwips(c.pictureTop)};
}

}  // namespace keybutton
