#pragma once
// A payment object over the machine stand-in on loopback: the library's
// address and ports pointed at the stand-in, the handshake seed in the
// machine settings, the object's trace lines and the message boxes shown
// kept, and a player that acts the customer's and the operator's part while
// a call's windows are open.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QTest>
#include <QTimer>

#include <chrono>
#include <deque>
#include <functional>
#include <memory>
#include <regex>
#include <string>
#include <vector>

#include "payment/LumoTillwarden.h"
#include "payment/core/MachineAddress.h"
#include "payment/screens/Caja.h"
#include "payment/screens/Cambio.h"
#include "payment/screens/CierreCaja.h"
#include "payment/screens/Cobrar.h"
#include "payment/tests/MachineFixture.h"
#include "platform/debugout/DebugOut.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Window.h"
#include "platform/registry/Registry.h"
#include "testsupport/ManualClock.h"
#include "testsupport/Play.h"

namespace lumo::testing {

// The customer's and the operator's part in a call: a play stuck for 20 s
// fails the test and hides every window, so the call returns.
using testsupport::Play;
using testsupport::Step;

// The library window of that name once its modal show runs (its load,
// whose machine calls serve events, is over), or nullptr.
template <class W>
W* shownWindow(const char* name) {
  platform::forms::Window* window = platform::forms::findWindow(name);
  return window && window->isVisible() && window->shownModal() ? dynamic_cast<W*>(window) : nullptr;
}

// A click from the event loop, so that the step asking for it returns while
// the window the click opens runs its modal show.
inline void clickLater(QAbstractButton* button) {
  QTimer::singleShot(0, button, [button] { button->click(); });
}

// The operator touches the picture of denomination i in the change window.
inline void pick(Cambio& window, std::uint8_t i) {
  const std::uint8_t coins = window.DG->NumeroMonedes();
  QTest::mouseClick(i < coins ? window.ImgCoin[i] : window.Valor[i - coins], Qt::LeftButton);
}

// The operator's part in the cash-box window: one closing to the initial
// levels ("Arquear", then "Por Niveles"), then "Cerrar".
inline std::vector<Step> closingInTheCashBoxWindow() {
  const auto cashBox = [] { return shownWindow<Caja>("Caja"); };
  return {
      {[=] { return cashBox() && !cashBox()->subWindow(); }, [=] { clickLater(cashBox()->cmdArquear); }},
      {[] { return shownWindow<CierreCaja>("CierreCaja"); },
       [] { clickLater(shownWindow<CierreCaja>("CierreCaja")->cmdNiveles); }},
      {[=] { return cashBox() && !cashBox()->subWindow() && !shownWindow<CierreCaja>("CierreCaja"); },
       [=] { clickLater(cashBox()->cmdCerrar); }},
  };
}

struct Till : Machine {
  explicit Till(const standins::controller::MachineConfig& config = smallMachine()) : Machine(config) {}

  std::unique_ptr<LumoTillwarden> till;
  std::vector<std::string> lines;  // the debugger output
  std::vector<std::string> boxes;  // the prompts of the message boxes shown
  std::deque<int> answers;         // the buttons pressed in them (Aceptar when none is left)
  platform::forms::Answerer previousAnswerer;

  void SetUp() override {
    Machine::SetUp();
    servicePorts() = {server.hostPort(), server.officePort()};
    setSeed(true);
    platform::debugout::setSink([this](std::string_view line) { lines.emplace_back(line); });
    previousAnswerer = answerInTurn();
    till = std::make_unique<LumoTillwarden>();
  }
  // The message boxes are kept and answered from `answers`; returns the
  // answerer before.
  platform::forms::Answerer answerInTurn() {
    return platform::forms::setAnswerer([this](const platform::forms::MessageBoxRequest& box) {
      boxes.push_back(box.prompt);
      if (answers.empty()) return int(platform::forms::vbOK);
      const int answer = answers.front();
      answers.pop_front();
      return answer;
    });
  }
  void TearDown() override {
    till.reset();
    platform::forms::setAnswerer(previousAnswerer);
    platform::debugout::setSink({});
    servicePorts() = {};
    Machine::TearDown();
  }

  // Without the seed the connect window fails at once (error 24) and
  // sends nothing.
  static void setSeed(bool present) {
    namespace registry = platform::registry;
    if (present)
      ASSERT_EQ(registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "SecuritySeed",
                                   {registry::Type::DWord, {}, std::uint32_t(kSeed), {}}),
                registry::kSuccess);
    else
      registry::deleteValue("SOFTWARE\\Tillwarden\\TWLumo", "SecuritySeed");
  }

  void connect() {
    ASSERT_TRUE(till->Connect()) << till->ErrorDescription();
    server.clearReceived();
    lines.clear();
  }

