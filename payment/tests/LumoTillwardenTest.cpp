// The payment object early bound against the machine stand-in over
// loopback: what every operation refuses and traces, calls made while a
// window of the object is open, what a failed operation drops on the
// machine, and the answers that come from the data model alone.
#include <gtest/gtest.h>

#include <QLineEdit>
#include <QPushButton>

#include "cashclient/TWarden.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "payment/windows/Errores.h"
#include "payment/windows/FondoEspera.h"
#include "payment/windows/Parametros.h"
#include "platform/automation/AutomationError.h"
#include "testsupport/FolderListings.h"
#include "testsupport/ManualClock.h"
#include "testsupport/WantOf.h"

namespace lumo {
namespace {

namespace wire = wire;
using standins::controller::ReplyScript;
using testing::Play;
using testing::shownWindow;
using Traces = std::vector<std::string>;

std::string text(bool result) { return result ? "True" : "False"; }

// Every operation with the outputs it wrote; the outputs start at -7, "?".
struct Operation {
  const char* name;
  std::function<std::string(LumoTillwarden&)> call;
};

const std::vector<Operation>& operations() {
  static const std::vector<Operation> all = {
      {"Connect", [](LumoTillwarden& t) { return text(t.Connect()); }},
      {"Change",
       [](LumoTillwarden& t) {
         std::int32_t in = -7, out = -7;
         const bool r = t.Change(in, out);
         return text(r) + " " + std::to_string(in) + " " + std::to_string(out);
       }},
      {"AddChange",
       [](LumoTillwarden& t) {
         std::int32_t in = -7;
         const bool r = t.AddChange(in);
         return text(r) + " " + std::to_string(in);
       }},
      {"Pay",
       [](LumoTillwarden& t) {
         std::int32_t out = -7;
         const bool r = t.Pay(500, out);
         return text(r) + " " + std::to_string(out);
       }},
      {"Charge",
       [](LumoTillwarden& t) {
         std::int32_t in = -7, out = -7;
         const bool r = t.Charge(500, in, out);
         return text(r) + " " + std::to_string(in) + " " + std::to_string(out);
       }},
      {"CashBoxControl",
       [](LumoTillwarden& t) {
         std::int32_t coins = -7, notes = -7, change = -7;
         const bool r = t.CashBoxControl(CBC_Blind, coins, notes, change);
         return text(r) + " " + std::to_string(coins) + " " + std::to_string(notes) + " " + std::to_string(change);
       }},
      {"Configuration", [](LumoTillwarden& t) { return text(t.Configuration()); }},
      {"ErrorManage",
       [](LumoTillwarden& t) {
         bool available = true;
         const bool r = t.ErrorManage(3, "Atasco", available);
         return text(r) + " " + text(available);
       }},
      {"PaySpecific",
       [](LumoTillwarden& t) {
         std::int32_t out = -7;
         const bool r = t.PaySpecific(500, out);
         return text(r) + " " + std::to_string(out);
       }},
      {"GetAmounts",
       [](LumoTillwarden& t) {
         std::string denoms = "?", counts = "?";
         std::int32_t value = -7;
         const bool r = t.GetAmounts(denoms, counts, value);
         return text(r) + " " + denoms + " " + counts + " " + std::to_string(value);
       }},
      {"EmptyCashBox",
       [](LumoTillwarden& t) {
         std::int32_t value = -7;
         const bool r = t.EmptyCashBox(TWD_Coins, value);
         return text(r) + " " + std::to_string(value);
       }},
      {"GetLevels",
       [](LumoTillwarden& t) {
         std::string denoms = "?", levels = "?";
         const bool r = t.GetLevels(TWL_Current, denoms, levels);
         return text(r) + " " + denoms + " " + levels;
       }},
      {"UnikeID", [](LumoTillwarden& t) { return "\"" + t.UnikeID() + "\""; }},
      {"ShowDecimals", [](LumoTillwarden& t) { return std::to_string(t.ShowDecimals()); }},
      {"AmountFactor", [](LumoTillwarden& t) { return std::to_string(t.AmountFactor()); }},
  };
  return all;
}

// What each operation answers and traces while another window operation
// of the object is open (a Charge, connected) and when no connection can be
// made (a fresh object, the connect window failing).
struct Expected {
  std::string busy;
  Traces busyTraces;
  std::string unconnected;
  Traces unconnectedTraces;
};

Traces window(const std::string& name, const char* busyEnd) { return {name + " Inici", name + busyEnd}; }
Traces afterConnect(const std::string& name, const char* end) {
  return {name + " Inici", "Connect Inici", "Connect Fi", name + end};
}

std::map<std::string, Expected> expectations() {
  std::map<std::string, Expected> e;
  e["Connect"] = {"True", {"Connect Inici", "Connect Fi 2"}, "False", {"Connect Inici", "Connect Fi"}};
  for (const auto& [name, outputs] : std::vector<std::pair<std::string, std::string>>{{"Change", " -7 -7"},
                                                                                      {"AddChange", " -7"},
                                                                                      {"Pay", " -7"},
                                                                                      {"Charge", " -7 -7"},
                                                                                      {"CashBoxControl", " -7 -7 -7"},
                                                                                      {"Configuration", ""},
                                                                                      {"ErrorManage", " True"},
                                                                                      {"PaySpecific", " -7"}})
    e[name] = {"False" + outputs, window(name, " Fi 2"), "False" + outputs, afterConnect(name, " Fi 3")};
  e["GetAmounts"] = {"False ? ? -7", window("GetAmounts", " Fi"), "False ? ? -7", afterConnect("GetAmounts", " Fi 2")};
  e["EmptyCashBox"] = {"False -7", window("EmptyCashBox", " Fi"), "False -7", afterConnect("EmptyCashBox", " Fi 2")};
  e["GetLevels"] = {"False ? ?", window("GetLevels", " Fi"), "False ? ?", afterConnect("GetLevels", " Fi 2")};
  e["UnikeID"] = {"\"TW000001\"", {}, "\"\"", {"Connect Inici", "Connect Fi"}};
  e["ShowDecimals"] = {"2", {}, "2", {}};
  e["AmountFactor"] = {"100", {}, "100", {}};
  return e;
}

using Refusals = testing::Till;

TEST_F(Refusals, WhileAChargeWindowIsOpen) {
  connect();
  const auto expected = expectations();
  till->setErrorCode(77);
  std::map<std::string, std::pair<std::string, Traces>> got;
  std::int32_t in = 0, out = 0;
  Play play({{[&] {
                const Cobrar* cobrar = shownWindow<Cobrar>("Cobrar");
                return cobrar && cobrar->Command1->isEnabled();
              },
              [&] {
                traces();  // the charge's own start
                for (const auto& op : operations()) {
                  const std::string result = op.call(*till);
                  got[op.name] = {result, traces()};
                }
                EXPECT_EQ(till->ErrorCode(), 77);
                shownWindow<Cobrar>("Cobrar")->Command1->click();
              }}});
  EXPECT_FALSE(till->Charge(1000, in, out));
  EXPECT_TRUE(play.done());
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.name);
    EXPECT_EQ(got[op.name].first, expected.at(op.name).busy);
    EXPECT_EQ(got[op.name].second, expected.at(op.name).busyTraces);
  }
  EXPECT_EQ(traces(), (Traces{"Charge Fi"}));
  // The refusals left the object free: the next operation runs.
  EXPECT_TRUE(till->Pay(0, out));
}

