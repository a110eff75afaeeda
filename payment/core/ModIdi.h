#pragma once
// Texts from Lang.ini. Every text the payment library shows has a Spanish
// default and may be replaced from Lang.ini, the Windows-1252 INI file beside
// the library's own file (libTWLumoV2.so). Sections and keys match without
// regard to case; blanks around a value and quotes around a whole value are
// dropped; the library never writes the file. No reader fails: a missing
// file, section or key gives the caller's default, an entry that is present
// but empty gives "".
//
//   TextError(5, d)         [ERR]     5=...
//   TextWarning(3, d)       [WRN]     3=...
//   TextComu("Lit25", d)    [COMMON]  Lit25=...
//   TextForm("Cobrar", k, d) [Cobrar] k=...   (section = the window's Name)
//   LiniaDisplay(17, d)     [DSP]     17=L,A PAGAR:   -> exactly 20 characters
//
// In every section but DSP "/CRLF/" (exact case) is a line break (CR LF) and
// leading and trailing blanks are removed. Window translation by control
// names (TradueixForm) lives with the windows.
#include <cstdint>
#include <filesystem>
#include <string>

namespace lumo {

// Lang.ini in the library's folder (LibraryFolder.h).
std::filesystem::path LangIniPath();

// The raw read: at most 511 characters, the default when the entry is missing.
std::string LlegeixIni(const std::string& section, const std::string& key, const std::string& defaultText);
// LlegeixIni, then "/CRLF/" becomes CR LF, then blanks trimmed.
std::string LlegeixText(const std::string& section, const std::string& key, const std::string& defaultText);

std::string TextError(std::int32_t code, const std::string& defaultText);
// The machine client's own Spanish text of an error number: the default of
// TextError for an error the library reports without a machine's text.
std::string machineErrorText(std::int32_t code);
std::string TextWarning(std::int32_t code, const std::string& defaultText);
std::string TextComu(const std::string& key, const std::string& defaultText);
std::string TextSeccio(const std::string& section, const std::string& key, const std::string& defaultText);
// Section = the window's Name.
std::string TextForm(const std::string& formName, const std::string& key, const std::string& defaultText);

// One line of the machine's display, exactly 20 characters. The value is an
// alignment letter, a comma and the text ("C,...Espere..."; no comma means
// centred): "C" centres (the odd blank after), "R" right-aligns, anything
// else (a lower-case letter too) left-aligns; text past a second comma is
// dropped and text longer than 20 characters is cut.
std::string LiniaDisplay(std::int16_t code, const std::string& defaultText);

}  // namespace lumo
