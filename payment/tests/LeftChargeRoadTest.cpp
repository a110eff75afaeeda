// The point of sale's next call after a charge left open at the machine,
// played on the stand-in over loopback against a controller at fault: one
// whose stop is never answered or refused, one that stands stopped, deaf to
// Reset, and reports its state again and again, one whose end of the left
// operation comes behind its rest, one that numbers its operations afresh
// without the link dropping, one that takes money while the operator reads
// the balance box, one that closes the left charge itself and pays change.
// Each call must end within the settle's bound of the clock, tell the
// operator what the left operation kept, and a sale told True must be the
// customer's money and only that, as the machine's own totals show.
//
// Time runs on the test's clock for the client and the machine alike, in
// steps of fifty milliseconds every two while a call runs.
#include <gtest/gtest.h>

#include <QTimer>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include "payment/screens/Anadir.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cobrar.h"
#include "payment/screens/Pagar.h"
#include "payment/screens/Vaciados.h"
#include "payment/tests/TillFixture.h"
#include "testsupport/ManualClock.h"

namespace lumo {
namespace {

using standins::controller::ReplyScript;
using testing::Step;

// The longest the settle of a left operation may take without a word of
// that operation, and what a call may take beyond it: a stop's or a read's
// own reply wait still running when the bound falls.
constexpr double kBoundMs = 30000;
constexpr double kReplyWaitMs = 10000;
// The clock's steps while a call runs, and the slices the settle waits in.
constexpr double kSlackMs = 500;

const std::string kRefusedStop = "$9|0|37|Dispositivo ocupado#";
const std::string kResetIgnored = "$33|1#";
// A reply that comes this late, within the client's reply wait.
constexpr int kReplyLateMs = 5000;

struct LeftChargeRoad : testing::ClockedTill {
  bool lapse = false;  // time runs on while a call waits
  QTimer lapser;
  std::int64_t heldBefore = 0;  // what the machine held before the left charge

  void SetUp() override {
    ClockedTill::SetUp();
    server.timeline().setManual(true);
    lapser.setInterval(2);
    QObject::connect(&lapser, &QTimer::timeout, [this] {
      if (lapse) pass(50);
    });
    lapser.start();
  }

  // What a call did, and how long it took on the clock.
  struct Call {
    bool returned = false;
    bool result = false;
    std::int32_t in = -7, out = -7;
    double tookMs = 0;
  };

  // Makes the call from the event loop, as the host's timer would, with
  // `steps` played meanwhile. A call still running 240 s of the clock
  // after it began is rescued: every window hidden, every link ended.
  Call run(const std::function<bool(std::int32_t&, std::int32_t&)>& make, std::vector<Step> steps = {}) {
    Call call;
    std::optional<double> startedMs;
    QTimer rescue;
    armRescue(rescue);
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
      if (startedMs && !call.returned && clock.monotonicMs() - *startedMs > 240000 && !rescue.isActive()) {
        ADD_FAILURE() << "the call still ran 240 s after it began, and was rescued";
        rescue.start();
      }
    });
    watch.start(5);
    testing::Play play(
        std::move(steps), [&] { rescue.start(); }, 60000);
    QTimer::singleShot(0, [&] {
      startedMs = clock.monotonicMs();
      lapse = true;
      call.result = make(call.in, call.out);
      call.tookMs = clock.monotonicMs() - *startedMs;
      lapse = false;
      call.returned = true;
    });
    EXPECT_TRUE(server.waitUntil([&] { return call.returned; }, 70000)) << "the call never returned";
    rescue.stop();
    lapse = false;
    return call;
  }

  // A charge of 12,50.
  Call sell(std::vector<Step> steps = {}) {
    return run([this](std::int32_t& in, std::int32_t& out) { return till->Charge(1250, in, out); }, std::move(steps));
  }

  // The customer pays 20,00 once the sale's window takes money and
  // `afterMs` of the clock have passed since then; `customerIn` keeps it.
  Step customerPays(std::int32_t& customerIn, int afterMs = 0) {
    auto since = std::make_shared<double>(-1);
    return {[this, since, afterMs] {
              if (!(charge() && accepting() && !sent({wire::C_TOTALIZE}).empty())) return false;
              if (*since < 0) *since = clock.monotonicMs();
              return clock.monotonicMs() - *since >= afterMs;
            },
            [this, &customerIn] {
              if (server.machine().insert(2000, false).ok()) customerIn += 2000;
            }};
  }

  // A fresh object (nothing of the row before it is left to settle)
  // connected with OnErrorDiscard as `discard`, the scripts and the machine
  // fresh; the boxes are answered from `answers`.
  void connectAFreshTill(bool discard) {
    server.clearScripts();
    server.machine().reset();
    till = std::make_unique<LumoTillwarden>();
    answerInTurn();
    till->setOnErrorDiscard(discard);
    connect();
  }

  // Connected with OnErrorDiscard as `discard`, the scripts fresh, and a
  // charge left stopped with `took` in; the boxes are answered from
  // `answers`.
  void leaveACharge(bool discard, std::int32_t took = 500) {
    connectAFreshTill(discard);
    heldBefore = held();
    till->model().setTiempoAbort(1);
    chargeLeftStopped(clock, server, took);
    till->model().setTiempoAbort(0);
    boxes.clear();
    server.clearReceived();
    lines.clear();
  }

  // Till B's charge of 12,50 loses its link (reset) once its customer's
  // 5,00 are in: the call tells the loss and the 5,00, and the machine goes
  // on with the charge. Its number at the machine.
  int aChargeLosesItsLinkWithFiveIn() {
    standins::controller::CashMachine& machine = server.machine();
    int number = -1;
    const Call lost = sell({{[&] { return charge() && accepting() && !sent({wire::C_TOTALIZE}).empty(); },
                             [&] {
                               number = machine.operation().number;
                               ASSERT_TRUE(machine.insert(500, false).ok());
                             }},
                            {[&] { return charge() && charge()->Introduit == 500; }, [&] { server.resetLinks(); }}});
    EXPECT_FALSE(lost.result);
    EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
    EXPECT_EQ(lost.in, 500);
    return number;
  }

  // A fresh till B, OnErrorDiscard or not, whose charge is left as
  // aChargeLosesItsLinkWithFiveIn says, once B's client saw its link end:
  // `left` is that charge's number at the machine.
  void aFreshTillLeavesItsChargeWithFiveIn(bool discard, int& left) {
    connectAFreshTill(discard);
    heldBefore = held();
    left = aChargeLosesItsLinkWithFiveIn();
    ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateOff; })) << "B's link lives on";
  }

  // Till A: a client link of its own on the same machine.
  void connectAnotherTill(tw::TWarden& a) {
    ASSERT_TRUE(a.Connect("127.0.0.1", server.hostPort(), server.officePort(), tw::HostMachine, testing::kSeed))
        << a.ErrorDescription();
    ASSERT_TRUE(a.StartUp(0)) << a.ErrorDescription();
  }

  // Till B (the payment object, OnErrorDiscard as `discard`) connected, and
  // till A (a client link of its own) with a charge of `amount` open, heard
  // by B's client.
  void aChargeOnTheOtherTill(tw::TWarden& a, bool discard, std::int32_t amount = 2000) {
    connectAFreshTill(discard);
    // Till B's own sale first: what B knows of its own operations is one ended.
    heldBefore = held();
    expectTheNextSaleItsOwn(0);
    heldBefore = held();
    ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
    ASSERT_TRUE(a.Totalize(amount, true)) << a.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([&] { return accepting() && till->machine().State() == wire::kStateAccepting; }));
    boxes.clear();
  }

  // A charge of 12,50 told True took the customer's money, made the sale
  // and gave the rest back, as the machine's own count of that operation
  // says; one told False took nothing of the customer's.
  void expectTheSaleToldAsItWent(const Call& call, std::int32_t customerIn) {
    ASSERT_TRUE(call.returned);
    if (call.result) {
      EXPECT_EQ(till->ErrorCode(), 0);
      EXPECT_EQ(call.in, customerIn) << "the call told money it did not take";
      EXPECT_EQ(call.in - call.out, 1250) << "the call told a sale it did not make";
      EXPECT_TRUE(server.waitUntil([&] { return atRest(); }, 10000)) << "the machine still runs an operation";
      EXPECT_EQ(server.machine().operation().inserted, call.in);
      EXPECT_EQ(server.machine().operation().paidOut, call.out);
    } else {
      EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
      EXPECT_EQ(customerIn, 0) << "the machine took the customer's money with no window";
    }
  }

  // The charge after it, paid with 20,00, is only its own, and the machine
  // holds what the left charge kept and the sales made.
  void expectTheNextSaleItsOwn(std::int64_t keptSinceTheLeftCharge) {
    boxes.clear();
    std::int32_t customerIn = 0;
    const Call next = sell({customerPays(customerIn)});
    EXPECT_TRUE(next.result) << till->ErrorCode() << " " << till->ErrorDescription();
    EXPECT_EQ(next.in, 2000);
    EXPECT_EQ(next.out, 750);
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); }, 10000));
    EXPECT_EQ(held() - heldBefore, keptSinceTheLeftCharge + 1250);
    EXPECT_TRUE(balancesTold().empty()) << "a balance told again: " << boxes.front();
  }

  // Till A (a client link of its own) begins a sale of 20,00, its
  // customer's 10,00 in; `aSale` is its number.
  void aSaleBeginsWithTenIn(tw::TWarden& a, int& aSale) {
    ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
    ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
    aSale = server.machine().operation().number;
    ASSERT_TRUE(server.machine().insert(1000, false).ok());
  }

  // Till A begins a sale with its customer's 10,00 in, and B's next charge
  // comes beside it, refused as expectRefusedBesideTheSale says; `told`
  // checks what B's operator was told first.
  void nextChargeBesideASaleWithTenIn(const std::function<void()>& told) {
    tw::TWarden a;
    int aSale = -1;
    ASSERT_NO_FATAL_FAILURE(aSaleBeginsWithTenIn(a, aSale));
    server.clearReceived();
    boxes.clear();
    const Call next = sell();
    told();
    expectRefusedBesideTheSale(next, aSale, 1000);
    till->Disconnect();
    a.Disconnect();
  }

  // B's call beside till A's sale `aSale`, its customer's `aIn` in so far:
  // refused (37), it sent no stop or discard into that sale, which goes on
  // to its end of 20,00 and B's client hears the rest.
  void expectRefusedBesideTheSale(const Call& call, int aSale, std::int32_t aIn) {
    EXPECT_FALSE(call.result);
    EXPECT_EQ(till->ErrorCode(), 37) << till->ErrorDescription();
    EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
        << "B stopped or discarded A's sale: "
        << ::testing::PrintToString(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}));
    EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aSale) << "B ended A's sale";
    ASSERT_TRUE(server.machine().insert(2000 - aIn, false).ok());
    ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
    EXPECT_EQ(server.machine().operation().inserted, 2000) << "A's sale";
    ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
  }
};