TEST_F(Refusals, WithoutAConnection) {
  const auto expected = expectations();
  for (const auto& op : operations()) {
    SCOPED_TRACE(op.name);
    till = std::make_unique<LumoTillwarden>();
    setSeed(false);
    till->setErrorCode(77);
    lines.clear();
    EXPECT_EQ(op.call(*till), expected.at(op.name).unconnected);
    const Traces t = traces();
    EXPECT_EQ(t, expected.at(op.name).unconnectedTraces);
    // Only a connect window that ran writes the error; the rest keep it.
    const bool connectRan = std::find(t.begin(), t.end(), "Connect Fi") != t.end();
    EXPECT_EQ(till->ErrorCode(), connectRan ? 24 : 77);
  }
  EXPECT_TRUE(server.received().empty());
}

// A mode the cash-box control does not have is an error at once: no
// connection, no window, nothing sent.
TEST_F(Refusals, CashBoxModesThatDoNotExist) {
  connect();
  for (std::int32_t mode : {-1, 2 + 6, 14, 16, 255}) {
    SCOPED_TRACE(mode);
    std::int32_t coins = -7, notes = -7, change = 100;
    try {
      till->CashBoxControl(CBC_Modes(mode), coins, notes, change);
      ADD_FAILURE() << "accepted";
    } catch (const platform::automation::AutomationError& e) {
      EXPECT_EQ(e.number(), platform::automation::errors::kInvalidCall);
    }
    EXPECT_EQ(coins, -7);
    EXPECT_EQ(change, 100);
    EXPECT_EQ(traces(), (Traces{"CashBoxControl Inici"}));
    EXPECT_TRUE(server.received().empty());
    EXPECT_FALSE(platform::forms::findWindow("FondoEspera"));
  }
  // Still free for a real one.
  std::int32_t coins = 0, notes = 0, change = 0;
  EXPECT_TRUE(till->CashBoxControl(CBC_Blind, coins, notes, change)) << till->ErrorDescription();
}

