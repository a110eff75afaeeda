/*
 * Keeps three text tables indexed directly by code, filled by a temporary language object and read
 * through one bounds-checked lookup. SetVisorText changes a single display entry, which lasts
 * until a load stores a text at the same code.
 */
#include "cashclient/core/texts/MultiIdioma.h"

#include <memory>

#include "cashclient/core/texts/Castellano.h"
#include "cashclient/core/texts/English.h"

namespace tw {

namespace {

template <std::size_t N>
std::string textAt(const std::array<std::string, N>& texts, std::int16_t code) {
  // For the 34 display texts, 33 is the last code looked up; 34 gives an empty string.
  if (code < 0 || static_cast<std::size_t>(code) >= N) return {};
  return texts[static_cast<std::size_t>(code)];
}

}  // namespace

void MultiIdioma::CarregarIdioma(std::int32_t language) {
  std::unique_ptr<IIdioma> texts;
  if (language == Eng)
    texts = std::make_unique<English>();
  else
    texts = std::make_unique<Castellano>();
  texts->LoadErrors(ErrorTexts);
  texts->LoadWarnings(WarningTexts);
  texts->LoadVisor(VisorTexts);
}

std::string MultiIdioma::getErrorText(std::int16_t code) const { return textAt(ErrorTexts, code); }
std::string MultiIdioma::getWarningText(std::int16_t code) const { return textAt(WarningTexts, code); }
std::string MultiIdioma::getVisorText(std::int16_t code) const { return textAt(VisorTexts, code); }

void MultiIdioma::SetVisorText(std::int16_t code, const std::string& Desc) {
  if (code < 2 || code >= static_cast<std::int16_t>(VisorTexts.size())) return;
  VisorTexts[static_cast<std::size_t>(code)] = Desc;
}

}  // namespace tw
