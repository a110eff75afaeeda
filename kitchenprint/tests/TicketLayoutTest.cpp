/*
 * Compares whole ticket lines with literal texts, which fixes the column widths, the cuts and the
 * blanks of each layout. The lines are plain function results, so no printer or database takes
 * part.
 */
#include <gtest/gtest.h>

#include "kitchenprint/core/TicketLayout.h"

using namespace kitchenprint;

namespace {

// The first flag drops the time and the second the waiter.
const Layout A{false, false}, B{false, true}, C{true, false}, D{true, true};

TEST(TicketLayout, DishLinesOfTheFourLayouts) {
  const std::string desc30 = "Ensalada templada de la casa X";  // 30 characters
  struct Case {
    Layout d;
    std::string units;
    std::string description;
    std::string time;
    int waiter;
    std::string expected;
  };
  // Units take 5 columns and keep their last digits, so 123456 gives 23456, and zero prints blank.
  // The description has 24 columns beside a waiter and 28 without one; the waiter keeps 3, so 1234
  // gives 234.
  const Case cases[] = {
      {A, unitsText(2, ','), desc30, "13:05", 7, "    2 Ensalada templada de la  13:05   7"},
      {B, unitsText(2, ','), desc30, "13:05", 7, "    2 Ensalada templada de la casa 13:05"},
      {C, unitsText(1.5, ','), "Café", timeText(std::nullopt), 1234, "  1,5 Café                     234"},
      {D, unitsText(0, ','), "Ñoquis", "", 0, "      Ñoquis                      "},
      {A, unitsText(123456, ','), "Pan", timeText(TimeOfDay{0, 7}), -5, "23456 Pan                      00:07  -5"},
  };
  for (const auto& c : cases) EXPECT_EQ(dishLine(c.d, c.units, c.description, c.time, c.waiter), c.expected);
}

TEST(TicketLayout, HeadersSeparatorsAndHeadings) {
  struct Case {
    Layout d;
    std::string header;
    std::string separator;
  };
  const Case cases[] = {
      {A, "Unid. Comanda                  Hora  Ca.", "===== ======================== ===== ==="},
      {B, "Unid. Comanda                      Hora", "===== ============================ ====="},
      {C, "Unid. Comanda                  Ca.", "===== ======================== ==="},
      {D, "Unid. Comanda", "===== ============================"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(columnHeader(c.d), c.header);
    EXPECT_EQ(separatorLine(c.d), c.separator);
  }
  // Headings are centred on 40 columns: (40 - 14) / 2 = 13 spaces.
  EXPECT_EQ(courseLine(1), std::string(13, ' ') + "** PRIMEROS **");
  EXPECT_EQ(courseLine(6), std::string(14, ' ') + "** SEXTOS **");
  EXPECT_EQ(roomTableLine(1, 12, 25, std::nullopt), "SALON: 1   MESA: 12");
  // A blank room name still replaces the number.
  EXPECT_EQ(roomTableLine(1, 12, 25, " "), "SALON:      MESA: 12");
  // Room 0 turns the line into the order number.
  EXPECT_EQ(roomTableLine(0, 12, 25, std::nullopt), "Pedido nº 25");
  EXPECT_EQ(roomTableLine(3, 0, 0, "Terraza"), "");
  EXPECT_EQ(dinersLine(4), "       4 Comensales");
  // The 7 characters of the label leave 33 of 40 for the name.
  EXPECT_EQ(waiterLine(std::string(40, 'x')), "  CAM: " + std::string(33, 'x'));
}

}  // namespace