// An amount that cannot be paid out, or a change to keep below nothing, is
// a bad argument at once: no connection, no window, nothing sent, the
// outputs untouched. Paying 0 keeps its own answer.
TEST_F(Refusals, AmountsThatCannotBePaidOrKept) {
  connect();
  struct Case {
    const char* name;
    std::int32_t given;  // the by-ref output's value before the call
    std::function<void(std::int32_t& out)> call;
  } cases[] = {
      {"PaySpecific", -7, [&](std::int32_t& out) { till->PaySpecific(0, out); }},
      {"PaySpecific", -7, [&](std::int32_t& out) { till->PaySpecific(-500, out); }},
      {"CashBoxControl", -500,
       [&](std::int32_t& out) {
         std::int32_t coins = -7, notes = -7;
         till->CashBoxControl(CBC_Blind_By_Value, coins, notes, out);
         EXPECT_EQ(coins, -7);
         EXPECT_EQ(notes, -7);
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::int32_t out = c.given;
    // A window that opens would wait for the operator: closed at once.
    Play noWindow({{[] { return !platform::forms::loadedWindows().empty(); }, testsupport::hideEveryWindow}});
    try {
      c.call(out);
      ADD_FAILURE() << "accepted";
    } catch (const platform::automation::AutomationError& e) {
      EXPECT_EQ(e.number(), platform::automation::errors::kInvalidCall);
    }
    EXPECT_EQ(out, c.given);
    EXPECT_EQ(traces(), (Traces{std::string(c.name) + " Inici"}));
    EXPECT_TRUE(server.received().empty());
    EXPECT_TRUE(platform::forms::loadedWindows().empty());
  }
  std::int32_t out = -7;
  EXPECT_TRUE(till->Pay(0, out));
  EXPECT_EQ(out, 0);
}

// With OnErrorDiscard, a failed window operation drops what the machine may
// still have pending: the pay-outs only what pays out, the rest both; the
// configuration and the error window never; a new connection always.
TEST_F(Refusals, WhatAFailedOperationDiscards) {
  const std::string busy = "|0|2|Maquina ocupada#";
  struct Case {
    const char* name;
    bool discard;
    std::function<void()> prepare;
    std::function<bool()> call;
    std::int16_t error;
    std::vector<std::string> frames;
  } cases[] = {
      {"a connection", true, [] {}, [&] { return till->Connect(); }, 0, {"52|255", "68"}},
      {"a refused pay-out",
       true,
       [&] { reply(wire::C_PAY, "$29" + busy); },
       [&] {
         std::int32_t out = 0;
         return till->Pay(300, out);
       },
       2,
       {"68"}},
      {"a pay-out that ended well",
       true,
       [] {},
       [&] {
         std::int32_t out = 0;
         return till->Pay(5, out);
       },
       0,
       {}},
      {"a refused charge",
       true,
       [&] { reply(wire::C_TOTALIZE, "$42" + busy); },
       [&] {
         std::int32_t in = 0, out = 0;
         return till->Charge(500, in, out);
       },
       2,
       {"52|255", "68"}},
      {"a refused charge, discarding off",
       false,
       [&] { reply(wire::C_TOTALIZE, "$42" + busy); },
       [&] {
         std::int32_t in = 0, out = 0;
         return till->Charge(500, in, out);
       },
       2,
       {}},
      {"a refused blind closing",
       true,
       [&] { reply(wire::C_EMPTYDEVICESPECIFIC, "$13" + busy); },
       [&] {
         std::int32_t coins = 0, notes = 0, change = 0;
         return till->CashBoxControl(CBC_Blind, coins, notes, change);
       },
       2,
       {"52|255", "68"}},
      {"a refused add-change",
       true,
       [&] { reply(wire::C_ENABLE, "$14" + busy); },
       [&] {
         std::int32_t in = 0;
         return till->AddChange(in);
       },
       2,
       {"52|255", "68"}},
      {"a refused change",
       true,
       [&] { reply(wire::C_TOTALIZE, "$42" + busy); },
       [&] {
         Play play({{[&] { return shownWindow<Cambio>("Cambio") && accepting(); },
                     [&] { ASSERT_TRUE(server.machine().insert(5, true).ok()); }},
                    {[] { return shownWindow<Cambio>("Cambio")->ValorEntrado == 5; },
                     [] {
                       Cambio* w = shownWindow<Cambio>("Cambio");
                       testing::pick(*w, 2);
                       testing::clickLater(w->cmdOK);
                     }}});
         std::int32_t in = 0, out = 0;
         return till->Change(in, out);
       },
       2,
       {"52|255", "68"}},
      {"a refused chosen pay-out",
       true,
       [&] { reply(wire::C_PAYSPECIFICEX, "$87" + busy); },
       [&] {
         Play play({{[] { return shownWindow<Cambio>("Cambio"); },
                     [] {
                       Cambio* w = shownWindow<Cambio>("Cambio");
                       testing::pick(*w, 2);
                       testing::clickLater(w->cmdOK);
                     }}});
         std::int32_t out = 0;
         return till->PaySpecific(5, out);
       },
       2,
       {"68"}},
      {"a refused parameter",
       true,
       [&] { reply(wire::C_SETPROPERTY, "$60|0|39|Valor no permitido#"); },
       [&] {
         Play play({{[] { return shownWindow<Parametros>("Parametros"); },
                     [] {
                       Parametros* w = shownWindow<Parametros>("Parametros");
                       w->txt[0]->setText("12");
                       w->cmdAceptar->click();
                     }}});
         return till->Configuration();
       },
       39,
       {}},
      {"an error shown",
       true,
       [] {},
       [&] {
         Play play({{[] { return shownWindow<Errores>("Errores"); },
                     [] { shownWindow<Errores>("Errores")->cmdCerrar->click(); }}});
         bool available = true;
         return till->ErrorManage(3, "Atasco", available);
       },
       3,
       {}},
  };
  setLevel(5, 10);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    till = std::make_unique<LumoTillwarden>();
    till->setOnErrorDiscard(c.discard);
    if (std::string(c.name) != "a connection") connect();
    server.clearReceived();
    c.prepare();
    c.call();
    EXPECT_EQ(till->ErrorCode(), c.error) << till->ErrorDescription();
    EXPECT_EQ(sent({wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}), c.frames);
    ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
  }
}

using Operations = testing::Till;

// A payment of nothing opens no window and leaves the error alone; the
// object stays free for the next charge.
TEST_F(Operations, PayingNothing) {
  connect();
  till->setErrorCode(77);
  std::int32_t out = -7;
  EXPECT_TRUE(till->Pay(0, out));
  EXPECT_EQ(out, 0);
  EXPECT_EQ(till->ErrorCode(), 77);
  EXPECT_EQ(traces(), (Traces{"Pay Inici", "Pay Fi 4"}));
  EXPECT_TRUE(server.received().empty());
  std::int32_t in = 0;
  Play play({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }}});
  EXPECT_TRUE(till->Charge(500, in, out)) << till->ErrorDescription();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(in, 500);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(till->ErrorCode(), 0);
}

