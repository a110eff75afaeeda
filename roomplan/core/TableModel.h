#pragma once
// The table layout of one room as the table layout window and the table
// mover share it (the globals NumMesas and CoordMesas): up to 60 tables,
// table k at the top-left corner of its picture in twips. Row 0 belongs to no
// table; the mover's table number 0 reaches it.
#include <array>
#include <cstdint>
#include <optional>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace roomplan {

using platform::errors::RunTimeError;

inline constexpr int kMaxTables = 60;

// A cell holds a number or nothing (never written, or Null in Mesas);
// nothing counts as 0 wherever it is used as a coordinate.
using Cell = std::optional<double>;

struct TablePoint {
  double x = 0, y = 0;
};

class TableModel {
 public:
  int NumMesas() const { return count_; }
  // 0 to 60; any other count is error 6 and changes nothing.
  bool setNumMesas(int count, RunTimeError& error);

  // CoordMesas(k, 1) and CoordMesas(k, 2); k outside 0..60 is error 9.
  bool x(int k, Cell& out, RunTimeError& error) const { return get(k, 0, out, error); }
  bool y(int k, Cell& out, RunTimeError& error) const { return get(k, 1, out, error); }
  bool setX(int k, Cell value, RunTimeError& error) { return set(k, 0, value, error); }
  bool setY(int k, Cell value, RunTimeError& error) { return set(k, 1, value, error); }

  // The place of table k as drawn (nothing as 0).
  bool point(int k, TablePoint& out, RunTimeError& error) const;

 private:
  bool get(int k, int axis, Cell& out, RunTimeError& error) const;
  bool set(int k, int axis, Cell value, RunTimeError& error);

  int count_ = 0;
  std::array<std::array<Cell, 2>, kMaxTables + 1> cells_{};
};

// Where the number label of a table at `table` stands: centred under the
// 840-twip picture, 10 twips below its 1290-twip height.
inline TablePoint labelPoint(TablePoint table) { return {table.x + 290, table.y + 1300}; }

// The automatic layout's place of table k (1..60): 15 to a row.
TablePoint autoLayoutPoint(int k);

enum class AutoLayoutEntry { Valid, NotNumber, OutOfRange };
// The number of tables typed for the automatic layout, rounded halves to even.
AutoLayoutEntry readAutoLayoutCount(std::string_view text, char decimalSign, int& count);
inline constexpr const char* kAutoLayoutNotNumber = "Indique el número de mesas a crear";
inline constexpr const char* kAutoLayoutOutOfRange = "El número de mesas a crear ha de estar comprendido entre 1 y 60";
inline constexpr const char* kTooManyTables = "No puede ubicar más de 60 mesas por salón";
inline constexpr const char* kTooManyTablesTitle = "Aviso al operador";

// The table that the mover's entry names: its value rounded halves to even,
// 0 to `tables`; none when the entry must go back to "0" (not a number, above
// the tables, or below 0, which no row of the model holds).
std::optional<int> readTableEntry(std::string_view text, char decimalSign, int tables);

enum class Arrow { Up, Down, Left, Right };
// The coordinate after one 100-twip press, none when the press is refused
// (the table would leave Y 11..7194 or X 40..14134). Only the new value is
// tested, so a table outside the limits can always come back.
std::optional<double> pressArrow(Arrow arrow, double coordinate);
inline bool movesX(Arrow arrow) { return arrow == Arrow::Left || arrow == Arrow::Right; }

}  // namespace roomplan