// The left charge's machine takes money again, and the stop that the next
// charge's settle sends is never answered, or refused, while the machine
// answers every other command and takes a 2,00 coin before the call or 5 s
// into it: the call ends within the bound with 35, tells what the machine
// holds for the left charge, and begins nothing. The bound counts from the
// charge's last word, the coin or the settle's start, whichever came later:
// a stop in flight as it falls waits for its reply no longer, and the box
// comes up then. Once the bound has fallen no stop goes out, though the
// operator reads the balance box for longer than the pause after a refused
// stop, and the machine still takes money.
TEST_F(LeftChargeRoad, ASettleWhoseStopIsNeverAnsweredOrRefusedEndsAtTheBound) {
  const struct {
    const char* name;
    ReplyScript stop;
  } stops[] = {
      {"the stops never answered", ReplyScript::withhold()},
      {"the stops refused", ReplyScript::answer(kRefusedStop)},
  };
  constexpr double kReadMs = 6000;
  constexpr double kCoinMs = 5000;
  for (const auto& stop : stops)
    for (const bool coinBeforeTheCall : {true, false})
      for (const bool discard : {false, true}) {
        SCOPED_TRACE(std::string(stop.name) + (coinBeforeTheCall ? ", the coin before the call" : "") +
                     (discard ? ", OnErrorDiscard" : ""));
        leaveACharge(discard);
        server.script(wire::C_DISABLE, stop.stop);
        server.machine().setState(wire::kStateAccepting);
        ASSERT_TRUE(server.waitForCommand(wire::C_DISABLE)) << "no owed stop";
        double coinHeardMs = -1, toldAtMs = -1;
        const auto heard = QObject::connect(&till->machine(),
                                            qOverload<std::int32_t, std::int32_t, std::uint8_t>(&tw::TWarden::ValueIN),
                                            [&](std::int32_t value, std::int32_t, std::uint8_t) {
                                              if (value == 700) coinHeardMs = clock.monotonicMs();
                                            });
        const auto coin = [this] { ASSERT_TRUE(server.machine().insert(200, true).ok()); };
        if (coinBeforeTheCall) {
          coin();
          ASSERT_TRUE(server.waitUntil([&] { return coinHeardMs >= 0; })) << "the coin never heard";
        } else {
          server.timeline().after(kCoinMs, &server, coin);
        }
        std::optional<std::size_t> stopsWhenTold;
        platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
          boxes.push_back(box.prompt);
          if (box.prompt.rfind("Hay un saldo disponible de ", 0) != 0) return int(platform::forms::vbOK);
          toldAtMs = clock.monotonicMs();
          stopsWhenTold = sent({wire::C_DISABLE}).size();
          const double until = clock.monotonicMs() + kReadMs;
          server.waitUntil([&] { return clock.monotonicMs() >= until; }, 20000);
          return int(platform::forms::vbOK);
        });
        // The clock stands still until the call begins.
        const double startedMs = clock.monotonicMs();
        const Call call = sell();
        QObject::disconnect(heard);
        EXPECT_FALSE(call.result);
        EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
        ASSERT_GE(coinHeardMs, 0) << "the coin never heard";
        EXPECT_LE(toldAtMs - std::max(startedMs, coinHeardMs), kBoundMs + kSlackMs)
            << "the settle went on past its bound";
        EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{700});
        ASSERT_TRUE(stopsWhenTold);
        EXPECT_EQ(sent({wire::C_DISABLE}).size(), *stopsWhenTold) << "a stop went out after the bound";
        EXPECT_TRUE(sent({wire::C_TOTALIZE}).empty()) << "a sale begun while the left charge runs";
        EXPECT_EQ(server.machine().operation().inserted, 700);
        till->Disconnect();
      }
}

// The left charge's machine stands stopped, deaf to the settle's Reset and
// stops, and reports state 6 again every few seconds for two minutes: no
// such report is a word of the operation settled, so the call ends at the
// bound, not when the reports stop.
TEST_F(LeftChargeRoad, AStoppedMachineThatRepeatsItsStateEndsTheSettleAtTheBound) {
  for (const int everyMs : {5000, 10000, 25000})
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::to_string(everyMs) + " ms apart" + (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      server.script(wire::C_RESET, ReplyScript::answer(kResetIgnored));
      server.repeatState(everyMs);
      server.timeline().after(120000, &server, [this] { server.repeatState(0); });
      const Call call = sell();
      EXPECT_FALSE(call.result);
      EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
      EXPECT_LE(call.tookMs, kBoundMs + kReplyWaitMs) << "the reports kept the bound away";
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
      EXPECT_TRUE(sent({wire::C_TOTALIZE}).empty());
      server.repeatState(0);
      till->Disconnect();
    }
}

// A charge left stopped, with nothing in or with 5,00, whose machine takes
// money again and accepts the stop it is owed: it reports the rest at once,
// and the end of that operation comes 1,5 s or 2,5 s after it, or after the
// next sale's Totalize. The next charge, made as the rest is heard and paid
// 3 s into its window, is told as it went.
TEST_F(LeftChargeRoad, ALateEndOfALeftChargeIsNotTheNextSales) {
  const struct {
    const char* name;
    int lateMs;
    bool afterTheTotalize;
  } ends[] = {
      {"the end 1,5 s late", 1500, false},
      {"the end 2,5 s late", 2500, false},
      {"the end after the next Totalize", 40000, true},
  };
  for (const std::int32_t took : {0, 500})
    for (const auto& end : ends)
      for (const bool discard : {false, true}) {
        SCOPED_TRACE(std::to_string(took) + " in, " + end.name + (discard ? ", OnErrorDiscard" : ""));
        leaveACharge(discard, took);
        server.delayEvents(wire::E_DISABLED, end.lateMs);
        server.machine().setState(wire::kStateAccepting);
        ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
        server.waitUntil([] { return false; }, 100);
        std::int32_t customerIn = 0;
        std::vector<Step> steps;
        if (end.afterTheTotalize)
          steps.push_back(
              {[&] { return !sent({wire::C_TOTALIZE}).empty(); }, [&] { server.timeline().advance(end.lateMs); }});
        steps.push_back(customerPays(customerIn, 3000));
        const Call call = sell(std::move(steps));
        expectTheSaleToldAsItWent(call, customerIn);
        if (took)
          EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{took});
        else
          EXPECT_TRUE(balancesTold().empty()) << boxes.front();
        expectTheNextSaleItsOwn(took + (call.result ? 1250 : 0));
        till->Disconnect();
      }
}

// The left charge (operation 1 on a fresh machine) is settled and ended by
// its own end, and the controller's board restarts behind its service with
// the link kept: its next operation is numbered 1 again. The next sale,
// whose events all carry that number, is told right. The settle runs in the
// charge itself, or in a call before it that opens no window.
TEST_F(LeftChargeRoad, ANextOperationNumberedAfreshOnTheSameLinkIsTheSalesOwn) {
  const struct {
    const char* name;
    std::function<void(LumoTillwarden&)> before;
  } settles[] = {
      {"settled by the charge", [](LumoTillwarden&) {}},
      {"settled by GetAmounts",
       [](LumoTillwarden& t) {
         std::string denoms, quantities;
         std::int32_t value = 0;
         EXPECT_TRUE(t.GetAmounts(denoms, quantities, value));
       }},
  };
  for (const auto& settle : settles)
    for (const int payAfterMs : {0, 3000})
      for (const bool discard : {false, true}) {
        SCOPED_TRACE(std::string(settle.name) + ", paid " + std::to_string(payAfterMs) + " ms in" +
                     (discard ? ", OnErrorDiscard" : ""));
        server.machine().numberAfresh();
        leaveACharge(discard);
        // The machine takes money again and ends the charge at the owed stop.
        server.machine().setState(wire::kStateAccepting);
        ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
        server.machine().numberAfresh();
        settle.before(*till);
        std::int32_t customerIn = 0;
        const Call call = sell({customerPays(customerIn, payAfterMs)});
        EXPECT_EQ(server.machine().operation().number, 1) << "the sale was not numbered afresh";
        EXPECT_TRUE(call.result) << till->ErrorCode() << " " << till->ErrorDescription();
        expectTheSaleToldAsItWent(call, customerIn);
        EXPECT_EQ(call.in, 2000);
        EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
        till->Disconnect();
      }
}

// The left charge does not end within the bound (the machine stands
// stopped, deaf to Reset), and while the operator reads the balance box the
// machine takes money again, 3,00 more for that charge. The call ends with
// 35; the next one, whose settle stops the machine and hears the end, tells
// the operator the whole 8,00, and then sells.
TEST_F(LeftChargeRoad, MoneyTakenWhileTheBoundsBoxIsUpIsToldByTheNextSettle) {
  const struct {
    const char* name;
    std::vector<std::int32_t> coins;
    int readMs;
  } reads[] = {
      {"2,00 and 1,00, the box read 1,5 s", {200, 100}, 1500},
      {"2,00 and 1,00, the box read 20 s", {200, 100}, 20000},
      {"one 2,00, the box read 5 s", {200}, 5000},
  };
  for (const auto& read : reads)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(read.name) + (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      std::int32_t leftTook = 500;
      server.script(wire::C_RESET, ReplyScript::answer(kResetIgnored));
      platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
        boxes.push_back(box.prompt);
        if (box.prompt.rfind("Hay un saldo disponible de ", 0) != 0) return int(platform::forms::vbOK);
        if (server.machine().state() == wire::kStateStopped) {
          server.machine().setState(wire::kStateAccepting);
          for (const std::int32_t coin : read.coins)
            if (server.machine().insert(coin, true).ok()) leftTook += coin;
        }
        const double until = clock.monotonicMs() + read.readMs;
        server.waitUntil([&] { return clock.monotonicMs() >= until; }, 20000);
        return int(platform::forms::vbOK);
      });
      const Call first = sell();
      EXPECT_FALSE(first.result);
      EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
      ASSERT_GT(leftTook, 500) << "no money came while the box was up";

      boxes.clear();
      std::int32_t customerIn = 0;
      const Call second = sell({customerPays(customerIn)});
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{leftTook})
          << "what came while the box was up was told by no box";
      expectTheSaleToldAsItWent(second, customerIn);
      EXPECT_TRUE(second.result) << till->ErrorCode() << " " << till->ErrorDescription();
      EXPECT_EQ(held() - heldBefore, leftTook + 1250);
      till->Disconnect();
    }
}

