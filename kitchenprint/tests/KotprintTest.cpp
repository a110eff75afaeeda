#include <gtest/gtest.h>

#include <cstdlib>

#include "kitchenprint/core/Kotprint.h"
#include "kitchenprint/tests/ProgramaTest.h"
#include "kitchenprint/tests/PuntoDeVenta.h"
#include "platform/forms/BlockingSleep.h"
#include "platform/forms/MessageBox.h"
#include "platform/printing/PrinterList.h"
#include "testsupport/PseudoTerminal.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;
namespace fs = std::filesystem;
using testsupport::TestEnvironment;

namespace {

std::string crlf(std::initializer_list<std::string> lines) {
  std::string out;
  for (const auto& l : lines) out += l + "\r\n";
  return out;
}
std::string sp(size_t n) { return std::string(n, ' '); }

const std::string kOn("\x1b\x21\x10\0\0", 5), kOff("\x1b\x21\0\0\0", 5), kBuzzer("\x1b\x42\x03\x02\0", 5),
    kCut("\x1b\x6d\0\0\0", 5);
const std::string kHeaderA = "Unid. Comanda" + sp(18) + "Hora  Ca.",
                  kRuleA = "===== " + std::string(24, '=') + " ===== ===";

class KotprintTest : public ::testing::Test {
 protected:
  void SetUp() override {
    lpt1_ = env_.writeFile("spool/lpt1", "");
    env_.mapDevice("lpt1", lpt1_);
  }
  void TearDown() override {
    unsetenv(platform::printing::kFilePrintersVariable);
    platform::forms::setSleepHandler({});
  }
  std::string lpt1() { return TestEnvironment::readFile(lpt1_); }
  size_t pendientes() { return pv_.filas(pv_.datos(), "Comancenpre").size(); }
  size_t enTrabajo() { return pv_.filas(pv_.transi(), "TransiComancenpre").size(); }

