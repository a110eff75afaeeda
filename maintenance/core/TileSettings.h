#pragma once
// The two builds of the button picture editor: DishTiles draws the dish
// buttons, GroupTiles the group buttons, from one source. They differ in
// these values alone.
#include <string>

namespace maintenance {

struct TileSettings {
  int codeLength;          // characters of the code, from the start of the command line
  int descriptionLength;   // characters of the description, from its end
  int lineBreakThreshold;  // automatic creation: two neighbours this long start a new line
  const char* folder;      // picture folder, as joined into the path
  int tileTwips;           // side of the tile and of the text box
  const char* codeCaption;
  const char* fontButton;
  const char* automaticButton;
  int windowWidth, windowHeight;  // twips
  double fieldFontSize;           // font-name and size fields, Arial bold
  bool captionsBold;              // captions above the text box and the tile, Arial 8.25
};

inline constexpr TileSettings kDishTiles{
    4, 30, 8, "\\ImgPla\\", 1022, "Plato", "Cambiar fuente", "Creacción automática", 10320, 8580, 9.75, false};
inline constexpr TileSettings kGroupTiles{
    2, 35, 9, "\\ImgGru\\", 1134, "Grupo", "Ca&mbiar fuente", "Creacción a&utomática", 8985, 9000, 12, true};

}  // namespace maintenance
