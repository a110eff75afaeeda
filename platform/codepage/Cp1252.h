#pragma once
// Windows-1252, the code page of every text that leaves the programs: frames
// on the wire, raw printer output, Lang.ini and the point-of-sale text files.
// Inside the programs text is UTF-8.
#include <string>
#include <string_view>

namespace platform::cp1252 {

// Every byte maps to one character; the five bytes Windows leaves undefined
// (0x81, 0x8D, 0x8F, 0x90, 0x9D) map to the C1 controls of the same value, as
// Windows' own conversion does, so any byte string survives a round trip.
std::string toUtf8(std::string_view bytes);

// Characters without a Windows-1252 byte become `replacement`; malformed
// UTF-8 sequences too, one replacement per bad byte.
std::string fromUtf8(std::string_view utf8, char replacement = '?');

// True when every character of `utf8` has a Windows-1252 byte.
bool representable(std::string_view utf8);

}  // namespace platform::cp1252
