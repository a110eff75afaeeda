#pragma once
// Texts of a window from Lang.ini, section = the window's Name.
//
// TradueixForm translates a window in place: its caption from [GEN]
// FrmCaption ("Tillwarden ®"), then every label, button and keypad button
// by its Name (or Name_Index for an element of a control array), and the
// column headers of a list as <list>_COL<n>. The current caption is the
// default, so a window without entries keeps its design (trimmed, with
// "/CRLF/" as a line break).
#include <string>

#include "platform/forms/Window.h"

namespace lumo {

std::string TextForm(const platform::forms::Window& window, const std::string& key, const std::string& defaultText);
void TradueixForm(platform::forms::Window& window);

}  // namespace lumo
