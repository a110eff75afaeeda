#include <gtest/gtest.h>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Variant.h"

namespace pa = platform::automation;
using pa::Variant;
using pa::VarType;

namespace {

// What converting `from` to `to` gives: the value, or the error number.
struct Conversion {
  Variant from;
  VarType to;
  Variant expected;   // when error == 0
  int32_t error = 0;  // 6 overflow, 13 type mismatch
};

std::string describe(const Variant& v) {
  if (v.type() == VarType::Object) return "Object";
  return std::string(pa::typeName(v.type())) + "(" + v.toString() + ")";
}

TEST(VariantTest, ConversionsFollowTheAutomationRules) {
  const Conversion table[] = {
      // Booleans are -1 and 0 as numbers; True does not fit a Byte.
      {true, VarType::Integer, int16_t(-1)},
      {true, VarType::Long, int32_t(-1)},
      {false, VarType::Byte, uint8_t(0)},
      {true, VarType::Byte, {}, pa::errors::kOverflow},
      {true, VarType::String, "True"},
      {false, VarType::String, "False"},
      // Any number other than 0 is True.
      {int32_t(5), VarType::Boolean, true},
      {uint8_t(0), VarType::Boolean, false},
      {int16_t(-7), VarType::Boolean, true},
      // Ranges.
      {int32_t(255), VarType::Byte, uint8_t(255)},
      {int32_t(256), VarType::Byte, {}, pa::errors::kOverflow},
      {int32_t(-1), VarType::Byte, {}, pa::errors::kOverflow},
      {int32_t(32767), VarType::Integer, int16_t(32767)},
      {int32_t(32768), VarType::Integer, {}, pa::errors::kOverflow},
      {int32_t(-32769), VarType::Integer, {}, pa::errors::kOverflow},
      {uint8_t(200), VarType::Long, int32_t(200)},
      // Texts holding whole numbers, blanks around them allowed.
      {" 42 ", VarType::Long, int32_t(42)},
      {"-12", VarType::Integer, int16_t(-12)},
      {"+7", VarType::Byte, uint8_t(7)},
      {"2147483648", VarType::Long, {}, pa::errors::kOverflow},
      {"99999999999999999999", VarType::Long, {}, pa::errors::kOverflow},
      {"300", VarType::Byte, {}, pa::errors::kOverflow},
      {"12a", VarType::Long, {}, pa::errors::kTypeMismatch},
      {"", VarType::Long, {}, pa::errors::kTypeMismatch},
      {"-", VarType::Integer, {}, pa::errors::kTypeMismatch},
      {"12,5", VarType::Long, {}, pa::errors::kTypeMismatch},
      // Texts to Booleans: the words, in any case, or a number.
      {"true", VarType::Boolean, true},
      {"FALSE", VarType::Boolean, false},
      {"0", VarType::Boolean, false},
      {"-1", VarType::Boolean, true},
      {"yes", VarType::Boolean, {}, pa::errors::kTypeMismatch},
      // Numbers to texts.
      {int32_t(-2147483647 - 1), VarType::String, "-2147483648"},
      {uint8_t(7), VarType::String, "7"},
      // Empty is 0, False and the empty text.
      {Variant(), VarType::Byte, uint8_t(0)},
      {Variant(), VarType::Boolean, false},
      {Variant(), VarType::String, ""},
      // Nothing but an object is an object, and an object is nothing else.
      {int32_t(1), VarType::Object, {}, pa::errors::kTypeMismatch},
      {Variant(std::shared_ptr<pa::Dispatch>()), VarType::String, {}, pa::errors::kTypeMismatch},
  };
  for (const auto& c : table) {
    SCOPED_TRACE(describe(c.from) + " to " + std::string(pa::typeName(c.to)));
    try {
      const Variant got = c.from.convertedTo(c.to);
      EXPECT_EQ(c.error, 0) << "converted to " << describe(got);
      EXPECT_EQ(got, c.expected) << describe(got);
    } catch (const pa::AutomationError& e) {
      EXPECT_EQ(e.number(), c.error) << e.what();
    }
  }
}

TEST(VariantTest, ErrorsCarryTheWindowsTexts) {
  try {
    Variant(int32_t(256)).toByte();
    FAIL() << "no overflow";
  } catch (const pa::AutomationError& e) {
    EXPECT_EQ(e.number(), 6);
    EXPECT_STREQ(e.what(), "Desbordamiento");
  }
  try {
    Variant("x").toLong();
    FAIL() << "no type mismatch";
  } catch (const pa::AutomationError& e) {
    EXPECT_EQ(e.number(), 13);
    EXPECT_STREQ(e.what(), "No coinciden los tipos");
  }
}

}  // namespace
