/*
 * Turns fields of a record set's current row into typed values. Each reader gets its field through
 * columnValue and then applies its own rule for Null: an error, a fallback value, or nothing at
 * all. Failures come back as false with `error` filled in, so callers can chain reads in one
 * condition. SequenceColumns holds five column names, with their positions if found beforehand,
 * and readSequence collects their values for buildSequence.
 */
#include "kitchenprint/core/ColumnValues.h"

#include "platform/jet/JetErrors.h"

namespace kitchenprint {

const Value* columnValue(const Recordset& rs, const Column& column, RunTimeError& error) {
  // Position 0 is a valid column. A negative one falls back to the name, so a Column built from a
  // record set that lacks it still ends in the error below.
  const int index = column.index >= 0 ? column.index : rs.fieldIndex(column.name);
  if (index < 0) {
    error = platform::jet::jetError(platform::jet::jeterrors::kItemNotFound, std::string(column.name));
    return nullptr;
  }
  return rs.field(index, error);
}

namespace {

// A Null where a value must be says which column holds it: the set-up of a
// centre or a line can then be mended where it lacks something.
bool nameNullColumn(bool read, const Column& column, RunTimeError& error) {
  // Other conversion errors, such as an overflow, keep their text; `read` is passed through so
  // that callers can wrap the conversion in one expression.
  if (!read && error.number == platform::errors::kInvalidUseOfNull)
    error.description += " (columna " + std::string(column.name) + ")";
  return read;
}

}  // namespace

bool readInt16(const Recordset& rs, const Column& column, int16_t& out, RunTimeError& error) {
  const Value* v = columnValue(rs, column, error);
  return v && nameNullColumn(v->toInt16(out, error), column, error);
}

namespace {

// `convert` is the Value member that fits T, so one body serves both integer widths. Null is
// settled before it is called.
template <typename T>
bool readIntegerOrNull(const Recordset& rs, const Column& column, T ifNull, T& out,
                       bool (Value::*convert)(T&, RunTimeError&) const, RunTimeError& error) {
  const Value* v = columnValue(rs, column, error);
  if (!v) return false;
  if (v->isNull()) {
    out = ifNull;
    return true;
  }
  return (v->*convert)(out, error);
}

}  // namespace

bool readInt16OrNull(const Recordset& rs, const Column& column, int16_t ifNull, int16_t& out, RunTimeError& error) {
  return readIntegerOrNull(rs, column, ifNull, out, &Value::toInt16, error);
}

bool readInt32OrNull(const Recordset& rs, const Column& column, int32_t ifNull, int32_t& out, RunTimeError& error) {
  return readIntegerOrNull(rs, column, ifNull, out, &Value::toInt32, error);
}

bool readDouble(const Recordset& rs, const Column& column, double& out, RunTimeError& error) {
  const Value* v = columnValue(rs, column, error);
  return v && nameNullColumn(v->toDouble(out, error), column, error);
}

bool readText(const Recordset& rs, const Column& column, std::string& out, RunTimeError& error) {
  const Value* v = columnValue(rs, column, error);
  return v && nameNullColumn(v->toText(out, error), column, error);
}

bool readTextOrNull(const Recordset& rs, const Column& column, std::string& out, RunTimeError& error) {
  const Value* v = columnValue(rs, column, error);
  if (!v) return false;
  out = v->textOr("");
  return true;
}

bool readTimeOfDay(const Recordset& rs, const Column& column, std::optional<TimeOfDay>& out, RunTimeError& error) {
  const Value* v = columnValue(rs, column, error);
  if (!v) return false;
  // Cleared first, so that neither a Null nor a failed conversion leaves the time of an earlier
  // row.
  out.reset();
  if (v->isNull()) return true;
  int h = 0, m = 0, s = 0;
  if (!v->toTimeOfDay(h, m, s, error)) return false;
  // The seconds are dropped: 13:45:59 gives 13:45.
  out = TimeOfDay{h, m};
  return true;
}

SequenceColumns::SequenceColumns(std::string_view prefix) {
  for (size_t i = 0; i < names_.size(); ++i) names_[i] = std::string(prefix) + " " + std::to_string(i + 1);
}

SequenceColumns::SequenceColumns(std::string_view prefix, const Recordset& rs) : SequenceColumns(prefix) {
  // The delegated constructor has already filled the names searched for here.
  for (size_t i = 0; i < names_.size(); ++i) indexes_[i] = rs.fieldIndex(names_[i]);
}

bool readSequence(const Recordset& rs, const SequenceColumns& columns, SecuenciaControl& out, RunTimeError& error) {
  std::array<std::optional<int>, 5> values;
  for (size_t i = 0; i < values.size(); ++i) {
    const Value* v = columnValue(rs, columns[i], error);
    if (!v) return false;
    // The slot stays empty and later values keep their places: columns 27, Null, 105, Null, Null
    // reach buildSequence as 27, nothing, 105, nothing, nothing.
    if (v->isNull()) continue;
    int16_t value = 0;
    if (!v->toInt16(value, error)) return false;
    values[i] = value;
  }
  return printchannel::buildSequence(values, out, error);
}

}  // namespace kitchenprint