// The left charge's machine takes money again, the stop it is owed is never
// answered or answered 14 s late, and 2,00, 1,00 and 5,00 complete the
// charge at the machine, which closes it itself and pays 0,50 back: the
// next settle tells the 12,50 the machine kept.
TEST_F(LeftChargeRoad, ALeftChargeTheMachineClosesItselfIsToldAsWhatItKept) {
  const struct {
    const char* name;
    ReplyScript stop;
  } stops[] = {
      {"the owed stop never answered", ReplyScript::withhold(1)},
      {"the owed stop answered 14 s late", ReplyScript::delayed(14000, 1)},
  };
  for (const auto& stop : stops)
    for (const int apartMs : {0, 200})
      for (const bool discard : {false, true}) {
        SCOPED_TRACE(std::string(stop.name) + ", coins " + std::to_string(apartMs) + " ms apart" +
                     (discard ? ", OnErrorDiscard" : ""));
        leaveACharge(discard);
        server.script(wire::C_DISABLE, stop.stop);
        server.machine().setState(wire::kStateAccepting);
        ASSERT_TRUE(server.waitForCommand(wire::C_DISABLE)) << "no owed stop";
        for (const std::int32_t coin : {200, 100}) {
          ASSERT_TRUE(server.machine().insert(coin, true).ok());
          pass(apartMs);
        }
        ASSERT_TRUE(server.machine().insert(500, false).ok());
        ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
        ASSERT_EQ(server.machine().operation().paidOut, 50) << "the machine did not close the charge itself";
        pass(1000);
        std::int32_t customerIn = 0;
        const Call call = sell({customerPays(customerIn)});
        EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{1250}) << "not what the machine kept";
        EXPECT_TRUE(call.result) << till->ErrorCode() << " " << till->ErrorDescription();
        expectTheSaleToldAsItWent(call, customerIn);
        EXPECT_EQ(held() - heldBefore, 1250 + 1250);
        till->Disconnect();
      }
}

// Two tills on one machine, each with a link of its own. Till A's charge of
// 20,00 is open, so the machine refuses till B's charge (37): that began
// nothing and leaves B nothing to settle. B's next call, while A's sale
// runs, sends no storm of stops, shows B's operator no balance box and
// waits for nothing of A's; once A's customer has paid, B sells as ever.
TEST_F(LeftChargeRoad, ASecondTillsRefusedChargeLeavesItNothingToSettle) {
  const struct {
    const char* name;
    std::function<bool(LumoTillwarden&, std::int32_t&, std::int32_t&)> make;
  } calls[] = {
      {"a Pay of 1,00",
       [](LumoTillwarden& t, std::int32_t& in, std::int32_t& out) {
         in = 0;
         return t.Pay(100, out);
       }},
      {"a Charge of 12,50",
       [](LumoTillwarden& t, std::int32_t& in, std::int32_t& out) { return t.Charge(1250, in, out); }},
  };
  for (const auto& call : calls)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(call.name) + (discard ? ", OnErrorDiscard" : ""));
      tw::TWarden a;
      aChargeOnTheOtherTill(a, discard);
      const int aSale = server.machine().operation().number;

      const Call refused = sell();
      EXPECT_FALSE(refused.result);
      EXPECT_EQ(till->ErrorCode(), 37) << till->ErrorDescription();
      EXPECT_EQ(refused.in, 0);
      boxes.clear();
      server.clearReceived();

      // A's customer pays after a minute of the clock, if B's call still runs.
      bool aPaid = false;
      double calledMs = 0;
      const Call next = run([&](std::int32_t& in, std::int32_t& out) { return call.make(*till, in, out); },
                            {{[&] { return !traces().empty(); }, [&] { calledMs = clock.monotonicMs(); }},
                             {[&] { return clock.monotonicMs() - calledMs > 60000; },
                              [&] {
                                ASSERT_TRUE(server.machine().insert(2000, false).ok());
                                aPaid = true;
                              }}});
      EXPECT_FALSE(aPaid) << "B's call waited for A's sale";
      EXPECT_FALSE(next.result);
      EXPECT_EQ(next.out, 0);
      EXPECT_LE(sent({wire::C_DISABLE}).size(), 2u) << "a storm of stops";
      EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
      if (!aPaid) {
        EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aSale)
            << "B's call ended A's sale";
        ASSERT_TRUE(server.machine().insert(2000, false).ok());
        ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
        EXPECT_EQ(server.machine().operation().inserted, 2000) << "A's sale";
      }
      // B's client has heard A's sale end.
      ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
      server.waitUntil([] { return false; }, 100);
      expectTheNextSaleItsOwn(2000 + (next.result ? next.in - next.out : 0));
      till->Disconnect();
    }
}

// Till A (a client link of its own) has a charge of 20,00 open with its
// customer's 2,00 in, and till B's payment object connects for the first
// time meanwhile (the till just started): that sale is no operation B's link
// saw begin, so B's connection tells B's operator none of A's money and
// discards nothing of it, and A's sale goes on to its end.
TEST_F(LeftChargeRoad, AConnectionBesideAnotherTillsSaleTellsNoneOfItsMoney) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    server.clearScripts();
    server.machine().reset();
    till = std::make_unique<LumoTillwarden>();
    answerInTurn();
    till->setOnErrorDiscard(discard);
    tw::TWarden a;
    ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
    ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
    ASSERT_TRUE(server.waitUntil([&] { return accepting(); }));
    ASSERT_TRUE(server.machine().insert(200, true).ok());
    const int aSale = server.machine().operation().number;
    boxes.clear();
    server.clearReceived();

    const Call connected = run([this](std::int32_t&, std::int32_t&) { return till->Connect(); });
    EXPECT_TRUE(connected.result) << till->ErrorDescription();
    EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
    EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
        << "B stopped or discarded A's sale";
    EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aSale)
        << "B's connection ended A's sale";
    ASSERT_TRUE(server.machine().insert(2000, false).ok());
    ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
    EXPECT_EQ(server.machine().operation().inserted, 2200) << "A's sale";
    till->Disconnect();
  }
}

// Till A's charge of 20,00 has its customer's 2,00 in when till B's call
// is refused (37) by the machine that serves A: B began nothing, so B's host
// is told none of A's money as B's own and B discards nothing of A's sale,
// which goes on to its end.
TEST_F(LeftChargeRoad, ASecondTillsRefusedCallTellsNoneOfTheOtherTillsMoney) {
  const struct {
    const char* name;
    std::function<bool(LumoTillwarden&, std::int32_t&, std::int32_t&)> make;
  } calls[] = {
      {"a Charge of 12,50",
       [](LumoTillwarden& t, std::int32_t& in, std::int32_t& out) { return t.Charge(1250, in, out); }},
      {"an AddChange",
       [](LumoTillwarden& t, std::int32_t& in, std::int32_t& out) {
         out = 0;
         return t.AddChange(in);
       }},
  };
  for (const auto& call : calls)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(call.name) + (discard ? ", OnErrorDiscard" : ""));
      tw::TWarden a;
      aChargeOnTheOtherTill(a, discard);
      ASSERT_TRUE(server.machine().insert(200, true).ok());
      const int aSale = server.machine().operation().number;
      ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAccepting; }));
      server.clearReceived();

      const Call refused = run([&](std::int32_t& in, std::int32_t& out) { return call.make(*till, in, out); });
      EXPECT_FALSE(refused.result);
      EXPECT_EQ(till->ErrorCode(), 37) << till->ErrorDescription();
      EXPECT_EQ(refused.in, 0) << "A's customer's money told as B's";
      EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
      EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
          << "B stopped or discarded A's sale";
      EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aSale)
          << "B's call ended A's sale";
      ASSERT_TRUE(server.machine().insert(2000, false).ok());
      ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
      EXPECT_EQ(server.machine().operation().inserted, 2200) << "A's sale";
      ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
      till->Disconnect();
    }
}

// Till A's sale ends just as till B's charge begins: B's call comes before
// B's client has raised A's end, or A's end comes 1,5 s behind the rest it
// left, inside B's window. None of it is B's sale's, whose customer pays
// 3 s into the window: B's charge is told as it went.
TEST_F(LeftChargeRoad, AnotherTillsEndAsTheChargeBeginsIsNotItsOwn) {
  const struct {
    const char* name;
    int lateMs;
  } ends[] = {{"A's end heard as B's call runs", 0}, {"A's end 1,5 s behind its rest", 1500}};
  for (const auto& end : ends)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(end.name) + (discard ? ", OnErrorDiscard" : ""));
      tw::TWarden a;
      aChargeOnTheOtherTill(a, discard);
      if (end.lateMs) server.delayEvents(wire::E_DISABLED, end.lateMs);
      ASSERT_TRUE(server.machine().insert(2000, false).ok());
      ASSERT_TRUE(atRest()) << "A's sale did not end";
      std::int32_t customerIn = 0;
      const Call call = sell({customerPays(customerIn, 3000)});
      EXPECT_TRUE(call.result) << till->ErrorCode() << " " << till->ErrorDescription();
      expectTheSaleToldAsItWent(call, customerIn);
      EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
      EXPECT_EQ(held() - heldBefore, 2000 + 1250);
      till->Disconnect();
    }
}

