#pragma once
// A column value as the Jet stand-in hands it out: Null, a whole number, a
// real number or a text (UTF-8). The conversions follow what assigning a
// field to a typed variable does: Null is error 94, a value that does not fit
// is error 6, a text that is not a number is error 13.
#include <cstdint>
#include <string>
#include <variant>

#include "platform/errors/RunTimeError.h"

namespace platform::jet {

using platform::errors::RunTimeError;

class Value {
 public:
  Value() = default;  // Null
  Value(int v) : v_(int64_t(v)) {}
  Value(int64_t v) : v_(v) {}
  Value(double v) : v_(v) {}
  Value(std::string v) : v_(std::move(v)) {}
  Value(const char* v) : v_(std::string(v)) {}

  bool isNull() const { return std::holds_alternative<std::monostate>(v_); }
  bool isInteger() const { return std::holds_alternative<int64_t>(v_); }
  bool isReal() const { return std::holds_alternative<double>(v_); }
  bool isText() const { return std::holds_alternative<std::string>(v_); }

  // A number, or a text that reads as one (blanks around it allowed).
  bool isNumeric() const;

  // Numbers are rounded to the nearest whole number, a half to the even one.
  bool toInt16(int16_t& out, RunTimeError& error) const;
  bool toInt32(int32_t& out, RunTimeError& error) const;
  bool toDouble(double& out, RunTimeError& error) const;
  // Numbers in their plain decimal form.
  bool toText(std::string& out, RunTimeError& error) const;
  // The text, or `ifNull` for Null.
  std::string textOr(std::string_view ifNull) const;

  // Date-times are ISO text ("2026-12-15 06:30:00", "06:30:00" or a date
  // alone, which is midnight).
  bool toTimeOfDay(int& hour, int& minute, int& second, RunTimeError& error) const;

  const std::variant<std::monostate, int64_t, double, std::string>& data() const { return v_; }
  bool operator==(const Value& other) const = default;

 private:
  bool toWhole(int64_t low, int64_t high, int64_t& out, RunTimeError& error) const;

  std::variant<std::monostate, int64_t, double, std::string> v_;
};

}  // namespace platform::jet