// The texts of a charge come from Lang.ini beside the library; a folder
// without one (the defaults stand) is listed once for the charge, not once
// for each text, so that the charge costs the same beside 10 files or 10 000.
TEST_F(Operations, AChargeListsTheLibrarysFolderOnce) {
  const std::filesystem::path library = env.root() / "lib";
  for (int i = 0; i < 20; ++i) env.writeFile("lib/file" + std::to_string(i), "");
  connect();
  testsupport::FolderListings listings(library);
  if (!listings.watching()) TW_SKIP_FOR_WANT_OF("inotify, to see a folder listed");
  std::int32_t in = 0, out = 0;
  Play play({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }}});
  EXPECT_TRUE(till->Charge(500, in, out)) << till->ErrorDescription();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(in, 500);
  EXPECT_LE(listings.taken(), 1);
}

// The counts, levels and lights come from the data model as last
// refreshed; nothing is asked of the machine.
TEST_F(Operations, AmountsAndLevelsFromTheModel) {
  const std::pair<std::int32_t, int> levels[] = {{1, 3}, {2, 0}, {5, 4}, {500, 2}, {1000, 1}};
  for (const auto& [value, pieces] : levels) setLevel(value, pieces, value < 100);
  server.machine().find(5)->cashBox = 9;
  server.machine().find(1000, false)->acceptState = standins::controller::kInhibited;
  ASSERT_EQ(
      platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "5", {platform::registry::Type::DWord, {}, 7, {}}),
      platform::registry::kSuccess);
  connect();
  std::string denoms, counts;
  std::int32_t value = 0;
  ASSERT_TRUE(till->GetAmounts(denoms, counts, value));
  EXPECT_EQ(denoms, "1,2,5,500,1000");
  EXPECT_EQ(counts, "3,0,4,2,1");
  EXPECT_EQ(value, 3 + 20 + 1000 + 1000);
  struct Case {
    std::int32_t type;
    std::string levels;
  } cases[] = {
      {TWL_Current, "3,0,4,2,1"},  {TWL_Max, "500,500,500,50,50"}, {TWL_CashBox, "0,0,9,0,0"},
      {TWL_Inhibits, "0,0,0,0,2"}, {TWL_Initial, "0,0,7,0,0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::string d, l;
    ASSERT_TRUE(till->GetLevels(TWL_Levels(c.type), d, l));
    EXPECT_EQ(d, "1,2,5,500,1000");
    EXPECT_EQ(l, c.levels);
  }
  // The lights, for the status and for a type the enumeration lacks.
  std::vector<std::int16_t> lights, missing;
  till->model().CalculNouSemafors(lights, missing);
  std::string expectedLights;
  for (std::int16_t light : lights) expectedLights += (expectedLights.empty() ? "" : ",") + std::to_string(light);
  for (std::int32_t type : {std::int32_t(TWL_LevelStatus), 9}) {
    std::string d, l;
    ASSERT_TRUE(till->GetLevels(TWL_Levels(type), d, l));
    EXPECT_EQ(l, expectedLights);
  }
  EXPECT_TRUE(server.received().empty());
}

