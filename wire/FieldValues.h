#pragma once
// How the fields of a frame are written and read. Numbers go out as plain
// decimal integers and Booleans as "1"/"0". Reading has two forms: the
// lenient one takes the leading number of a field and gives 0 when there is
// none (codes, result fields, error numbers); the strict one demands that the
// whole field be a number that fits its target (every result cell and event
// parameter), anything else being a decoding failure.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

std::string number(std::int64_t value);
std::string flag(bool value);

// The leading decimal number of the field, "." as decimal point; blanks,
// tabs and line breaks anywhere are ignored; 0 when it starts with no number.
double lenientNumber(std::string_view field);

// The whole field (blanks around it aside) as a decimal number; nothing for
// an empty field or anything else.
std::optional<double> parseNumber(std::string_view field);

// Rounds to the nearest integer, halves to even; nothing when the result
// does not fit.
std::optional<std::int32_t> toInt32(double value);
std::optional<std::int16_t> toInt16(double value);
std::optional<std::uint8_t> toByte(double value);

// parseNumber followed by the fitting conversion.
std::optional<std::int32_t> strictInt32(std::string_view field);
std::optional<std::int16_t> strictInt16(std::string_view field);
std::optional<std::uint8_t> strictByte(std::string_view field);

}  // namespace wire
