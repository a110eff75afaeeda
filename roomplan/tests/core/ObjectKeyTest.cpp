/*
 * Checks that a new object's key is one above the greatest of its kind, starting at 001 when there
 * is none.
 */
#include <gtest/gtest.h>

#include "roomplan/core/ObjectKey.h"

namespace roomplan {
namespace {

TEST(ObjectKeyTest, OneAboveTheGreatestKeyOfTheKind) {
  struct Case {
    const char* kind;
    std::optional<std::string> greatest;
    std::optional<std::string> next;
  };
  // The number keeps three digits, so 099 is followed by 100, and after 999 there is no further
  // key.
  const Case cases[] = {
      {"LINEA", std::nullopt, "LINEA_001"},
      {"RECTANGULO", std::nullopt, "RECTANGULO_001"},
      {"LINEA", "LINEA_003", "LINEA_004"},
      {"LINEA", "LINEA_007", "LINEA_008"},
      {"TEXTO", "TEXTO_005", "TEXTO_006"},
      {"TEXTO", "TEXTO_099", "TEXTO_100"},
      {"LINEA", "LINEA_998", "LINEA_999"},
      {"LINEA", "LINEA_999", std::nullopt},  // the numbers of the kind are used up
  };
  for (const auto& c : cases)
    EXPECT_EQ(nextObjectKey(c.kind, c.greatest), c.next) << c.kind << " " << c.greatest.value_or("-");
}

}  // namespace
}  // namespace roomplan
