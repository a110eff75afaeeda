/*
 * Checks the late-bound wrapper around a TWarden object: its type table, calls by name and by
 * DISPID, argument conversion, defaults, errors and events. A call passes through the wrapper,
 * which converts the arguments to their declared types, into a fake that records the member and
 * arguments it received. Signals take the opposite way, from the fake through the wrapper to the
 * advised sinks. The tests therefore compare what the caller passed with what the fake recorded,
 * or what the fake emitted with what the sinks noted.
 */
#include <gtest/gtest.h>

#include <functional>

#include "cashclient/TWardenDispatch.h"
#include "cashclient/tests/FakeTWarden.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Literal.h"

namespace pa = platform::automation;
using pa::Variant;
using tw::testing::FakeTWarden;

namespace {

// The fake is shared with the wrapper, so a test can steer it and read its record while calls go
// through the wrapper. The result and error members are reused by each call, so check them before
// the next one.
class TWardenDispatchTest : public ::testing::Test {
 protected:
  std::shared_ptr<FakeTWarden> fake = std::make_shared<FakeTWarden>();
  std::shared_ptr<pa::Dispatch> object = tw::makeTWardenDispatch(fake);
  Variant result;
  pa::ErrorInfo error;

  // Takes the caller's vector by reference, so in/out values written by the member can be read
  // afterwards.
  bool call(std::string_view name, std::vector<Variant>& args) { return object->call(name, args, result, error); }
  // For argument lists written in place. Inside, args is a named variable and thus an lvalue, so
  // this reaches the overload above and does not call itself; written values are lost with the
  // temporary.
  bool call(std::string_view name, std::vector<Variant>&& args) { return call(name, args); }
};

TEST_F(TWardenDispatchTest, TheTableFollowsTheVirtualTableOrder) {
  const auto& members = object->typeInfo().members;
  ASSERT_EQ(members.size(), 111u);
  for (size_t i = 0; i < members.size(); ++i) {
    SCOPED_TRACE(members[i].name);
    ASSERT_TRUE(members[i].vtableIndex);
    if (i > 0) {
      // Slots must run on without a gap, so a member added in the wrong place shows up here under
      // its name.
      EXPECT_EQ(*members[i].vtableIndex, *members[i - 1].vtableIndex + 1);
    }
  }
  EXPECT_EQ(members[109].name, "GetLastLevels");
  EXPECT_EQ(members[110].name, "PaySpecificEx");
  // A get and its put share one DISPID and stand get first.
  for (size_t i = 0; i < members.size(); ++i) {
    if (members[i].kind != pa::InvokeKind::PropertyPut) continue;
    SCOPED_TRACE(members[i].name);
    EXPECT_EQ(members[i - 1].kind, pa::InvokeKind::PropertyGet);
    EXPECT_EQ(members[i - 1].dispid, members[i].dispid);
  }
}

// The high word tells the kind, 0x6803 for a property and 0x6003 for a method. HostPort is
// 0x68030000 + 0x05E8, AbortTimer 0x60030000 + 0x05EF.
TEST_F(TWardenDispatchTest, DispidsAreTheKindsBasePlusTheLowWord) {
  const struct {
    const char* name;
    int32_t dispid;
  } cases[] = {
      {"HostPort", 0x680305E8},         {"ErrorCode", 0x680305E3},   {"State", 0x680305E1},
      {"AbortTimer", 0x600305EF},       {"GetLastIN", 0x60030630},   {"BarCodeLength", 0x680305CB},
      {"CriticalBehavior", 0x68030635}, {"SetDateTime", 0x60030650}, {"PaySpecificEx", 0x600306B2},
  };
  for (const auto& c : cases) EXPECT_EQ(object->typeInfo().idOfName(c.name), c.dispid) << c.name;
}

TEST_F(TWardenDispatchTest, MembersAreReachedByNameAndByDispid) {
  // Names are matched without regard to case, yet the fake records the declared spelling.
  ASSERT_TRUE(call("display", {"A", "B", true})) << error.description;
  EXPECT_EQ(fake->last().member, "Display");
  EXPECT_EQ(fake->last().args, (std::vector<Variant>{"A", "B", true}));

  // The text "12" must arrive as the integer 12 and the integer 1 as True, because the wrapper
  // converts to the declared types first.
  std::vector<Variant> args{"12", int32_t(1)};
  ASSERT_TRUE(object->invoke(0x6003060D, pa::InvokeKind::Method, args, result, error));
  EXPECT_EQ(fake->last().member, "Pay");
  EXPECT_EQ(fake->last().args, (std::vector<Variant>{int32_t(12), true}));

  ASSERT_TRUE(object->put("bcmaxcoins", "9", error));
  EXPECT_EQ(fake->values["BCMaxCoins"], Variant(uint8_t(9)));
  ASSERT_TRUE(object->get("BCMaxCoins", result, error));
  EXPECT_EQ(result, Variant(uint8_t(9)));
  EXPECT_FALSE(object->put("ConfigID", int32_t(1), error)) << "read-only";
  EXPECT_EQ(error.number, pa::errors::kMemberNotFound);
}

TEST_F(TWardenDispatchTest, InOutArgumentsAreWrittenOnlyOnTrue) {
  std::vector<Variant> args{false, false, int32_t(0), int32_t(0)};
  ASSERT_TRUE(call("CheckLevels", args));
  EXPECT_EQ(result, Variant(true));
  EXPECT_EQ(args, (std::vector<Variant>{true, true, int32_t(3), int32_t(4)}));

  fake->succeed = false;
  // An empty value and a text are passed on purpose: even without outputs they come back
  // converted, empty as False and "1" as 1. The call itself still succeeds; only the member's own
  // result is False.
  args = {false, Variant(), int32_t(2), "1"};
  ASSERT_TRUE(call("CheckLevels", args));
  EXPECT_EQ(result, Variant(false));
  EXPECT_EQ(args, (std::vector<Variant>{false, false, int32_t(2), int32_t(1)}))
      << "the caller's values, in their declared types";
}

TEST_F(TWardenDispatchTest, AReplyThatDoesNotFitEndsTheCallWithAnAutomationError) {
  // The third output fails, so the first two are already True while the last two keep the caller's
  // 0.
  fake->raiseAtOutput = 3;
  std::vector<Variant> args{false, false, int32_t(0), int32_t(0)};
  EXPECT_FALSE(call("CheckLevels", args));
  EXPECT_EQ(error.number, 6);
  EXPECT_EQ(error.description, "Desbordamiento");
  EXPECT_EQ(args, (std::vector<Variant>{true, true, int32_t(0), int32_t(0)})) << "the outputs written before it stay";

  // 300 does not fit the declared type of ErrorCode, so a property read ends in the same overflow
  // error 6.
  fake->values["ErrorCode"] = int32_t(300);
  EXPECT_FALSE(object->get("ErrorCode", result, error));
  EXPECT_EQ(error.number, 6);
}

// Each optional parameter left out reaches the object with the default an
// early-bound caller gets, so the table and the interface agree.
TEST_F(TWardenDispatchTest, LeftOutArgumentsTakeTheInterfaceDefaults) {
  const struct {
    const char* member;
    std::vector<Variant> given;
    // The same call made through the C++ interface, where the compiler fills in the defaults.
    std::function<void(tw::_TWarden&)> early;
  } cases[] = {
      {"Disable", {}, [](tw::_TWarden& t) { t.Disable(); }},
      {"DiscardOperation", {}, [](tw::_TWarden& t) { t.DiscardOperation(); }},
      {"Display", {"A", "B"}, [](tw::_TWarden& t) { t.Display("A", "B"); }},
      {"GetBrokenCents",
       {int32_t(0)},
       [](tw::_TWarden& t) {
         std::int32_t v = 0;
         t.GetBrokenCents(v);
       }},
      {"Pay", {int32_t(0)}, [](tw::_TWarden& t) { t.Pay(0); }},
      {"PaySpecific", {"5", "1"}, [](tw::_TWarden& t) { t.PaySpecific("5", "1"); }},
      {"StartUp", {int32_t(3)}, [](tw::_TWarden& t) { t.StartUp(3); }},
      {"TargetValue",
       {int32_t(0)},
       [](tw::_TWarden& t) {
         std::int32_t v = 0;
         t.TargetValue(v);
       }},
      {"Totalize", {int32_t(1250)}, [](tw::_TWarden& t) { t.Totalize(1250); }},
      {"ValueIN",
       {int32_t(0)},
       [](tw::_TWarden& t) {
         std::int32_t v = 0;
         t.ValueIN(v);
       }},
      {"GetLastIN",
       {"", "", false},
       [](tw::_TWarden& t) {
         std::string a, b;
         bool d = false;
         t.GetLastIN(a, b, d);
       }},
      {"PaySpecificEx", {"5", "1"}, [](tw::_TWarden& t) { t.PaySpecificEx("5", "1"); }},
  };
  fake->succeed = false;  // so that in/out arguments keep what was passed
  for (const auto& c : cases) {
    SCOPED_TRACE(c.member);
    std::vector<Variant> args = c.given;
    ASSERT_TRUE(call(c.member, args)) << error.description;
    // Must be a copy: the early-bound call that follows replaces the fake's last record, and a
    // reference would compare that call with itself.
    const auto late = fake->last();
    c.early(*fake);
    EXPECT_EQ(late.member, fake->last().member);
    EXPECT_EQ(late.args, fake->last().args);
    // Proves that defaults were really added: Pay is given one argument and must be recorded with
    // more.
    EXPECT_GT(late.args.size(), c.given.size());
  }
  // The second line of Display has no default, so leaving it out is an error, not a filled-in
  // value.
  EXPECT_FALSE(call("Display", {"only one line"}));
  EXPECT_EQ(error.number, pa::errors::kArgumentNotOptional);
}

TEST_F(TWardenDispatchTest, EnumerationsOfTheLibraryAreKnownByName) {
  const auto& type = object->typeInfo();
  EXPECT_EQ(type.enumerations.size(), 8u);
  EXPECT_EQ(type.enumValue("VXCB_All"), 5);
  EXPECT_EQ(type.enumValue("cashbox_3"), 3);
  EXPECT_EQ(type.enumValue("Eng"), 2);
  ASSERT_TRUE(call("EmptyCashBox", {*type.enumValue("VXCB_All")}));
  EXPECT_EQ(fake->last().args, std::vector<Variant>{int32_t(5)});
}

TEST_F(TWardenDispatchTest, SignalsReachEveryLateBoundSinkAsEvents) {
  pa::EventRecorder first, second;
  object->events().advise(&first);
  object->events().advise(&second);
  emit fake->ValueIN(2000, 1250, 255);
  emit fake->Disabled(0, "", 2000, 1250, 1, 255);
  emit fake->NoteHeldInBezel(true);
  emit fake->PropertiesChangedRemotely();
  const std::vector<std::string> expected{"ValueIN(2000, 1250, 255)", "Disabled(0, \"\", 2000, 1250, 1, 255)",
                                          "NoteHeldInBezel(True)", "PropertiesChangedRemotely()"};
  EXPECT_EQ(first.events, expected);
  EXPECT_EQ(second.events, expected);
  const auto* event = object->typeInfo().event("Disabled");
  ASSERT_NE(event, nullptr);
  EXPECT_EQ(event->dispid, 1);
  // Index 4 is the fifth parameter, the 1 in the Disabled event above.
  EXPECT_EQ(event->params[4].type, pa::VarType::Byte);
  EXPECT_EQ(object->typeInfo().events.size(), 14u);

  // The fixture still holds the fake, so only the wrapper goes away. The next signal must find no
  // forwarder left, and the count stays at 4.
  object.reset();
  emit fake->ValueIN(1, 2, 3);  // the late-bound object is gone: nobody is called
  EXPECT_EQ(first.events.size(), expected.size());
}

TEST_F(TWardenDispatchTest, TheClassIsCreatedByItsProgId) {
  ASSERT_TRUE(pa::registerClass("TWardenLibV2.FakeTWarden",
                                [] { return tw::makeTWardenDispatch(std::make_shared<FakeTWarden>()); }));
  // Lower case on purpose: the lookup ignores the case of the registered name.
  auto created = pa::createObject("twardenlibv2.faketwarden", error);
  ASSERT_TRUE(created) << error.description;
  EXPECT_EQ(created->typeInfo().name, "_TWarden");
  EXPECT_TRUE(pa::unregisterClass("TWardenLibV2.FakeTWarden"));
}

}  // namespace
