#pragma once
// Converdos: the 14 characters of the point-of-sale texts that a printer in
// its DOS code page (437/850) would show wrongly, turned into that page's
// codes before text goes to a raw or serial printer port. Every other byte,
// the capital accented letters included, passes unchanged.
#include <string>
#include <string_view>

namespace platform::codepage {

// `TextoEn` and the result are Windows-1252 bytes, of the same length.
std::string Converdos(std::string_view TextoEn);

}  // namespace platform::codepage
