// Every machine command against the stand-in over loopback: the frame the
// controller receives, the reply, the outputs and ErrorCode; the same table
// then drives the guards (not connected, wrong state), the reserved
// characters in text arguments, and a failure reply that must leave every
// output as the caller passed it.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "cashclient/tests/StandInFixture.h"
#include "wire/FrameReader.h"
#include "wire/NetworkIdentity.h"

using namespace tw;
using standins::controller::ReplyScript;
using tw::testing::StandIn;

namespace {

// The caller's in/out variables, with values no reply below gives back
// (b1 starts True and b2 False, so that either answer shows).
struct Out {
  bool b1 = true, b2 = false;
  std::int32_t l1 = -7, l2 = -7, l3 = -7;
  std::string s[7] = {"?", "?", "?", "?", "?", "?", "?"};
  VX_CashBox_State cs1 = VX_CashBox_State(9), cs2 = VX_CashBox_State(9);
  VX_Smart_Devices dev = VX_Smart_Devices(9);
};

// The outputs that differ from the caller's values, e.g. "l1=12 s1=EUR".
std::string changed(const Out& o) {
  // A fresh Out is the yardstick, so a new field needs both a start value in the struct and a show
  // line here, or a change to it goes unseen.
  const Out before;
  std::ostringstream text;
  // Writes a pair when the two values differ, with a space before each pair but the first. A bool
  // prints as 0 or 1, so b1 turning false reads b1=0.
  auto show = [&](const char* name, auto now, auto was) {
    if (now != was) text << (text.tellp() > 0 ? " " : "") << name << "=" << now;
  };
  show("b1", o.b1, before.b1);
  show("b2", o.b2, before.b2);
  show("l1", o.l1, before.l1);
  show("l2", o.l2, before.l2);
  show("l3", o.l3, before.l3);
  // The names count from 1 and the array from 0: s1 in a row's outputs is o.s[0].
  const char* names[] = {"s1", "s2", "s3", "s4", "s5", "s6", "s7"};
  for (int i = 0; i < 7; ++i) show(names[i], o.s[i], before.s[i]);
  show("cs1", int(o.cs1), int(before.cs1));
  show("cs2", int(o.cs2), int(before.cs2));
  show("dev", int(o.dev), int(before.dev));
  return text.str();
}

// The text arguments go through `t`: as written, or holding a reserved
// character.
using Text = std::function<std::string(const std::string&)>;

// Connection: any state; AtRest: State 1 only; Active: any State but 0;
// Operation: State 1 or 2 (AlternateOperation's own check).
enum class Guard { Connection, AtRest, Active, Operation };

// The guard test compares this with what the client does. In State 2, Connection, Active and
// Operation pass and AtRest does not; in State 3 Operation fails too. The link is taken to be
// open: without one the commands are refused whatever their guard.
bool passes(Guard guard, int state) {
  switch (guard) {
    case Guard::Connection:
      return true;
    case Guard::AtRest:
      return state == 1;
    case Guard::Active:
      return state != 0;
    case Guard::Operation:
      return state == 1 || state == 2;
  }
  return false;
}

// One call with all that is expected of it. The success test uses the reply and outputs as given,
// the failure test takes just the code from frame and builds its own reply, and the guard test
// also looks at guard.
struct Row {
  const char* name;
  Guard guard;
  // A text argument has to pass through the Text function to be covered by the reserved-character
  // test, which spoils it there and learns from the call that the row has texts. Display empty
  // passes its texts straight in and so is skipped by that test.
  std::function<bool(TWarden&, Out&, const Text&)> call;
  std::string frame;    // the body the controller receives; a last field "*" is any number
  std::string reply;    // the controller's success reply
  std::string outputs;  // changed(outputs) after it
};

// Built once, on the first call, and handed out by reference, so the tests share the rows and walk
// them in this order. Several rows may have the same code, as the two Disable rows do, to show
// what another argument does to the frame.
const std::vector<Row>& rows() {
  using G = Guard;
  // A bool goes out as 1 or 0, and a number left out of DiscardOperation, TargetValue or ValueIN
  // as 255. StartUp drops a device of 0, giving 39|3, but sends 7 as 39|3|7. In replies,
  // CheckLevels reads a flag of 2 as False while GetLastIN takes 2 as True. GetFirmWareVersion
  // strips outer spaces but not a tab, so the one before DS 9 stays. GetCCDetails puts its first
  // field, 2, in its last output, l2.
  static const std::vector<Row> table = {
      {"AbortTimer", G::Connection, [](TWarden& w, Out&, const Text&) { return w.AbortTimer(); }, "0", "$0|1#", ""},
      {"AlternateOperation", G::Operation, [](TWarden& w, Out&, const Text&) { return w.AlternateOperation(7); },
       "4|7", "$4|1#", ""},
      {"CleanBulk", G::Connection, [](TWarden& w, Out&, const Text&) { return w.CleanBulk(true); }, "6|1", "$6|1#", ""},
      {"CloseAll", G::Connection, [](TWarden& w, Out&, const Text&) { return w.CloseAll(); }, "7", "$7|1#", ""},
      {"CheckLevels", G::Connection,
       [](TWarden& w, Out& o, const Text&) { return w.CheckLevels(o.b1, o.b2, o.cs1, o.cs2); }, "5",
       "$5|1|2|1|0|1#", "b1=0 b2=1 cs1=0 cs2=1"},
      {"CheckSmartFirmwareFile", G::Connection,
       [](TWarden& w, Out& o, const Text& t) {
         // The backslashes travel as they are, with no escaping. In the reply the device comes
         // first, then the two texts.
         return w.CheckSmartFirmwareFile(t("C:\\fw\\hopper.bin"), o.dev, o.s[0], o.s[1]);
       },
       "55|C:\\fw\\hopper.bin", "$55|1|3|V1.2|DS7#", "s1=V1.2 s2=DS7 dev=3"},
      {"Disable", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Disable(); }, "9|0", "$9|1#", ""},
      {"Disable paying back", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Disable(true); }, "9|1",
       "$9|1#", ""},
      {"DiscardOperation", G::Connection, [](TWarden& w, Out&, const Text&) { return w.DiscardOperation(); }, "52|255",
       "$52|1#", ""},
      {"DiscardOperation 4", G::Connection, [](TWarden& w, Out&, const Text&) { return w.DiscardOperation(4); },
       "52|4", "$52|1#", ""},
      {"DiscardPayOperation", G::Connection, [](TWarden& w, Out&, const Text&) { return w.DiscardPayOperation(); },
       "68", "$68|1#", ""},
      {"Display", G::Connection, [](TWarden& w, Out&, const Text& t) { return w.Display(t("A"), t("B"), true); },
       "10|A|B|1", "$10|1#", ""},
      {"Display empty", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Display("", ""); }, "10|||0",
       "$10|1#", ""},
      {"SetDisplayText", G::Connection, [](TWarden& w, Out&, const Text& t) { return w.SetDisplayText(5, t("Hola")); },
       "71|5|Hola", "$71|1#", ""},
      {"SetCCChange", G::Connection, [](TWarden& w, Out&, const Text& t) { return w.SetCCChange(t("EUR"), 500); },
       "75|EUR|500", "$75|1#", ""},
      {"GetCCChange", G::AtRest, [](TWarden& w, Out& o, const Text& t) { return w.GetCCChange(t("EUR"), o.l1); },
       "77|EUR", "$77|1|2500#", "l1=2500"},
      {"EmptyCashBox", G::AtRest, [](TWarden& w, Out&, const Text&) { return w.EmptyCashBox(VXCB_All); }, "11|5",
       "$11|1#", ""},
      {"EmptyDevice", G::AtRest, [](TWarden& w, Out&, const Text&) { return w.EmptyDevice(VXCB_Coins); }, "12|1",
       "$12|1#", ""},
      {"EmptyDeviceSpecific", G::AtRest,
       [](TWarden& w, Out&, const Text& t) { return w.EmptyDeviceSpecific(t("500,1000"), t("2,0")); },
       "13|500,1000|2,0", "$13|1#", ""},
      {"Enable", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Enable(); }, "14", "$14|1#", ""},
      {"ForceCoinLevel", G::Connection, [](TWarden& w, Out&, const Text&) { return w.ForceCoinLevel(200, 30, true); },
       "15|200|30|1", "$15|1#", ""},
      {"GetBrokenCents", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.GetBrokenCents(o.l1); },
       "16|0", "$16|1|3#", "l1=3"},
      {"GetBrokenCents resetting", G::Connection,
       [](TWarden& w, Out& o, const Text&) { return w.GetBrokenCents(o.l1, true); }, "16|1", "$16|1|-4#", "l1=-4"},
      {"GetCountryCodes", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.GetCountryCodes(o.s[0], o.s[1]); },
       "38", "$38|1|EUR|USD,GBP#", "s1=EUR s2=USD,GBP"},
      {"GetCCDenominations", G::Connection,
       [](TWarden& w, Out& o, const Text& t) { return w.GetCCDenominations(t("EUR"), o.s[0], o.s[1]); }, "78|EUR",
       "$78|1|5,10,20|500,1000#", "s1=5,10,20 s2=500,1000"},
      {"GetCashBoxLevel", G::Connection,
       [](TWarden& w, Out& o, const Text&) { return w.GetCashBoxLevel(o.s[0], o.s[1], o.s[2]); }, "17",
       "$17|1|EUR,EUR|500,1000|3,4#", "s1=EUR,EUR s2=500,1000 s3=3,4"},
      {"GetCurrentLevel", G::Connection,
       [](TWarden& w, Out& o, const Text& t) { return w.GetCurrentLevel(t("500,1000"), o.s[0]); }, "19|500,1000",
       "$19|1|10,20#", "s1=10,20"},
      {"GetFirmWareVersion", G::Connection,
       [](TWarden& w, Out& o, const Text&) { return w.GetFirmWareVersion(VXLD_NoteRecycler, o.s[0], o.s[1]); },
       "54|3", "$54|1|  V 2.1  |\tDS 9 #", "s1=V 2.1 s2=\tDS 9"},
      {"SetLowLevelNotes", G::Connection,
       [](TWarden& w, Out&, const Text& t) { return w.SetLowLevelNotes(t("500"), t("3")); }, "27|500|3", "$27|1#",
       ""},
      {"GetInhibitState", G::Connection,
       [](TWarden& w, Out& o, const Text& t) { return w.GetInhibitState(t("EUR"), t("500,1000"), o.s[0]); },
       "21|EUR|500,1000", "$21|1|0,1#", "s1=0,1"},
      {"GetLowLevelNotes", G::Connection,
       [](TWarden& w, Out& o, const Text& t) { return w.GetLowLevelNotes(t("500"), o.s[0]); }, "8|500", "$8|1|4#",
       "s1=4"},
      {"GetMaxLevel", G::Connection, [](TWarden& w, Out& o, const Text& t) { return w.GetMaxLevel(t("500"), o.s[0]); },
       "23|500", "$23|1|40#", "s1=40"},
      {"GetCounters", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.GetCounters(o.l1, o.l2); }, "24",
       "$24|1|12|7#", "l1=12 l2=7"},
      {"ResetCounter", G::Connection, [](TWarden& w, Out&, const Text&) { return w.ResetCounter(VXCB_Notes); }, "26|2",
       "$26|1#", ""},
      {"Pay", G::AtRest, [](TWarden& w, Out&, const Text&) { return w.Pay(0); }, "29|0|0", "$29|1#", ""},
      {"Pay testing", G::AtRest, [](TWarden& w, Out&, const Text&) { return w.Pay(1250, true); }, "29|1250|1",
       "$29|1#", ""},
      {"PaySpecific", G::AtRest, [](TWarden& w, Out&, const Text& t) { return w.PaySpecific(t("500"), t("2")); },
       "30|500|2|0", "$30|1#", ""},
      {"Reset", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Reset(); }, "33", "$33|1#", ""},
      {"SetInhibitState", G::Connection,
       [](TWarden& w, Out&, const Text& t) { return w.SetInhibitState(t("EUR"), t("500"), t("1")); },
       "36|EUR|500|1", "$36|1#", ""},
      {"SetMaxLevel", G::Connection, [](TWarden& w, Out&, const Text& t) { return w.SetMaxLevel(t("500"), t("40")); },
       "35|500|40", "$35|1#", ""},
      {"StartUp", G::Connection, [](TWarden& w, Out&, const Text&) { return w.StartUp(3); }, "39|3", "$39|1#", ""},
      {"StartUp device 0", G::Connection, [](TWarden& w, Out&, const Text&) { return w.StartUp(3, 0); }, "39|3",
       "$39|1#", ""},
      {"StartUp device 7", G::Connection, [](TWarden& w, Out&, const Text&) { return w.StartUp(3, 7); }, "39|3|7",
       "$39|1#", ""},
      {"TargetValue", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.TargetValue(o.l1); }, "51|255",
       "$51|1|1250#", "l1=1250"},
      {"TargetValue 3", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.TargetValue(o.l1, 3); }, "51|3",
       "$51|1|1250#", "l1=1250"},
      {"Totalize", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Totalize(1250); }, "42|1250|0",
       "$42|1#", ""},
      {"Totalize closing", G::Connection, [](TWarden& w, Out&, const Text&) { return w.Totalize(1250, true); },
       "42|1250|1", "$42|1#", ""},
      {"UpdateSmartFirmware", G::Connection,
       [](TWarden& w, Out&, const Text& t) { return w.UpdateSmartFirmware(t("C:\\fw\\pcb.bin"), VXSD_PCB); },
       "56|C:\\fw\\pcb.bin|4", "$56|1#", ""},
      {"ValueIN", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.ValueIN(o.l1); }, "43|255",
       "$43|1|2000#", "l1=2000"},
      {"ValueIN 2", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.ValueIN(o.l1, 2); }, "43|2",
       "$43|1|2000#", "l1=2000"},
      {"ValueOUT", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.ValueOUT(o.l1); }, "44", "$44|1|750#",
       "l1=750"},
      {"ValueToCashBox", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.ValueToCashBox(o.l1); }, "45",
       "$45|1|0#", "l1=0"},
      {"GetUnikeID", G::Active, [](TWarden& w, Out& o, const Text&) { return w.GetUnikeID(o.s[0]); }, "74",
       "$74|1|ABC123#", "s1=ABC123"},
      {"ActivateRefillMode", G::AtRest, [](TWarden& w, Out&, const Text&) { return w.ActivateRefillMode(); }, "67",
       "$67|1#", ""},
      {"SetLogPath", G::Connection, [](TWarden& w, Out&, const Text& t) { return w.SetLogPath(t("C:\\logs")); },
       "69|C:\\logs", "$69|1#", ""},
      {"SetLanguage", G::Connection, [](TWarden& w, Out&, const Text&) { return w.SetLanguage(Eng); }, "70|2",
       "$70|1#", ""},
      {"GetDevices", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.GetDevices(o.s[0]); }, "72",
       "$72|1|CV,ND#", "s1=CV,ND"},
      {"GetLastIN", G::Connection, [](TWarden& w, Out& o, const Text&) { return w.GetLastIN(o.s[0], o.s[1], o.b1); },
       "76|255|1", "$76|1|0|EUR|1250#", "b1=0 s1=EUR s2=1250"},
      {"GetLastIN with detail", G::Connection,
       [](TWarden& w, Out& o, const Text&) { return w.GetLastIN(o.s[0], o.s[1], o.b2, 4); }, "76|4|0",
       "$76|1|2|EUR,EUR|2000,500#", "b2=1 s1=EUR,EUR s2=2000,500"},
      {"RejectPending", G::Connection, [](TWarden& w, Out&, const Text&) { return w.RejectPending(); }, "32",
       "$32|1#", ""},
      {"AcceptPending", G::Connection, [](TWarden& w, Out&, const Text&) { return w.AcceptPending(); }, "3", "$3|1#",
       ""},
      {"SetDateTime", G::Connection, [](TWarden& w, Out&, const Text&) { return w.SetDateTime(2024, 3, 5, 9, 7, 0); },
       "81|2024|3|5|9|7|0", "$81|1#", ""},
      {"GetNetworkParams", G::Connection,
       [](TWarden& w, Out& o, const Text&) {
         // This reply goes on after the seed 1234567 with three more fields. They reach no output
         // and must not make the call fail.
         return w.GetNetworkParams(o.s[0], o.b1, o.s[1], o.s[2], o.s[3], o.s[4], o.s[5], o.l1, o.l2, o.l3);
       },
       "82", "$82|1|caja1|0|192.168.1.50|192.168.1.1|255.255.255.0|8.8.8.8|8.8.4.4|4000|4001|1234567|20261215|5.3|1#",
       "b1=0 l1=4000 l2=4001 l3=1234567 s1=caja1 s2=192.168.1.50 s3=192.168.1.1 s4=255.255.255.0 s5=8.8.8.8 "
       "s6=8.8.4.4"},
      {"GetNetworkParams up to the seed", G::Connection,
       [](TWarden& w, Out& o, const Text&) {
         // Here the reply ends at the seed, the last field the call needs. The flag field is empty
         // and still turns b2 True, where the row above has 0 and gets False; the seed may be
         // negative.
         return w.GetNetworkParams(o.s[0], o.b2, o.s[1], o.s[2], o.s[3], o.s[4], o.s[5], o.l1, o.l2, o.l3);
       },
       "82", "$82|1|caja2||ip|gw|mask|d1|d2|1|2|-3#", "b2=1 l1=1 l2=2 l3=-3 s1=caja2 s2=ip s3=gw s4=mask s5=d1 s6=d2"},
      {"SetNetworkParams", G::Connection,
       [](TWarden& w, Out&, const Text& t) {
         // The caller passes ten values and the frame has one more after them, a number taken from
         // the clock. It changes with the time of the run, hence the * in the expected frame.
         return w.SetNetworkParams(t("caja1"), true, t("192.168.1.50"), t("192.168.1.1"), t("255.255.255.0"),
                                   t("8.8.8.8"), t("8.8.4.4"), 4000, 4001, 1234567);
       },
       "83|caja1|1|192.168.1.50|192.168.1.1|255.255.255.0|8.8.8.8|8.8.4.4|4000|4001|1234567|*", "$83|1#", ""},
      {"EmptyCashBoxEx", G::AtRest, [](TWarden& w, Out&, const Text&) { return w.EmptyCashBoxEx(CashBox_3); },
       "11|2|3", "$11|1#", ""},
      {"GetCCDetails", G::AtRest, [](TWarden& w, Out& o, const Text& t) { return w.GetCCDetails(t("EUR"), o.l1, o.l2); },
       "86|EUR", "$86|1|2|100#", "l1=100 l2=2"},
      {"GetLastLevels", G::Connection,
       [](TWarden& w, Out& o, const Text&) { return w.GetLastLevels(5, o.s[0], o.s[1], o.s[2]); }, "79",
       "$79|1|500,1000|3,4|EUR,EUR#", "s1=500,1000 s2=3,4 s3=EUR,EUR"},
      {"PaySpecificEx", G::AtRest,
       [](TWarden& w, Out&, const Text& t) { return w.PaySpecificEx(t("500,2000"), t("1,1"), true); },
       "87|500,2000|1,1|1", "$87|1#", ""},
  };
  return table;
}