// The value of one cash box is handed back and the box recorded as
// emptied; when its contents cannot be read nothing is emptied, so the
// takings are still there to be counted. Every entry the machine lists
// counts, whatever its currency.
TEST_F(Operations, EmptyingACashBox) {
  struct Case {
    const char* name;
    std::int32_t device;
    std::string cashBoxReply;  // empty: the stand-in's own
    bool result;
    std::int32_t value;
    std::vector<std::string> emptied;
  } cases[] = {
      {"coins", TWD_Coins, "", true, 5 * 9 + 2 * 3, {"11|1"}},
      {"notes", TWD_Notes, "", true, 500 * 2, {"11|2"}},
      {"a device that does not exist", 2, "", false, -7, {}},
      {"coins, the read failing", TWD_Coins, "$17|0|2|Maquina ocupada#", false, -7, {}},
      {"coins, one entry of another currency", TWD_Coins, "$17|1|EUR,USD|5,1|9,4#", true, 5 * 9 + 1 * 4, {"11|1"}},
  };
  connect();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.machine().find(5)->cashBox = 9;
    server.machine().find(2)->cashBox = 3;
    server.machine().find(500)->cashBox = 2;
    server.clearReceived();
    if (!c.cashBoxReply.empty()) reply(wire::C_GETCASHBOXLEVEL, c.cashBoxReply);
    std::int32_t value = -7;
    EXPECT_EQ(till->EmptyCashBox(TWD_Devices(c.device), value), c.result);
    EXPECT_EQ(value, c.value);
    EXPECT_EQ(sent({wire::C_EMPTYCASHBOX}), c.emptied);
    EXPECT_EQ(traces(), (Traces{"EmptyCashBox Inici", "EmptyCashBox Fi"}));
    // The model's counts were read again in every case.
    EXPECT_EQ(sent({wire::C_GETCASHBOXLEVEL}).size(), 2u);
    const bool coinsKept = c.emptied.empty() || c.device != TWD_Coins;
    EXPECT_EQ(server.machine().find(5)->cashBox, coinsKept ? 9 : 0);
  }
}

// A link the controller dropped is a lost connection: the next operation
// connects again and does its work.
TEST_F(Operations, ALostLinkIsConnectedAgain) {
  connect();
  server.closeLinks();
  ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == 0; }));
  std::int32_t in = 0, out = 0;
  Play play({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }}});
  EXPECT_TRUE(till->Charge(500, in, out)) << till->ErrorDescription();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(in, 500);
  EXPECT_EQ(traces(), (Traces{"Charge Inici", "Connect Inici", "Connect Fi", "Charge Fi"}));
  EXPECT_EQ(sent({wire::C_STARTUP}).size(), 1u);
}

// An object released while connected ends its link in order; one that
// never connected sends nothing; neither writes a trace line.
TEST_F(Operations, ReleasingTheObject) {
  for (const bool connected : {true, false}) {
    SCOPED_TRACE(connected ? "connected" : "never connected");
    till = std::make_unique<LumoTillwarden>();
    if (connected) connect();
    server.clearReceived();
    lines.clear();
    till.reset();
    if (connected) {
      EXPECT_TRUE(server.waitUntil([&] { return !sent({wire::C_TERMINATE}).empty(); }));
    }
    EXPECT_EQ(sent({wire::C_TERMINATE}), connected ? std::vector<std::string>{"48"} : std::vector<std::string>{});
    EXPECT_TRUE(lines.empty());
  }
}

// A fresh object answers the currency's defaults without connecting, drops
// colours, and keeps the library's one address.
TEST_F(Operations, AFreshObject) {
  EXPECT_EQ(till->ShowDecimals(), 2);
  EXPECT_EQ(till->AmountFactor(), 100);
  till->setBackColor(0);
  till->setInverseColor(0x123456);
  EXPECT_EQ(till->BackColor(), 0x303030);
  EXPECT_EQ(till->InverseColor(), 0xFFFFFF);
  EXPECT_EQ(server.linkCount(), 0);
  till->setIP("10.0.0.9 ");
  till->setIP("   ");
  EXPECT_EQ(till->IP(), "10.0.0.9 ");
  LumoTillwarden second;
  EXPECT_EQ(till->IP(), "127.0.0.1");
  EXPECT_TRUE(traces().empty());

  std::string denoms, levels;
  EXPECT_TRUE(till->GetLevels(TWL_Max, denoms, levels));
  EXPECT_EQ(traces(), (Traces{"GetLevels Inici", "Connect Inici", "Connect Fi", "GetLevels Fi"}));
  till->setBackColor(0x102030);
  EXPECT_EQ(till->BackColor(), 0x102030);
  EXPECT_EQ(till->InverseColor(), 0xEFDFCF);
  EXPECT_TRUE(till->model().ColorEdit);
}

// The point of sale's first call pays 5,00 in notes the operator picks: it
// connects, and what the machine reported of its start-up (its state of
// rest) reaches no window of the call. The change window, in that mode at
// rest all along, keeps its "Cancelar", and the operator leaves with it.
TEST_F(Operations, TheWindowOfTheCallThatConnectsKeepsItsButtons) {
  setLevel(500, 2, false);
  const auto window = [] { return shownWindow<Cambio>("Cambio"); };
  Play play({{[&] { return window() && !till->machine().eventsQueued(); },
              [&] {
                EXPECT_TRUE(window()->cmdCancel->isEnabled()) << "Cancelar greyed by the start-up's report";
                if (window()->cmdCancel->isEnabled())
                  testing::clickLater(window()->cmdCancel);
                else
                  window()->hide();
              }}});
  std::int32_t out = -7;
  EXPECT_TRUE(till->PaySpecific(500, out)) << till->ErrorDescription();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(out, 0);
  EXPECT_EQ(till->ErrorCode(), 0);
  EXPECT_EQ(server.machine().find(500, false)->level, 2);
}