  // The payment object's own trace lines ("Charge Inici", "Charge Fi 2"),
  // without the windows' lines; taken, so the next call starts afresh.
  std::vector<std::string> traces() {
    static const std::regex own(
        "(Connect|Disconnect|Change|AddChange|Pay|Charge|CashBoxControl|Configuration|GetAmounts|EmptyCashBox|"
        "GetLevels|ErrorManage|PaySpecific) (Inici|Fi( [234])?)");
    std::vector<std::string> out;
    for (const auto& line : lines)
      if (std::regex_match(line, own)) out.push_back(line);
    lines.clear();
    return out;
  }

  // The bodies of the frames of these codes that reached the machine, in order.
  std::vector<std::string> sent(std::initializer_list<int> codes) const {
    std::vector<std::string> bodies;
    for (const auto& frame : server.received())
      for (int code : codes)
        if (frame.code == code) bodies.push_back(frame.body);
    return bodies;
  }

  bool accepting() { return server.machine().state() == wire::kStateAccepting; }
  bool atRest() { return server.machine().state() == wire::kStateAtRest; }

  // Charge 12,50, 5,00 in, given up at the inactivity question (which the
  // caller has set to come after 1 s) while the machine stands stopped
  // (state 6) ignoring every stop, silent for 30 s on `clock`: the call ends
  // with error 35 and the 5,00 (or with nothing in: `put` 0), and leaves the
  // charge on the machine (the fixture's, or the one `on` serves).
  void chargeLeftStopped(testsupport::ManualClock& clock, std::int32_t put = 500) {
    chargeLeftStopped(clock, server, put);
  }
  void chargeLeftStopped(testsupport::ManualClock& clock, standins::controller::ControllerServer& on,
                         std::int32_t put = 500) {
    const auto charge = [] { return shownWindow<Cobrar>("Cobrar"); };
    standins::controller::CashMachine& machine = on.machine();
    // A question that comes before the machine stands stopped (a loaded
    // machine may take a second over the customer's coin) is answered
    // Aceptar, and the countdown starts again.
    answers.clear();
    Play play({{[&] { return charge() && machine.state() == wire::kStateAccepting; },
                [&] {
                  if (put > 0) {
                    ASSERT_TRUE(machine.insert(put, false).ok());
                  }
                }},
               {[&] { return charge() && charge()->Introduit == put; },
                [&] {
                  machine.setState(wire::kStateStopped);
                  answers = {7};
                }},
               // Its buttons held: the No's stop went out, and the machine stays silent.
               {[&] { return charge() && !charge()->cmdVaciarMonedas->isEnabled(); },
                [&] { clock.advance(std::chrono::seconds(30)); }}});
    std::int32_t in = -7, out = -7;
    EXPECT_FALSE(till->Charge(1250, in, out));
    EXPECT_TRUE(play.done());
    EXPECT_EQ(till->ErrorCode(), 35) << till->ErrorDescription();
    EXPECT_EQ(in, put);
    EXPECT_EQ(out, 0);
    EXPECT_EQ(machine.state(), wire::kStateStopped);
  }

  // The balances the operator was told ("Hay un saldo disponible de"), in cents.
  std::vector<std::int32_t> balancesTold() const {
    static const std::string balance = "Hay un saldo disponible de ";
    std::vector<std::int32_t> amounts;
    for (const auto& box : boxes) {
      if (box.rfind(balance, 0) != 0) continue;
      std::string figure = box.substr(balance.size());
      figure = figure.substr(0, figure.find(' '));
      std::erase(figure, '.');
      std::erase(figure, ',');
      amounts.push_back(std::stoi(figure));
    }
    return amounts;
  }
};

// A till on the euro machine whose time passes only as the test moves it,
// for the client and the machine alike.
struct ClockedTill : Till {
  ClockedTill() : Till(standins::controller::MachineConfig::euro()) {}

  testsupport::ManualClock clock;
  bool lapse = false;  // time runs on while a call waits: 50 ms every 2 ms
  QTimer lapser;

  void SetUp() override {
    Till::SetUp();
    lapser.setInterval(2);
    QObject::connect(&lapser, &QTimer::timeout, [this] {
      if (lapse) pass(50);
    });
    lapser.start();
  }

  void pass(int ms) {
    clock.advance(std::chrono::milliseconds(ms));
    server.timeline().advance(ms);
  }

  static Cobrar* charge() { return shownWindow<Cobrar>("Cobrar"); }

  // What the machine holds: its change stock and its cash boxes.
  std::int64_t held() {
    std::int64_t value = 0;
    for (const auto& d : server.machine().denominations()) value += std::int64_t(d.value) * (d.level + d.cashBox);
    return value;
  }

  // For a call stuck past its row's time: once started, every 100 ms until
  // it is stopped, every window is hidden, every link ended and every
  // wait's time run out, so that the call returns.
  void armRescue(QTimer& rescue) {
    rescue.setInterval(100);
    QObject::connect(&rescue, &QTimer::timeout, [this] {
      testsupport::hideEveryWindow();
      server.closeLinks();
      pass(60000);
    });
  }
};

}  // namespace lumo::testing
