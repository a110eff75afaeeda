// The payment road end to end, late bound as the point of sale (or
// autocall) calls it: a TWLumoV2.LumoTillwarden object made by its ProgID,
// every operation called by name with variants, its windows shown for real
// (offscreen) over the machine stand-in on loopback, which plays the
// customer while the operator's part is played on the windows' controls.
#include <gtest/gtest.h>

#include <QPushButton>

#include "payment/LumoTillwardenDispatch.h"
#include "payment/screens/Anadir.h"
#include "payment/tests/TillFixture.h"
#include "payment/windows/Errores.h"
#include "payment/windows/Parametros.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Literal.h"

namespace lumo {
namespace {

namespace pa = platform::automation;
namespace wire = wire;
using standins::controller::MachineConfig;
using testing::Play;
using testing::shownWindow;

struct LateBound : testing::Till {
  LateBound() : Till(MachineConfig::euro()) {}

  static constexpr int kCoinsKept = 30;
  static constexpr int kNotesKept = 4;

  std::shared_ptr<pa::Dispatch> object;

  void SetUp() override {
    Till::SetUp();
    // The initial levels a till keeps: a closing to them moves only what
    // is above.
    for (const auto& d : server.machine().denominations())
      ASSERT_EQ(platform::registry::setValue(
                    "SOFTWARE\\Tillwarden\\TWLumo", std::to_string(d.value),
                    {platform::registry::Type::DWord, {}, std::uint32_t(d.coin ? kCoinsKept : kNotesKept), {}}),
                platform::registry::kSuccess);
    pa::ErrorInfo error;
    object = pa::createObject(kLumoTillwardenProgId, error);
    ASSERT_TRUE(object) << error.description;
  }
  void TearDown() override {
    object.reset();
    Till::TearDown();
  }