struct ThreeDecimals : testing::Till {
  static standins::controller::MachineConfig config() {
    auto c = testing::smallMachine();
    c.multiplier = 1000;
    c.decimals = 3;
    return c;
  }
  ThreeDecimals() : Till(config()) {}
};

// A thousand smallest units per unit do not fit the Byte of AmountFactor.
TEST_F(ThreeDecimals, TheFactorOverflows) {
  connect();
  EXPECT_EQ(till->ShowDecimals(), 3);
  try {
    till->AmountFactor();
    ADD_FAILURE() << "no overflow";
  } catch (const platform::automation::AutomationError& e) {
    EXPECT_EQ(e.number(), platform::automation::errors::kOverflow);
  }
}

// The mode reaches the cash-box window as it was given; closing the window
// hands back the change stock and no closing.
TEST_F(Operations, TheCashBoxWindowInEachMode) {
  setLevel(5, 4);
  setLevel(500, 2, false);
  connect();
  struct Case {
    std::int32_t mode;
    bool configuration, actions;
  } cases[] = {{CBC_Normal, true, true},
               {CBC_Disable_Config, false, true},
               {CBC_Disable_Actions, true, false},
               {5, false, false},
               {6, true, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.mode);
    Play operatorPart({{[] { return shownWindow<Caja>("Caja"); },
                        [&] {
                          const Caja* w = shownWindow<Caja>("Caja");
                          EXPECT_EQ(w->cmdMaximos->isEnabled(), c.configuration);
                          EXPECT_EQ(w->cmdArquear->isEnabled(), c.actions);
                          testing::clickLater(w->cmdCerrar);
                        }}});
    std::int32_t coins = -7, notes = -7, change = -7;
    EXPECT_TRUE(till->CashBoxControl(CBC_Modes(c.mode), coins, notes, change)) << till->ErrorDescription();
    EXPECT_TRUE(operatorPart.done());
    EXPECT_EQ(coins, 0);
    EXPECT_EQ(notes, 0);
    EXPECT_EQ(change, 20 + 1000);
    EXPECT_EQ(traces(), (Traces{"CashBoxControl Inici", "CashBoxControl Fi"}));
  }
}

// The two roads of a closing to the initial levels: blind, and "Arquear",
// "Por Niveles" in the cash-box window, whose operator closes it with
// "Cerrar" unless a machine error closed it first.
struct ClosingRoad {
  const char* name;
  CBC_Modes mode;
};
constexpr ClosingRoad kClosingRoads[] = {{"blind", CBC_Blind}, {"through the cash-box window", CBC_Normal}};

// A closing by one road whose emptying the machine stops with `error` after
// three 1-cent coins, `level` of them in the change stock, none in the cash
// box; the operator's part played, the call's result and amounts kept.
struct StoppedClosing : testing::Till {
  bool result = false;
  std::int32_t coins = -7, notes = -7, change = -7;

  void runClosing(const ClosingRoad& road, int level, int error) {
    setLevel(1, level);
    server.machine().find(1)->cashBox = 0;
    connect();
    server.machine().failNextEmptying(error, 3);
    auto steps = road.mode == CBC_Blind ? std::vector<testing::Step>{} : testing::closingInTheCashBoxWindow();
    // A machine error closes the cash-box window before its "Cerrar".
    if (!steps.empty() && error != 27) steps.pop_back();
    Play operatorPart(std::move(steps));
    coins = notes = change = -7;
    result = till->CashBoxControl(road.mode, coins, notes, change);
    EXPECT_TRUE(operatorPart.done());
  }
};

// Error 27 (coins not found in time) after 3 of 5 coins: a normal end of
// the closing, which hands back what moved and records the cash boxes as
// emptied.
TEST_F(StoppedClosing, OnError27ItKeepsItsAmounts) {
  ASSERT_EQ(
      platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "1", {platform::registry::Type::DWord, {}, 40, {}}),
      platform::registry::kSuccess);
  for (const auto& road : kClosingRoads) {
    SCOPED_TRACE(road.name);
    runClosing(road, 45, 27);
    EXPECT_TRUE(result) << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0);
    EXPECT_EQ(coins, 3);
    EXPECT_EQ(notes, 0);
    EXPECT_EQ(change, 42);
    EXPECT_EQ(server.machine().find(1)->cashBox, 0);
  }
}

// A jam (17) after three of 40 coins went to the cash box: the closing
// fails, and the counts read afterwards are the machine's.
TEST_F(StoppedClosing, ByAJamItLeavesTheMachinesCounts) {
  for (const auto& road : kClosingRoads) {
    SCOPED_TRACE(road.name);
    runClosing(road, 40, 17);
    EXPECT_FALSE(result);
    EXPECT_EQ(till->ErrorCode(), 17);
    std::string denoms, counts, levels;
    std::int32_t value = 0;
    ASSERT_TRUE(till->GetAmounts(denoms, counts, value));
    EXPECT_EQ(counts, "37,0,0,0,0");
    EXPECT_EQ(value, 37);
    ASSERT_TRUE(till->GetLevels(TWL_CashBox, denoms, levels));
    EXPECT_EQ(levels, "3,0,0,0,0");
  }
}