// The charge left stopped with 5,00 ends at the machine between calls: the
// stop the object owes it is accepted and the machine ends it (its end
// heard), or the machine is reset and rests with no end told; or the owed
// stop goes out and its acceptance comes only once the charge has ended
// otherwise (its customer paid it up, or the machine was reset) and A's
// sale has begun, or so comes its refusal, or its wait runs out then.
// Then till A (a client link of its own) begins a sale of
// 20,00: B's object sends no stop into it, nor the discards that follow an
// accepted stop, and B's next charge tells what its charge kept, discards
// nothing of A's sale, OnErrorDiscard or not, and is refused (37) while
// A's sale runs, which goes on to its end.
TEST_F(LeftChargeRoad, ALeftChargeEndedAtTheMachineStopsNoneOfAnotherTillsSale) {
  const auto owedStopAnsweredLate = [this](ReplyScript reply) {
    server.script(wire::C_DISABLE, std::move(reply));
    server.machine().setState(wire::kStateAccepting);
    ASSERT_TRUE(server.waitForCommand(wire::C_DISABLE)) << "no owed stop";
  };
  const auto owedStopAcceptedLate = [owedStopAnsweredLate] {
    owedStopAnsweredLate(ReplyScript::answer("$9|1#", 1, standins::controller::Delivery::after(kReplyLateMs)));
  };
  // The owed stop's acceptance (or refusal) leaves; the next call's settle
  // waits for it if B's client has not read it by then.
  const auto itsAcceptanceLeaves = [this] { server.timeline().advance(kReplyLateMs); };
  const struct {
    const char* name;
    std::function<void()> end;
    std::function<void()> onceASaleBegan;
    std::int32_t kept;
  } ends[] = {
      {"its end heard",
       [this] {
         server.machine().setState(wire::kStateAccepting);
         ASSERT_TRUE(server.waitForCommand(wire::C_DISCARDPAYOPERATION)) << "the owed stop's discards";
       },
       [] {}, 500},
      {"at rest with no end", [this] { server.machine().reset(); }, [] {}, 500},
      {"paid up, its end heard, the owed stop accepted once A's sale began",
       [this, owedStopAcceptedLate] {
         owedStopAcceptedLate();
         ASSERT_TRUE(server.machine().insert(1000, false).ok());
       },
       itsAcceptanceLeaves, 1250},
      {"reset at the till, no end told, the owed stop accepted once A's sale began",
       [this, owedStopAcceptedLate] {
         owedStopAcceptedLate();
         server.machine().reset();
       },
       itsAcceptanceLeaves, 500},
      {"reset at the till, no end told, the owed stop refused once A's sale began",
       [this, owedStopAnsweredLate] {
         owedStopAnsweredLate(
             ReplyScript::answer(kRefusedStop, 1, standins::controller::Delivery::after(kReplyLateMs)));
         server.machine().reset();
       },
       itsAcceptanceLeaves, 500},
      {"reset at the till, no end told, the owed stop's wait run out once A's sale began",
       [this, owedStopAnsweredLate] {
         owedStopAnsweredLate(ReplyScript::withhold(1));
         server.machine().reset();
       },
       [this] { pass(int(kReplyWaitMs)); }, 500},
  };
  for (const auto& end : ends)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(end.name) + (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      end.end();
      ASSERT_TRUE(server.waitUntil([&] {
        return atRest() && till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued();
      }));
      server.clearReceived();
      tw::TWarden a;
      ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
      ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
      const int aSale = server.machine().operation().number;
      ASSERT_TRUE(server.waitUntil([&] {
        return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued();
      })) << "B's client never heard A's sale begin";
      end.onceASaleBegan();

      // The call's own commands follow on B's link whatever it sent before.
      const Call next = sell();
      EXPECT_FALSE(next.result);
      EXPECT_EQ(till->ErrorCode(), 37) << till->ErrorDescription();
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{end.kept});
      EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
          << "B stopped or discarded A's sale: "
          << ::testing::PrintToString(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}));
      EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aSale)
          << "B ended A's sale";
      ASSERT_TRUE(server.machine().insert(2000, false).ok());
      ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
      EXPECT_EQ(server.machine().operation().inserted, 2000) << "A's sale";
      ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
      till->Disconnect();
    }
}

// The charge left stopped with 5,00 takes money again, and the machine
// accepts the stop it is owed and ends it (its end heard); the first of the
// discards that follow is answered only once till A's sale of 20,00 has
// begun and B's client has heard it. The second discard would go into A's
// sale: it is not sent, OnErrorDiscard or not, and B's next charge tells
// what its charge kept and is refused (37) while A's sale runs, which goes
// on to its end.
TEST_F(LeftChargeRoad, AnotherTillsSaleBegunBetweenTheOwedStopsDiscardsIsNotDiscarded) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    leaveACharge(discard);
    standins::controller::CashMachine& machine = server.machine();
    server.script(wire::C_DISCARDOPERATION, ReplyScript::delayed(kReplyLateMs, 1));
    machine.setState(wire::kStateAccepting);
    ASSERT_TRUE(server.waitForCommand(wire::C_DISCARDOPERATION)) << "the owed stop's first discard";
    ASSERT_TRUE(server.waitUntil([&] {
      return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued();
    })) << "B's client never heard its charge end";
    server.clearReceived();
    tw::TWarden a;
    int aSale = -1;
    ASSERT_NO_FATAL_FAILURE(aSaleBeginsWithTenIn(a, aSale));
    ASSERT_TRUE(server.waitUntil([&] {
      return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued();
    })) << "B's client never heard A's sale begin";
    // The first discard's reply leaves; the next call waits for the owed
    // stop's end if B's client has not taken it by then.
    server.timeline().advance(kReplyLateMs);

    const Call next = sell();
    EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
    expectRefusedBesideTheSale(next, aSale, 1000);
    till->Disconnect();
    a.Disconnect();
  }
}

// The stop owed to the charge left stopped with 5,00 is still out as B's
// next charge begins, and its settle waits for it. Meanwhile the machine is
// reset at the till (at rest, no end told) and till A begins a sale of
// 20,00, its customer's 10,00 in; then the owed stop is accepted or
// refused, late, or never answered. What the machine holds by then is A's
// sale: B's settle neither reads it as its charge's balance nor stops or
// discards it. It tells the 5,00 its charge left, and the charge is
// refused (37) while A's sale runs, which goes on to its end.
TEST_F(LeftChargeRoad, ASettleAwaitingItsOwedStopTellsNoneOfASaleBegunMeanwhile) {
  const struct {
    const char* name;
    ReplyScript stop;
  } stops[] = {
      {"the owed stop accepted late",
       ReplyScript::answer("$9|1#", 1, standins::controller::Delivery::after(kReplyLateMs))},
      {"the owed stop refused late",
       ReplyScript::answer(kRefusedStop, 1, standins::controller::Delivery::after(kReplyLateMs))},
      {"the owed stop never answered", ReplyScript::withhold(1)},
  };
  for (const auto& stop : stops)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(stop.name) + (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      tw::TWarden a;
      ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
      server.script(wire::C_DISABLE, stop.stop);
      server.machine().setState(wire::kStateAccepting);
      ASSERT_TRUE(server.waitForCommand(wire::C_DISABLE)) << "no owed stop";
      server.clearReceived();

      // The clock stands still from the call's start until B's client has
      // heard A's sale take money: the owed stop stays out meanwhile.
      int aSale = -1;
      const Call call =
          sell({{[&] { return lapse; },
                 [&] {
                   lapse = false;
                   server.machine().reset();
                 }},
                {[&] { return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued(); },
                 [&] {
                   ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
                   aSale = server.machine().operation().number;
                   ASSERT_TRUE(server.machine().insert(1000, false).ok());
                 }},
                {[&] { return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued(); },
                 [&] { lapse = true; }}});
      ASSERT_GE(aSale, 0) << "A's sale never began";
      EXPECT_FALSE(call.result);
      EXPECT_EQ(till->ErrorCode(), 37) << till->ErrorDescription();
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500}) << "B was told A's money as its charge's";
      EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
          << "B stopped or discarded A's sale: "
          << ::testing::PrintToString(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}));
      EXPECT_TRUE(server.machine().operationOpen() && server.machine().operation().number == aSale)
          << "B ended A's sale";
      ASSERT_TRUE(server.machine().insert(1000, false).ok());
      ASSERT_TRUE(server.waitUntil([&] { return atRest(); }));
      EXPECT_EQ(server.machine().operation().inserted, 2000) << "A's sale";
      ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
      till->Disconnect();
      a.Disconnect();
    }
}

// The charge of 12,50 stands stopped with 5,00 in, its window's stop
// ignored, and the machine is reset at the till (at rest, no end told) just
// as the window's bound falls: the window ends at once with 35, its quiet
// second not over. Till A's sale of 20,00 begins as B reads its levels
// after the window, A's customer's 10,00 in. That is no money of B's
// charge: B's next call tells the 5,00 its charge kept, neither stops nor
// discards A's sale, OnErrorDiscard or not, and is refused (37) while A's
// sale runs, which goes on to its end.
TEST_F(LeftChargeRoad, AChargeRestedAsItsWindowGaveUpReadsNoneOfASaleBegunThen) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    server.clearScripts();
    server.machine().reset();
    till = std::make_unique<LumoTillwarden>();
    answerInTurn();
    till->setOnErrorDiscard(discard);
    connect();
    heldBefore = held();
    till->model().setTiempoAbort(1);
    standins::controller::CashMachine& machine = server.machine();
    tw::TWarden a;
    ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
    // Connected before the window's own receiver: the bound falls as B's
    // client raises the rest, before the window hears it. B's levels read
    // after the window is answered once A's sale has begun.
    bool rested = false;
    std::size_t levelsRead = 0;
    int aSale = -1;
    const auto rest = QObject::connect(&till->machine(), &tw::_TWarden::StateChange, [&](std::uint8_t state, auto) {
      if (rested || state != wire::kStateAtRest || machine.state() != wire::kStateAtRest) return;
      rested = true;
      levelsRead = sent({wire::C_GETCURRENTLEVEL}).size();
      server.script(wire::C_GETCURRENTLEVEL, ReplyScript::delayed(kReplyLateMs, 1));
      clock.advance(std::chrono::seconds(30));
    });
    answers.clear();
    testing::Play play(
        {{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(machine.insert(500, false).ok()); }},
         {[&] { return charge() && charge()->Introduit == 500; },
          [&] {
            machine.setState(wire::kStateStopped);
            answers = {7};
          }},
         {[&] { return charge() && !charge()->cmdVaciarMonedas->isEnabled(); }, [&] { machine.reset(); }},
         {[&] { return rested && sent({wire::C_GETCURRENTLEVEL}).size() > levelsRead; },
          [&] {
            ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
            aSale = machine.operation().number;
            ASSERT_TRUE(machine.insert(1000, false).ok());
            server.timeline().advance(kReplyLateMs);
          }}});
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(till->Charge(1250, in, out));
    EXPECT_TRUE(play.done());
    QObject::disconnect(rest);
    EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
    EXPECT_EQ(in, 500);
    ASSERT_GE(aSale, 0) << "A's sale never began";
    till->model().setTiempoAbort(0);
    ASSERT_TRUE(server.waitUntil([&] {
      return till->machine().State() == wire::kStateAccepting && !till->machine().eventsQueued();
    })) << "B's client never heard A's sale begin";
    boxes.clear();
    server.clearReceived();

    const Call next = sell();
    EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500}) << "B was told A's money as its charge's";
    expectRefusedBesideTheSale(next, aSale, 1000);
    EXPECT_EQ(held() - heldBefore, 500 + 2000);
    till->Disconnect();
    a.Disconnect();
  }
}

