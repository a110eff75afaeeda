#include <gtest/gtest.h>

#include "kitchenprint/core/DisenoTicket.h"

using namespace kitchenprint;

namespace {

const Disposicion A{false, false}, B{false, true}, C{true, false}, D{true, true};

TEST(DisenoTicket, DishLinesOfTheFourLayouts) {
  const std::string desc30 = "Ensalada templada de la casa X";  // 30 characters
  struct Case {
    Disposicion d;
    std::string unidades;
    std::string descripcion;
    std::string hora;
    int camarero;
    std::string expected;
  };
  const Case cases[] = {
      {A, textoUnidades(2, ','), desc30, "13:05", 7, "    2 Ensalada templada de la  13:05   7"},
      {B, textoUnidades(2, ','), desc30, "13:05", 7, "    2 Ensalada templada de la casa 13:05"},
      {C, textoUnidades(1.5, ','), "Café", textoHora(std::nullopt), 1234, "  1,5 Café                     234"},
      {D, textoUnidades(0, ','), "Ñoquis", "", 0, "      Ñoquis                      "},
      {A, textoUnidades(123456, ','), "Pan", textoHora(HoraMinutos{0, 7}), -5,
       "23456 Pan                      00:07  -5"},
  };
  for (const auto& c : cases) EXPECT_EQ(lineaPlato(c.d, c.unidades, c.descripcion, c.hora, c.camarero), c.expected);
}

TEST(DisenoTicket, HeadersSeparatorsAndHeadings) {
  struct Case {
    Disposicion d;
    std::string cabecera;
    std::string separador;
  };
  const Case cases[] = {
      {A, "Unid. Comanda                  Hora  Ca.", "===== ======================== ===== ==="},
      {B, "Unid. Comanda                      Hora", "===== ============================ ====="},
      {C, "Unid. Comanda                  Ca.", "===== ======================== ==="},
      {D, "Unid. Comanda", "===== ============================"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(cabeceraColumnas(c.d), c.cabecera);
    EXPECT_EQ(separador(c.d), c.separador);
  }
  EXPECT_EQ(lineaCurso(1), std::string(13, ' ') + "** PRIMEROS **");
  EXPECT_EQ(lineaCurso(6), std::string(14, ' ') + "** SEXTOS **");
  EXPECT_EQ(lineaSalonMesa(1, 12, 25, std::nullopt), "SALON: 1   MESA: 12");
  EXPECT_EQ(lineaSalonMesa(1, 12, 25, " "), "SALON:      MESA: 12");
  EXPECT_EQ(lineaSalonMesa(0, 12, 25, std::nullopt), "Pedido nº 25");
  EXPECT_EQ(lineaSalonMesa(3, 0, 0, "Terraza"), "");
  EXPECT_EQ(lineaComensales(4), "       4 Comensales");
  EXPECT_EQ(lineaCamarero(std::string(40, 'x')), "  CAM: " + std::string(33, 'x'));
}

}  // namespace
