#pragma once
// The property bag through which controls save and load their properties,
// and its file form, so that a window's controls can be stored and read back.
//
// Keys are matched without regard to case ("Bordercolor" and "BorderColor"
// are one entry); entries keep the order in which they were first written.
// Values are integers (Booleans as -1 and 0, colours as their 32-bit value),
// numbers, texts, bytes, or a nested bag holding an object's own properties.
//
// File form, one entry a line, nested bags indented by three blanks:
//   Caption = "7"
//   Backcolor = 16777215
//   BeginProperty Fuente
//      Size = 9.75
//   EndProperty
//   Picture = Bytes "iVBORw0KGgo..."
// Texts take \\ \" \n \r \t and \xHH escapes; a key that could be misread is
// written between quotes. Numbers always carry a decimal point or exponent.
#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace platform::forms {

class PropertyBag;

using Bytes = std::vector<std::uint8_t>;
using PropertyValue = std::variant<std::int64_t, double, std::string, Bytes, std::shared_ptr<const PropertyBag>>;

bool sameValue(const PropertyValue& a, const PropertyValue& b);

class PropertyBag {
 public:
  // Stores the value under the key (replacing an entry of the key in any case).
  void writeProperty(std::string_view key, PropertyValue value);
  // Same, but a value equal to its default is left out, and an earlier entry
  // of the key is removed, so that reading gives the default back.
  void writeProperty(std::string_view key, PropertyValue value, const PropertyValue& defaultValue);

  // The stored value, or null when the key is not there.
  const PropertyValue* find(std::string_view key) const;

  // Typed reads: the stored value (converted where the conversion is exact or
  // a rounding of a number to an integer, halves to even), or the default when
  // the key is missing. A value of another kind fails with the reason.
  bool readInteger(std::string_view key, std::int64_t defaultValue, std::int64_t& value, std::string& error) const;
  bool readNumber(std::string_view key, double defaultValue, double& value, std::string& error) const;
  bool readText(std::string_view key, const std::string& defaultValue, std::string& value, std::string& error) const;
  bool readBytes(std::string_view key, Bytes& value, std::string& error) const;  // empty when missing
  // The nested bag, or null when the key is missing.
  bool readBag(std::string_view key, std::shared_ptr<const PropertyBag>& value, std::string& error) const;

  const std::vector<std::pair<std::string, PropertyValue>>& entries() const { return entries_; }
  bool empty() const { return entries_.empty(); }
  bool operator==(const PropertyBag& other) const;

  std::string toText() const;
  static bool fromText(std::string_view text, PropertyBag& bag, std::string& error);

  // The file is replaced only once the new contents are completely written.
  bool saveToFile(const std::filesystem::path& path, std::string& error) const;
  static bool loadFromFile(const std::filesystem::path& path, PropertyBag& bag, std::string& error);

 private:
  std::vector<std::pair<std::string, PropertyValue>>::iterator locate(std::string_view key);
  void appendText(std::string& out, int depth) const;

  std::vector<std::pair<std::string, PropertyValue>> entries_;
};

}  // namespace platform::forms
