// The wait window against the machine stand-in: connecting and starting,
// the two blind closings and their failures.
#include <gtest/gtest.h>

#include "payment/core/MachineAddress.h"
#include "payment/core/MultiLanPar.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/FondoEspera.h"
#include "platform/forms/MessageBox.h"
#include "platform/registry/Registry.h"
#include "wire/MachineStates.h"

namespace lumo {
namespace {

namespace forms = platform::forms;
namespace registry = platform::registry;
namespace wire = wire;
using standins::controller::ReplyScript;

struct Wait : testing::Machine {
  explicit Wait(const standins::controller::MachineConfig& config = standins::controller::MachineConfig::euro())
      : Machine(config) {}
  FondoEspera window;
  std::vector<forms::MessageBoxRequest> boxes;
  forms::Answerer previous;

  void SetUp() override {
    Machine::SetUp();
    servicePorts() = {server.hostPort(), server.officePort()};
    // Needed by the connecting tests: without this value the connection ends with error 24 before
    // a frame is sent.
    ASSERT_EQ(registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "SecuritySeed",
                                 {registry::Type::DWord, {}, std::uint32_t(testing::kSeed), {}}),
              registry::kSuccess);
    dg.MultiLan = std::make_shared<MultiLanPar>();
    previous = forms::setAnswerer([this](const forms::MessageBoxRequest& box) {
      boxes.push_back(box);
      return 1;
    });
  }
  void TearDown() override {
    forms::setAnswerer(previous);
    servicePorts() = {};
    Machine::TearDown();
  }
  // The mode selects the work: 1 connects, 2 empties the device, 3 empties it down to the amount
  // in ValChange, 0 does nothing but wait. The result fields are read by the tests after the
  // unload.
  void run(int mode) {
    window.setDG(dg);
    window.LblInfo->setText("Inicializando Tillwarden .");
    window.ModoConnect = mode;
    window.showModal();
    window.unload();
  }
  std::vector<int> codes() const {
    std::vector<int> out;
    for (const auto& f : server.received()) out.push_back(f.code);
    return out;
  }
  bool sent(int code) const {
    const auto c = codes();
    return std::find(c.begin(), c.end(), code) != c.end();
  }
  // When the machine gets a frame of `code`, `then` runs once.
  void onCommand(int code, std::function<void()> then) {
    // Shared, because the slot outlives this call and stays connected after its first match; the
    // flag is what makes later frames of the same code pass unnoticed.
    auto done = std::make_shared<bool>(false);
    QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, &window,
                     [this, done, code, then](const QString& body) {
                       // The separator keeps one code from matching a longer one: 13 matches
                       // "13|10,20" and a bare "13", but not "130|1".
                       const bool ofCode =
                           body.startsWith(QString::number(code) + "|") || body == QString::number(code);
                       if (*done || !ofCode) return;
                       *done = true;
                       // Run later from the event loop rather than inside the signal, so the frame
                       // being handled is finished with before the test pushes an event or drops
                       // the link.
                       QTimer::singleShot(20, &window, then);
                     });
  }
};

TEST_F(Wait, ConnectPushesTheDisplayLinesStartsAndLoads) {
  run(1);
  EXPECT_TRUE(window.Correcte) << window.ErrDes;
  const auto c = codes();
  // Stops the test before the fixed indexes below are used: 30 display lines, the start, three
  // properties and the final balance query make 35.
  ASSERT_GE(c.size(), 35u);
  std::vector<std::string> displayCodes;
  // Codes 2 to 23 are 22 lines and 25 to 32 are 8, which makes the 30 frames; 24 is skipped, hence
  // the jump between indexes 21 and 22.
  for (std::size_t i = 0; i < 30; ++i) {
    EXPECT_EQ(c[i], wire::C_SETDISPLAYTEXT);
    displayCodes.push_back(server.received()[i].fields.at(1));
  }
  EXPECT_EQ(displayCodes.front(), "2");
  EXPECT_EQ(displayCodes[21], "23");
  EXPECT_EQ(displayCodes[22], "25");
  EXPECT_EQ(displayCodes.back(), "32");
  EXPECT_EQ(server.received()[8].fields.at(2), "    ...Espere...    ");  // code 10
  EXPECT_EQ(c[30], wire::C_STARTUP);
  EXPECT_EQ(c.back(), wire::C_VALUEIN);
  // The three frames just before the last one, counted from the end because the number of frames
  // between the start and these is left open.
  for (std::size_t i = c.size() - 4; i < c.size() - 1; ++i) EXPECT_EQ(c[i], wire::C_SETPROPERTY);
  EXPECT_EQ(dg.NumeroDenominacions(), 15);
  EXPECT_TRUE(warden.RejectIfClosed());
  EXPECT_TRUE(warden.CancelLowLevel());
  EXPECT_TRUE(boxes.empty());
}

