#pragma once
// The library's text routines: the template formatter, the amount text and the
// "|" field reader. They write straight into the caller's buffer and never past
// the size given for it.
//
// A template copies its characters and fills "|" codes from an argument list:
// "|" then an optional width (digits, or "?" for the next argument) and a code
// letter. "||" writes one bar, so "B|||i||" with 3 writes B|3|.
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>

namespace handlink {

// One argument of ApFormat: a number, a zero-ended text or a byte buffer. A
// code that wants another kind gets 0 or the empty text.
class ApArg {
 public:
  enum class Kind { Number, Text, Bytes };
  ApArg(int32_t number) : kind_(Kind::Number), number_(number) {}
  ApArg(uint32_t number) : kind_(Kind::Number), number_(static_cast<int32_t>(number)) {}
  ApArg(const char* text) : kind_(Kind::Text), text_(text) {}
  ApArg(const uint8_t* bytes) : kind_(Kind::Bytes), bytes_(bytes) {}

  int32_t number() const { return kind_ == Kind::Number ? number_ : 0; }
  const char* text() const { return kind_ == Kind::Text && text_ ? text_ : ""; }
  const uint8_t* bytes() const { return kind_ == Kind::Bytes ? bytes_ : nullptr; }

 private:
  Kind kind_;
  int32_t number_ = 0;
  const char* text_ = nullptr;
  const uint8_t* bytes_ = nullptr;
};

// Fills `tmpl` into `out` (room for `capacity` bytes, the zero byte included)
// and gives the length written. Output that would pass the room is dropped.
uint16_t ApFormat(char* out, size_t capacity, const char* tmpl, std::initializer_list<ApArg> args);
uint16_t ApFormat(char* out, size_t capacity, const char* tmpl, const ApArg* args, size_t count);

// "-" for a negative amount, the units, ",", two decimals: 123456 -> 1234,56.
std::string ApAmountText(int32_t cents);
// The same into `out` (at least 13 bytes); gives the length.
uint16_t ApAmountText(int32_t cents, char* out);

// Room of the callers' field buffers.
inline constexpr size_t kApFieldSize = 100;

// Reads one "|"-ended field of `text`: its characters into `field` (room for
// `fieldSize` bytes; a longer field is cut) and its number into `value`
// (every character adds its code - 48 to value x 10, "-" makes it negative).
// Gives the characters consumed, the "|" included; 0 at the end of the text.
uint16_t ApNextField(char* field, size_t fieldSize, int32_t* value, const char* text);

}  // namespace handlink
