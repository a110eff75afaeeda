#pragma once
// Conversions that a few commands make on their reply fields themselves, as
// the automation conversions do: a value that does not fit its output raises
// the automation error (6 overflow, 13 type mismatch, 9 subscript out of
// range) instead of returning, since the machine has already carried the
// command out and no error code could tell the caller so.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace tw {

// A number handed over as a Byte: overflow outside 0..255.
std::uint8_t byteOutput(std::int32_t value);

// Field `index` of a reply body split at "|" (field 0 the code): subscript
// out of range when the reply stops before it.
const std::string& textField(const std::vector<std::string>& fields, std::size_t index);

// The same field as a Long:
// subscript out of range when the reply stops before it, type mismatch when
// it is no whole number, overflow when it leaves the Long range.
std::int32_t longField(const std::vector<std::string>& fields, std::size_t index);

// The text without its leading and trailing spaces (tabs and other blanks stay).
std::string trimSpaces(std::string_view text);

}  // namespace tw
