#include "kitchenprint/core/ColumnValues.h"

namespace kitchenprint {

bool readInt16(const Recordset& rs, std::string_view column, int16_t& out, RunTimeError& error) {
  Value v;
  return rs.field(column, v, error) && v.toInt16(out, error);
}

namespace {

template <typename T>
bool readIntegerOrNull(const Recordset& rs, std::string_view column, T ifNull, T& out,
                       bool (Value::*convert)(T&, RunTimeError&) const, RunTimeError& error) {
  Value v;
  if (!rs.field(column, v, error)) return false;
  if (v.isNull()) {
    out = ifNull;
    return true;
  }
  return (v.*convert)(out, error);
}

}  // namespace

bool readInt16OrNull(const Recordset& rs, std::string_view column, int16_t ifNull, int16_t& out, RunTimeError& error) {
  return readIntegerOrNull(rs, column, ifNull, out, &Value::toInt16, error);
}

bool readInt32OrNull(const Recordset& rs, std::string_view column, int32_t ifNull, int32_t& out, RunTimeError& error) {
  return readIntegerOrNull(rs, column, ifNull, out, &Value::toInt32, error);
}

bool readDouble(const Recordset& rs, std::string_view column, double& out, RunTimeError& error) {
  Value v;
  return rs.field(column, v, error) && v.toDouble(out, error);
}

bool readText(const Recordset& rs, std::string_view column, std::string& out, RunTimeError& error) {
  Value v;
  return rs.field(column, v, error) && v.toText(out, error);
}

bool readTextOrNull(const Recordset& rs, std::string_view column, std::string& out, RunTimeError& error) {
  Value v;
  if (!rs.field(column, v, error)) return false;
  out = v.textOr("");
  return true;
}

bool readTimeOfDay(const Recordset& rs, std::string_view column, std::optional<TimeOfDay>& out, RunTimeError& error) {
  Value v;
  if (!rs.field(column, v, error)) return false;
  out.reset();
  if (v.isNull()) return true;
  int h = 0, m = 0, s = 0;
  if (!v.toTimeOfDay(h, m, s, error)) return false;
  out = TimeOfDay{h, m};
  return true;
}

bool readSequence(const Recordset& rs, std::string_view prefix, SecuenciaControl& out, RunTimeError& error) {
  std::array<std::optional<int>, 5> values;
  for (int i = 0; i < 5; ++i) {
    int16_t value = 0;
    Value v;
    if (!rs.field(std::string(prefix) + " " + std::to_string(i + 1), v, error)) return false;
    if (v.isNull()) continue;
    if (!v.toInt16(value, error)) return false;
    values[size_t(i)] = value;
  }
  return printchannel::buildSequence(values, out, error);
}

}  // namespace kitchenprint
