#pragma once
// The parameter help texts (Lang.ini section CLSMULTILANPAR, Info_n and
// Header_n for the parameters window's field n) and the machine's display
// lines (section DSP), read once when the object is created.
#include <array>
#include <cstdint>
#include <string>

namespace lumo {

class MultiLanPar {
 public:
  MultiLanPar();

  // Help text and group title of parameter Index (0..11); "" outside.
  std::string GetTextInfo(std::int16_t Index) const;
  std::string GetTextHeader(std::int16_t Index) const;
  // Display line of code Index (0..32): 1 is "TILLWARDEN", 0 and 24 are
  // empty, every other one 20 characters; "" outside.
  std::string GetTextDisplay(std::int16_t Index) const;

 private:
  std::array<std::string, 12> info_;
  std::array<std::string, 12> header_;
  std::array<std::string, 33> display_;
};

}  // namespace lumo
