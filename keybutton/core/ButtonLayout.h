#pragma once
// Geometry of the keypad button in twips: the bevel lines for a size, and the
// placement of caption and picture. Plain calculations, so the layout can be
// checked without drawing anything.
#include <array>
#include <cstdint>

namespace keybutton {

// A straight line in twips, drawn `widthPixels` wide, centred on it.
struct TwipLine {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  int widthPixels = 1;
};

// The highlight lines (`Line1` indices 0, 1, 3, 5, 7) and the shadow lines
// (`Line2` indices 0, 1, 3), in that order.
inline constexpr std::array<int, 5> highlightIndices{0, 1, 3, 5, 7};
inline constexpr std::array<int, 3> shadowIndices{0, 1, 3};

struct Bevel {
  std::array<TwipLine, 5> highlight;
  std::array<TwipLine, 3> shadow;
};

// The bevel of a button whose inner size is width x height twips.
Bevel bevelFor(double width, double height);

// Picture placement: 0 left of the caption, 1 right of it, 2 centred above
// it. Other values are kept as they come and place nothing.
enum PictureAlignment : std::int32_t { PictureLeft = 0, PictureRight = 1, PictureAbove = 2 };

// Where caption and picture stand, in twips.
struct Contents {
  double captionLeft = 0, captionTop = 0, captionWidth = 0;
  double pictureLeft = 0, pictureTop = 0;
  bool pictureVisible = false;
};

struct ContentsInput {
  double width = 0, height = 0;  // inner size of the button
  double captionHeight = 0;      // of the caption as it stands when the pass begins
  bool captionEmpty = false;
  bool hasPicture = false;
  double pictureWidth = 0, pictureHeight = 0;  // border included
  std::int32_t alignment = PictureLeft;
};

// The layout pass: from where things stand to where they go.
Contents arrangeContents(const ContentsInput& input, Contents current);

// The caption alone, across the whole width and centred in height (also used
// when only the caption's font changed, whatever the picture).
void centreCaption(Contents& contents, double width, double height, double captionHeight);

// Positions a press in shift mode starts from, each a whole twip.
struct RestPositions {
  std::int32_t captionLeft = 0, captionTop = 0, pictureLeft = 0, pictureTop = 0;
};
RestPositions restPositionsOf(const Contents& contents);

// How far a press in shift mode sinks caption and picture, right and down.
inline constexpr double pressShift = 30;

}  // namespace keybutton
