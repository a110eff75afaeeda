#include "kitchenprint/core/Campos.h"

namespace kitchenprint {

bool entero16(const Recordset& rs, std::string_view nombre, int16_t& out, RunTimeError& error) {
  Value v;
  return rs.field(nombre, v, error) && v.toInt16(out, error);
}

namespace {

template <typename T>
bool enteroONulo(const Recordset& rs, std::string_view nombre, T siNulo, T& out,
                 bool (Value::*convertir)(T&, RunTimeError&) const, RunTimeError& error) {
  Value v;
  if (!rs.field(nombre, v, error)) return false;
  if (v.isNull()) {
    out = siNulo;
    return true;
  }
  return (v.*convertir)(out, error);
}

}  // namespace

bool entero16ONulo(const Recordset& rs, std::string_view nombre, int16_t siNulo, int16_t& out, RunTimeError& error) {
  return enteroONulo(rs, nombre, siNulo, out, &Value::toInt16, error);
}

bool entero32ONulo(const Recordset& rs, std::string_view nombre, int32_t siNulo, int32_t& out, RunTimeError& error) {
  return enteroONulo(rs, nombre, siNulo, out, &Value::toInt32, error);
}

bool real(const Recordset& rs, std::string_view nombre, double& out, RunTimeError& error) {
  Value v;
  return rs.field(nombre, v, error) && v.toDouble(out, error);
}

bool texto(const Recordset& rs, std::string_view nombre, std::string& out, RunTimeError& error) {
  Value v;
  return rs.field(nombre, v, error) && v.toText(out, error);
}

bool textoONulo(const Recordset& rs, std::string_view nombre, std::string& out, RunTimeError& error) {
  Value v;
  if (!rs.field(nombre, v, error)) return false;
  out = v.textOr("");
  return true;
}

bool horaMinutos(const Recordset& rs, std::string_view nombre, std::optional<HoraMinutos>& out, RunTimeError& error) {
  Value v;
  if (!rs.field(nombre, v, error)) return false;
  out.reset();
  if (v.isNull()) return true;
  int h = 0, m = 0, s = 0;
  if (!v.toTimeOfDay(h, m, s, error)) return false;
  out = HoraMinutos{h, m};
  return true;
}

bool secuencia(const Recordset& rs, std::string_view prefijo, SecuenciaControl& out, RunTimeError& error) {
  std::array<std::optional<int>, 5> valores;
  for (int i = 0; i < 5; ++i) {
    int16_t valor = 0;
    Value v;
    if (!rs.field(std::string(prefijo) + " " + std::to_string(i + 1), v, error)) return false;
    if (v.isNull()) continue;
    if (!v.toInt16(valor, error)) return false;
    valores[size_t(i)] = valor;
  }
  return construirSecuencia(valores, out, error);
}

}  // namespace kitchenprint