// Takes the digits before the first bar. A frame without one, such as 24, works too: find gives
// npos and substr then returns the whole string.
int codeOf(const Row& row) { return std::stoi(row.frame.substr(0, row.frame.find('|'))); }

// The frame as the row gives it; "*" as the last field stands for any number.
bool sameFrame(const std::string& body, const std::string& expected) {
  // Without a trailing |* the two must be equal; the size test keeps the subtraction from wrapping
  // on a frame as short as 0. With it, 83|a|* accepts 83|a|57 but refuses 83|a|x, whose last field
  // is no 32-bit number, and 83|b|57, whose other fields differ.
  if (expected.size() < 2 || expected.substr(expected.size() - 2) != "|*") return body == expected;
  const auto cut = body.rfind('|');
  return cut != std::string::npos && body.substr(0, cut) == expected.substr(0, expected.size() - 2) &&
         wire::strictInt32(body.substr(cut + 1)).has_value();
}

const Text asWritten = [](const std::string& text) { return text; };

// Starts in State 1, for which passes() is true with each guard, so a row run there meets no
// refusal for its state.
struct CommandTable : StandIn {
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(connect());
    ASSERT_TRUE(moveTo(1));
  }
  // Runs the row with the machine's reply scripted; true when it was sent.
  bool run(const Row& row, const std::string& reply, Out& out, bool& result, const Text& text = asWritten) {
    // Sets the answer for one frame of this code, so rows that share a code still get their own
    // replies.
    server.script(codeOf(row), ReplyScript::answer(reply, 1));
    // The controller decides what counts as sent, not the client: it must have received at least
    // one more frame by the time the call returns.
    const auto before = server.received().size();
    result = row.call(warden, out, text);
    // A refused command leaves its script unused, and that script would answer a later command of
    // the same code. Clearing it keeps one row's reply from reaching another.
    server.clearScripts();
    return server.received().size() > before;
  }
};

}  // namespace

