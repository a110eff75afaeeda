// The cash-box window against the machine stand-in: the two lists and the
// nine totals (also past 32 bits), the buttons by mode, each button's
// sub-window and what it changes, the closing panel and the amounts the
// opener reads, and the machine's errors, which close the window but never
// leave it hidden under a window of its own.
#include <gtest/gtest.h>

#include <QApplication>
#include <QCloseEvent>
#include <QTest>

#include "payment/screens/Caja.h"
#include "payment/screens/CierreCaja.h"
#include "payment/screens/Inhibiciones.h"
#include "payment/screens/Maximos.h"
#include "payment/screens/Vaciados.h"
#include "payment/screens/tests/ScreenFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/ModIntegra.h"
#include "platform/codepage/Cp1252.h"
#include "platform/forms/Window.h"

namespace lumo {
namespace {

using namespace lumo::testing;
using namespace wire;
namespace controller = standins::controller;
namespace forms = platform::forms;

controller::MachineConfig machineOf(const std::vector<std::int32_t>& coins, const std::vector<std::int32_t>& notes) {
  controller::MachineConfig config = smallMachine();
  config.denominations.clear();
  for (std::int32_t value : coins) config.denominations.push_back({value, true, 0, 500, 0, 0});
  for (std::int32_t value : notes) config.denominations.push_back({value, false, 0, 50, 0, 0});
  return config;
}

std::vector<std::string> rowOf(const ListView& list, int row) {
  std::vector<std::string> texts;
  const QTreeWidgetItem* item = list.topLevelItem(row);
  if (!item) return texts;
  for (int c = 0; c < list.columnCount(); ++c) texts.push_back(item->text(c).toStdString());
  return texts;
}

std::vector<int> iconsOf(const ListView& list) {
  std::vector<int> icons;
  for (int row = 0; row < list.topLevelItemCount(); ++row)
    icons.push_back(ListView::smallIconOf(*list.topLevelItem(row)));
  return icons;
}

std::string textOf(const QLabel* label) { return label->text().toStdString(); }

// The windows of the library shown modally at this moment, by name.
forms::Window* shownWindow(std::string_view name) {
  for (auto* w : forms::loadedWindows())
    if (w->Name() == name && w->isVisible() && w->shownModal()) return w;
  return nullptr;
}

// A click made from the event loop, so the step that asks for it returns
// while the window it opens runs its modal show.
void clickLater(QAbstractButton* button) {
  QTimer::singleShot(0, button, [button] { QTest::mouseClick(button, Qt::LeftButton); });
}

// Which other windows were still on the screen when the watched one hid;
// it closes them afterwards, so that the shows nested over the watched
// window end and the test can report.
struct HideWatch : QObject {
  forms::Window& watched;
  std::vector<std::string> openAtHide;
  bool hidden = false;
  explicit HideWatch(forms::Window& window) : watched(window) { watched.installEventFilter(this); }
  bool eventFilter(QObject* object, QEvent* event) override {
    if (object == &watched && event->type() == QEvent::Hide) {
      hidden = true;
      for (auto* w : forms::loadedWindows())
        if (w != &watched && w->isVisible()) {
          openAtHide.push_back(w->Name());
          QTimer::singleShot(0, w, [w] { w->hide(); });
        }
    }
    return false;
  }
};

// The machine ends with this frame an operation of ours begun while the
// window is open, as its sub-windows begin theirs: the record is told.
void endOfOurs(Machine& m, const std::string& frame) {
  m.dg.operations.began(MachineOperations::Kind::Empties, m.warden.eventsRead());
  m.server.push(frame);
}

// The window's show has started: a library message box is open, and the
// machine ends an operation of ours with this frame.
Step errorUnderABox(Caja& w, Machine& m, std::string frame) {
  return {[&w] { return w.shownModal(); },
          [&m, frame] {
            MissatgesOberts = 1;
            endOfOurs(m, frame);
          }};
}

struct CashBoxWindow : ScreenMachine {
  explicit CashBoxWindow(const controller::MachineConfig& config = smallMachine()) : ScreenMachine(config) {}

