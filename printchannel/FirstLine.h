#pragma once
// The first line of a small text file beside the program (a port file such
// as the centre's port file or PuertoImpresora): taken whole, without its line
// end (CR LF or a lone CR; a lone LF belongs to the line), from Windows-1252
// to UTF-8. An empty file is error 62.
#include <filesystem>
#include <string>

#include "platform/errors/RunTimeError.h"

namespace printchannel {

bool readFirstLine(const std::filesystem::path& file, std::string& line, platform::errors::RunTimeError& error);

}  // namespace printchannel