TEST_F(CommandTable, EachCommandsFrameReplyAndOutputs) {
  for (const auto& row : rows()) {
    Out out;
    bool result = false;
    // This has to stop the test on failure, because lastFrame below would show an earlier row's
    // frame if nothing had been sent.
    ASSERT_TRUE(run(row, row.reply, out, result)) << row.name;
    EXPECT_TRUE(sameFrame(lastFrame(), row.frame)) << row.name << ": " << lastFrame();
    EXPECT_TRUE(result) << row.name;
    EXPECT_EQ(warden.ErrorCode(), 0) << row.name;
    EXPECT_EQ(changed(out), row.outputs) << row.name;
  }
}

TEST_F(CommandTable, AFailureReplyLeavesTheOutputsAsPassed) {
  for (const auto& row : rows()) {
    Out out;
    bool result = true;
    // The row's code, 0 for failure, then the number and text that ErrorCode and ErrorDescription
    // must give back. For CheckLevels this is $5|0|35|Fallo de prueba#: the 35 sits where the
    // first output would be, so a client that skipped the 0 would change the outputs.
    const std::string reply = "$" + std::to_string(codeOf(row)) + "|0|35|Fallo de prueba#";
    EXPECT_TRUE(run(row, reply, out, result)) << row.name;
    EXPECT_FALSE(result) << row.name;
    EXPECT_EQ(warden.ErrorCode(), 35) << row.name;
    EXPECT_EQ(warden.ErrorDescription(), "Fallo de prueba") << row.name;
    EXPECT_EQ(changed(out), "") << row.name;
  }
}