// A charge of this object left open at the machine, stopped, as a link
// before this one ended: the machine answers for its number (7, told by its
// first coin), and the balance is told.
TEST_F(Wait, ABalanceLeftOnTheMachineIsReported) {
  dg.operations.began(MachineOperations::Kind::Takes, 0);
  dg.operations.raising(1, 1);
  // This event gives the operation its number, 7, which the balance query then carries as "43|7".
  // The scripted 1250 is in cents and is shown as 12,50 EUR.
  dg.operations.valueIn(500, 7);
  server.machine().setState(wire::kStateStopped);
  server.script(wire::C_VALUEIN, ReplyScript::answer("$43|1|1250#", 1));
  run(1);
  EXPECT_TRUE(window.Correcte);
  EXPECT_EQ(server.received().back().body, "43|7");
  ASSERT_EQ(boxes.size(), 1u);
  EXPECT_EQ(boxes[0].prompt, "Hay un saldo disponible de 12,50 EUR");
  EXPECT_EQ(boxes[0].style, forms::vbOKOnly | forms::vbInformation);
}

// One left before any event told its number is nobody's of ours: what the
// machine holds is not told.
TEST_F(Wait, ABalanceOfAnOperationNeverNumberedIsNotTold) {
  // Begun but with no coin event, so there is no number to ask for and the query goes out as
  // "43|255". The same 1250 comes back, and no box is shown.
  dg.operations.began(MachineOperations::Kind::Takes, 0);
  server.machine().setState(wire::kStateStopped);
  server.script(wire::C_VALUEIN, ReplyScript::answer("$43|1|1250#", 1));
  run(1);
  EXPECT_TRUE(window.Correcte);
  EXPECT_EQ(server.received().back().body, "43|255");
  EXPECT_TRUE(boxes.empty());
}

// A refused start hands the machine's code and text on as Errno and ErrDes, and the connection is
// closed with a terminate frame.
TEST_F(Wait, ConnectFailures) {
  server.script(wire::C_STARTUP, ReplyScript::answer("$39|0|3|No es posible habilitar#", 1));
  run(1);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 3);
  EXPECT_EQ(window.ErrDes, "No es posible habilitar");
  EXPECT_TRUE(sent(wire::C_TERMINATE));
}

// The failure comes while the link is already up, so it has to be terminated; the balance query,
// the last step of a good connection, is not reached.
TEST_F(Wait, ADataModelThatCannotLoadEndsTheConnection) {
  ASSERT_EQ(registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "200", {registry::Type::DWord, {}, 40000, {}}),
            registry::kSuccess);
  run(1);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 6);
  EXPECT_TRUE(sent(wire::C_TERMINATE));
  EXPECT_FALSE(sent(wire::C_VALUEIN));
}

// The setting is checked before anything is sent, as the empty list of received frames shows.
TEST_F(Wait, WithoutTheSeedSettingTheConnectionIsRefused) {
  registry::deleteValue("SOFTWARE\\Tillwarden\\TWLumo", "SecuritySeed");
  run(1);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 24);
  EXPECT_EQ(window.ErrDes, "El valor debe estar comprendido entre 100.000 y 9.999.999");
  EXPECT_TRUE(server.received().empty());
}

// Starts from a connected and loaded machine. The frames of that start are cleared, so sent() and
// front() speak only of the closing itself.
struct Closing : Wait {
  void SetUp() override {
    Wait::SetUp();
    startAndLoad();
    server.clearReceived();
  }
};

// The emptying command is only acknowledged by its reply; its end arrives later as event 100 with
// an error field. With 27 the closing goes on: four 50s in the cash box are totalled as 200 and
// the box is then emptied.
TEST_F(Closing, AnEndWithError27CountsAsSuccess) {
  server.machine().find(50)->cashBox = 4;
  server.script(wire::C_EMPTYDEVICESPECIFIC, ReplyScript::answer("$13|1#", 1));
  onCommand(wire::C_EMPTYDEVICESPECIFIC, [&] { server.push("$100|27|Tiempo excedido|0|0|1|9#"); });
  run(2);
  EXPECT_TRUE(window.Correcte) << window.ErrDes;
  EXPECT_EQ(window.ValCoinsCB, 200);
  EXPECT_EQ(window.ValChange, dg.ImportCanvi());
  ASSERT_TRUE(sent(wire::C_EMPTYCASHBOX));
  EXPECT_EQ(server.machine().find(50)->cashBox, 0);
  const auto& first = server.received().front();
  EXPECT_EQ(first.code, wire::C_EMPTYDEVICESPECIFIC);
  EXPECT_EQ(first.fields.at(1), dg.CoinsNotes);
}

