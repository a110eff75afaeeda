#include <gtest/gtest.h>

#include <cstdlib>

#include "kitchenprint/core/TableSwap.h"
#include "kitchenprint/tests/ProgramaTest.h"
#include "kitchenprint/tests/PuntoDeVenta.h"
#include "platform/forms/MessageBox.h"
#include "platform/printing/PrinterList.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;
namespace fs = std::filesystem;
using testsupport::TestEnvironment;

namespace {

const std::string kTitulo = "       CAMBIO DE MESA A LAS 21:40",
                  kRegla(40, '-'), kOrigen = "<< ORIGEN  = 12 1", kDestino = ">> DESTINO = 3 2";

class TableSwapTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt1_ = env_.writeFile("spool/lpt1", "");
    env_.mapDevice("lpt1", lpt1_);
  }
  void TearDown() override { unsetenv(platform::printing::kFilePrintersVariable); }
  Centro avisado(int codigo) {
    Centro c;
    c.codigo = codigo;
    c.notificar = -1;
    return c;
  }

  TestEnvironment env_;
  fs::path lpt1_;
  PuntoDeVenta pv_{env_.programFolder()};
};

TEST_F(TableSwapTest, ANoticeOnAPortWithFeedsAndNothingElse) {
  Centro c = avisado(1);
  c.avancePrevio = 2;
  c.lineasAvance = 3;
  pv_.centro(c);
  Centro callado = avisado(2);
  callado.notificar = 0;
  callado.puerto = "C:\\CALLADO.TXT";
  pv_.centro(callado);
  Centro sinImprimir = avisado(3);
  sinImprimir.imprimir = 0;
  sinImprimir.puerto = "C:\\CALLADO.TXT";
  pv_.centro(sinImprimir);
  pv_.cambioMesa("2026-12-15 21:40:00", 12, 1, 3, 2);
  pv_.cambioMesa("2026-12-15 22:00:00", 5, 1, 6, 1);
  const std::string expected =
      "\r\n\r\n" + kTitulo + "\r\n" + kRegla + "\r\n" + kOrigen + "\r\n" + kDestino + "\r\n\r\n\r\n\r\n";
  for (int run = 0; run < 2; ++run) {  // the change stays and is announced again
    const Resultado r = ejecutarPrograma("TableSwap");
    ASSERT_EQ(r.exitCode, 0) << r.errores;
    EXPECT_EQ(TestEnvironment::readFile(lpt1_), expected);
  }
  EXPECT_FALSE(fs::exists(env_.driveC() / "CALLADO.TXT"));
  EXPECT_EQ(pv_.filas(pv_.transi(), "Transit_Notifica_TableSwap").size(), 2u);
}

TEST_F(TableSwapTest, SerialNoticeWithSequencesAndANullByte) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com1", pty.slavePath());
  Centro c = avisado(1);
  c.puerto = "COM1";
  c.dobleAltura = c.corte = -1;
  c.secuenciaCorte = {27, Value(), 109, 0, 0};
  c.lineasAvance = 1;
  pv_.centro(c);
  pv_.cambioMesa("2026-12-15 21:40:00", 12, 1, 3, 2);
  const Resultado r = ejecutarPrograma("TableSwap");
  ASSERT_EQ(r.exitCode, 0) << r.errores;
  const std::string expected = std::string("\x1b\x21\x10\0\0\n", 6) + kTitulo + "\n" + kRegla + "\n" + kOrigen + "\n" +
                               kDestino + "\n\n" + std::string("\x1b\x21\0\0\0\n", 6) +
                               std::string("\x1b\x6d\0\0\n", 5);
  EXPECT_EQ(pty.read(expected.size()), expected);
}

TEST_F(TableSwapTest, SystemPrinterByNumberAndANullTime) {
  env_.writeFile("printers/printers", "Barra\nCocina\n");
  setenv(platform::printing::kFilePrintersVariable, (env_.root() / "printers").c_str(), 1);
  Centro c = avisado(1);
  c.directa = 0;
  c.fuente = "Courier New";
  c.avancePrevio = 2;
  c.zumbador = -1;
  pv_.centro(c);
  pv_.ejecutar(pv_.datos(), "UPDATE [Centros de preparación] SET NumImpre=NULL");
  pv_.cambioMesa(Value(), 12, 1, 3, Value());
  const Resultado r = ejecutarPrograma("TableSwap");
  ASSERT_EQ(r.exitCode, 0) << r.errores;
  EXPECT_EQ(TestEnvironment::readFile(env_.root() / "printers" / "Barra.txt"),
            "document Barra\nfont Courier New|10|0\ntext 0 0|       CAMBIO DE MESA A LAS \ntext 0 230|" + kRegla +
                "\ntext 0 460|" + kOrigen + "\ntext 0 690|>> DESTINO = 3 \nend\n");
}

TEST_F(TableSwapTest, NoChangeNoPrintAndFailuresAreShown) {
  pv_.centro(avisado(1));
  fs::remove(pv_.datosFile());  // not needed when there is nothing to announce
  EXPECT_EQ(ejecutarTableSwap(), 0);
  EXPECT_EQ(TestEnvironment::readFile(lpt1_), "");

  pv_.cambioMesa("2026-12-15 21:40:00", 12, 1, 3, 2);
  std::vector<std::string> vistas;
  auto anterior = platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& r) {
    vistas.push_back(r.title + ": " + r.prompt);
    return int(platform::forms::vbOK);
  });
  EXPECT_EQ(ejecutarTableSwap(), 1);
  platform::forms::setAnswerer(anterior);
  ASSERT_EQ(vistas.size(), 1u);
  EXPECT_EQ(vistas[0].rfind("TableSwap: Error 3024,(", 0), 0u) << vistas[0];
}

}  // namespace