  // One call as a script host makes it, written as autocall shows it:
  // "Member -> result Name=value" for each in/out parameter.
  std::string call(const std::string& name, std::vector<pa::Variant> args = {}) {
    pa::Variant result;
    pa::ErrorInfo error;
    const bool ok = object->call(name, args, result, error);
    std::string line = name + " -> " + (ok ? pa::literal(result) : "Error " + std::to_string(error.number));
    const pa::TypeInfo& type = object->typeInfo();
    const pa::MemberInfo* member = type.member(*type.idOfName(name), pa::InvokeKind::Method);
    for (std::size_t i = 0; member && i < member->params.size() && i < args.size(); ++i)
      if (member->params[i].byRef) line += " " + member->params[i].name + "=" + pa::literal(args[i]);
    return line;
  }
  void put(const std::string& name, const pa::Variant& value) {
    pa::ErrorInfo error;
    EXPECT_TRUE(object->put(name, value, error)) << error.description;
  }
  // What a closing to the initial levels hands back: what stands above
  // them goes to the cash boxes, whose whole contents come back as the
  // closing's values; the change left is what the levels keep.
  std::string closingToTheInitialLevels() {
    std::int64_t coins = 0, notes = 0, kept = 0;
    for (const auto& d : server.machine().denominations()) {
      const int above = std::max(0, d.level - (d.coin ? kCoinsKept : kNotesKept));
      (d.coin ? coins : notes) += std::int64_t(d.value) * (above + d.cashBox);
      kept += std::int64_t(d.value) * (d.level - above);
    }
    return "CashBoxControl -> True CoinsValueInCB=" + std::to_string(coins) +
           " NotesValueInCB=" + std::to_string(notes) + " RemainingChange=" + std::to_string(kept);
  }
  std::int64_t cashBoxValue() {
    std::int64_t sum = 0;
    for (const auto& d : server.machine().denominations()) sum += std::int64_t(d.value) * d.cashBox;
    return sum;
  }
  std::int32_t errorCode() {
    pa::Variant value;
    pa::ErrorInfo error;
    EXPECT_TRUE(object->get("ErrorCode", value, error));
    return value.toLong();
  }
};

TEST_F(LateBound, EveryOperationOnItsMainRoad) {
  EXPECT_EQ(call("Connect"), "Connect -> True");
  EXPECT_EQ(call("ShowDecimals"), "ShowDecimals -> 2");
  EXPECT_EQ(call("AmountFactor"), "AmountFactor -> 100");
  EXPECT_EQ(call("UnikeID"), "UnikeID -> \"TW000001\"");

  {
    // A sale of 12,50 paid with a 20 euro note.
    Play customer({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
    EXPECT_EQ(call("Charge", {1250, 0, 0}), "Charge -> True PaidInValue=2000 PaidOutValue=750");
    EXPECT_TRUE(customer.done());
  }
  EXPECT_EQ(call("Pay", {300, 0}), "Pay -> True PaidOutValue=300");
  {
    // Two 2 euro coins added to the change.
    Play operatorPart({{[&] { return shownWindow<Añadir>("Añadir") && accepting(); },
                        [&] {
                          ASSERT_TRUE(server.machine().insert(200, true).ok());
                          ASSERT_TRUE(server.machine().insert(200, true).ok());
                        }},
                       {[] { return shownWindow<Añadir>("Añadir")->Afegit == 400; },
                        [] { testing::clickLater(shownWindow<Añadir>("Añadir")->cmdAceptar); }}});
    EXPECT_EQ(call("AddChange", {0}), "AddChange -> True PaidInValue=400");
    EXPECT_TRUE(operatorPart.done());
  }
  {
    // A 5 euro note changed for two coins of 2 euros and one of 1 euro.
    Play customer({{[&] { return shownWindow<Cambio>("Cambio") && accepting(); },
                    [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
                   {[] { return shownWindow<Cambio>("Cambio")->ValorEntrado == 500; },
                    [] {
                      Cambio* w = shownWindow<Cambio>("Cambio");
                      for (std::uint8_t i : {7, 7, 6}) testing::pick(*w, i);
                      testing::clickLater(w->cmdOK);
                    }}});
    EXPECT_EQ(call("Change", {0, 0}), "Change -> True PaidInValue=500 PaidOutValue=500");
    EXPECT_TRUE(customer.done());
  }
  {
    // 3 euros paid as one coin of 2 and one of 1.
    Play operatorPart({{[] { return shownWindow<Cambio>("Cambio"); },
                        [] {
                          Cambio* w = shownWindow<Cambio>("Cambio");
                          for (std::uint8_t i : {7, 6}) testing::pick(*w, i);
                          testing::clickLater(w->cmdOK);
                        }}});
    EXPECT_EQ(call("PaySpecific", {300, 0}), "PaySpecific -> True PaidOutValue=300");
    EXPECT_TRUE(operatorPart.done());
  }

  std::string denoms, counts;
  std::int64_t stock = 0;
  for (const auto& d : server.machine().denominations()) {
    denoms += (denoms.empty() ? "" : ",") + std::to_string(d.value);
    counts += (counts.empty() ? "" : ",") + std::to_string(d.level);
    stock += std::int64_t(d.value) * d.level;
  }
  EXPECT_EQ(call("GetAmounts", {"", "", 0}), "GetAmounts -> True Denoms=\"" + denoms + "\" Quantities=\"" + counts +
                                                 "\" Value=" + std::to_string(stock));
  EXPECT_EQ(call("GetLevels", {TWL_Current, "", ""}),
            "GetLevels -> True Denoms=\"" + denoms + "\" Levels=\"" + counts + "\"");

  server.machine().find(5000, false)->cashBox = 2;
  EXPECT_EQ(call("EmptyCashBox", {TWD_Notes, 0}), "EmptyCashBox -> True Value=10000");
  EXPECT_EQ(server.machine().find(5000, false)->cashBox, 0);

  put("BackColor", 0x102030);
  EXPECT_EQ(call("InverseColor"), "InverseColor -> " + std::to_string(0xEFDFCF));

  {
    Play operatorPart({{[] { return shownWindow<Parametros>("Parametros"); },
                        [] { shownWindow<Parametros>("Parametros")->cmdCancelar->click(); }}});
    EXPECT_EQ(call("Configuration"), "Configuration -> True");
    EXPECT_TRUE(operatorPart.done());
  }
  {
    Play operatorPart({{[] { return shownWindow<Errores>("Errores"); },
                        [] { shownWindow<Errores>("Errores")->cmdCerrar->click(); }}});
    EXPECT_EQ(call("ErrorManage", {3, "Atasco", false}), "ErrorManage -> True Device_Available=False");
    EXPECT_TRUE(operatorPart.done());
    EXPECT_EQ(errorCode(), 3);
  }

  // The cash-box window, where the operator closes to the initial levels.
  {
    const std::string expected = closingToTheInitialLevels();
    Play operatorPart(testing::closingInTheCashBoxWindow());
    EXPECT_EQ(call("CashBoxControl", {CBC_Normal, 0, 0, 0}), expected);
    EXPECT_TRUE(operatorPart.done());
    EXPECT_EQ(cashBoxValue(), 0);
  }
  // The same closing without a window, after 15 coins of 1 euro came in.
  {
    server.machine().find(100)->level += 15;
    const std::string expected = closingToTheInitialLevels();
    EXPECT_EQ(call("CashBoxControl", {CBC_Blind, 0, 0, 0}), expected);
    EXPECT_EQ(cashBoxValue(), 0);
  }
  // A blind closing that keeps 50 euros of change: the rest goes to the
  // cash boxes and comes back as their values.
  {
    const auto before = server.machine().denominations();
    const std::string line = call("CashBoxControl", {CBC_Blind_By_Value, 0, 0, 5000});
    std::int64_t coins = 0, notes = 0;
    for (std::size_t i = 0; i < before.size(); ++i)
      (before[i].coin ? coins : notes) +=
          std::int64_t(before[i].value) * (before[i].level - server.machine().denominations()[i].level);
    EXPECT_EQ(line, "CashBoxControl -> True CoinsValueInCB=" + std::to_string(coins) +
                        " NotesValueInCB=" + std::to_string(notes) + " RemainingChange=5000");
    EXPECT_EQ(server.machine().stockValue(), 5000);
  }

  call("Disconnect");
  EXPECT_EQ(sent({wire::C_TERMINATE}), (std::vector<std::string>{"48"}));
  EXPECT_EQ(call("ShowDecimals"), "ShowDecimals -> 2");
}

}  // namespace
}  // namespace lumo
