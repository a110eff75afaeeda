#pragma once
// The automation variant: one value of the types automation members take and
// return. Conversions follow the rules of the Windows automation library
// (VariantChangeType): a number that does not fit the target raises error 6
// (overflow), a value that cannot become the target raises error 13 (type
// mismatch). Booleans are -1 (True) and 0 (False) whenever they turn into a
// number, so True does not fit a Byte. Enumerations travel as Long.
//
// Texts are UTF-8. A text converts to a number when it holds a whole
// decimal number, blanks around it allowed; to a Boolean when it reads
// "True" or "False" (any case) or holds a number.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

namespace platform::automation {

class Dispatch;

enum class VarType : uint8_t { Empty, Byte, Integer, Long, Boolean, String, Object };

// "Empty", "Byte", "Integer", "Long", "Boolean", "String", "Object".
std::string_view typeName(VarType type);

class Variant {
 public:
  Variant() = default;
  Variant(uint8_t value) : value_(value) {}
  Variant(int16_t value) : value_(value) {}
  Variant(int32_t value) : value_(value) {}
  Variant(bool value) : value_(value) {}
  Variant(std::string value) : value_(std::move(value)) {}
  Variant(const char* value) : value_(std::string(value)) {}
  Variant(std::shared_ptr<Dispatch> object) : value_(std::move(object)) {}

  VarType type() const { return static_cast<VarType>(value_.index()); }
  bool isEmpty() const { return type() == VarType::Empty; }

  // Each throws AutomationError 6 or 13 when the value does not convert.
  uint8_t toByte() const;
  int16_t toInteger() const;
  int32_t toLong() const;
  bool toBoolean() const;
  std::string toString() const;
  std::shared_ptr<Dispatch> toObject() const;

  // The value as the given type (Empty gives Empty).
  Variant convertedTo(VarType type) const;

  // Same type and same value.
  bool operator==(const Variant& other) const = default;

 private:
  std::variant<std::monostate, uint8_t, int16_t, int32_t, bool, std::string, std::shared_ptr<Dispatch>> value_;
};

}  // namespace platform::automation
