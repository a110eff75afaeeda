// What commands leave behind besides their outputs, the reply fields that do
// not fit their outputs (automation errors instead of a result), and a
// charge run through the stand-in's own money model.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

#include "cashclient/TWardenDispatch.h"
#include "cashclient/tests/StandInFixture.h"
#include "platform/automation/Literal.h"

using namespace tw;
using platform::automation::AutomationError;
using platform::automation::Variant;
using standins::controller::ReplyScript;
using tw::testing::pumpUntil;
using tw::testing::StandIn;

namespace pa = platform::automation;

namespace {

// Each test starts connected, with the change to State 1 already raised. A test that records
// events would otherwise find that change at the head of its list.
struct Commands : StandIn {
  void SetUp() override {
    StandIn::SetUp();
    ASSERT_TRUE(connect());
    // Until the start-up's state change has been raised: it comes through
    // the event queue, after the state itself.
    bool started = false;
    // Connected before StartUp so that the change cannot slip past; |= keeps the flag set if
    // further changes follow.
    const auto seen = QObject::connect(&warden, &TWarden::StateChange,
                                       [&](std::uint8_t current, std::uint8_t) { started |= current == 1; });
    ASSERT_TRUE(warden.StartUp(0));
    const bool raised = pumpUntil([&] { return started; });
    // This comes before the assertion because a failed ASSERT returns from SetUp at once, and the
    // handler would stay connected with a reference to a local that is gone.
    QObject::disconnect(seen);
    ASSERT_TRUE(raised);
  }
  // The bytes are a full reply: the code, 1 or 0 for success or failure, then the outputs or the
  // error number and its text. $4|0|39|No# is a failure of command 4 with error 39.
  void reply(int code, const std::string& bytes) { server.script(code, ReplyScript::answer(bytes, 1)); }
  // The late-bound face of the fixture's object.
  std::shared_ptr<pa::Dispatch> lateBound() {
    // The deleter does nothing because the fixture owns warden, so the returned object must not be
    // used after the fixture is gone.
    return makeTWardenDispatch(std::shared_ptr<_TWarden>(&warden, [](_TWarden*) {}));
  }
};

}  // namespace

// Once 9 has been accepted, three things must leave it alone: a failure reply from the machine, a
// refusal in State 3 with error 2, and a link that is ended and opened again.
TEST_F(Commands, CurrentOperationFollowsOnlyASuccessfulAlternateOperation) {
  EXPECT_EQ(warden.CurrentOperation(), 0);
  EXPECT_TRUE(warden.AlternateOperation(9));
  EXPECT_EQ(lastFrame(), "4|9");
  EXPECT_EQ(warden.CurrentOperation(), 9);

  reply(wire::C_ALTERNATEOPERATION, "$4|0|39|No#");
  EXPECT_FALSE(warden.AlternateOperation(12));
  EXPECT_EQ(warden.CurrentOperation(), 9);
  ASSERT_TRUE(moveTo(3));
  EXPECT_FALSE(warden.AlternateOperation(12));
  EXPECT_EQ(warden.ErrorCode(), 2);
  EXPECT_EQ(warden.CurrentOperation(), 9);

  warden.Terminate();
  EXPECT_EQ(warden.CurrentOperation(), 9);
  ASSERT_TRUE(connect());
  EXPECT_EQ(warden.CurrentOperation(), 9) << "a new connection keeps it";
}

// A command of the same code that is still waiting is refused; after a
// Reset it may go out again at once.
TEST_F(Commands, ResetFreesTheSlotsOfWaitingCommands) {
  // The outer GetCounters gets no reply, so it is still waiting when the pushed $103 raises
  // MaxCoinsWarning and the handler runs inside it. There a second GetCounters is refused with
  // error 2, Reset succeeds, and a third is sent and answered with 0 coins.
  server.script(wire::C_GETCOUNTERS, ReplyScript::withhold(1));
  QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
    if (body == "24") server.push("$103|a|b#");
  });
  std::vector<std::string> inner;
  QObject::connect(&warden, &TWarden::MaxCoinsWarning, [&](const std::string&, const std::string&) {
    // The third GetCounters also puts a 24 on the wire, which pushes another $103. Without this
    // check the handler could run again and add further entries.
    if (!inner.empty()) return;
    std::int32_t coins = -1, notes = -1;
    inner.push_back(warden.GetCounters(coins, notes) ? "sent" : "refused " + std::to_string(warden.ErrorCode()));
    inner.push_back(warden.Reset() ? "reset" : "no reset");
    inner.push_back(warden.GetCounters(coins, notes) ? "counters " + std::to_string(coins) : "refused");
  });
  std::int32_t coins = -1, notes = -1;
  warden.GetCounters(coins, notes);
  EXPECT_EQ(inner, (std::vector<std::string>{"refused 2", "reset", "counters 0"}));
}