// Differs from the previous test only in the error of the end event: with 25 the code and text are
// reported, the total stays 0 and the cash box is left as it was.
TEST_F(Closing, AnEndWithAnotherErrorTotalsNothing) {
  server.script(wire::C_EMPTYDEVICESPECIFIC, ReplyScript::answer("$13|1#", 1));
  onCommand(wire::C_EMPTYDEVICESPECIFIC, [&] { server.push("$100|25|Error habilitando|0|0|1|9#"); });
  run(2);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 25);
  EXPECT_EQ(window.ErrDes, "Error habilitando");
  EXPECT_FALSE(sent(wire::C_EMPTYCASHBOX));
  EXPECT_EQ(window.ValCoinsCB, 0);
}

TEST_F(Closing, ADroppedLinkEndsTheClosing) {
  server.script(wire::C_EMPTYDEVICESPECIFIC, ReplyScript::answer("$13|1#", 1));
  onCommand(wire::C_EMPTYDEVICESPECIFIC, [&] { server.closeLinks(); });
  run(2);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 90);
}

TEST_F(Closing, NoEndAtAllEndsAfterTheTimeOut) {
  // The bound is static and shared by all tests, so it is put back right after run, before a check
  // can end the test.
  EmptyingWatch::boundMs = 300;
  server.script(wire::C_EMPTYDEVICESPECIFIC, ReplyScript::answer("$13|1#", 1));
  run(2);
  EmptyingWatch::boundMs = 530000;
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 92);
}

TEST_F(Closing, AFailedCashBoxReadFailsTheClosing) {
  server.script(wire::C_EMPTYDEVICESPECIFIC, ReplyScript::answer("$13|1#", 1));
  // The failing level read is scripted only once the emptying has begun. The emptying itself ends
  // with error 0, so the 11 can come only from the read, and the cash box must then not be
  // emptied.
  onCommand(wire::C_EMPTYDEVICESPECIFIC, [&] {
    server.script(wire::C_GETCASHBOXLEVEL, ReplyScript::answer("$17|0|11|Dispositivo no conectado#", 1));
    server.push("$100|0||0|0|1|9#");
  });
  run(2);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 11);
  EXPECT_FALSE(sent(wire::C_EMPTYCASHBOX));
}

// Three 10s, no 20s and two 50s: 130 in all, the sum the by-value tests divide between change and
// cash box.
standins::controller::MachineConfig tensTwentiesFifties() {
  auto config = testing::smallMachine();
  config.denominations.clear();
  config.denominations.push_back({10, true, 3, 100, 0, 0});
  config.denominations.push_back({20, true, 0, 100, 0, 0});
  config.denominations.push_back({50, true, 2, 100, 0, 0});
  return config;
}

// The denominations go in through the constructor because SetUp already starts and loads the
// machine with them.
struct ByValue : Wait {
  ByValue() : Wait(tensTwentiesFifties()) {}
  void SetUp() override {
    Wait::SetUp();
    startAndLoad();
    server.clearReceived();
  }
};

TEST_F(ByValue, KeepsTheChosenPieces) {
  // To keep 70 the window chooses one 50 and two 10s, sent as the counts to keep, "2,0,1". One 10
  // and one 50 move, so ValCoinsCB is 60, and 70 and 60 make up the 130.
  window.ValChange = 70;
  run(3);
  EXPECT_TRUE(window.Correcte) << window.ErrDes;
  const auto emptying = std::find_if(server.received().begin(), server.received().end(),
                                     [](const auto& f) { return f.code == wire::C_EMPTYDEVICESPECIFIC; });
  ASSERT_NE(emptying, server.received().end());
  EXPECT_EQ(emptying->body, "13|10,20,50|2,0,1");
  EXPECT_EQ(window.ValChange, 70);
  EXPECT_EQ(window.ValCoinsCB, 60);
  EXPECT_TRUE(sent(wire::C_EMPTYCASHBOX));
}

TEST_F(ByValue, KeepingEverythingMovesNothingAndStillCloses) {
  // More than the 130 held, so there is nothing to move: no emptying command is sent, ValChange
  // comes back as the 130 really there, and the cash box is still emptied.
  window.ValChange = 500;
  run(3);
  EXPECT_TRUE(window.Correcte);
  EXPECT_FALSE(sent(wire::C_EMPTYDEVICESPECIFIC));
  EXPECT_EQ(window.ValChange, 130);
  EXPECT_TRUE(sent(wire::C_EMPTYCASHBOX));
}

TEST_F(Closing, ModeZeroOnlyWaitsForItsOpener) {
  // An end event with error 25 would fail a closing; in mode 0 it must leave the window open and
  // Errno at 0. The inner timer gives it 200 ms to arrive, and unload then lets run return.
  QTimer::singleShot(300, &window, [&] {
    server.push("$100|25|x|0|0|1|9#");
    QTimer::singleShot(200, &window, [&] {
      EXPECT_TRUE(window.isVisible());
      EXPECT_GE(window.lampLit(), 0);
      testing::writeWindowPicture(window, "FondoEspera");
      window.unload();
    });
  });
  run(0);
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 0);
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace lumo
