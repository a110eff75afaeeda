/*
 * Turns a section and a key into a text from Lang.ini, or into the caller's default. The section
 * readers go through LlegeixText, which cleans up what LlegeixIni read, while a display line is
 * laid out from the raw read. Nothing is kept between calls: each one asks the profile reader
 * again.
 */
#include "payment/core/ModIdi.h"

#include <string_view>

#include "cashclient/core/texts/MultiIdioma.h"
#include "payment/core/LibraryFolder.h"
#include "platform/basic/Trimmed.h"
#include "platform/codepage/Utf8.h"
#include "platform/profile/Profile.h"

namespace lumo {

namespace {

constexpr std::size_t kBufferSize = 512;
constexpr std::size_t kDisplayWidth = 20;

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty: it would match at each position and the loop would not
// end.
std::string replaceAll(std::string text, std::string_view from, std::string_view to) {
  for (std::size_t pos = text.find(from); pos != std::string::npos; pos = text.find(from, pos + to.size()))
    text.replace(pos, from.size(), to);
  return text;
}

std::string trimBlanks(const std::string& text) { return std::string(platform::basic::trimmed(text, " ")); }

std::string utf8(std::u32string_view text) {
  std::string out;
  for (const char32_t cp : text) platform::utf8::append(out, cp);
  return out;
}

}  // namespace

std::filesystem::path LangIniPath() { return LibraryFolder() / "Lang.ini"; }

std::string LlegeixIni(const std::string& section, const std::string& key, const std::string& defaultText) {
  return platform::profile::getString(LangIniPath(), section, key, defaultText, kBufferSize);
}

std::string LlegeixText(const std::string& section, const std::string& key, const std::string& defaultText) {
  // Trimming comes last and takes blanks only, so a line break at either end of the value stays.
  // The caller's default goes through the same two steps.
  return trimBlanks(replaceAll(LlegeixIni(section, key, defaultText), "/CRLF/", "\r\n"));
}

std::string TextError(std::int32_t code, const std::string& defaultText) {
  return LlegeixText("ERR", std::to_string(code), defaultText);
}

std::string machineErrorText(std::int32_t code) {
  tw::MultiIdioma texts;
  texts.CarregarIdioma(1);
  return texts.getErrorText(std::int16_t(code));
}

std::string TextWarning(std::int32_t code, const std::string& defaultText) {
  return LlegeixText("WRN", std::to_string(code), defaultText);
}

std::string TextComu(const std::string& key, const std::string& defaultText) {
  return LlegeixText("COMMON", key, defaultText);
}

std::string TextSeccio(const std::string& section, const std::string& key, const std::string& defaultText) {
  return LlegeixText(section, key, defaultText);
}

std::string TextForm(const std::string& formName, const std::string& key, const std::string& defaultText) {
  return LlegeixText(formName, key, defaultText);
}

std::string LiniaDisplay(std::int16_t code, const std::string& defaultText) {
  // Code points, not bytes, are counted, so an accented letter takes one of the 20 places and the
  // cut cannot split its UTF-8 bytes.
  std::u32string value = platform::utf8::codePoints(LlegeixIni("DSP", std::to_string(code), defaultText));
  // From here on a comma is certain, so the first split needs no check.
  if (value.find(U',') == std::u32string::npos) value = U"C," + value;
  const std::size_t comma = value.find(U',');
  const std::u32string alignment = value.substr(0, comma);
  std::u32string text = value.substr(comma + 1);
  text = text.substr(0, text.find(U','));
  // The cut comes before the padding is worked out: the sizes are unsigned, and a longer text
  // would make the difference wrap round.
  if (text.size() > kDisplayWidth) text.resize(kDisplayWidth);
  std::size_t before = 0;
  // "- NO DISPONIBLE -" has 17 characters: (20 - 17) / 2 puts 1 blank before it, and the resize
  // below adds 2 after.
  if (alignment == U"C") before = (kDisplayWidth - text.size()) / 2;
  if (alignment == U"R") before = kDisplayWidth - text.size();
  std::u32string line = std::u32string(before, U' ') + text;
  line.resize(kDisplayWidth, U' ');
  return utf8(line);
}

}  // namespace lumo