// Pay in State 0 serves as a probe: it is refused for the state, and its error text shows which
// language is loaded. The value 7 is accepted too and gives the Spanish texts.
TEST_F(Commands, SetLanguageReloadsTheTexts) {
  ASSERT_TRUE(moveTo(0));
  EXPECT_FALSE(warden.Pay(100));
  EXPECT_EQ(warden.ErrorDescription(), "Dispositivo ocupado. No se puede procesar el comando");
  EXPECT_TRUE(warden.SetLanguage(Eng));
  EXPECT_FALSE(warden.Pay(100));
  EXPECT_EQ(warden.ErrorDescription(), "The device is busy. Command cannot be processed");
  reply(wire::C_SETLANGUAGE, "$70|0|39|No#");
  EXPECT_FALSE(warden.SetLanguage(Esp));
  EXPECT_FALSE(warden.Pay(100));
  EXPECT_EQ(warden.ErrorDescription(), "The device is busy. Command cannot be processed") << "only on success";
  EXPECT_TRUE(warden.SetLanguage(Idiomas(7)));
  EXPECT_FALSE(warden.Pay(100));
  EXPECT_EQ(warden.ErrorDescription(), "Dispositivo ocupado. No se puede procesar el comando");
}

namespace {

// No case writes a 9 to the states or the device, or a -7 to the numbers, so an output that still
// holds its start value was not reached before the error.
struct Outputs {
  bool low = false, full = false;
  VX_CashBox_State coin = VX_CashBox_State(9), note = VX_CashBox_State(9);
  VX_Smart_Devices device = VX_Smart_Devices(9);
  std::string text[7];
  std::int32_t a = -7, b = -7, c = -7;
  bool dhcp = false;
};

struct Misfit {
  const char* name;
  int code;
  std::string reply;
  std::function<void(TWarden&, Outputs&)> call;
  int error;
  std::function<bool(const Outputs&)> written;  // what is written before the error
};

}  // namespace