// The charge left stopped with 5,00 takes money again and its owed stop
// is never answered; the machine is reset at the till (at rest, no end
// told) and B's client hears it, on that link or on one B connected since
// (the charge still open at the machine then); then B's link is reset.
// Till A begins a sale of 20,00 meanwhile, its customer's 10,00 in. B's
// next call connects again beside A's sale: B's charge ended at the machine
// before the link went, so what the machine holds is A's. B tells its
// operator none of A's money, neither stops nor discards A's sale,
// OnErrorDiscard or not, and is refused (37) while it runs; A's sale goes
// on to its end.
TEST_F(LeftChargeRoad, ALinkResetAfterTheLeftChargeRestedTellsNoneOfTheSaleBegunThen) {
  const auto linkReset = [this] {
    server.resetLinks();
    ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateOff; })) << "B's link lives on";
  };
  const struct {
    const char* name;
    bool connectedSince;
  } rests[] = {{"the rest heard on the charge's link", false}, {"the rest heard on a link connected since", true}};
  for (const auto& rest : rests)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(rest.name) + (discard ? ", OnErrorDiscard" : ""));
      leaveACharge(discard);
      standins::controller::CashMachine& machine = server.machine();
      server.script(wire::C_DISABLE, ReplyScript::withhold(1));
      machine.setState(wire::kStateAccepting);
      ASSERT_TRUE(server.waitForCommand(wire::C_DISABLE)) << "no owed stop";
      if (rest.connectedSince) {
        linkReset();
        const Call connected = run([this](std::int32_t&, std::int32_t&) { return till->Connect(); });
        ASSERT_TRUE(connected.result) << till->ErrorDescription();
        EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500}) << "the reconnection told not what the charge held";
      }
      machine.reset();
      ASSERT_TRUE(server.waitUntil([&] {
        return till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued();
      })) << "B's client never heard the rest";
      linkReset();
      nextChargeBesideASaleWithTenIn([this] {
        for (const std::int32_t told : balancesTold()) EXPECT_EQ(told, 500) << "B was told A's money";
      });
    }
}

// Till B's charge of 12,50 loses its link (reset) once its customer's 5,00
// are in, or before any coin told the sale's number; B's customer pays on
// while B is away, the sale ends with 2,50 back and the machine rests. Till
// A's sale of 20,00 then has A's customer's 10,00 in when B's next Charge
// connects: that sale is A's, not the one B left, so B's operator is told
// none of A's money and nothing is discarded, with OnErrorDiscard or not.
TEST_F(LeftChargeRoad, AfterALostLinkAnotherTillsSaleIsNotTheChargeLeft) {
  const struct {
    const char* name;
    std::int32_t inBeforeTheLoss;
  } losses[] = {{"its number told by the first 5,00", 500}, {"its number never heard", 0}};
  for (const auto& loss : losses)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(loss.name) + (discard ? ", OnErrorDiscard" : ""));
      connectAFreshTill(discard);
      standins::controller::CashMachine& machine = server.machine();
      const Call lost = sell(
          {{[&] { return charge() && accepting() && !sent({wire::C_TOTALIZE}).empty(); },
            [&] {
              if (loss.inBeforeTheLoss > 0) {
                ASSERT_TRUE(machine.insert(loss.inBeforeTheLoss, false).ok());
              }
            }},
           {[&] { return charge() && charge()->Introduit == loss.inBeforeTheLoss; }, [&] { server.resetLinks(); }}});
      EXPECT_FALSE(lost.result);
      EXPECT_EQ(till->ErrorCode(), 90) << till->ErrorDescription();
      EXPECT_EQ(lost.in, loss.inBeforeTheLoss);
      for (std::int32_t in = loss.inBeforeTheLoss; in < 1500; in += 500) ASSERT_TRUE(machine.insert(500, false).ok());
      ASSERT_TRUE(server.waitUntil([&] { return atRest(); })) << "B's sale did not end";
      EXPECT_EQ(machine.operation().paidOut, 250);

      nextChargeBesideASaleWithTenIn(
          [this] { EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front(); });
    }
}

// Till B's charge of 12,50 loses its link (reset) once its customer's 5,00
// are in, as its controller restarts: B's customer pays on while B is away,
// the sale ends with 2,50 back, and the restarted controller numbers its
// operations afresh, so that till A's sale of 20,00, its customer's 10,00
// in, carries the number of the charge B left. The machine answers B's
// reconnection's read of that number with A's sale, whose target is not
// B's: B's operator is told none of A's money and nothing is discarded,
// OnErrorDiscard or not.
TEST_F(LeftChargeRoad, AfterALostLinkASaleNumberedAsTheChargeLeftIsNotIt) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    connectAFreshTill(discard);
    standins::controller::CashMachine& machine = server.machine();
    machine.numberAfresh();
    const int left = aChargeLosesItsLinkWithFiveIn();
    for (int note = 0; note < 2; ++note) ASSERT_TRUE(machine.insert(500, false).ok());
    ASSERT_TRUE(server.waitUntil([&] { return atRest(); })) << "B's sale did not end";
    machine.numberAfresh();

    tw::TWarden a;
    int aSale = -1;
    ASSERT_NO_FATAL_FAILURE(aSaleBeginsWithTenIn(a, aSale));
    ASSERT_EQ(aSale, left) << "A's sale not numbered as the charge B left";
    server.clearReceived();
    boxes.clear();
    const Call next = sell();
    EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
    expectRefusedBesideTheSale(next, aSale, 1000);
    till->Disconnect();
    a.Disconnect();
  }
}

// Till B's charge of 12,50 loses its link (reset) once its customer's 5,00
// are in, and the machine goes on taking money for it. B's next connection
// finds it by its number and shows its 5,00; that link is reset too before
// B begins anything, while the charge still takes money. The connection
// after it shows nothing: the operator was shown that balance already.
// Seeing it take money between calls, B owes it a stop; the machine
// refuses that stop, so the charge still runs at the next connection
// whenever the state reaches B.
TEST_F(LeftChargeRoad, ABalanceShownAtAConnectionIsNotShownAgainAfterTheNextLinkIsLost) {
  connectAFreshTill(false);
  standins::controller::CashMachine& machine = server.machine();
  aChargeLosesItsLinkWithFiveIn();
  server.script(wire::C_DISABLE, ReplyScript::answer(kRefusedStop));
  for (int connection = 0; connection < 2; ++connection) {
    SCOPED_TRACE(connection == 0 ? "the first connection" : "the one after its link was lost");
    ASSERT_TRUE(machine.operationOpen() && machine.state() == wire::kStateAccepting) << "the charge no longer runs";
    boxes.clear();
    const Call connected = run([this](std::int32_t&, std::int32_t&) { return till->Connect(); });
    ASSERT_TRUE(connected.result) << till->ErrorDescription();
    EXPECT_EQ(balancesTold(), connection == 0 ? std::vector<std::int32_t>{500} : std::vector<std::int32_t>{});
    server.resetLinks();
    ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateOff; })) << "B's link lives on";
  }
  till->Disconnect();
}

// Till B's charge of 12,50 loses its link (reset) once its customer's 5,00
// are in, and the machine goes on taking money for it. B's next charge
// connects, finds it running by its number and shows its 5,00; while the
// operator reads that box the customer puts in 5,00 more. Before the sale
// begins, the charge left is settled: its stop is accepted and it ends with
// 10,00 kept, or every stop is refused and the customer pays 5,00 more, so
// that the machine closes it itself with 2,50 back. Either way the
// operator is told once what it kept, the 5,00 never again, the new sale's
// Totalize opens an operation of its own, and the sale is told as it went,
// OnErrorDiscard or not: 4 runs.
TEST_F(LeftChargeRoad, AChargeStillRunningAtTheNextConnectionIsSettledBeforeTheSale) {
  const struct {
    const char* name;
    bool stopRefused;
    std::int32_t kept;
  } ends[] = {{"its stop accepted", false, 1000}, {"closed by the machine, its stops refused", true, 1250}};
  for (const auto& end : ends)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(end.name) + (discard ? ", OnErrorDiscard" : ""));
      standins::controller::CashMachine& machine = server.machine();
      int left = -1;
      ASSERT_NO_FATAL_FAILURE(aFreshTillLeavesItsChargeWithFiveIn(discard, left));
      ASSERT_TRUE(machine.operationOpen() && accepting()) << "the charge no longer runs";
      const auto leftRuns = [&] { return machine.operationOpen() && machine.operation().number == left; };
      platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
        boxes.push_back(box.prompt);
        if (balancesTold().size() == 1 && leftRuns()) {
          EXPECT_TRUE(machine.insert(500, false).ok());
        }
        return int(platform::forms::vbOK);
      });
      if (end.stopRefused) server.script(wire::C_DISABLE, ReplyScript::answer(kRefusedStop));
      server.clearReceived();
      boxes.clear();

      std::vector<Step> steps;
      if (end.stopRefused)
        steps.push_back({[&] { return !sent({wire::C_DISABLE}).empty() && leftRuns(); },
                         [&] { ASSERT_TRUE(machine.insert(500, false).ok()); }});
      int totalizedInto = -1;
      steps.push_back(
          {[&] { return !sent({wire::C_TOTALIZE}).empty(); }, [&] { totalizedInto = machine.operation().number; }});
      std::int32_t customerIn = 0;
      steps.push_back(customerPays(customerIn));
      const Call next = sell(std::move(steps));
      EXPECT_NE(totalizedInto, left) << "the sale's Totalize went into the charge left";
      EXPECT_EQ(balancesTold(), (std::vector<std::int32_t>{500, end.kept}));
      EXPECT_TRUE(next.result) << till->ErrorCode() << " " << till->ErrorDescription();
      expectTheSaleToldAsItWent(next, customerIn);
      EXPECT_EQ(held() - heldBefore, end.kept + 1250);
      till->Disconnect();
    }
}

