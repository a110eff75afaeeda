#pragma once
// The file a button picture is saved to: <code>.BMP in the build's picture
// folder, replaced whole.
#include <filesystem>
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace maintenance {

// Writes the bitmap `bmp` as <code>.BMP in `pictureFolder`, in place of an
// older picture. Error 76 when the folder is missing, 75 when the file cannot
// be written (a picture the user may not write, such as a read-only one,
// among them); either way nothing is written.
bool saveTilePicture(const std::filesystem::path& pictureFolder, const std::string& code, std::string_view bmp,
                     platform::errors::RunTimeError& error);

}  // namespace maintenance