// The machine carried the command out, but a reply field does not fit its
// output: the call raises instead of returning, after the outputs before it.
TEST_F(Commands, ReplyFieldsThatDoNotFitRaise) {
  const auto network = [](TWarden& w, Outputs& o) {
    w.GetNetworkParams(o.text[0], o.dhcp, o.text[1], o.text[2], o.text[3], o.text[4], o.text[5], o.a, o.b, o.c);
  };
  // Fields are converted one at a time. In $5|1|1|1|300|0# the first 1 is success, the next two
  // set low and full, and 300 overflows, so coin and note keep 9; with 0|-1 at the end coin
  // becomes 0 and note keeps 9. A missing field raises subscript out of range, and text in place
  // of a number a type mismatch. GetCCDetails fills its last output first, so $86|1|2# sets b to 2
  // and leaves a untouched.
  const Misfit cases[] = {
      {"cash box state 300", 5, "$5|1|1|1|300|0#",
       [](TWarden& w, Outputs& o) { w.CheckLevels(o.low, o.full, o.coin, o.note); }, pa::errors::kOverflow,
       [](const Outputs& o) { return o.low && o.full && o.coin == 9 && o.note == 9; }},
      {"cash box state -1", 5, "$5|1|0|0|0|-1#",
       [](TWarden& w, Outputs& o) { w.CheckLevels(o.low, o.full, o.coin, o.note); }, pa::errors::kOverflow,
       [](const Outputs& o) { return o.coin == 0 && o.note == 9; }},
      {"device 256", 55, "$55|1|256|V1|D1#",
       [](TWarden& w, Outputs& o) { w.CheckSmartFirmwareFile("", o.device, o.text[0], o.text[1]); },
       pa::errors::kOverflow, [](const Outputs& o) { return o.device == 9 && o.text[0].empty(); }},
      {"network without a seed", 82, "$82|1|h|1|ip|gw|m|d1|d2|4000|4001#", network, pa::errors::kSubscriptOutOfRange,
       [](const Outputs& o) { return o.text[5] == "d2" && o.a == 4000 && o.b == 4001 && o.c == -7; }},
      {"network port no number", 82, "$82|1|h|1|ip|gw|m|d1|d2|abc|4001|5#", network, pa::errors::kTypeMismatch,
       [](const Outputs& o) { return o.text[0] == "h" && o.dhcp && o.a == -7; }},
      {"network seed beyond a Long", 82, "$82|1|h|0|ip|gw|m|d1|d2|1|2|99999999999#", network, pa::errors::kOverflow,
       [](const Outputs& o) { return o.b == 2 && o.c == -7; }},
      {"details without a multiplier", 86, "$86|1|2#", [](TWarden& w, Outputs& o) { w.GetCCDetails("EUR", o.a, o.b); },
       pa::errors::kSubscriptOutOfRange, [](const Outputs& o) { return o.b == 2 && o.a == -7; }},
      {"details no number", 86, "$86|1|x|100#", [](TWarden& w, Outputs& o) { w.GetCCDetails("EUR", o.a, o.b); },
       pa::errors::kTypeMismatch, [](const Outputs& o) { return o.a == -7 && o.b == -7; }},
  };
  // Codes 5, 82 and 86 come up more than once on the same connection. If a raise left its command
  // marked as waiting, the next case with that code would be refused instead of raising.
  for (const auto& c : cases) {
    reply(c.code, c.reply);
    Outputs out;
    int raised = 0;
    try {
      c.call(warden, out);
    } catch (const AutomationError& e) {
      raised = e.number();
    }
    EXPECT_EQ(raised, c.error) << c.name;
    EXPECT_TRUE(c.written(out)) << c.name;
    EXPECT_EQ(warden.ErrorCode(), 0) << c.name << ": the command itself succeeded";
  }
  std::int32_t coins = -1, notes = -1;
  EXPECT_TRUE(warden.GetCounters(coins, notes)) << "no slot is left busy";

  // Late-bound, the caller gets the error and the outputs written before it.
  reply(5, "$5|1|1|1|300|0#");
  // The arguments are in the order of CheckLevels, so the first two come from the fields before
  // the 300. The error arrives as a false result and a filled ErrorInfo, not as an exception.
  std::vector<Variant> args(4);
  Variant result;
  pa::ErrorInfo error;
  EXPECT_FALSE(lateBound()->call("CheckLevels", args, result, error));
  EXPECT_EQ(error.number, pa::errors::kOverflow);
  EXPECT_EQ(error.description, "Desbordamiento");
  EXPECT_EQ(args[0], Variant(true));
  EXPECT_EQ(args[1], Variant(true));
}

// The 300 does no harm when the reply comes in, and Disable just returns false; the overflow is
// raised when ErrorCode is read.
TEST_F(Commands, AServiceCodeAboveAByteCannotBeRead) {
  reply(wire::C_DISABLE, "$9|0|300|Fuera de rango#");
  EXPECT_FALSE(warden.Disable());
  // Read twice because a failed read must not use up the error: it raises again, and the
  // description stays readable.
  for (int reading = 0; reading < 2; ++reading) {
    int raised = 0;
    try {
      warden.ErrorCode();
    } catch (const AutomationError& e) {
      raised = e.number();
    }
    EXPECT_EQ(raised, pa::errors::kOverflow);
    EXPECT_EQ(warden.ErrorDescription(), "Fuera de rango");
  }
  Variant code;
  pa::ErrorInfo error;
  EXPECT_FALSE(lateBound()->get("ErrorCode", code, error));
  EXPECT_EQ(error.number, pa::errors::kOverflow);
  EXPECT_TRUE(warden.Disable());
  EXPECT_EQ(warden.ErrorCode(), 0);
}

// The controller reads the firmware file that the check names, and no other.
TEST_F(Commands, CheckSmartFirmwareFileHandsOverItsFile) {
  const auto file = env.writeFile("drive_c/fw/hopper.bin", std::string(1500, 'F'));
  VX_Smart_Devices device = VX_Smart_Devices(0);
  std::string version, dataSet;
  EXPECT_TRUE(warden.CheckSmartFirmwareFile(file.string(), device, version, dataSet)) << warden.ErrorDescription();
  EXPECT_EQ(device, server.machine().config().firmwareDeviceKind);
  EXPECT_EQ(version, server.machine().config().firmwareVersion);
  const auto sizesAnnounced = [&] {
    return std::count_if(server.received().begin(), server.received().end(),
                         [](const auto& frame) { return frame.body == "80|1500"; });
  };
  EXPECT_EQ(sizesAnnounced(), 1);

  // The same file is asked for when no check is waiting. An answer would add a second 80|1500, and
  // pumping for 200 ms gives it time to appear before the count.
  server.push("$116|" + file.string() + "#");
  tw::testing::pumpFor(200);
  EXPECT_EQ(sizesAnnounced(), 1) << "no command waits for the file now";
}