// State 1 is left to the success test. The link is up in each of these states, 0 included, so the
// Connection rows still succeed.
TEST_F(CommandTable, StateGuardsRefuseWithoutSending) {
  for (int state : {0, 2, 3}) {
    ASSERT_TRUE(moveTo(state));
    for (const auto& row : rows()) {
      Out out;
      bool result = false;
      // A success reply is scripted even for a row that should be refused: were its guard missing,
      // the command would go out and succeed, and the comparisons below would fail.
      const bool sent = run(row, row.reply, out, result);
      const bool allowed = passes(row.guard, state);
      EXPECT_EQ(sent, allowed) << row.name << " in state " << state;
      EXPECT_EQ(result, allowed) << row.name << " in state " << state;
      EXPECT_EQ(warden.ErrorCode(), allowed ? 0 : 2) << row.name << " in state " << state;
      if (!allowed) {
        EXPECT_EQ(changed(out), "") << row.name;
      }
    }
  }
}

TEST_F(CommandTable, AReservedCharacterInATextSendsNothing) {
  for (const char* reserved : {"|", "#"}) {
    for (const auto& row : rows()) {
      bool holdsText = false;
      // Called while the row builds its arguments, which is how the test learns that the row has
      // texts. It spoils all of them at once: Display gets A| and B|.
      const Text spoiled = [&](const std::string& text) {
        holdsText = true;
        return text + reserved;
      };
      Out out;
      bool result = true;
      const bool sent = run(row, row.reply, out, result, spoiled);
      // Rows without texts went out as usual and have nothing to check here. This cannot be
      // decided before run, as holdsText is not known until the row has been called.
      if (!holdsText) continue;
      EXPECT_FALSE(sent) << row.name << " " << reserved;
      EXPECT_FALSE(result) << row.name;
      EXPECT_EQ(warden.ErrorCode(), 56) << row.name;
      EXPECT_EQ(changed(out), "") << row.name;
    }
  }
  // Only the one text in the middle holds it.
  EXPECT_FALSE(warden.SetNetworkParams("caja1", false, "ip", "gw", "mask", "dns#1", "dns2", 1, 2, 3));
  EXPECT_EQ(warden.ErrorCode(), 56);
  // Sent as it is, the bar would be read as a field border: 10|A|B|C|0 has one field too many.
  EXPECT_FALSE(warden.Display("A", "B|C"));
  EXPECT_EQ(warden.ErrorCode(), 56);
  EXPECT_TRUE(warden.Display("$5", "")) << "a dollar sign passes";
  EXPECT_EQ(lastFrame(), "10|$5||0");
}

