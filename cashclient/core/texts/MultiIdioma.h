#pragma once
// The standard texts of the machine's error, warning and display codes in the
// loaded language. The tables start empty; loading a language overwrites the
// codes it has a text for and keeps the rest.
#include <cstdint>
#include <string>

#include "cashclient/core/texts/IIdioma.h"

namespace tw {

class MultiIdioma {
 public:
  static constexpr std::int32_t Eng = 2;

  // 2 loads English, any other value Spanish.
  void CarregarIdioma(std::int32_t language);

  // The text of a code; empty for a code without one or out of range.
  std::string getErrorText(std::int16_t code) const;
  std::string getWarningText(std::int16_t code) const;
  std::string getVisorText(std::int16_t code) const;

  // Replaces the display text of a code from 2 to 33; other codes are ignored.
  void SetVisorText(std::int16_t code, const std::string& Desc);

 private:
  ErrorTextArray ErrorTexts;
  WarningTextArray WarningTexts;
  VisorTextArray VisorTexts;
};

}  // namespace tw
