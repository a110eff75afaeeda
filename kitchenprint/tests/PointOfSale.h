#pragma once
// A point-of-sale folder for the kitchen programs' tests: PXDatos.MDB and
// PXTransi.MDB with the tables and columns the programs read (the
// point-of-sale program owns them; the programs never create tables), and
// helpers to fill and read them.
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/jet/Database.h"

namespace kitchenprint::testing {

using platform::jet::Value;
using Fila = std::vector<std::pair<std::string, Value>>;

struct Centro {
  int codigo = 1;
  std::string descripcion = "Cocina";
  std::string puerto = "LPT1";
  std::string parametros = "9600,n,8,1";
  int lineasAvance = 0;
  int corte = 0;
  std::vector<Value> secuenciaCorte = {27, 109, 0, 0, 0};
  int directa = -1;
  std::string impresora;
  int numImpre = 0;
  std::string fuente = "Arial";
  int avancePrevio = 0;
  Value repetir[3];
  int dobleAltura = 0, zumbador = 0;
  std::vector<Value> secuenciaDobleAltura = {27, 33, 16, 0, 0};
  std::vector<Value> secuenciaDesactiva = {27, 33, 0, 0, 0};
  std::vector<Value> secuenciaZumbador = {27, 66, 3, 2, 0};
  int imprimir = -1, notificar = 0;
};

struct Linea {
  int centro = 1, salon = 1, mesa = 12, plato = 100;
  std::string descripcion = "Ensalada";
  double unidades = 1;
  int camarero = 7;
  Value hora = "2026-12-15 13:05:00";
  int orden = 0;
  Value comensales;
};

class PuntoDeVenta {
 public:
  explicit PuntoDeVenta(const std::filesystem::path& carpeta);

  std::filesystem::path datosFile() const { return carpeta_ / "PXDatos.MDB"; }
  std::filesystem::path transiFile() const { return carpeta_ / "PXTransi.MDB"; }

  void centro(const Centro& c);
  // A pending line as the point-of-sale program writes it: the centre's
  // printer columns copied into it. `enTrabajo`: into the work table instead.
  void linea(const Linea& l, bool enTrabajo = false);
  void configuracion(int omitirHora, int nomSalon, int nombreCamarero);
  void camarero(int codigo, const Value& nombre);
  void salon(int codigo, const Value& descripcion);
  void cambioMesa(const Value& hora, const Value& mesaOrigen, const Value& salonOrigen, const Value& mesaDestino,
                  const Value& salonDestino);

  void insertar(platform::jet::Database& db, const std::string& tabla, const Fila& fila);
  void ejecutar(platform::jet::Database& db, const std::string& sql, const std::vector<Value>& valores = {});
  // One map per row, by column name.
  std::vector<std::map<std::string, Value>> filas(platform::jet::Database& db, const std::string& sql);

  platform::jet::Database& datos() { return *datos_; }
  platform::jet::Database& transi() { return *transi_; }

 private:
  std::filesystem::path carpeta_;
  std::unique_ptr<platform::jet::Database> datos_, transi_;
  std::map<int, Centro> centros_;
};

}  // namespace kitchenprint::testing