// Till B's charge of 12,50 loses its link (reset) once its customer's 5,00
// are in, and the machine goes on taking money for it. B's next call is
// not a charge: a pay-out of 5,00, a read of the amounts or a cash box
// control. It connects, finds the charge running by its number and shows
// its 5,00, settles it before its own work, and tells the 5,00 no more:
// none of its commands reaches the machine while the charge left runs, and
// the charge no longer runs once the call returns. OnErrorDiscard or not:
// 6 runs.
TEST_F(LeftChargeRoad, AChargeStillRunningIsSettledBeforeANextCallThatIsNotACharge) {
  const struct {
    const char* name;
    std::function<bool(LumoTillwarden&, std::int32_t&)> make;
    std::int64_t heldAfter;  // what the machine holds beyond what it held before the charge
    bool closesTheCashBox;   // the operator closes the cash box window it shows
  } calls[] = {
      {"Pay", [](LumoTillwarden& t, std::int32_t& out) { return t.Pay(500, out); }, 0, false},
      {"GetAmounts",
       [](LumoTillwarden& t, std::int32_t& value) {
         std::string denoms, quantities;
         return t.GetAmounts(denoms, quantities, value);
       },
       500, false},
      {"CashBoxControl",
       [](LumoTillwarden& t, std::int32_t& coins) {
         std::int32_t notes = 0, change = 0;
         return t.CashBoxControl(CBC_Normal, coins, notes, change);
       },
       -1, true},
  };
  for (const auto& call : calls)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(call.name) + (discard ? ", OnErrorDiscard" : ""));
      standins::controller::CashMachine& machine = server.machine();
      int left = -1;
      ASSERT_NO_FATAL_FAILURE(aFreshTillLeavesItsChargeWithFiveIn(discard, left));
      ASSERT_TRUE(machine.operationOpen() && accepting()) << "the charge no longer runs";
      const auto leftRuns = [&] { return machine.operationOpen() && machine.operation().number == left; };
      platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
        boxes.push_back(box.prompt);
        return int(platform::forms::vbOK);
      });
      server.clearReceived();
      boxes.clear();
      std::vector<std::string> intoTheLeft;
      const auto hook =
          QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
            const int code = body.section('|', 0, 0).toInt();
            if (leftRuns() && (code == wire::C_PAY || code == wire::C_PAYSPECIFIC || code == wire::C_TOTALIZE ||
                               code == wire::C_EMPTYCASHBOX || code == wire::C_ENABLE))
              intoTheLeft.push_back(body.toStdString());
          });
      const auto cashBox = [] { return testing::shownWindow<Caja>("Caja"); };
      std::vector<Step> steps;
      if (call.closesTheCashBox)
        steps.push_back(
            {[&] { return cashBox() && !cashBox()->subWindow(); }, [&] { testing::clickLater(cashBox()->cmdCerrar); }});
      const Call next =
          run([&](std::int32_t& figure, std::int32_t&) { return call.make(*till, figure); }, std::move(steps));
      QObject::disconnect(hook);
      EXPECT_TRUE(next.result) << till->ErrorCode() << " " << till->ErrorDescription();
      EXPECT_TRUE(intoTheLeft.empty()) << "went into the charge left: " << intoTheLeft.front();
      EXPECT_FALSE(leftRuns()) << "the charge left still runs after the call";
      EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
      if (call.heldAfter >= 0) {
        EXPECT_EQ(held() - heldBefore, call.heldAfter);
      }
      till->Disconnect();
    }
}

// Till B's charge of 12,50 loses its link (reset) once its customer's 5,00
// are in, and the machine goes on taking money for it. B's next charge
// connects, shows the 5,00 and begins to settle it, and that link is reset
// too as its stop goes out. The charge after it settles what is left of
// it: the 5,00 are told once over both calls, its sale opens an operation
// of its own and is told as it went, OnErrorDiscard or not: 2 runs.
TEST_F(LeftChargeRoad, ALinkLostUnderTheSettleOfARunningChargeLeavesItToTheNextCall) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "without OnErrorDiscard");
    standins::controller::CashMachine& machine = server.machine();
    int left = -1;
    ASSERT_NO_FATAL_FAILURE(aFreshTillLeavesItsChargeWithFiveIn(discard, left));
    const auto leftRuns = [&] { return machine.operationOpen() && machine.operation().number == left; };
    platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
      boxes.push_back(box.prompt);
      return int(platform::forms::vbOK);
    });
    server.clearReceived();
    boxes.clear();
    const Call lostAgain = sell({{[&] { return !sent({wire::C_DISABLE}).empty(); }, [&] { server.resetLinks(); }}});
    EXPECT_FALSE(lostAgain.result);
    EXPECT_TRUE(sent({wire::C_TOTALIZE}).empty()) << "a sale begun before the charge left was settled";
    ASSERT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateOff; })) << "B's link lives on";

    int totalizedInto = -1;
    std::int32_t customerIn = 0;
    const Call next =
        sell({{[&] { return !sent({wire::C_TOTALIZE}).empty(); }, [&] { totalizedInto = machine.operation().number; }},
              customerPays(customerIn)});
    EXPECT_FALSE(leftRuns()) << "the charge left still runs";
    EXPECT_NE(totalizedInto, left) << "the sale's Totalize went into the charge left";
    EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500});
    EXPECT_TRUE(next.result) << till->ErrorCode() << " " << till->ErrorDescription();
    expectTheSaleToldAsItWent(next, customerIn);
    EXPECT_EQ(held() - heldBefore, 500 + 1250);
    till->Disconnect();
  }
}

// Two tills, the same amount: till A's charge of 12,50 is open, till B's
// Charge of 12,50 is refused (37) and pressed again, and A's customer pays
// exactly 12,50 as B's Totalize reaches the machine, so that the machine,
// at rest by then, accepts it. B's client reads A's coins and end before
// B's reply, or A's end comes 1,5 s behind it; B's own customer pays 20,00
// 3 s into B's window, or as B's reply goes out, so that the client reads
// A's sale, B's reply and B's sale in one go. None of A's is B's sale's:
// B's call tells its own sale and only that, and ends it at the machine.
TEST_F(LeftChargeRoad, AnotherTillsSaleOfTheSameAmountAsTheChargeBeginsIsNotItsOwn) {
  const struct {
    const char* name;
    int lateEndMs;
    bool paysWithTheReply;  // B's customer
  } orders[] = {{"A's sale read before B's reply", 0, false},
                {"A's end 1,5 s behind B's reply", 1500, false},
                {"A's sale, B's reply and B's customer's note read in one go", 0, true}};
  for (const auto& order : orders)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(order.name) + (discard ? ", OnErrorDiscard" : ""));
      tw::TWarden a;
      aChargeOnTheOtherTill(a, discard, 1250);
      const int aSale = server.machine().operation().number;
      const Call refused = sell();
      EXPECT_FALSE(refused.result);
      EXPECT_EQ(till->ErrorCode(), 37) << till->ErrorDescription();
      boxes.clear();
      server.clearReceived();

      if (order.lateEndMs) server.delayEvents(wire::E_DISABLED, order.lateEndMs);
      bool aPaid = false;
      const auto hook =
          QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
            if (aPaid || !body.startsWith(QString::number(wire::C_TOTALIZE) + "|")) return;
            aPaid = true;
            for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
              EXPECT_TRUE(server.machine().insert(value, coin).ok());
            EXPECT_TRUE(atRest()) << "A's sale did not end";
          });
      std::int32_t customerIn = 0;
      std::vector<Step> steps;
      QMetaObject::Connection heldReply;
      if (order.paysWithTheReply) {
        // B's reply leaves in two pieces, the time stopped between them
        // until B's customer has paid: what the machine reports meanwhile
        // follows the reply's last piece in one write.
        server.script(wire::C_TOTALIZE, ReplyScript::delivered(standins::controller::Delivery::split({2}, 200), 1));
        heldReply =
            QObject::connect(&server, &standins::controller::ControllerServer::eventPushed, [&](const QString& frame) {
              if (aPaid && customerIn == 0 &&
                  frame == QString("$%1|%2#").arg(wire::E_STATECHANGE).arg(wire::kStateAccepting))
                lapse = false;
            });
        steps.push_back({[&] { return aPaid && accepting() && !lapse; },
                         [&] {
                           if (server.machine().insert(2000, false).ok()) customerIn = 2000;
                           lapse = true;
                         }});
      } else {
        steps.push_back(customerPays(customerIn, 3000));
      }
      const Call call = sell(std::move(steps));
      QObject::disconnect(hook);
      QObject::disconnect(heldReply);
      EXPECT_TRUE(aPaid);
      EXPECT_TRUE(call.result) << till->ErrorCode() << " " << till->ErrorDescription();
      EXPECT_EQ(call.in, 2000) << "B's call told A's money as its own";
      expectTheSaleToldAsItWent(call, customerIn);
      EXPECT_NE(server.machine().operation().number, aSale) << "B's own sale never ran";
      EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
      EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
          << "B stopped or discarded a sale";
      EXPECT_EQ(held() - heldBefore, 1250 + 1250);
      till->Disconnect();
    }
}

