/*
 * Checks the table model and the rules around it without a window: the bounds of its cells, the
 * automatic layout, the two number entries and the arrow steps. The model reports a bad index
 * through the error argument, while the rules are plain functions of their input.
 */
#include <gtest/gtest.h>

#include "roomplan/core/TableModel.h"

namespace roomplan {
namespace {

TEST(TableModelTest, CellsOutsideTheModelAreAnErrorNotMemory) {
  TableModel model;
  RunTimeError error;
  Cell cell;
  // Rows run from 0 to 60, so both ends are valid here, and -1 and 61 below are the nearest
  // indexes outside.
  EXPECT_TRUE(model.setX(60, 5.0, error));
  EXPECT_TRUE(model.x(0, cell, error));
  EXPECT_FALSE(cell.has_value());  // never written
  for (int k : {-1, 61}) {
    EXPECT_FALSE(model.x(k, cell, error)) << k;
    EXPECT_EQ(error.number, platform::errors::kSubscriptOutOfRange);
    EXPECT_FALSE(model.setY(k, 1.0, error)) << k;
  }
  // A refused count leaves the old one in place.
  EXPECT_FALSE(model.setNumMesas(61, error));
  EXPECT_EQ(model.NumMesas(), 0);
}

TEST(TableModelTest, AutomaticLayoutRows) {
  struct Case {
    int k;
    double x, y;
  };
  const Case cases[] = {{1, 200, 1200}, {2, 1170, 1200}, {15, 13780, 1200}, {16, 200, 3100}, {60, 13780, 6900}};
  for (const auto& c : cases) {
    EXPECT_EQ(autoLayoutPoint(c.k).x, c.x) << c.k;
    EXPECT_EQ(autoLayoutPoint(c.k).y, c.y) << c.k;
  }
  EXPECT_EQ(labelPoint(autoLayoutPoint(60)).x, 14070);
  EXPECT_EQ(labelPoint(autoLayoutPoint(60)).y, 8200);
}

TEST(TableModelTest, AutomaticLayoutCount) {
  struct Case {
    const char* text;
    AutoLayoutEntry entry;
    int count;
  };
  // The comma is the decimal sign passed in below. "2,5" is a valid entry and gives 2, because a
  // half rounds to the even number.
  const Case cases[] = {{"16", AutoLayoutEntry::Valid, 16},     {" 60 ", AutoLayoutEntry::Valid, 60},
                        {"2,5", AutoLayoutEntry::Valid, 2},     {"0", AutoLayoutEntry::OutOfRange, 0},
                        {"61", AutoLayoutEntry::OutOfRange, 0}, {"-5", AutoLayoutEntry::OutOfRange, 0},
                        {"", AutoLayoutEntry::NotNumber, 0},    {"abc", AutoLayoutEntry::NotNumber, 0}};
  for (const auto& c : cases) {
    int count = 0;
    EXPECT_EQ(readAutoLayoutCount(c.text, ',', count), c.entry) << c.text;
    // The count has a meaning only for a valid entry, so it isn't compared for the others.
    if (c.entry == AutoLayoutEntry::Valid) {
      EXPECT_EQ(count, c.count) << c.text;
    }
  }
}

TEST(TableModelTest, TableEntryOfTheMover) {
  struct Case {
    const char* text;
    std::optional<int> table;
  };
  // Twelve is the number of tables. Halves round to the even number, so "2,5" gives 2 but "3,5"
  // gives 4, and "-0,4" rounds to 0 and is accepted.
  const Case cases[] = {{"0", 0},           {"01", 1},  {"12", 12}, {"13", std::nullopt}, {"abc", std::nullopt},
                        {"", std::nullopt}, {"2,5", 2}, {"3,5", 4}, {"-0,4", 0},          {"-5", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(readTableEntry(c.text, ',', 12), c.table) << c.text;
}

TEST(TableModelTest, ArrowPressesKeepTheTableInside) {
  struct Case {
    Arrow arrow;
    double from;
    std::optional<double> to;
  };
  // A step is 100, and the place it leads to is what is tested: up from 110 would give 10 and is
  // refused, from 111 it gives 11. The last places allowed are 7194 down, 40 left and 14134 right.
  // Only the limit in the direction of the arrow counts, so a table at 5 can still go down to 105.
  const Case cases[] = {
      {Arrow::Up, 110, std::nullopt},
      {Arrow::Up, 111, 11},
      {Arrow::Up, 5, std::nullopt},
      {Arrow::Down, 5, 105},
      {Arrow::Down, 7094, 7194},
      {Arrow::Down, 7095, std::nullopt},
      {Arrow::Left, 140, 40},
      {Arrow::Left, 139, std::nullopt},
      {Arrow::Left, 0, std::nullopt},
      {Arrow::Right, 14034, 14134},
      {Arrow::Right, 14035, std::nullopt},
      {Arrow::Right, 0, 100},
  };
  for (const auto& c : cases) EXPECT_EQ(pressArrow(c.arrow, c.from), c.to) << int(c.arrow) << " " << c.from;
}

}  // namespace
}  // namespace roomplan
