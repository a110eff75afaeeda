#pragma once
// Reading a record set's columns into typed values the way the kitchen
// programs read them: a Null where none is allowed is error 94, its text
// followed by the column's name, "Uso no válido de Null (columna Fuente)"; a
// value that does not fit its 16-bit integer is error 6.
#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "kitchenprint/core/TicketLayout.h"
#include "platform/jet/Recordset.h"
#include "printchannel/SecuenciaControl.h"

namespace kitchenprint {

using platform::errors::RunTimeError;
using platform::jet::Recordset;
using platform::jet::Value;
using printchannel::SecuenciaControl;

// A column by its name, or also by its position in one record set once found
// there (Recordset::fieldIndex): a reader of many rows finds its columns once.
struct Column {
  Column(std::string_view name) : name(name) {}
  Column(const char* name) : name(name) {}
  Column(std::string_view name, int index) : name(name), index(index) {}
  Column(std::string_view name, const Recordset& rs) : name(name), index(rs.fieldIndex(name)) {}

  std::string_view name;
  int index = -1;  // -1: looked up by name
};

// The current row's value of a column; nullptr with error 3265 when the set
// has no such column.
const Value* columnValue(const Recordset& rs, const Column& column, RunTimeError& error);

bool readInt16(const Recordset& rs, const Column& column, int16_t& out, RunTimeError& error);
bool readInt16OrNull(const Recordset& rs, const Column& column, int16_t ifNull, int16_t& out, RunTimeError& error);
bool readInt32OrNull(const Recordset& rs, const Column& column, int32_t ifNull, int32_t& out, RunTimeError& error);
bool readDouble(const Recordset& rs, const Column& column, double& out, RunTimeError& error);
bool readText(const Recordset& rs, const Column& column, std::string& out, RunTimeError& error);
bool readTextOrNull(const Recordset& rs, const Column& column, std::string& out, RunTimeError& error);
// Hours and minutes of a date-time column; nothing for Null.
bool readTimeOfDay(const Recordset& rs, const Column& column, std::optional<TimeOfDay>& out, RunTimeError& error);

// The five columns "<prefix> 1" to "<prefix> 5" of a sequence.
class SequenceColumns {
 public:
  explicit SequenceColumns(std::string_view prefix);
  // Found by position in `rs`.
  SequenceColumns(std::string_view prefix, const Recordset& rs);
  Column operator[](size_t i) const { return {names_[i], indexes_[i]}; }

 private:
  std::array<std::string, 5> names_;
  std::array<int, 5> indexes_{-1, -1, -1, -1, -1};
};

// A Null column adds no byte.
bool readSequence(const Recordset& rs, const SequenceColumns& columns, SecuenciaControl& out, RunTimeError& error);
inline bool readSequence(const Recordset& rs, std::string_view prefix, SecuenciaControl& out, RunTimeError& error) {
  return readSequence(rs, SequenceColumns(prefix), out, error);
}

}  // namespace kitchenprint