// An operation that ends on an error the machine did not report (a frame
// the client cannot decode, a start whose answer comes after the wait) is
// stopped on the machine before the call returns: what the call hands back
// is what the machine took and paid, and it takes nothing afterwards.
TEST_F(Operations, AnOperationEndedOnAnErrorTheMachineDidNotReportIsStopped) {
  testsupport::ManualClock clock;
  server.timeline().setManual(true);
  // The answer to the nth command of `code` comes after the client's wait
  // (the longest, Enable's, is a minute);
  // a first one is scripted before the call, which sends it at once.
  const auto lateStart = [&](int code, std::size_t nth = 1, bool reachesMachine = true) {
    const auto script = [&, code, reachesMachine] {
      server.script(code, reachesMachine ? ReplyScript::delayed(20000, 1) : ReplyScript::withhold(1));
    };
    std::vector<testing::Step> steps;
    if (nth == 1)
      script();
    else
      steps.push_back({[&, code, nth] { return sent({code}).size() == nth - 1; }, script});
    steps.push_back(
        {[&, code, nth] { return sent({code}).size() == nth; }, [&] { clock.advance(std::chrono::seconds(61)); }});
    return steps;
  };
  // A charge of 12,50 or a pay-out of 4,38, as the point of sale calls it.
  using Call = std::function<bool(std::int32_t & in, std::int32_t & out)>;
  const Call charge = [&](std::int32_t& in, std::int32_t& out) { return till->Charge(1250, in, out); };
  const Call payOut = [&](std::int32_t& in, std::int32_t& out) {
    in = 0;
    return till->Pay(438, out);
  };
  struct Case {
    const char* name;
    std::function<std::vector<testing::Step>()> road;
    Call call;
    std::int16_t error;
    std::int32_t in, out;
  } cases[] = {
      {"a charge, a frame that cannot be decoded",
       [&] {
         return std::vector<testing::Step>{
             {[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
             {[] { return shownWindow<Cobrar>("Cobrar") && shownWindow<Cobrar>("Cobrar")->Introduit == 500; },
              [&] { server.push("$105|abc|hola#"); }}};
       },
       charge, 50, 500, 0},
      {"a charge answered late", [&] { return lateStart(wire::C_TOTALIZE); }, charge, 92, 0, 0},
      {"an add-change answered late", [&] { return lateStart(wire::C_ENABLE); },
       [&](std::int32_t& in, std::int32_t& out) {
         out = 0;
         return till->AddChange(in);
       },
       92, 0, 0},
      {"a pay-out answered late", [&] { return lateStart(wire::C_PAY); }, payOut, 92, 0, 438},
      // Nothing started, so nothing ends: the window closes all the same.
      {"a pay-out the machine never got", [&] { return lateStart(wire::C_PAY, 1, false); }, payOut, 92, 0, 0},
      // The pay-out stops after its first coin (5 of 438); the retry of the
      // rest, asked and accepted, is answered late.
      {"a pay-out's retry answered late",
       [&] {
         server.machine().failNextPayout(27, 1);
         answers = {6};
         return lateStart(wire::C_PAY, 2);
       },
       payOut, 92, 0, 438},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    setLevel(1, 200);
    setLevel(2, 200);
    setLevel(5, 200);
    connect();
    const std::int64_t stockBefore = server.machine().stockValue();
    Play machine(c.road());
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(c.call(in, out));
    EXPECT_TRUE(machine.done());
    EXPECT_EQ(till->ErrorCode(), c.error);
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    till->Disconnect();
    // The late answer comes; the customer offers a note.
    server.timeline().advance(20000);
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); }));
    EXPECT_FALSE(server.machine().insert(1000, false).ok());
    EXPECT_EQ(server.machine().stockValue() - stockBefore, c.in - c.out);
    server.machine().discardOperation();  // what a failure here left open
  }
}

// A currency shown without decimals: the window's captions say "0", the
// amounts handed back are the cents themselves.
struct NoDecimals : testing::Till {
  static standins::controller::MachineConfig config() {
    auto c = testing::smallMachine();
    c.decimals = 0;
    return c;
  }
  NoDecimals() : Till(config()) {}
};

TEST_F(NoDecimals, TheCashBoxAmountsAreCentsNotCaptions) {
  ASSERT_EQ(
      platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "1", {platform::registry::Type::DWord, {}, 40, {}}),
      platform::registry::kSuccess);
  setLevel(1, 72);
  server.machine().find(2)->cashBox = 3;
  connect();
  Play operatorPart(testing::closingInTheCashBoxWindow());
  std::int32_t coins = -7, notes = -7, change = -7;
  EXPECT_TRUE(till->CashBoxControl(CBC_Normal, coins, notes, change)) << till->ErrorDescription();
  EXPECT_TRUE(operatorPart.done());
  EXPECT_EQ(coins, 32 + 6);
  EXPECT_EQ(notes, 0);
  EXPECT_EQ(change, 40);
}

