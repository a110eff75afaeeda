/*
 * Holds the table positions of a room and the rules for entering, placing and moving tables. Typed
 * numbers are parsed, rounded and then range-checked, and the arrow rules work on a single
 * coordinate without touching the model.
 */
#include "roomplan/core/TableModel.h"

#include "platform/basic/Conversions.h"
#include "roomplan/core/Numbers.h"

namespace roomplan {

namespace errors = platform::errors;
using platform::errors::runTimeError;

bool TableModel::setNumMesas(int count, RunTimeError& error) {
  if (count < 0 || count > kMaxTables) {
    error = runTimeError(errors::kOverflow);
    return false;
  }
  // Only the count changes; cells above a lowered count keep their values.
  count_ = count;
  return true;
}

bool TableModel::get(int k, int axis, Cell& out, RunTimeError& error) const {
  // The limit is the fixed size of the array and not the current count, so rows beyond the count
  // can be read and written.
  if (k < 0 || k > kMaxTables) {
    error = runTimeError(errors::kSubscriptOutOfRange);
    return false;
  }
  out = cells_[size_t(k)][size_t(axis)];
  return true;
}

bool TableModel::set(int k, int axis, Cell value, RunTimeError& error) {
  if (k < 0 || k > kMaxTables) {
    error = runTimeError(errors::kSubscriptOutOfRange);
    return false;
  }
  cells_[size_t(k)][size_t(axis)] = value;
  return true;
}

bool TableModel::point(int k, TablePoint& out, RunTimeError& error) const {
  Cell x, y;
  if (!get(k, 0, x, error) || !get(k, 1, y, error)) return false;
  // Coordinates are used in single precision.
  out = {double(float(x.value_or(0))), double(float(y.value_or(0)))};
  return true;
}

// Integer division picks the row and the remainder the column: table 15 stands at 13780, 1200 and
// table 16 starts the next row at 200, 3100.
TablePoint autoLayoutPoint(int k) { return {200.0 + 970.0 * ((k - 1) % 15), 1200.0 + 1900.0 * ((k - 1) / 15)}; }

AutoLayoutEntry readAutoLayoutCount(std::string_view text, char decimalSign, int& count) {
  const auto value = readNumber(text, decimalSign);
  if (!value) return AutoLayoutEntry::NotNumber;
  // Rounding precedes the range test, so 60.5 becomes 60 and is valid, while 0.5 becomes 0 and is
  // refused. The count is written only for a valid entry.
  const auto whole = platform::basic::roundedWithin(*value, 1, kMaxTables);
  if (!whole) return AutoLayoutEntry::OutOfRange;
  count = int(*whole);
  return AutoLayoutEntry::Valid;
}

std::optional<int> readTableEntry(std::string_view text, char decimalSign, int tables) {
  const auto value = readNumber(text, decimalSign);
  if (!value) return std::nullopt;
  const auto whole = platform::basic::roundedWithin(*value, 0, tables);
  if (!whole) return std::nullopt;
  return int(*whole);
}

std::optional<double> pressArrow(Arrow arrow, double coordinate) {
  switch (arrow) {
    case Arrow::Up:
      // The limits differ in whether the edge itself is allowed: Up refuses a result of exactly
      // 10, whereas Left accepts exactly 40.
      if (coordinate - 100 <= 10) return std::nullopt;
      return coordinate - 100;
    case Arrow::Down:
      if (coordinate + 100 >= 7195) return std::nullopt;
      return coordinate + 100;
    case Arrow::Left:
      if (coordinate - 100 < 40) return std::nullopt;
      return coordinate - 100;
    case Arrow::Right:
      if (coordinate + 100 >= 14135) return std::nullopt;
      return coordinate + 100;
  }
  return std::nullopt;
}

}  // namespace roomplan
