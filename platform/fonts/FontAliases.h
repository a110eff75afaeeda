#pragma once
// The font names the windows were designed with (Arial, MS Sans Serif,
// Tahoma) resolve to Liberation Sans. Call before the QApplication is
// created: it writes a fontconfig file that takes the system's configuration
// and adds the project's aliases, and points FONTCONFIG_FILE at it unless the
// user has set that variable already.
#include <string>

namespace platform::fonts {

// False with the reason when the file cannot be written; the system's own
// font configuration then stays in effect. `onlyProjectFaces` (the tests)
// hides every face but Liberation's, the one family the project installs,
// so that what is drawn does not depend on the other fonts of the machine.
bool installFontAliases(std::string& error, bool onlyProjectFaces = false);

// The aliases as shipped (tillwarden-fonts.conf).
const char* aliasConfiguration();

}  // namespace platform::fonts