  TestEnvironment env_;
  fs::path lpt1_;
  PuntoDeVenta pv_{env_.programFolder()};
};

// ---- the real program, one case per layout and channel ----

struct Caso {
  const char* nombre;
  std::function<void(PuntoDeVenta&, TestEnvironment&)> preparar;
  QStringList argumentos;
  std::vector<std::pair<fs::path, std::string>> esperado;  // file under the test root -> bytes
};

TEST_F(KotprintTest, TicketsReachTheirPortsByteForByte) {
  const std::string desc = "Ensalada templada de atún y tomate";  // cut at 24 characters
  const std::vector<Caso> casos = {
      {"variante A: doble altura, zumbador, avances y corte",
       [&](PuntoDeVenta& pv, TestEnvironment&) {
         Centro c;
         c.dobleAltura = c.zumbador = c.corte = -1;
         c.lineasAvance = 2;
         c.avancePrevio = 1;
         pv.centro(c);
         Linea l;
         l.descripcion = desc;
         l.unidades = 2;
         pv.linea(l);
       },
       {},
       {{"spool/lpt1", kOn + "\r\n" + kBuzzer + "\r\n" +
                           crlf({"   ", "   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA,
                                 "    2 Ensalada templada de at\xfa 13:05   7", "   ", "   "}) +
                           kCut + "\r\n" + kOff + "\r\n"}}},
      {"variante B: nombres de camarero, comensales, cursos y dos bloques",
       [](PuntoDeVenta& pv, TestEnvironment&) {
         pv.configuracion(0, 0, -1);
         pv.centro(Centro{});
         pv.camarero(7, "Ana María Fernández de la Peña y Gómez-Rodríguez");
         pv.camarero(8, Value());
         Linea l;
         l.descripcion = "Sopa";
         l.orden = 1;
         l.comensales = 4;
         pv.linea(l);
         l.descripcion = "Pan";
         l.camarero = 8;
         l.hora = Value();
         pv.linea(l);
         l.descripcion = "Vino";
         l.orden = 2;
         pv.linea(l);
       },
       {},
       {{"spool/lpt1", crlf({"   ",
                             "SALON: 1   MESA: 12",
                             "       4 Comensales",
                             "  CAM: Ana Mar\xed"
                             "a Fern\xe1"
                             "ndez de la Pe\xf1"
                             "a y ",
                             "",
                             "Unid. Comanda" + sp(22) + "Hora",
                             "===== " + std::string(28, '=') + " =====",
                             sp(13) + "** PRIMEROS **",
                             "    1 Sopa" + sp(24) + " 13:05",
                             "   ",
                             "SALON: 1   MESA: 12",
                             "       4 Comensales",
                             "  CAM: ",
                             "",
                             "Unid. Comanda" + sp(22) + "Hora",
                             "===== " + std::string(28, '=') + " =====",
                             sp(13) + "** PRIMEROS **",
                             "    1 Pan" + sp(25) + " " + sp(5),
                             sp(13) + "** SEGUNDOS **",
                             "    1 Vino" + sp(24) + " " + sp(5)})}}},
      {"variante C: sin hora, unidades con decimales, pedido sin mesa",
       [](PuntoDeVenta& pv, TestEnvironment&) {
         pv.configuracion(-1, 0, 0);
         pv.centro(Centro{});
         Linea l;
         l.mesa = 0;
         l.unidades = 1.5;
         l.camarero = 1234;
         l.descripcion = "Caña";
         l.orden = 6;
         pv.linea(l);
       },
       {"25"},
       {{"spool/lpt1", crlf({"   ", "Pedido n\xba 25", "Unid. Comanda" + sp(18) + "Ca.",
                             "===== " + std::string(24, '=') + " ===", sp(14) + "** SEXTOS **",
                             "  1,5 Ca\xf1"
                             "a" +
                                 sp(20) + " 234"})}}},
      {"variante D: salón por nombre, y el que falta",
       [](PuntoDeVenta& pv, TestEnvironment&) {
         pv.configuracion(-1, -1, 1);
         pv.centro(Centro{});
         pv.salon(1, "Terraza");
         Linea l;
         l.descripcion = "Tarta";
         pv.linea(l);
         l.salon = 2;
         pv.linea(l);
       },
       {"0"},
       {{"spool/lpt1",
         crlf({"   ", "SALON: Terraza    MESA: 12", "  CAM: ", "", "Unid. Comanda", "===== " + std::string(28, '='),
               "    1 Tarta" + sp(23), "   ", "SALON:      MESA: 12", "  CAM: ", "", "Unid. Comanda",
               "===== " + std::string(28, '='), "    1 Tarta" + sp(23)})}}},
      {"repetición a otro centro, con un Null en su corte, y líneas que quedaron en la tabla de trabajo",
       [](PuntoDeVenta& pv, TestEnvironment&) {
         Centro cocina;
         cocina.repetir[0] = "2";
         pv.centro(cocina);
         Centro barra;
         barra.codigo = 2;
         barra.descripcion = "Barra";
         barra.puerto = "C:\\BARRA.TXT";
         barra.corte = -1;
         barra.secuenciaCorte = {27, Value(), 109, 0, 0};
         pv.centro(barra);
         Linea l;
         l.descripcion = "Entrecot";
         l.mesa = 5;
         pv.linea(l, true);  // from a run that stopped before printing it
         l.descripcion = "Flan";
         l.mesa = 12;
         pv.linea(l);
       },
       {},
       {{"spool/lpt1", crlf({"   ", "SALON: 1   MESA: 5", kHeaderA, kRuleA, "    1 Entrecot" + sp(16) + " 13:05   7",
                             "   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Flan" + sp(20) + " 13:05   7"})},
        {"drive_c/BARRA.TXT",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Flan" + sp(20) + " 13:05   7"}) +
             std::string("\x1b\x6d\0\0\r\n", 6)}}},
      {"archivo de puerto del centro",
       [](PuntoDeVenta& pv, TestEnvironment& env) {
         pv.centro(Centro{});
         env.writeFile("program/COCINA", "C:\\COMANDAS.TXT\r\nLPT1\r\n");
         pv.linea(Linea{});
       },
       {},
       {{"spool/lpt1", ""},
        {"drive_c/COMANDAS.TXT",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"})}}},
      {"un archivo de puerto fuera de la carpeta no cuenta",
       [](PuntoDeVenta& pv, TestEnvironment& env) {
         Centro c;
         c.descripcion = "../fuera";
         pv.centro(c);
         env.writeFile("fuera", "C:\\FUERA.TXT\r\n");
         pv.linea(Linea{});
       },
       {},
       {{"spool/lpt1",
         crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"})}}},
      {"camareros y salones de la carpeta del servidor",
       [](PuntoDeVenta& pv, TestEnvironment& env) {
         pv.configuracion(0, -1, -1);
         pv.centro(Centro{});
         pv.camarero(7, "Local");
         pv.salon(1, "Local");
         fs::create_directories(env.driveC() / "Servidor");
         PuntoDeVenta servidor(env.driveC() / "Servidor");
         servidor.camarero(7, "Marta");
         servidor.salon(1, "Comedor");
         env.writeFile("program/RutaServidor", "  \"C:\\SERVIDOR\\\",2026\r\n");
         pv.linea(Linea{});
       },
       {},
       {{"spool/lpt1", crlf({"   ", "SALON: Comedor    MESA: 12", "  CAM: Marta", "", "Unid. Comanda" + sp(22) + "Hora",
                             "===== " + std::string(28, '=') + " =====", "    1 Ensalada" + sp(20) + " 13:05"})}}},
  };
  for (const auto& caso : casos) {
    SCOPED_TRACE(caso.nombre);
    TestEnvironment env;
    const fs::path lpt1 = env.writeFile("spool/lpt1", "");
    env.mapDevice("lpt1", lpt1);
    PuntoDeVenta pv(env.programFolder());
    caso.preparar(pv, env);
    const Resultado r = ejecutarPrograma("KOTPRINT", caso.argumentos);
    ASSERT_EQ(r.exitCode, 0) << r.errores;
    for (const auto& [archivo, bytes] : caso.esperado)
      EXPECT_EQ(TestEnvironment::readFile(env.root() / archivo), bytes) << archivo;
    EXPECT_TRUE(pv.filas(pv.datos(), "Comancenpre").empty());
    EXPECT_TRUE(pv.filas(pv.transi(), "TransiComancenpre").empty());
  }
}

TEST_F(KotprintTest, SerialPortTicketEndsLinesWithLineFeeds) {
  testsupport::PseudoTerminal pty;
  env_.mapDevice("com12", pty.slavePath());
  Centro c;
  c.puerto = "COM12";
  c.dobleAltura = c.corte = -1;
  c.lineasAvance = 1;
  pv_.centro(c);
  pv_.linea(Linea{});
  const Resultado r = ejecutarPrograma("KOTPRINT");
  ASSERT_EQ(r.exitCode, 0) << r.errores;
  const std::string expected = kOn + "\n" + "   \nSALON: 1   MESA: 12\n" + kHeaderA + "\n" + kRuleA + "\n" +
                               "    1 Ensalada" + sp(16) + " 13:05   7\n   \n" + kCut + kOff + "\n";
  EXPECT_EQ(pty.read(expected.size()), expected);
  EXPECT_EQ(enTrabajo(), 0u);
}

TEST_F(KotprintTest, SystemPrinterTicketGoesToTheFilePrinter) {
  env_.writeFile("printers/printers", "Barra\nCocina\n");
  setenv(platform::printing::kFilePrintersVariable, (env_.root() / "printers").c_str(), 1);
  Centro c;
  c.puerto = "";
  c.directa = 0;
  c.impresora = "Cocina";
  c.fuente = "Courier New";
  c.lineasAvance = 2;
  c.dobleAltura = c.corte = -1;  // no sequences go to a system printer
  pv_.centro(c);
  pv_.linea(Linea{});
  const Resultado r = ejecutarPrograma("KOTPRINT");
  ASSERT_EQ(r.exitCode, 0) << r.errores;
  EXPECT_EQ(TestEnvironment::readFile(env_.root() / "printers" / "Cocina.txt"),
            "document Cocina\nfont Courier New|10|0\ntext 0 0|   \ntext 0 230|SALON: 1   MESA: 12\n"
            "text 0 460|" +
                kHeaderA + "\ntext 0 690|" + kRuleA + "\ntext 0 920|    1 Ensalada" + sp(16) +
                " 13:05   7\ntext 0 1150|   \ntext 0 1380|   \nend\n");
  EXPECT_FALSE(fs::exists(env_.root() / "printers" / "Barra.txt"));
  EXPECT_EQ(enTrabajo(), 0u);
}

// ---- errors, in process so that the test answers the message boxes ----

struct Cajas {
  std::vector<platform::forms::MessageBoxRequest> vistas;
  std::function<void()> alResponder;
  platform::forms::Answerer anterior;
  Cajas() {
    anterior = platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& r) {
      vistas.push_back(r);
      if (alResponder) alResponder();
      return int(platform::forms::vbOK);
    });
  }
  ~Cajas() { platform::forms::setAnswerer(anterior); }
};

TEST_F(KotprintTest, APrinterThatIsOffIsReportedAndTriedAgain) {
  fs::create_directories(env_.root() / "apagada");
  env_.mapDevice("lpt1", env_.root() / "apagada");
  pv_.centro(Centro{});
  pv_.linea(Linea{});
  Cajas cajas;
  cajas.alResponder = [&] {
    if (cajas.vistas.size() == 2) env_.mapDevice("lpt1", lpt1_);  // switched on after the second box
  };
  EXPECT_EQ(ejecutarKotprint(""), 0);
  ASSERT_EQ(cajas.vistas.size(), 2u);
  EXPECT_EQ(cajas.vistas[0].prompt, "Impresora Cocina desconectada ó sin papel");
  EXPECT_EQ(cajas.vistas[0].title, "KOTPRINT");
  EXPECT_EQ(lpt1(), crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"}));
  EXPECT_EQ(enTrabajo(), 0u);
}

TEST_F(KotprintTest, APortThatIsNotThereIsRetriedTenTimesInARun) {
  fs::remove(env_.dosDevices() / "lpt1");
  pv_.centro(Centro{});
  pv_.linea(Linea{});
  std::vector<uint32_t> esperas;
  platform::forms::setSleepHandler([&](uint32_t ms) { esperas.push_back(ms); });
  Cajas cajas;
  EXPECT_EQ(ejecutarKotprint(""), 1);
  EXPECT_EQ(esperas, std::vector<uint32_t>(10, 250));
  ASSERT_EQ(cajas.vistas.size(), 1u);
  EXPECT_EQ(cajas.vistas[0].prompt.rfind("Error 53,(", 0), 0u) << cajas.vistas[0].prompt;
  EXPECT_EQ(cajas.vistas[0].prompt.back(), ')');
  // The line has left Comancenpre and waits, unprinted, in the work table.
  EXPECT_EQ(pendientes(), 0u);
  EXPECT_EQ(enTrabajo(), 1u);

  // The next run finds the port on its third try and prints it.
  esperas.clear();
  platform::forms::setSleepHandler([&](uint32_t ms) {
    esperas.push_back(ms);
    if (esperas.size() == 2) env_.mapDevice("lpt1", lpt1_);
  });
  EXPECT_EQ(ejecutarKotprint(""), 0);
  EXPECT_EQ(esperas.size(), 2u);
  EXPECT_EQ(cajas.vistas.size(), 1u);
  EXPECT_EQ(lpt1(), crlf({"   ", "SALON: 1   MESA: 12", kHeaderA, kRuleA, "    1 Ensalada" + sp(16) + " 13:05   7"}));
  EXPECT_EQ(enTrabajo(), 0u);
}

TEST_F(KotprintTest, LinesWithNowhereToGoStayAndAreReported) {
  Centro c;
  c.puerto = "Impresora de cocina";  // neither port kind, and direct printing
  pv_.centro(c);
  pv_.linea(Linea{});
  pv_.linea(Linea{});
  Cajas cajas;
  EXPECT_EQ(ejecutarKotprint(""), 0);
  ASSERT_EQ(cajas.vistas.size(), 1u);
  EXPECT_EQ(cajas.vistas[0].prompt, "No hay impresora para el centro Cocina: sus comandas quedan pendientes");
  EXPECT_EQ(pendientes(), 0u);
  EXPECT_EQ(enTrabajo(), 2u);
}

TEST_F(KotprintTest, BadStartsEndWithTheGeneralMessage) {
  pv_.centro(Centro{});
  pv_.linea(Linea{});
  struct Case {
    const char* nombre;
    std::function<void()> preparar;
    std::string linea;
    std::string mensaje;
    size_t pendientes;
  };
  const Case cases[] = {
      {"una línea de órdenes que no es un número", [] {}, "doce", "Error 13,(No coinciden los tipos)", 1},
      {"un número que no cabe", [] {}, "40000", "Error 6,(Desbordamiento)", 1},
      {"falta la base de datos de tránsito", [&] { fs::remove(pv_.transiFile()); }, "", "Error 3024,(", 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.nombre);
    c.preparar();
    Cajas cajas;
    EXPECT_EQ(ejecutarKotprint(c.linea), 1);
    ASSERT_EQ(cajas.vistas.size(), 1u);
    EXPECT_EQ(cajas.vistas[0].prompt.rfind(c.mensaje, 0), 0u) << cajas.vistas[0].prompt;
    EXPECT_EQ(pendientes(), c.pendientes);
    EXPECT_EQ(lpt1(), "");
  }
}

}  // namespace
