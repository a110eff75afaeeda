#pragma once
// A small owning text with the find, number and remove operations the
// library needs on system-information texts and prices.
#include <cstdint>
#include <string>

namespace handlink {

class ApString {
 public:
  static constexpr uint16_t kNotFound = 0xFFFF;
  static constexpr uint16_t kOwnLength = 0xFFFF;

  void Assign(const char* text);
  // Exactly `length` bytes, or the text's own length when it is 0xFFFF.
  void Assign(const char* text, uint16_t length);
  // First index from `start` on where `pattern` matches; 0xFFFF when none.
  uint16_t Find(const char* pattern, uint16_t start) const;
  // The run of decimal digits at `position` (0 when there is none); its
  // length goes to *digitCount when given. At or past the end: 0, and the
  // count is left alone.
  uint32_t ParseDecimal(uint16_t position, uint8_t* digitCount) const;
  // Removes every non-overlapping occurrence of a non-empty pattern.
  void RemoveAll(const char* pattern);

  uint16_t Length() const { return static_cast<uint16_t>(text_.size()); }
  const char* c_str() const { return text_.c_str(); }

 private:
  std::string text_;
};

}  // namespace handlink