// The missing link outranks the other checks: rows whose guard wants State 1 also give error 1,
// not the 2 of a wrong state.
TEST_F(CommandTable, NotConnectedRefusesEveryCommand) {
  warden.Disconnect();
  for (const auto& row : rows()) {
    Out out;
    bool result = true;
    EXPECT_FALSE(run(row, row.reply, out, result)) << row.name;
    EXPECT_FALSE(result) << row.name;
    EXPECT_EQ(warden.ErrorCode(), 1) << row.name;
    EXPECT_EQ(warden.ErrorDescription(), "Comunicación no iniciada") << row.name;
    EXPECT_EQ(changed(out), "") << row.name;
  }
}

// The table sends Pay(0) as 29|0|0, so zero is the lowest value that goes out. The client refuses
// -1 by itself with error 39, as the unchanged frame count shows.
TEST_F(CommandTable, PayRefusesANegativeValue) {
  const auto before = server.received().size();
  EXPECT_FALSE(warden.Pay(-1));
  EXPECT_EQ(warden.ErrorCode(), 39);
  EXPECT_EQ(server.received().size(), before);
  // In State 2 both checks would refuse the call, so the error number tells which one runs first.
  ASSERT_TRUE(moveTo(2));
  EXPECT_FALSE(warden.Pay(-1));
  EXPECT_EQ(warden.ErrorCode(), 2) << "the state is checked first";
}

// The last field is made from the clock at the time of the call, so no fixed number can be
// expected. Reading the clock on both sides gives bounds that still hold if it ticks over during
// the call.
TEST_F(CommandTable, SetNetworkParamsSendsTheIdentityOfTheMoment) {
  const auto before = wire::identityNumber(wire::localNow());
  ASSERT_TRUE(warden.SetNetworkParams("caja1", false, "ip", "gw", "mask", "d1", "d2", 1, 2, 3));
  const auto after = wire::identityNumber(wire::localNow());
  const auto fields = wire::splitBody(lastFrame());
  // The code, the ten arguments and the identity make 12 fields, with the flag at index 2 and the
  // identity at 11. A failure must stop the test here, since the lines below index into fields.
  ASSERT_EQ(fields.size(), 12u);
  EXPECT_EQ(fields[2], "0");
  const auto identity = wire::strictInt32(fields[11]);
  ASSERT_TRUE(identity);
  EXPECT_GE(*identity, before);
  EXPECT_LE(*identity, after);
}