// A Disconnect from the host while a charge window is open ends the link
// and unloads the library's windows, which ends the charge; the host's own
// windows stay loaded.
TEST_F(Operations, DisconnectUnloadsTheLibrarysWindows) {
  connect();
  platform::forms::Window hostWindow("FrmVentas");
  std::int32_t in = -7, out = -7;
  Play host({{[] { return shownWindow<Cobrar>("Cobrar"); }, [&] { till->Disconnect(); }}});
  EXPECT_FALSE(till->Charge(1000, in, out));
  EXPECT_TRUE(host.done());
  EXPECT_EQ(traces(), (Traces{"Charge Inici", "Disconnect Inici", "Disconnect Fi", "Charge Fi"}));
  EXPECT_EQ(sent({wire::C_TERMINATE}), (std::vector<std::string>{"48"}));
  EXPECT_EQ(platform::forms::loadedWindows(), (std::vector<platform::forms::Window*>{&hostWindow}));
  // The next operation connects again.
  std::string denoms, levels;
  EXPECT_TRUE(till->GetLevels(TWL_Current, denoms, levels));
  EXPECT_EQ(traces(), (Traces{"GetLevels Inici", "Connect Inici", "Connect Fi", "GetLevels Fi"}));
}

// A change stock worth more than 32 bits: the amounts are refused with an
// overflow instead of wrapping round, and no output is written.
struct LargeStock : testing::Till {
  static standins::controller::MachineConfig config() {
    auto c = standins::controller::MachineConfig::euro();
    c.denominations.clear();
    for (std::int32_t value : {1, 200}) c.denominations.push_back({value, true, 0, 32767, 0, 0});
    for (std::int32_t value : {20000, 50000}) c.denominations.push_back({value, false, 0, 32767, 0, 0});
    return c;
  }
  LargeStock() : Till(config()) {}
  void SetUp() override {
    Till::SetUp();
    for (std::int32_t value : {200, 20000, 50000}) setLevel(value, standins::controller::kMaxPieces, value < 1000);
  }
};

TEST_F(LargeStock, AmountsPastThirtyTwoBitsOverflow) {
  connect();
  const auto overflows = [](const std::function<void()>& call) {
    try {
      call();
      ADD_FAILURE() << "no overflow";
    } catch (const platform::automation::AutomationError& e) {
      EXPECT_EQ(e.number(), platform::automation::errors::kOverflow);
    }
  };
  std::string denoms = "?", counts = "?";
  std::int32_t value = -7;
  overflows([&] { till->GetAmounts(denoms, counts, value); });
  EXPECT_EQ(value, -7);
  EXPECT_EQ(denoms, "?");

  std::int32_t coins = -7, notes = -7, change = -7;
  Play operatorPart(
      {{[] { return shownWindow<Caja>("Caja"); }, [] { testing::clickLater(shownWindow<Caja>("Caja")->cmdCerrar); }}});
  overflows([&] { till->CashBoxControl(CBC_Normal, coins, notes, change); });
  EXPECT_TRUE(operatorPart.done());
  EXPECT_EQ(change, -7);
  EXPECT_EQ(coins, -7);
  // The object is free again.
  std::string levels;
  EXPECT_TRUE(till->GetLevels(TWL_Current, denoms, levels));
  EXPECT_EQ(levels, "0,32767,32767,32767");
}

// The host disconnects while the charge window's Cancelar waits for the
// machine's answer: the window is unloaded under its own handler, which
// then goes on with a refused command and ends the charge.
TEST_F(Operations, DisconnectWhileTheChargeWindowWaitsForTheMachine) {
  connect();
  const auto charge = [] { return shownWindow<Cobrar>("Cobrar"); };
  Play host({{charge,
              [&] {
                server.script(wire::C_TOTALIZE, ReplyScript::delayed(5000));
                testing::clickLater(charge()->Command1);
              }},
             {[&] { return sent({wire::C_TOTALIZE}).size() == 2; }, [&] { till->Disconnect(); }}});
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1000, in, out));
  EXPECT_TRUE(host.done());
  EXPECT_EQ(traces(), (Traces{"Charge Inici", "Disconnect Inici", "Disconnect Fi", "Charge Fi"}));
  EXPECT_TRUE(platform::forms::loadedWindows().empty());
}

// The host disconnects while the connection window waits for the start-up:
// the connection goes on with the model's pictures and texts.
TEST_F(Operations, DisconnectWhileTheConnectionWindowWaitsForTheMachine) {
  server.script(wire::C_STARTUP, ReplyScript::delayed(300));
  Play host({{[&] { return shownWindow<FondoEspera>("FondoEspera") && sent({wire::C_STARTUP}).size() == 1; },
              [&] { till->Disconnect(); }}});
  till->Connect();
  EXPECT_TRUE(host.done());
  EXPECT_EQ(traces(), (Traces{"Connect Inici", "Disconnect Inici", "Disconnect Fi", "Connect Fi"}));
  EXPECT_TRUE(platform::forms::loadedWindows().empty());
}

}  // namespace
}  // namespace lumo
