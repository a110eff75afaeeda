#pragma once
// Why this user may not write a file of the program folder, in the words of
// a box. A file written whole is made beside it first and then takes its
// place, and the log keeps its journal beside its database, so the folder
// refuses it as much as the file itself does.
#include <filesystem>
#include <string>

namespace maintenance {

// "el archivo '<file>' no admite escritura (Permiso denegado)" when the file
// is there and may not be written, else "la carpeta '<folder>' no admite
// escritura (…)" when its folder may not be; empty when neither refuses.
std::string writeRefusal(const std::filesystem::path& file);

}  // namespace maintenance
