#pragma once
// A language of the machine's standard texts. Each load stores the language's
// texts at their codes and leaves every other entry as it was.
#include <array>
#include <span>
#include <string>

#include "wire/ErrorCodes.h"

namespace tw {

using ErrorTextArray = std::array<std::string, wire::kErrorCodeCount>;  // error codes 0..92
using WarningTextArray = std::array<std::string, 56>;                   // warning codes 0..55
using VisorTextArray = std::array<std::string, 34>;                     // display codes 0..33

class IIdioma {
 public:
  virtual ~IIdioma() = default;
  virtual void LoadErrors(ErrorTextArray& Matriu) const = 0;
  virtual void LoadWarnings(WarningTextArray& Matriu) const = 0;
  virtual void LoadVisor(VisorTextArray& Matriu) const = 0;
};

struct CodedText {
  int code;
  const char* text;
};

template <std::size_t N>
void storeTexts(std::array<std::string, N>& Matriu, std::span<const CodedText> texts) {
  for (const auto& t : texts) Matriu.at(static_cast<std::size_t>(t.code)) = t.text;
}

}  // namespace tw
