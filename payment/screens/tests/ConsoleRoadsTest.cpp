// The console scripts a person plays the money windows' roads with
// (standins/controller/roads), fed to the stand-in's console while the
// window runs and the test presses what the script says.
#include <gtest/gtest.h>

#include <QFile>
#include <QTest>

#include <memory>

#include "payment/screens/Anadir.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/MachineFixture.h"
#include "standins/controller/CustomerConsole.h"

namespace lumo {
namespace {

using testing::BoxAnswers;

struct ConsoleRoads : testing::MoneyMachine {
  void feed(standins::controller::CustomerConsole& console, const std::string& road) {
    QFile file(QString(TW_ROADS_DIR) + "/" + QString::fromStdString(road));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly | QIODevice::Text)) << road;
    for (const QByteArray& line : file.readAll().split('\n')) console.feed(line.toStdString());
  }
};

TEST_F(ConsoleRoads, ScriptsPlayTheWindows) {
  struct Case {
    const char* road;
    std::function<std::unique_ptr<OperationWindow>()> make;
    std::function<bool(OperationWindow&)> pressWhen;
    std::function<void(OperationWindow&)> press;
    std::deque<int> answers;
    std::function<void(OperationWindow&)> check;
  } cases[] = {
      {"refill-given-back.road",
       [] { return std::make_unique<Añadir>(); },
       [](OperationWindow& w) { return static_cast<Añadir&>(w).Afegit == 800; },
       [](OperationWindow& w) { QTest::mouseClick(static_cast<Añadir&>(w).cmdCancelar, Qt::LeftButton); },
       {},
       [](OperationWindow& w) {
         EXPECT_FALSE(w.Correcte);
         EXPECT_EQ(w.Errno, 0);
         EXPECT_EQ(static_cast<Añadir&>(w).Pagat, 800);
       }},
      {"change-chosen.road",
       [] { return std::make_unique<Cambio>(); },
       [](OperationWindow& w) { return static_cast<Cambio&>(w).ValorEntrado == 2000; },
       [](OperationWindow& w) {
         auto& cambio = static_cast<Cambio&>(w);
         for (PictureBox* picture :
              {cambio.Valor[1], cambio.Valor[0], cambio.ImgCoin[7], cambio.ImgCoin[7], cambio.ImgCoin[6]})
           QTest::mouseClick(picture, Qt::LeftButton);
         QTest::mouseClick(cambio.cmdOK, Qt::LeftButton);
       },
       {},
       [](OperationWindow& w) {
         EXPECT_TRUE(w.Correcte);
         EXPECT_EQ(static_cast<Cambio&>(w).ValorPagado, 2000);
       }},
      {"charge-max-coins.road",
       [] {
         auto w = std::make_unique<Cobrar>();
         w->Import = 492;
         return w;
       },
       {},
       {},
       {6},
       [](OperationWindow& w) {
         EXPECT_TRUE(w.Correcte);
         EXPECT_EQ(static_cast<Cobrar&>(w).Canvi, 8);
       }},
      {"dropped-link.road",
       [] {
         auto w = std::make_unique<Cobrar>();
         w->Import = 1000;
         return w;
       },
       {},
       {},
       {},
       [](OperationWindow& w) {
         EXPECT_FALSE(w.Correcte);
         EXPECT_EQ(w.Errno, 90);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.road);
    if (warden.State() == 0) start();
    ASSERT_TRUE(server.waitUntil([&] { return warden.State() == 1; }, 10000));
    std::vector<std::string> out;
    standins::controller::CustomerConsole console(server, [&out](const std::string& line) { out.push_back(line); });
    feed(console, c.road);
    BoxAnswers boxes(c.answers);
    std::unique_ptr<OperationWindow> window = c.make();
    window->DG = &dg;
    std::vector<testing::Step> road;
    if (c.press) road.push_back({[&] { return c.pressWhen(*window); }, [&] { c.press(*window); }});
    testing::runRoad(*window, road);
    c.check(*window);
    EXPECT_TRUE(boxes.answers.empty());
    for (const auto& line : out) EXPECT_EQ(line.rfind("usage error", 0), std::string::npos) << line;
    window->unload();
    EXPECT_TRUE(server.waitUntil([&] { return console.idle(); }, 10000));
    console.feed("maxcoins 0");
    server.machine().reset();
  }
}

}  // namespace
}  // namespace lumo
