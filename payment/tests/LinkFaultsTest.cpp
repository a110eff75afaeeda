// The point of sale against a link to the machine that fails: what it is
// told matches what the machine did, and a dead link holds it no longer than
// one reply wait.
#include <gtest/gtest.h>

#include <QProcess>

#include <QElapsedTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "payment/screens/Anadir.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/Cobrar.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"
#include "testsupport/OwnNetwork.h"
#include "testsupport/RefusingPort.h"
#include "testsupport/WantOf.h"

namespace lumo {
namespace {

using standins::controller::ControllerServer;
using standins::controller::ReplyScript;
using testing::Play;
using testing::shownWindow;

struct LinkFaults : testing::Till {
  LinkFaults() : Till(standins::controller::MachineConfig::euro()) {}
};

// The counts and the cash box the payment object reads are the machine's.
void expectTheMachinesCounts(LumoTillwarden& till, standins::controller::ControllerServer& server) {
  std::string denoms, counts, levels;
  std::int32_t value = 0;
  ASSERT_TRUE(till.GetAmounts(denoms, counts, value)) << till.ErrorDescription();
  EXPECT_EQ(value, server.machine().stockValue());
  ASSERT_TRUE(till.GetLevels(TWL_CashBox, denoms, levels)) << till.ErrorDescription();
  std::string machineCounts, machineCashBox;
  std::istringstream values(denoms);
  for (std::string denom; std::getline(values, denom, ',');) {
    const auto* d = server.machine().find(std::stoi(denom));
    machineCounts += (machineCounts.empty() ? "" : ",") + std::to_string(d->level);
    machineCashBox += (machineCashBox.empty() ? "" : ",") + std::to_string(d->cashBox);
  }
  EXPECT_EQ(counts, machineCounts);
  EXPECT_EQ(levels, machineCashBox);
}

// The link closes just after the customer paid: the charge is told the
// money the machine took.
TEST_F(LinkFaults, TheLinkClosesRightAfterTheCustomerPaid) {
  for (const int closeAfterMs : {0, 20}) {
    std::int32_t in = -7, out = -7;
    Play play({{[&] { return accepting(); },
                [&] {
                  ASSERT_TRUE(server.machine().insert(2000, false).ok());
                  server.timeline().after(closeAfterMs, &server, [&] { server.closeLinks(); });
                }}});
    EXPECT_TRUE(till->Charge(2000, in, out)) << closeAfterMs << " ms: " << till->ErrorDescription();
    EXPECT_TRUE(play.done());
    EXPECT_EQ(in, 2000) << closeAfterMs << " ms";
    EXPECT_EQ(out, 0) << closeAfterMs << " ms";
    EXPECT_EQ(till->ErrorCode(), 0) << closeAfterMs << " ms";
  }
}

// Totalize's reply, the whole sale and the close reach the client in one
// burst, from the stand-in program playing the machine in a process of its
// own, as the controller service does: the reply was read before the close,
// so the charge holds and the sale that came with it counts.
TEST_F(LinkFaults, TheReplyTheSaleAndTheCloseInOneBurst) {
  const auto ports = testsupport::freeLoopbackPorts(2);
  QProcess service;
  service.start(qEnvironmentVariable("TW_BIN_DIR") + "/TWarden",
                {QString("%1,%2,%3").arg(ports[0]).arg(ports[1]).arg(testing::kSeed)});
  ASSERT_TRUE(service.waitForStarted());
  service.write("reply 42 burst\nawait state 2\nnote 2000\nclose\n");
  ASSERT_TRUE(service.waitForReadyRead(5000)) << "the program's banner";
  servicePorts() = {ports[0], ports[1]};
  Play guard({});
  std::int32_t in = -7, out = -7;
  EXPECT_TRUE(till->Charge(2000, in, out)) << till->ErrorDescription();
  EXPECT_EQ(in, 2000);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(till->ErrorCode(), 0);
  service.write("quit\n");
  ASSERT_TRUE(service.waitForFinished(5000));
  const auto console = service.readAll().toStdString();
  EXPECT_NE(console.find("<- $100|0||2000|2000|1|"), std::string::npos)
      << "the machine ended the sale paid: " << console;
}

// The link closes right after a reply, both read in the same wait: here a
// wait nested in the one for the reply, that of the answer to the
// machine's max-coins question, which the window asks inside the reply's
// wait and the machine leaves unanswered. The reply read before the close
// stands, but the call tells the lost link's error, never 0. A pay-out's
// reply that comes behind its first piece is a controller's out of order:
// that piece, read before the reply, is not told as the pay-out's.
TEST_F(LinkFaults, ALinkThatEndsRightAfterAReplyTellsTheLostLink) {
  // Only the close ends the nested wait.
  testsupport::ManualClock clock;
  server.timeline().setManual(true);
  struct Case {
    const char* name;
    int awaited;  // the command whose reply comes right before the close
    std::string reply;
    bool pays;  // a pay-out of 43,80 paced at 1,5 s; else a charge of 12,50
    std::int32_t out;
  } cases[] = {
      {"the pay-out's start, after its first piece", wire::C_PAY, "$29|1#", true, 0},
      {"the charge's balance read", wire::C_VALUEIN, "$43|1|0#", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    connect();
    server.machine().setPieceInterval(c.pays ? 1500 : 0);
    server.script(c.awaited, ReplyScript::lost(1));
    for (int code : {wire::C_ACCEPTPENDING, wire::C_REJECTPENDING}) server.script(code, ReplyScript::withhold(1));
    Play play({{[&] { return !sent({c.awaited}).empty(); }, [&] { ASSERT_TRUE(server.push("$103|200|7#")); }},
               {[&] {
                  return !sent({wire::C_ACCEPTPENDING, wire::C_REJECTPENDING}).empty();
                },
                [&] {
                  ASSERT_TRUE(server.push(c.reply));
                  server.closeLinks();
                }}});
    std::int32_t in = 0, out = -7;
    const bool result = c.pays ? till->Pay(4380, out) : till->Charge(1250, in, out);
    EXPECT_FALSE(result);
    EXPECT_TRUE(play.done());
    EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
    EXPECT_EQ(till->ErrorDescription(), "Error de comunicación con Tillwarden (HLSV)");
    EXPECT_EQ(in, 0);
    EXPECT_EQ(out, c.out);
    server.clearScripts();
    server.timeline().advance(1500 * 7);
    expectTheMachinesCounts(*till, server);
    server.machine().discardOperation();  // the charge the closed link left open
    server.machine().setPieceInterval(0);
  }
}

// The link drops at the end of the connect, before the client's next event
// tick: the connection fails with the loss, and what the dead link left
// queued (its start and its close) is not taken for the end of the charge
// on the next link, which the customer pays.
TEST_F(LinkFaults, TheLinkDropsAsTheConnectEnds) {
  // The connect's last command, the balance left open, is answered by a close.
  server.script(wire::C_VALUEIN, ReplyScript::close(0, 1));
  EXPECT_FALSE(till->Connect()) << "connected on a lost link";
  EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
  ASSERT_EQ(till->machine().State(), 0);
  server.clearReceived();
  // The customer pays once the charge window shows the machine accepting.
  bool shownAccepting = false;
  QObject::connect(&till->machine(), &tw::TWarden::StateChange, [&](std::uint8_t state, std::uint8_t) {
    if (state == wire::kStateAccepting && testing::shownWindow<Cobrar>("Cobrar")) shownAccepting = true;
  });
  std::int32_t in = -7, out = -7;
  Play play({{[&] { return shownAccepting; }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}});
  EXPECT_TRUE(till->Charge(1250, in, out)) << till->ErrorDescription();
  EXPECT_TRUE(play.done());
  EXPECT_EQ(in, 2000);
  EXPECT_EQ(out, 750);
  EXPECT_EQ(till->ErrorCode(), 0);
  EXPECT_TRUE(atRest());
  EXPECT_EQ(server.machine().operation().inserted, in);
  EXPECT_EQ(server.machine().operation().paidOut, out);
}

// The link drops as a blind closing's emptying runs: the emptying's events
// and the close reach the client together, after the reply. The closing
// fails with the lost link's error, and the next connection reads the
// counts the machine has.
TEST_F(LinkFaults, TheLinkDropsAsABlindClosingEmpties) {
  setLevel(200, 45);
  connect();
  // Once the emptying has started, what the machine reports of it waits for the close.
  const auto hold = QObject::connect(&server, &ControllerServer::eventPushed, [&](const QString& frame) {
    if (frame == "$106|7#") server.holdForTheClose();
  });
  Play play({{[&] { return !sent({wire::C_EMPTYDEVICESPECIFIC}).empty() && atRest(); }, [&] { server.closeLinks(); }}});
  std::int32_t coins = -7, notes = -7, change = -7;
  EXPECT_FALSE(till->CashBoxControl(CBC_Blind, coins, notes, change));
  QObject::disconnect(hold);
  EXPECT_TRUE(play.done());
  EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
  EXPECT_EQ(till->ErrorDescription(), "Error de comunicación con Tillwarden (HLSV)");
  EXPECT_EQ(coins, -7);
  EXPECT_EQ(notes, -7);
  EXPECT_EQ(change, -7);

  expectTheMachinesCounts(*till, server);
  EXPECT_NE(server.machine().find(200)->cashBox, 0) << "the emptying moved coins";
}

// The host calls Connect right after a call that told the lost link (90),
// as a point of sale does before it tries again: the object connects again,
// and says so, instead of answering from the dead link.
TEST_F(LinkFaults, ConnectRightAfterALostLinkConnectsAgain) {
  const auto cashBox = [] { return testing::shownWindow<Caja>("Caja"); };
  const struct {
    const char* name;
    std::function<bool()> call;
    std::function<bool()> whenToEnd;
    bool reset;  // or closed
  } rows[] = {
      {"the cash-box window, reset",
       [&] {
         std::int32_t coins = -7, notes = -7, change = -7;
         return till->CashBoxControl(CBC_Normal, coins, notes, change);
       },
       [=] { return cashBox() && !cashBox()->subWindow(); }, true},
      {"the cash-box window, closed",
       [&] {
         std::int32_t coins = -7, notes = -7, change = -7;
         return till->CashBoxControl(CBC_Normal, coins, notes, change);
       },
       [=] { return cashBox() && !cashBox()->subWindow(); }, false},
      {"a charge, reset",
       [&] {
         std::int32_t in = -7, out = -7;
         return till->Charge(1250, in, out);
       },
       [&] { return testing::shownWindow<Cobrar>("Cobrar") && accepting(); }, true},
  };
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    connect();
    Play play({{row.whenToEnd, [&] { row.reset ? server.resetLinks() : server.closeLinks(); }}});
    EXPECT_FALSE(row.call());
    EXPECT_TRUE(play.done());
    ASSERT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
    ASSERT_EQ(till->machine().State(), 0);
    server.clearReceived();
    traces();
    EXPECT_TRUE(till->Connect()) << till->ErrorDescription();
    EXPECT_EQ(till->ErrorCode(), 0) << till->ErrorDescription();
    EXPECT_NE(till->machine().State(), 0) << "the link is still the dead one";
    EXPECT_EQ(traces(), (std::vector<std::string>{"Connect Inici", "Connect Fi"}));
    EXPECT_FALSE(sent({wire::C_STARTUP}).empty()) << "the machine was not started on a new link";
    till->Disconnect();
    server.machine().reset();
  }
}

// A controller that passes the handshake and answers nothing after it: the
// connection ends at the first display text, which is all the machine got.
TEST_F(LinkFaults, AControllerSilentAfterTheHandshakeFailsTheConnectAtOnce) {
  server.setCommandsSilent(true);
  EXPECT_FALSE(till->Connect());
  EXPECT_EQ(till->ErrorCode(), 92) << till->ErrorDescription();
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received().front().code, wire::C_SETDISPLAYTEXT);
  EXPECT_TRUE(server.waitUntil([&] { return server.linkCount() == 0; })) << "the link is closed";
}

// The machine has reported the end of a pay-out, a charge, a refill or a
// change, and the link ends (reset or closed) as a read that follows it
// comes: the levels (19) or the cash box (17), read by the pay-out window
// before it hides or by the payment object once the window has gone. The
// call tells the end the machine reported, so a point of sale never repeats
// what was done; the next call finds the link gone and connects again, and
// what the calls told is what moved.
TEST_F(LinkFaults, AnOperationTheMachineEndedStandsWhenTheLinkEndsAsTheReadsAfterItCome) {
  const auto picks = [](std::vector<std::uint8_t> chosen) {
    return [=] {
      Cambio* w = shownWindow<Cambio>("Cambio");
      for (std::uint8_t i : chosen) testing::pick(*w, i);
      testing::clickLater(w->cmdOK);
    };
  };
  struct Operation {
    const char* name;
    int ends;  // the ends the machine reports (a change: its acceptance, then its pay-out)
    std::function<std::vector<testing::Step>()> operatorPart;
    std::function<bool(std::int32_t& in, std::int32_t& out)> call;
    std::int32_t in, out;
    int windowReads;  // the reads of each code the window makes after the end
  };
  const Operation operations[] = {
      {"a pay-out of 7,00", 1, [] { return std::vector<testing::Step>{}; },
       [&](std::int32_t& in, std::int32_t& out) {
         in = 0;
         return till->Pay(700, out);
       },
       0, 700, 1},
      {"a charge of 12,50 paid with 20,00", 1,
       [&] {
         return std::vector<testing::Step>{
             {[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(2000, false).ok()); }}};
       },
       [&](std::int32_t& in, std::int32_t& out) { return till->Charge(1250, in, out); }, 2000, 750, 0},
      {"5,00 added to the change", 1,
       [&] {
         return std::vector<testing::Step>{{[&] { return shownWindow<Añadir>("Añadir") && accepting(); },
                                            [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
                                           {[] { return shownWindow<Añadir>("Añadir")->Afegit == 500; },
                                            [] { testing::clickLater(shownWindow<Añadir>("Añadir")->cmdAceptar); }}};
       },
       [&](std::int32_t& in, std::int32_t& out) {
         out = 0;
         return till->AddChange(in);
       },
       500, 0, 0},
      {"5,00 changed for 2,00 2,00 1,00", 2,
       [&] {
         return std::vector<testing::Step>{
             {[&] { return shownWindow<Cambio>("Cambio") && accepting(); },
              [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
             {[] { return shownWindow<Cambio>("Cambio")->ValorEntrado == 500; }, picks({7, 7, 6})}};
       },
       [&](std::int32_t& in, std::int32_t& out) { return till->Change(in, out); }, 500, 500, 0},
      {"15,00 paid as 10,00 and 5,00", 1,
       [&] {
         return std::vector<testing::Step>{{[] { return shownWindow<Cambio>("Cambio"); }, picks({9, 8})}};
       },
       [&](std::int32_t& in, std::int32_t& out) {
         in = 0;
         return till->PaySpecific(1500, out);
       },
       0, 1500, 0},
  };
  for (const Operation& operation : operations)
    for (const int code : {wire::C_GETCURRENTLEVEL, wire::C_GETCASHBOXLEVEL})
      // The window's reads first, then the payment object's.
      for (int answered = 0; answered <= operation.windowReads; ++answered)
        for (const bool reset : {true, false}) {
          SCOPED_TRACE(std::string(operation.name) + ", the link " + (reset ? "reset" : "closed") + " at the " +
                       (answered < operation.windowReads ? "window's " : "payment object's ") + std::to_string(code));
          connect();
          const std::int64_t stockBefore = server.machine().stockValue();
          // Once the machine has reported the operation's end, the link ends
          // at the read of the row, the reads before it answered.
          int ends = 0;
          std::size_t endedAt = 0;
          const auto watch = QObject::connect(&server, &ControllerServer::eventPushed, [&](const QString& frame) {
            if (!frame.startsWith("$100|") || ++ends != operation.ends) return;
            endedAt = server.received().size();
            server.script(code, reset ? ReplyScript::reset(0, 1) : ReplyScript::close(0, 1));
            if (answered > 0) server.script(code, ReplyScript::delivered({}, answered));
          });
          Play play(operation.operatorPart());
          std::int32_t in = -7, out = -7;
          const bool result = operation.call(in, out);
          QObject::disconnect(watch);
          EXPECT_TRUE(play.done());
          EXPECT_TRUE(result) << till->ErrorDescription();
          EXPECT_EQ(till->ErrorCode(), 0) << till->ErrorDescription();
          EXPECT_EQ(in, operation.in);
          EXPECT_EQ(out, operation.out);
          std::size_t reads = 0;
          for (std::size_t i = endedAt; ends >= operation.ends && i < server.received().size(); ++i)
            reads += server.received()[i].code == code;
          EXPECT_EQ(reads, std::size_t(answered + 1)) << "the link ended at the read of the row";
          EXPECT_EQ(till->machine().State(), 0) << "the client saw the link end";
          EXPECT_TRUE(atRest());
          EXPECT_EQ(server.machine().stockValue() - stockBefore, in - out);
          server.clearScripts();
          // The next call tells the link's state: it connects again.
          lines.clear();
          expectTheMachinesCounts(*till, server);
          const auto told = traces();
          EXPECT_NE(std::find(told.begin(), told.end(), "Connect Fi"), told.end());
        }
}

// How a link ends without a close: the controller resets it (it restarts),
// or the network drops it (a firewall), which the client's keep-alive finds
// out within a few seconds. Qt reads a bare reset as the stream's end, so
// the Reset rows take the close's path; the Dropped rows are the ones that
// reach the client's socket-error path. They need a network of the test's
// own (root): without one they are skipped, and fail under CI.
enum class LinkEnd { Reset, Dropped };

struct EndedLinks : testing::Till, ::testing::WithParamInterface<LinkEnd> {
  EndedLinks() : Till(standins::controller::MachineConfig::euro()) {}

  std::unique_ptr<testsupport::OwnNetwork> network;

  void SetUp() override {
    if (GetParam() == LinkEnd::Dropped) {
      // The stand-in's and the client's sockets, opened from here on, live on a loopback the test can pull down.
      std::string whyNot;
      network = testsupport::OwnNetwork::enter(whyNot);
      if (!network) TW_SKIP_FOR_WANT_OF(whyNot);
    }
    Till::SetUp();
    // No inactivity question ends a window: only the end of the link can.
    ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "TempsAbort",
                                           {platform::registry::Type::DWord, {}, 0u, {}}),
              platform::registry::kSuccess);
  }
  void TearDown() override {
    server.machine().setPieceInterval(0);
    Till::TearDown();
  }

  void endTheLink() {
    if (GetParam() == LinkEnd::Reset) {
      server.resetLinks();
    } else {
      ASSERT_TRUE(network->setLoopbackUp(false));
    }
  }
  // The link is back for the next connection.
  void mendTheNetwork() {
    if (network) {
      ASSERT_TRUE(network->setLoopbackUp(true));
    }
  }
};

// The reset comes at once; the client's keep-alive gives a dropped link up
// after about two seconds.
constexpr int kLossFoundWithinMs = 8000;

// A paced pay-out of 43,80 whose link ends after its first piece: Pay
// returns at once with the lost link's error and tells the 20,00 the client
// saw paid; the machine pays on, and the counts read on the next link are
// the machine's.
TEST_P(EndedLinks, APayOutWhoseLinkEndsTellsWhatTheClientSawPaid) {
  connect();
  server.timeline().setManual(true);
  server.machine().setPieceInterval(1500);
  const std::int64_t stockBefore = server.machine().stockValue();
  std::int32_t seenOut = 0;
  QObject::connect(&till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueOUT),
                   [&](std::int32_t current, std::int32_t, std::uint8_t) { seenOut = current; });
  QElapsedTimer clock;
  Play play({{[&] { return seenOut == 2000; },
              [&] {
                endTheLink();
                clock.start();
              }}});
  std::int32_t out = -7;
  EXPECT_FALSE(till->Pay(4380, out));
  EXPECT_TRUE(play.done());
  EXPECT_LT(clock.elapsed(), kLossFoundWithinMs);
  EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
  EXPECT_EQ(out, 2000);

  server.timeline().advance(1500 * 7);
  EXPECT_TRUE(atRest());
  EXPECT_EQ(stockBefore - server.machine().stockValue(), 4380) << "the machine paid on";
  mendTheNetwork();
  // The next call connects again.
  expectTheMachinesCounts(*till, server);
}

// A charge of 12,50 whose link ends once 5,00 are in, with no inactivity
// question: the window ends at once with the lost link's error and the 5,00.
// The machine keeps the balance for the next sale, as a closed link leaves
// it, and the reconnection tells of it.
TEST_P(EndedLinks, AChargeWhoseLinkEndsTellsWhatWentIn) {
  connect();
  const std::int64_t stockBefore = server.machine().stockValue();
  std::int32_t seenIn = 0;
  QObject::connect(&till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueIN),
                   [&](std::int32_t current, std::int32_t, std::uint8_t) { seenIn = current; });
  QElapsedTimer clock;
  Play play({{[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
             {[&] { return seenIn == 500; },
              [&] {
                endTheLink();
                clock.start();
              }}});
  std::int32_t in = -7, out = -7;
  EXPECT_FALSE(till->Charge(1250, in, out));
  EXPECT_TRUE(play.done());
  EXPECT_LT(clock.elapsed(), kLossFoundWithinMs);
  EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
  EXPECT_EQ(in, 500);
  EXPECT_EQ(out, 0);
  EXPECT_EQ(server.machine().stockValue() - stockBefore, in - out);
  mendTheNetwork();
  // The next call connects again.
  boxes.clear();
  expectTheMachinesCounts(*till, server);
  EXPECT_EQ(boxes, std::vector<std::string>{"Hay un saldo disponible de 5,00 EUR"});
  EXPECT_EQ(server.machine().operation().inserted, in);
}

// A link that stays open while nothing more comes on it, the controller
// neither answering nor reporting (a cable pulled further along, a
// controller that hangs): the window asks the machine for its state once
// the link has been quiet for 20 s, and no answer within that question's
// wait is the loss of the link, told as a close is, with what the client saw
// move. A machine that answers the question keeps its operation. The test's
// clock runs only as the test moves it.
TEST_F(LinkFaults, ALinkThatGoesSilentIsLostWithinAMinuteOfTheLastWordHeard) {
  testsupport::ManualClock clock;
  server.timeline().setManual(true);
  std::int32_t seenIn = 0, seenOut = 0;
  QObject::connect(&till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueIN),
                   [&](std::int32_t current, std::int32_t, std::uint8_t) { seenIn = current; });
  QObject::connect(&till->machine(), qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueOUT),
                   [&](std::int32_t current, std::int32_t, std::uint8_t) { seenOut = current; });
  double lastHeardMs = 0;
  std::size_t framesBefore = 0;
  // A frame of `code` reached the machine's side since the link went quiet.
  const auto arrived = [&](int code) {
    return [&, code] {
      const auto& frames = server.received();
      return std::any_of(frames.begin() + std::ptrdiff_t(framesBefore), frames.end(),
                         [code](const auto& frame) { return frame.code == code; });
    };
  };
  const auto goSilent = [&](std::chrono::milliseconds thenQuiet) {
    return [&, thenQuiet] {
      lastHeardMs = clock.monotonicMs();
      framesBefore = server.received().size();
      server.hangLinks();
      answers.push_back(platform::forms::vbNo);  // to the countdown's question, if it comes
      clock.advance(thenQuiet);
    };
  };
  const auto advance = [&](std::chrono::milliseconds by) { return [&, by] { clock.advance(by); }; };
  using std::chrono::milliseconds;
  // Past the question's 5 s wait.
  const milliseconds unanswered{5001};
  struct Case {
    const char* name;
    bool pays;  // a pay-out of 43,80 paced at 1,5 s; else a charge of 12,50 that takes 5,00
    int countdown;
    std::function<std::vector<testing::Step>()> steps;
    bool result;
    int error;
    std::int32_t in, out;
  } cases[] = {
      {"a pay-out silent after its first piece", true, 0,
       [&] {
         return std::vector<testing::Step>{{[&] { return seenOut == 2000; }, goSilent(milliseconds(20000))},
                                           {arrived(wire::C_STATE), advance(unanswered)}};
       },
       false, 90, 0, 2000},
      {"a charge silent after 5,00, no countdown", false, 0,
       [&] {
         return std::vector<testing::Step>{
             {[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
             {[&] { return seenIn == 500; }, goSilent(milliseconds(20000))},
             {arrived(wire::C_STATE), advance(unanswered)}};
       },
       false, 90, 500, 0},
      // The countdown's No sends a stop that the dead link leaves unanswered
      // for its 10 s, and the window then waits for the stopped charge's end.
      {"a charge silent after 5,00, the countdown answered No", false, 2,
       [&] {
         return std::vector<testing::Step>{
             {[&] { return accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
             {[&] { return seenIn == 500; }, goSilent(milliseconds(0))},
             {arrived(wire::C_DISABLE), advance(milliseconds(20000))},
             {arrived(wire::C_STATE), advance(unanswered)}};
       },
       false, 90, 500, 0},
      // Quiet for 20 s between two pieces, the machine answers the question
      // and pays the rest.
      {"a pay-out quiet between its pieces, the machine answering", true, 0,
       [&] {
         return std::vector<testing::Step>{{[&] { return seenOut == 2000; },
                                            [&] {
                                              framesBefore = server.received().size();
                                              lastHeardMs = clock.monotonicMs();
                                              clock.advance(milliseconds(20000));
                                            }},
                                           {arrived(wire::C_STATE), [&] { server.timeline().advance(1500 * 7); }}};
       },
       true, 0, 0, 4380},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ASSERT_EQ(platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "TempsAbort",
                                           {platform::registry::Type::DWord, {}, std::uint32_t(c.countdown), {}}),
              platform::registry::kSuccess);
    till->Disconnect();
    connect();
    server.machine().setPieceInterval(c.pays ? 1500 : 0);
    const std::int64_t stockBefore = server.machine().stockValue();
    seenIn = seenOut = 0;
    boxes.clear();
    answers.clear();
    // Should the call not end, the play gives up and closes the dead link,
    // so that no wait on it holds the test.
    Play play(c.steps(), [&] {
      testsupport::hideEveryWindow();
      server.closeLinks();
    });
    std::int32_t in = 0, out = -7;
    const bool result = c.pays ? till->Pay(4380, out) : till->Charge(1250, in, out);
    const double returnedMs = clock.monotonicMs();
    EXPECT_EQ(result, c.result);
    EXPECT_TRUE(play.done());
    EXPECT_EQ(till->ErrorCode(), c.error) << till->ErrorDescription();
    EXPECT_EQ(in, c.in);
    EXPECT_EQ(out, c.out);
    EXPECT_LE(returnedMs - lastHeardMs, 60000) << "the call returned long after the last word heard";
    if (c.countdown > 0) {
      EXPECT_EQ(boxes.size(), 1u);
    }

    // The machine paid on, and the next call reads what it has.
    server.timeline().advance(1500 * 7);
    if (c.pays) {
      EXPECT_TRUE(atRest());
      EXPECT_EQ(stockBefore - server.machine().stockValue(), 4380);
    } else {
      EXPECT_EQ(server.machine().stockValue() - stockBefore, 500);
    }
    till->Disconnect();
    expectTheMachinesCounts(*till, server);
    server.machine().discardOperation();  // the charge a dead link left open
    server.machine().setPieceInterval(0);
  }
}

INSTANTIATE_TEST_SUITE_P(Ways, EndedLinks, ::testing::Values(LinkEnd::Reset, LinkEnd::Dropped),
                         [](const auto& info) { return info.param == LinkEnd::Reset ? "Reset" : "Dropped"; });

}  // namespace
}  // namespace lumo
