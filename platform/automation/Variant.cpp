/*
 * Converts a variant's value to the type a caller asks for. The integer conversions share one
 * path: numberOf widens whatever is held to 64 bits, parsing a text if need be, and fitted then
 * checks the target's range. toBoolean uses the first step without a range check, while toString
 * and toObject look at the held alternative directly. convertedTo picks among them by VarType.
 */
#include "platform/automation/Variant.h"

#include <charconv>
#include <limits>

#include "platform/automation/AutomationError.h"
#include "platform/basic/Trimmed.h"

namespace platform::automation {

namespace basic = platform::basic;

namespace {

constexpr std::string_view kBlanks = " \t";

bool equalsNoCase(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (size_t i = 0; i < a.size(); ++i) {
    const auto lower = [](char c) { return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c; };
    if (lower(a[i]) != lower(b[i])) return false;
  }
  return true;
}

// A whole decimal number in a text: type mismatch when there is none,
// overflow when it is out of every automation integer's reach.
int64_t parseNumber(std::string_view text) {
  text = basic::trimmed(text, kBlanks);
  // std::from_chars takes neither leading blanks nor a plus sign, so both have to be gone before
  // it runs.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  // Stopping before the end means that something other than a digit followed: "12x" stops at the x
  // and is a type mismatch, as is an empty text.
  if (text.empty() || end != text.data() + text.size()) {
    if (ec == std::errc::result_out_of_range && end == text.data() + text.size())
      throw AutomationError(errors::kOverflow);
    throw AutomationError(errors::kTypeMismatch);
  }
  if (ec == std::errc::result_out_of_range) throw AutomationError(errors::kOverflow);
  return value;
}

template <class... F>
struct Overloaded : F... {
  using F::operator()...;
};

// The bool case must stay beside the generic one: a non-template overload wins on an equal match,
// and without it True would widen to 1 instead of -1.
int64_t numberOf(const std::variant<std::monostate, uint8_t, int16_t, int32_t, bool, std::string,
                                    std::shared_ptr<Dispatch>>& value) {
  return std::visit(
      Overloaded{
          [](std::monostate) -> int64_t { return 0; },
          [](bool b) -> int64_t { return b ? -1 : 0; },
          [](const std::string& s) -> int64_t { return parseNumber(s); },
          [](const std::shared_ptr<Dispatch>&) -> int64_t { throw AutomationError(errors::kTypeMismatch); },
          [](auto n) -> int64_t { return n; },
      },
      value);
}

// The check runs on the wide value, before the cast could cut anything off: the text "300" arrives
// as 300, exceeds a Byte's 255 and raises overflow.
template <class T>
T fitted(int64_t value) {
  if (value < std::numeric_limits<T>::min() || value > std::numeric_limits<T>::max())
    throw AutomationError(errors::kOverflow);
  return static_cast<T>(value);
}

}  // namespace

std::string_view typeName(VarType type) {
  switch (type) {
    case VarType::Empty:
      return "Empty";
    case VarType::Byte:
      return "Byte";
    case VarType::Integer:
      return "Integer";
    case VarType::Long:
      return "Long";
    case VarType::Boolean:
      return "Boolean";
    case VarType::String:
      return "String";
    case VarType::Object:
      return "Object";
  }
  return "?";
}

uint8_t Variant::toByte() const { return fitted<uint8_t>(numberOf(value_)); }
int16_t Variant::toInteger() const { return fitted<int16_t>(numberOf(value_)); }
int32_t Variant::toLong() const { return fitted<int32_t>(numberOf(value_)); }

// The words are tried first because parseNumber would refuse them. Other texts must hold a number:
// "0" is False, "7" is True, "abc" raises a type mismatch.
bool Variant::toBoolean() const {
  if (const auto* text = std::get_if<std::string>(&value_)) {
    const auto word = basic::trimmed(*text, kBlanks);
    if (equalsNoCase(word, "True")) return true;
    if (equalsNoCase(word, "False")) return false;
  }
  return numberOf(value_) != 0;
}

std::string Variant::toString() const {
  return std::visit(
      Overloaded{
          [](std::monostate) -> std::string { return {}; },
          [](bool b) -> std::string { return b ? "True" : "False"; },
          [](const std::string& s) -> std::string { return s; },
          [](const std::shared_ptr<Dispatch>&) -> std::string { throw AutomationError(errors::kTypeMismatch); },
          [](auto n) -> std::string { return std::to_string(n); },
      },
      value_);
}

std::shared_ptr<Dispatch> Variant::toObject() const {
  if (const auto* object = std::get_if<std::shared_ptr<Dispatch>>(&value_)) return *object;
  throw AutomationError(errors::kTypeMismatch);
}

// Each result is wrapped by the Variant constructor for its own type, so type() of the new variant
// is the type asked for.
Variant Variant::convertedTo(VarType type) const {
  switch (type) {
    case VarType::Empty:
      return {};
    case VarType::Byte:
      return toByte();
    case VarType::Integer:
      return toInteger();
    case VarType::Long:
      return toLong();
    case VarType::Boolean:
      return toBoolean();
    case VarType::String:
      return toString();
    case VarType::Object:
      return toObject();
  }
  throw AutomationError(errors::kTypeMismatch);
}

}  // namespace platform::automation
