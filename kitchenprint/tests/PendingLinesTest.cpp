#include <gtest/gtest.h>

#include "kitchenprint/core/TrasladoComandas.h"
#include "kitchenprint/tests/PuntoDeVenta.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;

using platform::errors::RunTimeError;

namespace {

// Centres of the work-table rows a move makes from one line of centre 1.
std::vector<int64_t> centrosTrasMover(const std::function<void(PuntoDeVenta&)>& preparar) {
  testsupport::TestEnvironment env;
  PuntoDeVenta pv(env.programFolder());
  preparar(pv);
  pv.linea(Linea{});
  RunTimeError error;
  auto comancenpre = pv.datos().openRecordset("SELECT * FROM Comancenpre ORDER BY Centro", error);
  auto trabajo = pv.transi().openRecordset("SELECT * FROM TransiComancenpre", error);
  EXPECT_TRUE(trasladarComandas(*comancenpre, *trabajo, pv.datos(), error)) << error.description;
  EXPECT_TRUE(pv.filas(pv.datos(), "Comancenpre").empty());
  std::vector<int64_t> centros;
  for (auto& fila : pv.filas(pv.transi(), "SELECT * FROM TransiComancenpre ORDER BY [Nº registro]"))
    centros.push_back(std::get<int64_t>(fila["Centro"].data()));
  return centros;
}

Centro centro(int codigo, Value r1 = {}, Value r2 = {}, Value r3 = {}) {
  Centro c;
  c.codigo = codigo;
  c.descripcion = "Centro " + std::to_string(codigo);
  c.repetir[0] = r1;
  c.repetir[1] = r2;
  c.repetir[2] = r3;
  return c;
}

TEST(TrasladoComandas, RepetitionColumns) {
  struct Case {
    const char* name;
    std::vector<Centro> centros;
    std::vector<int64_t> expected;
  };
  const Case cases[] = {
      {"sin repetición", {centro(1, Value(), "")}, {1}},
      {"texto que se lee 7", {centro(1, " 7 "), centro(7)}, {1, 7}},
      {"una palabra", {centro(1, "siete"), centro(7)}, {1}},
      {"código sin centro, el tercero sí", {centro(1, Value(), 9, 2), centro(2)}, {1, 2}},
      {"un solo nivel", {centro(1, 2), centro(2, 3), centro(3)}, {1, 2}},
      {"el propio centro y repetidos", {centro(1, 1, 2, 2), centro(2)}, {1, 1, 2, 2}},
      {"línea sin centro", {centro(5, 1)}, {1}},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(centrosTrasMover([&](PuntoDeVenta& pv) {
                for (const auto& x : c.centros) pv.centro(x);
              }),
              c.expected)
        << c.name;
  }
}

TEST(TrasladoComandas, ACopyTakesTheTargetsPrinterAndTheLinesOrder) {
  testsupport::TestEnvironment env;
  PuntoDeVenta pv(env.programFolder());
  Centro uno = centro(1, 2);
  Centro dos = centro(2);
  dos.puerto = "C:\\BARRA.TXT";
  dos.secuenciaCorte = {27, Value(), 109, 0, 0};
  pv.centro(uno);
  pv.centro(dos);
  Linea l;
  l.descripcion = "Café solo";
  l.orden = 3;
  l.comensales = 4;
  pv.linea(l);
  RunTimeError error;
  auto comancenpre = pv.datos().openRecordset("Comancenpre", error);
  auto trabajo = pv.transi().openRecordset("TransiComancenpre", error);
  ASSERT_TRUE(trasladarComandas(*comancenpre, *trabajo, pv.datos(), error)) << error.description;
  auto filas = pv.filas(pv.transi(), "SELECT * FROM TransiComancenpre ORDER BY [Nº registro]");
  ASSERT_EQ(filas.size(), 2u);
  auto& copia = filas[1];
  EXPECT_EQ(copia["Descripción centro"], Value("Centro 2"));
  EXPECT_EQ(copia["Puerto impresora"], Value("C:\\BARRA.TXT"));
  EXPECT_TRUE(copia["Secuencia corte 2"].isNull());
  EXPECT_EQ(copia["Secuencia corte 3"], Value(109));
  EXPECT_EQ(copia["Descripción plato"], Value("Café solo"));
  EXPECT_EQ(copia["Orden servicio"], Value(3));
  EXPECT_EQ(copia["Comensales"], Value(4));
  EXPECT_EQ(copia["Hora"], Value("2026-12-15 13:05:00"));
  EXPECT_EQ(filas[0]["Puerto impresora"], Value("LPT1"));
}

}  // namespace