// Two tills, each a payment object with a link of its own, press Charge
// 12,50 at the same moment: the machine takes B's and refuses A's (37). A's
// host presses again 2 s later, and B's customer pays 20,00 exactly as A's
// Totalize reaches the machine, so that A's client reads B's whole sale
// before A's reply. Each till is told its own sale (A's customer pays
// 12,50 exactly), and neither sends a stop or a discard into the other's.
// The tills share one thread here: A's calls run inside B's.
TEST_F(LeftChargeRoad, TwoTillsPressingChargeAtOnceAreEachToldTheirOwnSale) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    server.clearScripts();
    server.machine().reset();
    till = std::make_unique<LumoTillwarden>();  // till A
    answerInTurn();
    till->setOnErrorDiscard(discard);
    connect();
    LumoTillwarden b;
    b.setOnErrorDiscard(discard);
    ASSERT_TRUE(b.Connect()) << b.ErrorDescription();
    // No inactivity question: the clock runs fast while the tills' calls nest.
    till->model().setTiempoAbort(0);
    b.model().setTiempoAbort(0);
    heldBefore = held();
    server.clearReceived();
    boxes.clear();

    struct ACall {
      bool returned = false, result = false;
      std::int32_t in = -7, out = -7, error = -1;
    } aFirst, aSecond;
    const auto pressA = [this](ACall& call) {
      QTimer::singleShot(0, [this, &call] {
        call.result = till->Charge(1250, call.in, call.out);
        call.error = till->ErrorCode();
        call.returned = true;
      });
    };
    int totalizes = 0;
    int bSale = 0;
    std::int32_t bCustomerIn = 0, aCustomerIn = 0;
    const auto hook =
        QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
          if (!body.startsWith(QString::number(wire::C_TOTALIZE) + "|")) return;
          ++totalizes;
          if (totalizes == 1) return pressA(aFirst);  // B's, A's at once
          if (totalizes != 3) return;
          // A's second: B's customer pays as it comes.
          bSale = server.machine().operation().number;
          if (server.machine().insert(2000, false).ok()) bCustomerIn = 2000;
          EXPECT_TRUE(atRest()) << "B's sale did not end";
        });
    double refusedAtMs = 0;
    const Call bCall =
        run([&](std::int32_t& in, std::int32_t& out) { return b.Charge(1250, in, out); },
            {{[&] { return aFirst.returned; }, [&] { refusedAtMs = clock.monotonicMs(); }},
             {[&] { return clock.monotonicMs() - refusedAtMs >= 2000; }, [&] { pressA(aSecond); }},
             {[&] { return totalizes == 3 && accepting() && server.machine().operation().number != bSale; },
              [&] {
                for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
                  if (server.machine().insert(value, coin).ok()) aCustomerIn += value;
              }},
             {[&] { return aSecond.returned; }, {}}});
    QObject::disconnect(hook);

    EXPECT_FALSE(aFirst.result);
    EXPECT_EQ(aFirst.error, 37);
    EXPECT_EQ(aFirst.in, 0);
    EXPECT_TRUE(bCall.result) << b.ErrorCode() << " " << b.ErrorDescription();
    EXPECT_EQ(bCall.in, bCustomerIn);
    EXPECT_EQ(bCall.out, 750);
    EXPECT_TRUE(aSecond.result) << aSecond.error;
    EXPECT_EQ(aSecond.in, aCustomerIn) << "A was told B's sale as its own";
    EXPECT_EQ(aSecond.out, 0);
    EXPECT_TRUE(server.waitUntil([&] { return atRest(); }, 10000)) << "the machine still runs an operation";
    EXPECT_EQ(server.machine().operation().inserted, aCustomerIn) << "A's own sale";
    EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
        << "a till stopped or discarded a sale";
    EXPECT_TRUE(balancesTold().empty()) << "a balance told: " << boxes.front();
    EXPECT_EQ(held() - heldBefore, 1250 + 1250);
    b.Disconnect();
    till->Disconnect();
  }
}

// Two tills, two kinds of call: till A's operation is open and till B's
// call is refused, then pressed again. A pays out 5,00 a coin every two
// minutes of the machine while B charges 12,50, and the rest of A's
// pay-out runs out as B's Totalize reaches the machine, so that B's client
// reads A's last coins and end before B's reply. Or A's customer pays 20,00
// for 12,50 just before B presses Pay 5,00 again, A's change leaving the
// machine then and A's end reaching the links 1,5 s behind its rest, inside
// B's pay-out. B is told its own operation only, and stops or discards
// nothing of A's.
TEST_F(LeftChargeRoad, AnotherTillsOperationEndingAsTheCallIsPressedAgainIsNotItsOwn) {
  const struct {
    const char* name;
    bool aPaysOut;  // else A charges 12,50
  } rows[] = {{"A's pay-out ends under B's charge", true}, {"A's sale ends under B's pay-out", false}};
  for (const auto& row : rows)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (discard ? ", OnErrorDiscard" : ""));
      server.clearScripts();
      server.machine().reset();
      setLevel(500, 0, false);  // A's pay-out goes in coins
      till = std::make_unique<LumoTillwarden>();
      answerInTurn();
      till->setOnErrorDiscard(discard);
      connect();
      tw::TWarden a;
      ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
      server.machine().setPieceInterval(row.aPaysOut ? 120000 : 0);
      heldBefore = held();
      if (row.aPaysOut)
        ASSERT_TRUE(a.Pay(500, false)) << a.ErrorDescription();
      else
        ASSERT_TRUE(a.Totalize(1250, true)) << a.ErrorDescription();
      const int aOperation = server.machine().operation().number;
      ASSERT_TRUE(server.waitUntil([&] { return !atRest() && till->machine().State() != wire::kStateAtRest; }));
      const auto pay = [this](std::int32_t& out, std::int32_t&) { return till->Pay(500, out); };
      const Call refused = row.aPaysOut ? sell() : run(pay);
      EXPECT_FALSE(refused.result);
      // The client itself refuses a pay-out while the machine is busy.
      EXPECT_EQ(till->ErrorCode(), row.aPaysOut ? wire::kErrNotIdle : wire::kErrBusy) << till->ErrorDescription();
      ASSERT_EQ(server.machine().operation().number, aOperation) << "A's operation ended before B pressed again";
      boxes.clear();
      server.clearReceived();

      bool aEnded = false;
      const auto hook =
          QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
            if (aEnded || !body.startsWith(QString::number(wire::C_TOTALIZE) + "|")) return;
            aEnded = true;
            server.timeline().advance(600000);
            server.machine().setPieceInterval(0);
            EXPECT_TRUE(atRest()) << "A's pay-out did not end";
          });
      if (!row.aPaysOut) {
        server.delayEvents(wire::E_DISABLED, 1500);
        ASSERT_TRUE(server.machine().insert(2000, false).ok());
        ASSERT_TRUE(server.waitUntil([&] {
          return atRest() && till->machine().State() == wire::kStateAtRest && !till->machine().eventsQueued();
        }));
        aEnded = true;
      }
      std::int32_t customerIn = 0;
      std::vector<Step> steps;
      if (row.aPaysOut) steps.push_back(customerPays(customerIn, 3000));
      const Call again = row.aPaysOut ? sell(std::move(steps)) : run(pay);
      QObject::disconnect(hook);
      EXPECT_TRUE(aEnded);
      EXPECT_TRUE(again.result) << till->ErrorCode() << " " << till->ErrorDescription();
      EXPECT_TRUE(server.waitUntil([&] { return atRest(); }, 10000)) << "the machine still runs an operation";
      EXPECT_NE(server.machine().operation().number, aOperation) << "B's own operation never ran";
      if (row.aPaysOut) {
        EXPECT_EQ(again.in, 2000) << "B's charge told A's pay-out";
        EXPECT_EQ(again.out, 750) << "B's charge told A's pay-out";
        EXPECT_EQ(held() - heldBefore, -500 + 1250) << "A's pay-out and B's sale";
      } else {
        EXPECT_EQ(again.in, 500) << "B's pay-out told A's change";
        EXPECT_EQ(server.machine().operation().paidOut, 500);
        EXPECT_EQ(held() - heldBefore, 1250 - 500) << "A's sale and B's pay-out";
      }
      EXPECT_TRUE(balancesTold().empty()) << "B was told A's money: " << boxes.front();
      EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
          << "B stopped or discarded A's operation";
      till->Disconnect();
      a.Disconnect();
    }
}

// Till B's operator holds the inactivity question of B's charge of 12,50
// while B's customer pays it exactly, the machine closes the sale and rests,
// and till A's Totalize of 20,00 opens A's sale; then the operator answers
// No. B's end is heard before A's sale opens, or it reaches the links only
// long after. B's call tells B's sale and nothing of A's, and neither its
// No nor its settle sends a stop or a discard into A's sale, which A's
// customer then pays.
TEST_F(LeftChargeRoad, ANoAnsweredAfterTheSaleEndedAndAnotherTillsBeganStopsNothing) {
  for (const int lateEndMs : {0, 600000})
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(lateEndMs ? "B's end heard late" : "B's end heard") +
                   (discard ? ", OnErrorDiscard" : ""));
      server.clearScripts();
      server.machine().reset();
      till = std::make_unique<LumoTillwarden>();
      answerInTurn();
      till->setOnErrorDiscard(discard);
      connect();
      tw::TWarden a;
      ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
      heldBefore = held();
      server.clearReceived();
      boxes.clear();
      if (lateEndMs) server.delayEvents(wire::E_DISABLED, lateEndMs);
      till->model().setTiempoAbort(1);
      int aSale = -1;
      std::int32_t bCustomerIn = 0;
      platform::forms::setAnswerer([&](const platform::forms::MessageBoxRequest& box) {
        boxes.push_back(box.prompt);
        if (aSale >= 0 || !charge() || !accepting()) return int(platform::forms::vbOK);
        for (const auto& [value, coin] : {std::pair{1000, false}, std::pair{200, true}, std::pair{50, true}})
          if (server.machine().insert(value, coin).ok()) bCustomerIn += value;
        EXPECT_TRUE(atRest()) << "B's sale did not end";
        // B's client has read the rest; it may hold it back from B's window
        // while the question is up.
        EXPECT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAtRest; }));
        EXPECT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
        aSale = server.machine().operation().number;
        EXPECT_TRUE(server.waitUntil([&] { return till->machine().State() == wire::kStateAccepting; }));
        return 7;
      });
      const Call call = sell();
      till->model().setTiempoAbort(0);
      ASSERT_GE(aSale, 0) << "the question never came";
      EXPECT_LE(call.tookMs, kBoundMs + kReplyWaitMs);
      EXPECT_TRUE(sent({wire::C_DISABLE, wire::C_DISCARDOPERATION, wire::C_DISCARDPAYOPERATION}).empty())
          << "B stopped or discarded A's sale";
      EXPECT_EQ(server.machine().operation().number, aSale);
      EXPECT_TRUE(accepting()) << "A's sale no longer takes money";
      EXPECT_EQ(bCustomerIn, 1250);
      if (call.result) {
        EXPECT_EQ(call.in, 1250);
        EXPECT_EQ(call.out, 0);
      } else {
        EXPECT_LE(call.in, 1250) << "B was told A's money";
        EXPECT_EQ(call.out, 0);
      }
      if (!lateEndMs) {
        EXPECT_TRUE(call.result) << till->ErrorCode() << " " << till->ErrorDescription();
      }
      EXPECT_TRUE(balancesTold().empty()) << "a balance told: " << boxes.front();
      ASSERT_TRUE(server.machine().insert(2000, false).ok());
      EXPECT_TRUE(atRest());
      EXPECT_EQ(server.machine().operation().inserted, 2000) << "A's own sale";
      EXPECT_EQ(held() - heldBefore, 1250 + 2000);
      till->Disconnect();
      a.Disconnect();
    }
}

