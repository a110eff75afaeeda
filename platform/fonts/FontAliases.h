#pragma once
// The font names the windows were designed with (Arial, MS Sans Serif,
// Tahoma) resolve to Liberation Sans. Call before the QApplication is
// created: it writes a fontconfig file that takes the system's configuration
// and adds the project's aliases, and points FONTCONFIG_FILE at it unless the
// user has set that variable already.
#include <string>

namespace platform::fonts {

// False with the reason when the file cannot be written; the system's own
// font configuration then stays in effect.
bool installFontAliases(std::string& error);

// The aliases as shipped (tillwarden-fonts.conf).
const char* aliasConfiguration();

}  // namespace platform::fonts