// A customer pays 12,50 with a 20 euro note; the machine gives 7,50 back.
TEST_F(Commands, AChargeThroughTheMoneyModel) {
  auto object = lateBound();
  pa::EventRecorder recorder;
  object->events().advise(&recorder);
  std::string before;
  ASSERT_TRUE(warden.GetCurrentLevel("2000,500,200,50", before));
  ASSERT_TRUE(warden.Totalize(1250, true));
  ASSERT_TRUE(pumpUntil([&] { return warden.State() == 2; }));
  ASSERT_TRUE(server.machine().insert(2000, false).ok());
  ASSERT_TRUE(pumpUntil([&] { return !recorder.events.empty() && recorder.events.back().rfind("Disabled", 0) == 0; }));
  // ValueOUT carries a running total, not the single piece: 500, then 700 after a 200, then 750
  // after a 50, which is 2000 - 1250 in cents. Disabled follows the return to State 1, so the wait
  // above can take it as the end of the charge.
  EXPECT_EQ(recorder.events,
            (std::vector<std::string>{"StateChange(2, 1)", "ValueIN(2000, 1250, 1)", "StateChange(7, 2)",
                                      "ValueOUT(500, 750, 1)", "ValueOUT(700, 750, 1)", "ValueOUT(750, 750, 1)",
                                      "StateChange(1, 7)", "Disabled(0, \"\", 2000, 1250, 1, 1)"}));
  std::int32_t paid = 0;
  EXPECT_TRUE(warden.ValueOUT(paid));
  EXPECT_EQ(paid, 750);
  std::string after;
  EXPECT_TRUE(warden.GetCurrentLevel("2000,500,200,50", after));
  EXPECT_NE(after, before);
  // The levels are in the order asked for. The customer's note went in to the 2000s, and one piece
  // each of 500, 200 and 50 was paid out.
  EXPECT_EQ(after, "6,9,39,39");
  object->events().unadvise(&recorder);
}

// The machine reports the customer's note and the end of the charge and
// closes the link before the client's next event tick: the till still hears
// of the money, and the end of the link comes last.
TEST_F(Commands, ALinkClosedRightAfterTheEndRaisesTheEndFirst) {
  auto object = lateBound();
  pa::EventRecorder recorder;
  object->events().advise(&recorder);
  for (const int closeAfterMs : {0, 20}) {
    recorder.events.clear();
    // The first round ends with the link closed and State 0, so the second connects and starts up
    // again. The start-up's own event is waited for and cleared, or it would stand in front of the
    // charge's events.
    if (!warden.State()) {
      ASSERT_TRUE(connect());
      ASSERT_TRUE(warden.StartUp(0));
      ASSERT_TRUE(pumpUntil([&] { return !recorder.events.empty(); }));
      recorder.events.clear();
    }
    ASSERT_TRUE(warden.Totalize(2000, true));
    // Waits for the change to State 2 before the note goes in. The price equals the note, so
    // nothing is paid back and no State 7 appears.
    ASSERT_TRUE(pumpUntil([&] { return !recorder.events.empty(); }));
    ASSERT_TRUE(server.machine().insert(2000, false).ok());
    server.timeline().after(closeAfterMs, &server, [&] { server.closeLinks(); });
    ASSERT_TRUE(pumpUntil([&] { return recorder.events.size() >= 5; }));
    // Five events end the wait, but a sixth could still be on its way; the extra 120 ms would let
    // it show.
    tw::testing::pumpFor(120);
    const auto operation = std::to_string(server.machine().operation().number);
    EXPECT_EQ(recorder.events, (std::vector<std::string>{
                                   "StateChange(2, 1)", "ValueIN(2000, 2000, " + operation + ")", "StateChange(1, 2)",
                                   "Disabled(0, \"\", 2000, 2000, 1, " + operation + ")", "StateChange(0, 1)"}))
        << "closed after " << closeAfterMs << " ms";
  }
  object->events().unadvise(&recorder);
}
