#pragma once
// The folders PicUnpack prepares in the point-of-sale folder, in the order it
// creates them, and the two delivered archives of source pictures.
#include <array>

namespace maintenance {

inline constexpr std::array<const char*, 5> kPictureFolders{"IMGPLFUEN", "IMGGRFUEN", "IMGGRU", "IMGPLA",
                                                            "Bandeja_Salida"};

struct PictureArchive {
  const char* archive;
  const char* folder;
};

// In the order they are extracted.
inline constexpr std::array<PictureArchive, 2> kPictureArchives{
    {{"IMGGRFUEN.zip", "IMGGRFUEN"}, {"IMGPLFUEN.zip", "IMGPLFUEN"}}};

}  // namespace maintenance
