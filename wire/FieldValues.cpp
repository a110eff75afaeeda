/*
 * Turns field text into numbers and back. Both reading forms use the same syntax, and the strict
 * readers chain parseNumber with the rounding behind toInt32, toInt16 and toByte, so a text that
 * is no number and a value that does not fit both come back as nothing.
 */
#include "wire/FieldValues.h"

#include "platform/basic/Conversions.h"

namespace wire {

namespace {

namespace basic = platform::basic;

// Fields are written by programs that end lines either way; the lenient
// reading passes over these blanks wherever they stand.
constexpr basic::NumberSyntax kFieldSyntax{" \t\n\r", true, "Ee"};

template <typename T>
std::optional<T> strict(std::string_view field) {
  const auto value = parseNumber(field);
  if (!value) return std::nullopt;
  // A fraction is no failure: "2.5" gives 2 and "3.5" gives 4, while "256" read as a byte gives
  // nothing.
  return basic::rounded<T>(*value);
}

}  // namespace

std::string number(std::int64_t value) { return std::to_string(value); }

std::string flag(bool value) { return value ? "1" : "0"; }

double lenientNumber(std::string_view field) { return basic::Val(field, kFieldSyntax); }

std::optional<double> parseNumber(std::string_view field) { return basic::strictVal(field, kFieldSyntax); }

std::optional<std::int32_t> toInt32(double value) { return basic::rounded<std::int32_t>(value); }
std::optional<std::int16_t> toInt16(double value) { return basic::rounded<std::int16_t>(value); }
std::optional<std::uint8_t> toByte(double value) { return basic::rounded<std::uint8_t>(value); }

std::optional<std::int32_t> strictInt32(std::string_view field) { return strict<std::int32_t>(field); }
std::optional<std::int16_t> strictInt16(std::string_view field) { return strict<std::int16_t>(field); }
std::optional<std::uint8_t> strictByte(std::string_view field) { return strict<std::uint8_t>(field); }

}  // namespace wire
