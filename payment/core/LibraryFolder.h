#pragma once
// The folder of the payment library's own file (libTWLumoV2.so): Lang.ini
// and the outside currency picture file are read from there and from
// nowhere else.
#include <filesystem>

namespace lumo {

std::filesystem::path LibraryFolder();
// Moves it (tests; an empty path restores the library's own folder).
void setLibraryFolder(const std::filesystem::path& folder);

}  // namespace lumo