// The controller ends a charge with 5,00 in by a frame the client cannot
// decode (its own end, numbered 0, error 50), and its machine does not
// rest after it, its rest reported only an hour later: it stands stopped,
// or till A's Totalize opens A's sale at once, ahead of that frame. The
// call ends with 35 and the 5,00 it heard; that end ended the charge for
// the record, so the next charge settles nothing of it: it tells no
// balance again and is the sale's own.
TEST_F(LeftChargeRoad, AChargeEndedByAFrameNotDecodedIsNotLeftOpen) {
  const struct {
    const char* name;
    bool anotherSale;  // else the machine stands stopped
  } rows[] = {{"the machine stopped", false}, {"another till's sale", true}};
  for (const auto& row : rows) {
    SCOPED_TRACE(row.name);
    server.clearScripts();
    server.machine().reset();
    till = std::make_unique<LumoTillwarden>();
    answerInTurn();
    connect();
    tw::TWarden a;
    ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
    heldBefore = held();
    boxes.clear();
    const Call call =
        sell({{[&] { return charge() && accepting(); }, [&] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }},
              {[&] { return charge() && charge()->Introduit == 500; },
               [&] {
                 const int ours = server.machine().operation().number;
                 server.delayEvents(wire::E_STATECHANGE, 3600000);
                 server.machine().reset();
                 if (row.anotherSale) {
                   ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
                 } else {
                   server.machine().setState(wire::kStateStopped);
                 }
                 server.push("$100|0|Fin|zz|1250|6|" + std::to_string(ours) + "#");
               }}});
    EXPECT_FALSE(call.result);
    EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
    EXPECT_EQ(call.in, 500);
    EXPECT_EQ(call.out, 0);
    if (row.anotherSale) {
      ASSERT_TRUE(a.Disable(false)) << a.ErrorDescription();
      ASSERT_TRUE(server.waitUntil([&] { return atRest() && till->machine().State() == wire::kStateAtRest; }));
    }
    expectTheNextSaleItsOwn(500);
    till->Disconnect();
    a.Disconnect();
  }
}

// The left charge's machine stands stopped, deaf to Reset and stops, and
// the point of sale reads the object's figures before its next call, as a
// till does to read the amount typed: each read returns within the bound
// and tells the currency's figures, and the charge after them ends with 35
// within the bound too, so the till is not held for minutes before each
// try.
TEST_F(LeftChargeRoad, TheFiguresReadBeforeACallReturnWithinTheBound) {
  const struct {
    const char* name;
    std::function<std::uint8_t(LumoTillwarden&)> read;
    std::uint8_t figure;
  } reads[] = {
      {"ShowDecimals", [](LumoTillwarden& t) { return t.ShowDecimals(); }, 2},
      {"AmountFactor", [](LumoTillwarden& t) { return t.AmountFactor(); }, 100},
  };
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    leaveACharge(discard);
    server.script(wire::C_RESET, ReplyScript::withhold());
    for (const auto& r : reads) {
      SCOPED_TRACE(r.name);
      std::uint8_t figure = 0;
      const Call call = run([&](std::int32_t&, std::int32_t&) {
        figure = r.read(*till);
        return true;
      });
      EXPECT_EQ(figure, r.figure);
      EXPECT_LE(call.tookMs, kBoundMs + kReplyWaitMs) << "the read held the point of sale past the bound";
    }
    const Call charge = sell();
    EXPECT_FALSE(charge.result);
    EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
    EXPECT_LE(charge.tookMs, kBoundMs + kReplyWaitMs) << "the settle went on past its bound";
    EXPECT_TRUE(sent({wire::C_TOTALIZE}).empty()) << "a sale begun while the left charge runs";
    till->Disconnect();
  }
}

// The charge left stopped with 5,00 is reset at the till (at rest, no end
// told) while B's link is slow from that rest on, its order kept; till A's
// sale of 20,00 begins and takes its customer's 10,00. B's next charge
// settles before B's client has heard any of it: what B reads, stops or
// discards for its charge reaches A's sale. B's settle finds its charge by
// its own number only: it tells the 5,00 its charge kept, not A's 10,00,
// discards nothing of A's sale, OnErrorDiscard or not, and is refused (37)
// while A's sale runs, which goes on to its end.
TEST_F(LeftChargeRoad, ASettleOverASlowLinkReadsNoneOfASaleBegunBehindIt) {
  for (const bool discard : {false, true}) {
    SCOPED_TRACE(discard ? "OnErrorDiscard" : "");
    leaveACharge(discard);
    tw::TWarden a;
    ASSERT_NO_FATAL_FAILURE(connectAnotherTill(a));
    server.holdLinkFrom(0, wire::E_STATECHANGE);
    server.machine().reset();
    ASSERT_TRUE(server.waitUntil([&] { return a.State() == wire::kStateAtRest; })) << "A never heard the rest";
    int aSale = -1;
    ASSERT_TRUE(a.Totalize(2000, true)) << a.ErrorDescription();
    aSale = server.machine().operation().number;
    ASSERT_TRUE(server.machine().insert(1000, false).ok());
    ASSERT_TRUE(server.linkHeld());
    server.clearReceived();

    // The clock stands still from the call's start until B's settle has
    // asked the machine for its charge's money; then B's link lets
    // everything through.
    const Call next = sell({{[&] { return lapse; }, [&] { lapse = false; }},
                            {[&] { return !sent({wire::C_VALUEIN}).empty(); },
                             [&] {
                               server.releaseHeldLink();
                               lapse = true;
                             }}});
    EXPECT_EQ(balancesTold(), std::vector<std::int32_t>{500}) << "B was told A's money as its charge's";
    expectRefusedBesideTheSale(next, aSale, 1000);
    till->Disconnect();
    a.Disconnect();
  }
}

// Till B's call loses its link (reset) at one step of a pay-out, an
// addition to the change, a change, a closing or an emptying, and tells
// what went in so far; the machine ends what B left. Till A's sale of 20,00
// then has its customer's 10,00 in when B's next Charge comes: each call
// returns within the bound, the next one is refused beside A's sale, sends
// no stop or discard into it, and tells no balance: neither A's money nor
// B's, told already. With OnErrorDiscard or not.
TEST_F(LeftChargeRoad, ALinkLostAtEachStepTellsNoneOfAnotherTillsSale) {
  const auto anadir = [] { return testing::shownWindow<Añadir>("Añadir"); };
  const auto change = [] { return testing::shownWindow<Cambio>("Cambio"); };
  const auto cashBox = [] { return testing::shownWindow<Caja>("Caja"); };
  const auto emptying = [] { return testing::shownWindow<Vaciados>("Vaciados"); };
  const auto payOut = [this](std::int32_t&, std::int32_t& out) { return till->Pay(700, out); };
  const auto addChange = [this](std::int32_t& in, std::int32_t&) { return till->AddChange(in); };
  const auto changeMoney = [this](std::int32_t& in, std::int32_t& out) { return till->Change(in, out); };
  const auto closing = [this](std::int32_t& coins, std::int32_t& notes) {
    std::int32_t held = -7;
    return till->CashBoxControl(CBC_Normal, coins, notes, held);
  };
  const Step fiveIn = {[this] { return accepting(); },
                       [this] { ASSERT_TRUE(server.machine().insert(500, false).ok()); }};
  const Step openTheEmptying = {[=] { return cashBox() && !cashBox()->subWindow(); },
                                [=] { testing::clickLater(cashBox()->cmdVaciados); }};
  struct Row {
    const char* name;
    std::function<bool(std::int32_t&, std::int32_t&)> call;
    std::vector<Step> before;      // played before the loss
    std::function<bool()> lossAt;  // the step the link is lost at
    std::int32_t in;               // what went in, told by the lost call
    int pieceMs = 0;               // the machine's time for each piece it pays
  };
  const Row rows[] = {
      {"a pay-out with its first piece out",
       payOut,
       {},
       [this] { return testing::shownWindow<Pagar>("Pagar") && server.machine().operation().paidOut > 0 && !atRest(); },
       0,
       500},
      {"a pay-out once the machine paid", payOut, {}, [this] { return !sent({wire::C_PAY}).empty() && atRest(); }, 0},
      {"an addition as the machine takes money", addChange, {}, [=, this] { return anadir() && accepting(); }, 0},
      {"an addition with 5,00 in", addChange, {fiveIn}, [=] { return anadir() && anadir()->Afegit == 500; }, 500},
      {"a change as the machine takes money", changeMoney, {}, [=, this] { return change() && accepting(); }, 0},
      {"a change with 5,00 in", changeMoney, {fiveIn}, [=] { return change() && change()->ValorEntrado == 500; }, 500},
      {"a closing as its window shows", closing, {}, [=] { return cashBox() && !cashBox()->subWindow(); }, 0},
      {"a closing as it counts",
       closing,
       {{[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { testing::clickLater(cashBox()->cmdArquear); }}},
       [] { return testing::shownWindow<CierreCaja>("CierreCaja"); },
       0},
      {"an emptying as its window shows", closing, {openTheEmptying}, emptying, 0},
      {"an emptying once it began",
       closing,
       {openTheEmptying, {emptying, [=] { testing::clickLater(emptying()->cmdMonedas2); }}},
       [this] { return !sent({wire::C_EMPTYDEVICE}).empty(); },
       0},
  };
  for (const Row& row : rows)
    for (const bool discard : {false, true}) {
      SCOPED_TRACE(std::string(row.name) + (discard ? ", OnErrorDiscard" : ""));
      connectAFreshTill(discard);
      setLevel(200, 3);
      setLevel(100, 1);
      server.machine().setPieceInterval(row.pieceMs);
      boxes.clear();
      std::vector<Step> steps = row.before;
      steps.push_back({row.lossAt, [this] { server.resetLinks(); }});
      const Call lost = run(row.call, steps);
      EXPECT_TRUE(lost.returned);
      EXPECT_LE(lost.tookMs, kBoundMs + kReplyWaitMs + kSlackMs) << "the lost call outran the bound";
      if (row.in > 0) {
        EXPECT_EQ(lost.in, row.in) << "the lost call told not what went in";
      }
      testsupport::hideEveryWindow();
      if (!atRest()) server.machine().reset();

      tw::TWarden a;
      int aSale = -1;
      ASSERT_NO_FATAL_FAILURE(aSaleBeginsWithTenIn(a, aSale));
      server.clearReceived();
      const Call next = sell();
      EXPECT_LE(next.tookMs, kBoundMs + kReplyWaitMs + kSlackMs) << "the next call outran the bound";
      EXPECT_TRUE(balancesTold().empty()) << "told again, or A's money: " << boxes.front();
      expectRefusedBesideTheSale(next, aSale, 1000);
      till->Disconnect();
      a.Disconnect();
    }
}

}  // namespace
}  // namespace lumo
