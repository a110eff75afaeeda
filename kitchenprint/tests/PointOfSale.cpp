#include "kitchenprint/tests/PuntoDeVenta.h"

#include <gtest/gtest.h>

#include "standins/posdb/PosSchema.h"

namespace kitchenprint::testing {

namespace {

void secuencia(Fila& fila, const std::string& prefijo, const std::vector<Value>& valores) {
  for (size_t i = 0; i < 5; ++i) fila.emplace_back(prefijo + " " + std::to_string(i + 1), valores.at(i));
}

Fila columnasImpresora(const Centro& c) {
  Fila f = {{"Puerto impresora", c.puerto},
            {"Parametros serie", c.parametros},
            {"Nº líneas avance", c.lineasAvance},
            {"Corte automático", c.corte},
            {"Impresión directa al puerto", c.directa},
            {"Impresora", c.impresora},
            {"NumImpre", c.numImpre},
            {"Fuente", c.fuente},
            {"AvancePrevioAImpresion", c.avancePrevio}};
  secuencia(f, "Secuencia corte", c.secuenciaCorte);
  return f;
}

}  // namespace

PuntoDeVenta::PuntoDeVenta(const std::filesystem::path& carpeta) : carpeta_(carpeta) {
  platform::jet::RunTimeError error;
  EXPECT_TRUE(standins::posdb::createPosDatabases(carpeta, error)) << error.description;
  datos_ = platform::jet::DBEngine::openDatabase(datosFile(), error);
  transi_ = platform::jet::DBEngine::openDatabase(transiFile(), error);
  EXPECT_TRUE(datos_ && transi_) << error.description;
}

void PuntoDeVenta::ejecutar(platform::jet::Database& db, const std::string& sql, const std::vector<Value>& valores) {
  platform::jet::RunTimeError error;
  ASSERT_TRUE(db.execute(sql, valores, error)) << sql << ": " << error.description;
}

void PuntoDeVenta::insertar(platform::jet::Database& db, const std::string& tabla, const Fila& fila) {
  std::string nombres, marcas;
  std::vector<Value> valores;
  for (const auto& [columna, valor] : fila) {
    nombres += (nombres.empty() ? "[" : ", [") + columna + "]";
    marcas += marcas.empty() ? "?" : ", ?";
    valores.push_back(valor);
  }
  ejecutar(db, "INSERT INTO [" + tabla + "] (" + nombres + ") VALUES (" + marcas + ")", valores);
}

void PuntoDeVenta::centro(const Centro& c) {
  centros_[c.codigo] = c;
  Fila f = columnasImpresora(c);
  f.insert(f.end(), {{"Código", c.codigo},
                     {"Descripción", c.descripcion},
                     {"RepetirEnCentro", c.repetir[0]},
                     {"RepetirEnCentro2", c.repetir[1]},
                     {"RepetirEnCentro3", c.repetir[2]},
                     {"DobleAltura", c.dobleAltura},
                     {"AperturaZumbador", c.zumbador},
                     {"Imprimir", c.imprimir},
                     {"NotificarCambiosMesa", c.notificar}});
  secuencia(f, "Secuencia DobleAltura", c.secuenciaDobleAltura);
  secuencia(f, "Secuencia DesactivaDobleAltura", c.secuenciaDesactiva);
  secuencia(f, "Secuencia AperturaZumbador", c.secuenciaZumbador);
  insertar(*datos_, "Centros de preparación", f);
}

void PuntoDeVenta::linea(const Linea& l, bool enTrabajo) {
  const auto it = centros_.find(l.centro);
  Fila f = it != centros_.end() ? columnasImpresora(it->second) : columnasImpresora(Centro{});
  f.insert(f.end(), {{"Centro", l.centro},
                     {"Salón", l.salon},
                     {"Mesa", l.mesa},
                     {"Plato", l.plato},
                     {"Descripción centro", it != centros_.end() ? it->second.descripcion : "Sin centro"},
                     {"Descripción plato", l.descripcion},
                     {"Unidades", l.unidades},
                     {"Camarero", l.camarero},
                     {"Hora", l.hora},
                     {"Orden servicio", l.orden},
                     {"Comensales", l.comensales}});
  insertar(enTrabajo ? *transi_ : *datos_, enTrabajo ? "TransiComancenpre" : "Comancenpre", f);
}

void PuntoDeVenta::configuracion(int omitirHora, int nomSalon, int nombreCamarero) {
  ejecutar(*datos_, "DELETE FROM [Datos configuración]");
  insertar(*datos_, "Datos configuración",
           {{"Empresa", 1},
            {"OmitirHoraCenPre", omitirHora},
            {"NomSalonEnKOTPRINT", nomSalon},
            {"ImprimirNombreCamareroEnCentros", nombreCamarero}});
}

void PuntoDeVenta::camarero(int codigo, const Value& nombre) {
  insertar(*datos_, "Camareros", {{"Código", codigo}, {"Nombre", nombre}});
}

void PuntoDeVenta::salon(int codigo, const Value& descripcion) {
  insertar(*datos_, "Salones", {{"Salón", codigo}, {"Descripción", descripcion}});
}

void PuntoDeVenta::cambioMesa(const Value& hora, const Value& mesaOrigen, const Value& salonOrigen,
                              const Value& mesaDestino, const Value& salonDestino) {
  insertar(*transi_, "Transit_Notifica_TableSwap",
           {{"Hora", hora},
            {"MesaOrigen", mesaOrigen},
            {"SalonOrigen", salonOrigen},
            {"MesaDestino", mesaDestino},
            {"SalonDestino", salonDestino}});
}

std::vector<std::map<std::string, Value>> PuntoDeVenta::filas(platform::jet::Database& db, const std::string& sql) {
  std::vector<std::map<std::string, Value>> out;
  platform::jet::RunTimeError error;
  auto rs = db.openRecordset(sql, error);
  EXPECT_TRUE(rs) << sql << ": " << error.description;
  if (!rs) return out;
  for (; !rs->eof(); rs->moveNext(error)) {
    auto& fila = out.emplace_back();
    for (const auto& nombre : rs->fieldNames()) rs->field(nombre, fila[nombre], error);
  }
  return out;
}

}  // namespace kitchenprint::testing