  // Coins 1, 2, 5 and notes 500, 1000 with their stock, cash boxes and
  // levels; the coin of 2 is accepted only, so it is never paid out.
  void SetUp() override {
    ScreenMachine::SetUp();
    setLevel(1, 100);
    setLevel(2, 50);
    setLevel(5, 20);
    setLevel(500, 1, false);
    setLevel(1000, 10, false);
    server.machine().find(1, true)->cashBox = 7;
    server.machine().find(5, true)->cashBox = 3;
    server.machine().find(500, false)->cashBox = 2;
    server.machine().find(2, true)->acceptState = controller::kAcceptOnly;
    server.machine().find(500, false)->lowLevel = 3;
    startAndLoad();
    const std::int16_t initial[] = {40, 30, 60, 5, 5};
    for (std::uint8_t k = 0; k < 5; ++k) dg.setInicials(k, initial[k]);
    // Counted after the model loaded: the window reads the cash boxes again.
    server.machine().find(1000, false)->cashBox = 4;
    server.clearReceived();
  }
};

TEST_F(CashBoxWindow, ListsShowEveryLevelAndValueWithTheirTotals) {
  Caja w;
  w.DG = &dg;
  whileShown(w, [&] {
    ASSERT_EQ(w.lstMonedes->topLevelItemCount(), 3);
    ASSERT_EQ(w.lstBitllets->topLevelItemCount(), 2);
    using Row = std::vector<std::string>;
    EXPECT_EQ(rowOf(*w.lstMonedes, 0),
              (Row{"   0,01", "40", "500", "100", "      1,00", "7", "      0,07", "      1,07"}));
    EXPECT_EQ(rowOf(*w.lstMonedes, 1),
              (Row{"   0,02", "30", "500", "50", "      1,00", "0", "      0,00", "      1,00"}));
    EXPECT_EQ(rowOf(*w.lstMonedes, 2),
              (Row{"   0,05", "60", "500", "20", "      1,00", "3", "      0,15", "      1,15"}));
    EXPECT_EQ(rowOf(*w.lstBitllets, 0),
              (Row{"     5,00", "5", "50", "1", "      5,00", "2", "     10,00", "     15,00"}));
    EXPECT_EQ(rowOf(*w.lstBitllets, 1),
              (Row{"    10,00", "5", "50", "10", "    100,00", "4", "     40,00", "    140,00"}));
    // Green 1, orange 2, red 3; 4 for a coin accepted only, whatever its level.
    EXPECT_EQ(iconsOf(*w.lstMonedes), (std::vector<int>{1, 4, 2}));
    EXPECT_EQ(iconsOf(*w.lstBitllets), (std::vector<int>{3, 1}));

    const std::vector<std::pair<QLabel*, const char*>> totals{
        {w.LblValCurrTotalC, "3,00"},   {w.LblValCBTotalC, "0,22"},  {w.LblValTotalC, "3,22"},
        {w.LblValCurrTotalN, "105,00"}, {w.LblValCBTotalN, "50,00"}, {w.LblValTotalN, "155,00"},
        {w.lblSisTotC, "108,00"},       {w.lblSisTotCB, "50,22"},    {w.lblSisTotTot, "158,22"},
    };
    for (const auto& [label, text] : totals) EXPECT_EQ(textOf(label), text) << controlName(label);
    EXPECT_EQ(w.lstMonedes->headerItem()->text(7).toStdString(), "Valor");
    EXPECT_EQ(textOf(w.LArqTot), "0,00");
    writeWindowPicture(w, "Caja");
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  // It reads the cash boxes and sends nothing of its own.
  for (const auto& frame : server.received()) EXPECT_EQ(frame.code, C_GETCASHBOXLEVEL) << frame.body;
  EXPECT_TRUE(w.Correcte);
  EXPECT_EQ(w.Errno, 0);
  EXPECT_EQ(w.ErrDes, "");
  EXPECT_EQ(w.remainingChange(), 10800);
  EXPECT_EQ(w.coinsValueInCB(), 0);
  EXPECT_EQ(w.notesValueInCB(), 0);
  w.unload();
}

TEST_F(CashBoxWindow, TextsComeFromLangIni) {
  env.writeFile("lib/Lang.ini", platform::cp1252::fromUtf8("[COMMON]\r\nLit30=Inicial\r\nLit24=Importe\r\n"
                                                           "[Caja]\r\nLabel1_5=Configuració\r\n"
                                                           "lstBitllets_COL1=Bitllet\r\ncmdCerrar=Sortir\r\n"));
  Caja w;
  w.DG = &dg;
  whileShown(w, [&] {
    const auto headers = [](const ListView& list) {
      std::vector<std::string> texts;
      for (int c = 0; c < list.columnCount(); ++c) texts.push_back(list.headerItem()->text(c).toStdString());
      return texts;
    };
    using Texts = std::vector<std::string>;
    EXPECT_EQ(headers(*w.lstMonedes),
              (Texts{"Denominación", "Inicial", "Máx.", "Uni.", "Importe", "Uni.", "Importe", "Importe"}));
    EXPECT_EQ(headers(*w.lstBitllets)[0], "Bitllet");
    EXPECT_EQ(textOf(w.Label1[0]), "Configuración");  // over the coins
    EXPECT_EQ(textOf(w.Label1[5]), "Configuració");   // over the notes
    EXPECT_EQ(w.cmdCerrar->text().toStdString(), "Sortir");
    EXPECT_EQ(w.windowTitle().toStdString(), "Tillwarden ®");
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  w.unload();
}

TEST_F(CashBoxWindow, ModesAreExactValuesNotBits) {
  struct Case {
    std::uint8_t modo;
    bool configuration, actions;
  } cases[] = {
      {0, true, true},  {1, false, true},  {2, true, true}, {3, true, true},
      {4, true, false}, {5, false, false}, {6, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.modo));
    Caja w;
    w.DG = &dg;
    w.Modo = c.modo;
    whileShown(w, [&] {
      for (auto* b : {w.cmdInhibiciones, w.cmdMaximos, w.cmdIniciales, w.cmdLowLevel})
        EXPECT_EQ(b->isEnabled(), c.configuration) << controlName(b);
      for (auto* b : {w.cmdArquear, w.cmdVaciados}) EXPECT_EQ(b->isEnabled(), c.actions) << controlName(b);
      for (auto* b : {w.cmdArquear, w.cmdVaciados, w.cmdInhibiciones, w.cmdMaximos, w.cmdIniciales, w.cmdLowLevel})
        EXPECT_TRUE(b->isVisible()) << controlName(b);
      EXPECT_TRUE(w.cmdCerrar->isEnabled());
      if (c.modo == 5) writeWindowPicture(w, "Caja-Modo5");
      QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
    });
    w.unload();
  }
}

// The window has no close box: the window system's close (Alt+F4) is
// refused, and only Cerrar ends it, without an error when none came.
TEST_F(CashBoxWindow, OnlyCerrarClosesIt) {
  Caja w;
  w.DG = &dg;
  whileShown(w, [&] {
    QCloseEvent close;
    QApplication::sendEvent(w.windowHandle(), &close);
    EXPECT_TRUE(w.isVisible());
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  EXPECT_TRUE(w.Correcte);
  EXPECT_EQ(w.Errno, 0);
  EXPECT_EQ(w.ErrDes, "");
  w.unload();
}

TEST_F(CashBoxWindow, EachButtonOpensItsWindowAndTheListsFollow) {
  struct Case {
    QPushButton* Caja::*button;
    const char* window;
    const char* swMode;
    std::function<void(forms::Window&)> act;
    int code;  // the command the sub-window sent
    std::function<void(Caja&)> check;
  } cases[] = {
      {&Caja::cmdVaciados, "Vaciados", nullptr,
       [](forms::Window& sub) { clickLater(static_cast<Vaciados&>(sub).cmdMonedas); }, C_EMPTYCASHBOX,
       [](Caja& w) {
         EXPECT_EQ(textOf(w.LblValCBTotalC), "0,00");
         EXPECT_EQ(textOf(w.LblValCBTotalN), "50,00");
       }},
      {&Caja::cmdInhibiciones, "Inhibiciones", nullptr,
       [](forms::Window& sub) {
         auto& states = static_cast<Inhibiciones&>(sub);
         QTest::mouseClick(states.LblCoin[0], Qt::LeftButton);  // the coin of 1 inhibited
         clickLater(states.cmdAceptar);
       },
       C_SETINHIBITSTATE,
       [](Caja& w) {
         EXPECT_EQ(iconsOf(*w.lstMonedes), (std::vector<int>{4, 4, 2}));
       }},
      {&Caja::cmdMaximos, "Maximos", "MAX",
       [](forms::Window& sub) {
         auto& levels = static_cast<Maximos&>(sub);
         levels.txtN[1]->setText("45");
         clickLater(levels.cmdAceptar);
       },
       C_SETMAXLEVEL, [](Caja& w) { EXPECT_EQ(rowOf(*w.lstBitllets, 1)[2], "45"); }},
      {&Caja::cmdIniciales, "Maximos", "INI",
       [](forms::Window& sub) {
         auto& levels = static_cast<Maximos&>(sub);
         levels.txtC[0]->setText("77");
         clickLater(levels.cmdAceptar);
       },
       -1,
       [](Caja& w) {
         for (int row = 0; row < 3; ++row) EXPECT_EQ(rowOf(*w.lstMonedes, row)[1], "77");
       }},
      {&Caja::cmdLowLevel, "Maximos", "LOW",
       [](forms::Window& sub) { clickLater(static_cast<Maximos&>(sub).cmdCancelar); }, -1, [](Caja&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.window + std::string(" ") + (c.swMode ? c.swMode : ""));
    server.clearReceived();
    Caja w;
    w.DG = &dg;
    forms::Window* sub = nullptr;
    runRoad(w, {
                   {[&] { return w.shownModal(); }, [&] { clickLater(w.*c.button); }},
                   {[&] { return (sub = shownWindow(c.window)) != nullptr; },
                    [&] {
                      EXPECT_EQ(w.subWindow(), sub);
                      EXPECT_TRUE(w.isVisible());
                      if (c.swMode) {
                        EXPECT_EQ(static_cast<Maximos*>(sub)->swMode, c.swMode);
                      }
                      c.act(*sub);
                    }},
                   {[&] { return w.subWindow() == nullptr; },
                    [&] {
                      c.check(w);
                      QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
                    }},
               });
    if (c.code >= 0) {
      EXPECT_EQ(sent(c.code).size(), 1u);
    }
    EXPECT_TRUE(w.Correcte);
    w.unload();
  }
  EXPECT_TRUE(boxes.empty()) << boxes.front();
}

TEST_F(CashBoxWindow, ClosingsAddUpInThePanelAndReachTheOpenerInCents) {
  const std::int16_t initial[] = {40, 50, 0, 0, 5};
  for (std::uint8_t k = 0; k < 5; ++k) dg.setInicials(k, initial[k]);
  Caja w;
  w.DG = &dg;
  const auto closeToLevels = [&](std::vector<Step>& steps, std::function<void()> then) {
    steps.push_back({[&] { return w.subWindow() == nullptr; }, [&] { clickLater(w.cmdArquear); }});
    steps.push_back({[] { return shownWindow("CierreCaja") != nullptr; },
                     [] { clickLater(static_cast<CierreCaja*>(shownWindow("CierreCaja"))->cmdNiveles); }});
    steps.push_back({[&] { return w.subWindow() == nullptr && !shownWindow("CierreCaja"); }, std::move(then)});
  };
  std::vector<Step> steps{{[&] { return w.shownModal(); }, {}}};
  // What stands above the initial levels goes to the cash boxes, which
  // held 10 coins and 6 notes: 67 coins of 1 and 23 of 5, 3 notes of 5 and
  // 9 of 10 euros.
  closeToLevels(steps, [&] {
    EXPECT_EQ(textOf(w.LArqC), "1,82");
    EXPECT_EQ(textOf(w.LArqN), "105,00");
    EXPECT_EQ(textOf(w.LArqTot), "106,82");
    EXPECT_EQ(textOf(w.lblSisTotCB), "0,00");  // the closing recorded the cash boxes as emptied
    setLevel(1, 90);                           // 50 more coins of 1 come in
  });
  closeToLevels(steps, [&] {
    EXPECT_EQ(textOf(w.LArqC), "2,32");
    EXPECT_EQ(textOf(w.LArqTot), "107,32");
  });
  closeToLevels(steps, [&] {  // nothing left to move: the panel stays
    EXPECT_EQ(textOf(w.LArqC), "2,32");
    EXPECT_EQ(textOf(w.LArqN), "105,00");
    writeWindowPicture(w, "Caja-after-closings");
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  runRoad(w, steps);
  EXPECT_EQ(sent(C_EMPTYDEVICESPECIFIC).size(), 3u);
  EXPECT_TRUE(w.Correcte) << w.ErrDes;
  EXPECT_EQ(w.coinsValueInCB(), 232);
  EXPECT_EQ(w.notesValueInCB(), 10500);
  EXPECT_EQ(w.remainingChange(), 40 * 1 + 50 * 2 + 5 * 1000);
  w.unload();
}

TEST_F(CashBoxWindow, AnErrorClosesTheWindowAndAnErrorZeroForgetsIt) {
  // Each case's operation has a number of its own: the same end heard
  // again would be a repeat, no operation's news.
  const auto busy = [](int number) { return "$100|37|Maquina ocupada|0|0|1|" + std::to_string(number) + "#"; };
  struct Case {
    const char* what;
    std::function<std::vector<Step>(Caja&)> road;
    bool correcte;
    std::int16_t errorNumber;
    const char* text;
  } cases[] = {
      {"an error with nothing open",
       [&](Caja& w) {
         return std::vector<Step>{{[&w] { return w.shownModal(); }, [&] { endOfOurs(*this, busy(5)); }}};
       },
       false, 37, "Maquina ocupada"},
      {"an error while a library box is open, then an error 0",
       [&](Caja& w) {
         return std::vector<Step>{
             errorUnderABox(w, *this, busy(8)),
             {[&w] { return w.Errno == 37; },
              [&] {
                EXPECT_TRUE(w.isVisible());
                EXPECT_FALSE(w.Correcte);
                endOfOurs(*this, "$100|0||0|0|1|6#");
              }},
             {[&w] { return w.Errno == 0; },
              [&w] {
                MissatgesOberts = 0;
                EXPECT_TRUE(w.Correcte);
              }},
             {[&w] { return !w.tmrOut->isActive(); }, [&w] { QTest::mouseClick(w.cmdCerrar, Qt::LeftButton); }},
         };
       },
       true, 0, ""},
      {"an error while a library box is open closes once it has gone",
       [&](Caja& w) {
         return std::vector<Step>{errorUnderABox(w, *this, "$100|42|Error inesperado|0|0|1|7#"),
                                  {[&w] { return w.tmrOut->isActive(); },
                                   [&w] {
                                     EXPECT_TRUE(w.isVisible());
                                     MissatgesOberts = 0;
                                   }}};
       },
       false, 42, "Error inesperado"},
      {"Cerrar while an error is recorded",
       [&](Caja& w) {
         return std::vector<Step>{errorUnderABox(w, *this, busy(9)),
                                  {[&w] { return w.Errno == 37; },
                                   [&w] {
                                     MissatgesOberts = 0;
                                     QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
                                   }}};
       },
       false, 37, "Maquina ocupada"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Caja w;
    w.DG = &dg;
    runRoad(w, c.road(w));
    EXPECT_EQ(w.Correcte, c.correcte);
    EXPECT_EQ(w.Errno, c.errorNumber);
    EXPECT_EQ(w.ErrDes, c.text);
    w.unload();
  }
}

// The link ends with no Disabled: the client only turns its state to 0.
TEST_F(CashBoxWindow, ALostLinkIsTheWindowsErrorAsTheMachinesWouldBe) {
  struct Case {
    const char* what;
    bool underABox;  // a library message box is open when the link ends
    void (controller::ControllerServer::*end)();
  } cases[] = {
      {"reset with nothing open", false, &controller::ControllerServer::resetLinks},
      {"closed by the controller with nothing open", false, &controller::ControllerServer::closeLinks},
      {"reset while a library box is open, closing once it has gone", true, &controller::ControllerServer::resetLinks},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    if (warden.State() == kStateOff) {
      stateChangeRaised = false;
      startAndLoad();
    }
    Caja w;
    w.DG = &dg;
    std::vector<Step> road = {{[&w] { return w.shownModal(); },
                               [&] {
                                 if (c.underABox) MissatgesOberts = 1;
                                 (server.*c.end)();
                               }}};
    if (c.underABox)
      road.push_back({[&w] { return w.Errno != 0; },
                      [&w] {
                        EXPECT_TRUE(w.isVisible());
                        EXPECT_FALSE(w.Correcte);
                        MissatgesOberts = 0;
                      }});
    runRoad(w, road);
    EXPECT_FALSE(w.Correcte);
    EXPECT_EQ(w.Errno, 90);
    EXPECT_EQ(w.ErrDes, "Error de comunicación con Tillwarden (HLSV)");
    w.unload();
  }
}

TEST_F(CashBoxWindow, AnErrorClosesItsOwnSubWindowBeforeTheWindow) {
  {
    SCOPED_TRACE("the accept states open, untouched");
    Caja w;
    w.DG = &dg;
    HideWatch watch(w);
    runRoad(w, {
                   {[&] { return w.shownModal(); }, [&] { clickLater(w.cmdInhibiciones); }},
                   {[] { return shownWindow("Inhibiciones") != nullptr; },
                    [&] { endOfOurs(*this, "$100|42|Error inesperado|0|0|1|7#"); }},
               });
    EXPECT_TRUE(watch.hidden);
    EXPECT_EQ(watch.openAtHide, std::vector<std::string>{});
    EXPECT_EQ(w.subWindow(), nullptr);
    EXPECT_TRUE(sent(C_SETINHIBITSTATE).empty());
    EXPECT_FALSE(w.Correcte);
    EXPECT_EQ(w.Errno, 42);
    w.unload();
  }
  {
    SCOPED_TRACE("a change emptying that jams");
    server.clearReceived();
    server.machine().failNextEmptying(27, 2);
    Caja w;
    w.DG = &dg;
    HideWatch watch(w);
    runRoad(w, {
                   {[&] { return w.shownModal(); }, [&] { clickLater(w.cmdVaciados); }},
                   {[] { return shownWindow("Vaciados") != nullptr; },
                    [] { clickLater(static_cast<Vaciados*>(shownWindow("Vaciados"))->cmdMonedas2); }},
               });
    EXPECT_TRUE(watch.hidden);
    EXPECT_EQ(watch.openAtHide, std::vector<std::string>{});
    EXPECT_EQ(sent(C_EMPTYDEVICE), (std::vector<std::vector<std::string>>{{"1"}}));
    EXPECT_FALSE(w.Correcte);
    EXPECT_EQ(w.Errno, 27);
    // Two pieces reached the cash box before the jam.
    EXPECT_EQ(server.machine().find(1, true)->cashBox, 9);
    w.unload();
  }
}

// Coins 1 and 200, notes 200 and 500 euros, each stock full.
struct LargeCashBoxWindow : ScreenMachine {
  LargeCashBoxWindow() : ScreenMachine(machineOf({1, 200}, {20000, 50000})) {}
  void SetUp() override {
    ScreenMachine::SetUp();
    setLevel(200, controller::kMaxPieces);
    setLevel(20000, controller::kMaxPieces, false);
    setLevel(50000, controller::kMaxPieces, false);
    server.machine().find(50000, false)->cashBox = controller::kMaxPieces;
    startAndLoad();
  }
};

TEST_F(LargeCashBoxWindow, TotalsPastThirtyTwoBitsShowWhole) {
  Caja w;
  w.DG = &dg;
  whileShown(w, [&] {
    // 32767 notes of 500 in the stock and as many in the cash box.
    EXPECT_EQ(rowOf(*w.lstBitllets, 1)[7], "32.767.000,00");
    EXPECT_EQ(textOf(w.LblValCurrTotalN), "22.936.900,00");
    EXPECT_EQ(textOf(w.LblValTotalN), "39.320.400,00");
    EXPECT_EQ(textOf(w.lblSisTotC), "23.002.434,00");
    EXPECT_EQ(textOf(w.lblSisTotTot), "39.385.934,00");
    writeWindowPicture(w, "Caja-large");
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  EXPECT_EQ(w.remainingChange(), 2300243400LL);
  w.unload();
}

TEST_F(LargeCashBoxWindow, ACashBoxReadThatCannotBeTakenIsToldAndTheWindowOpens) {
  // Both cash boxes of notes full: a value beyond the model's 32 bits.
  reply(C_GETCASHBOXLEVEL, "$17|1|EUR,EUR|50000,20000|32767,32767#");
  Caja w;
  w.DG = &dg;
  whileShown(w, [&] {
    EXPECT_EQ(w.lstBitllets->topLevelItemCount(), 2);
    EXPECT_EQ(textOf(w.LblValCBTotalN), "22.936.900,00");  // the counts read, in 64 bits
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].substr(0, 2), "6-");
  w.unload();
}

struct NoCoinCashBoxWindow : ScreenMachine {
  NoCoinCashBoxWindow() : ScreenMachine(machineOf({}, {500, 1000})) {}
};

TEST_F(NoCoinCashBoxWindow, ACurrencyWithoutCoinsLeavesTheCoinListEmpty) {
  setLevel(500, 3, false);
  startAndLoad();
  Caja w;
  w.DG = &dg;
  whileShown(w, [&] {
    EXPECT_EQ(w.lstMonedes->topLevelItemCount(), 0);
    EXPECT_EQ(w.lstBitllets->topLevelItemCount(), 2);
    for (auto* label : {w.LblValCurrTotalC, w.LblValCBTotalC, w.LblValTotalC}) EXPECT_EQ(textOf(label), "0,00");
    EXPECT_EQ(textOf(w.lblSisTotC), "15,00");
    QTest::mouseClick(w.cmdCerrar, Qt::LeftButton);
  });
  w.unload();
}

}  // namespace
}  // namespace lumo
