// The money of the simulated machine as a client sees it on the wire:
// charges paid with coins and notes, payouts by the fewest pieces, the
// give-back of a cancelled charge, the operator's questions, the bezel,
// payout and emptying faults and moves to the cash box.
#include <gtest/gtest.h>

#include "standins/controller/ControllerServer.h"
#include "standins/controller/tests/RawClient.h"

using namespace standins::controller;
using standins::controller::testing::RawClient;

namespace {

constexpr std::int32_t kSeed = 4242424;

class MoneyTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setSeed(kSeed);
    ASSERT_TRUE(server.listen());
    client = std::make_unique<RawClient>(server.hostPort());
    ASSERT_EQ(client->handshake(kSeed), "$58|5#");
    client->send("$39|0#");
    ASSERT_EQ(client->frame(), "$106|1#");
    client->frame();
  }

  // The next frames are exactly these, and nothing follows them.
  void expectFrames(const std::vector<std::string>& frames) {
    for (const auto& f : frames) EXPECT_EQ(client->text(), f);
    client->settle();
    EXPECT_EQ(client->buffered(), "");
  }

  int level(std::int32_t value, bool coin) { return server.machine().find(value, coin)->level; }

  ControllerServer server;
  std::unique_ptr<RawClient> client;
};

TEST_F(MoneyTest, ChargeWithCoinsClosesWhenCovered) {
  client->send("$42|300|1#");
  expectFrames({"$106|2#", "$42|1#"});
  EXPECT_TRUE(server.machine().insert(200, true).ok());
  expectFrames({"$107|200|300|1#"});
  EXPECT_TRUE(server.machine().insert(200, true).ok());
  expectFrames({"$107|400|300|1#", "$106|7#", "$108|100|100|1#", "$106|1#", "$100|0||400|300|1|1#"});
  EXPECT_EQ(level(200, true), 42);
  EXPECT_EQ(level(100, true), 39);
  EXPECT_EQ(server.machine().coinCounter(), 2);
  // Not accepting any more.
  EXPECT_EQ(server.machine().insert(200, true).error, 36);
  // The operation is over: nothing is open, the last insertions stay readable.
  client->send("$43|255#$76|255|1#");
  expectFrames({"$43|1|0#", "$76|1|1|EUR,EUR|200,200#"});
}

TEST_F(MoneyTest, ChargeWithANoteGivesChangeInFewestPieces) {
  client->send("$42|1250|1#");
  expectFrames({"$106|2#", "$42|1#"});
  EXPECT_TRUE(server.machine().insert(2000, false).ok());
  // 7,50 back as a 5 note, a 2 coin and a 50 cent coin.
  expectFrames({"$107|2000|1250|1#", "$106|7#", "$108|500|750|1#", "$108|700|750|1#", "$108|750|750|1#", "$106|1#",
                "$100|0||2000|1250|1|1#"});
  EXPECT_EQ(level(2000, false), 6);
  EXPECT_EQ(level(500, false), 9);
  EXPECT_EQ(level(200, true), 39);
  EXPECT_EQ(level(50, true), 39);
  client->send("$19|2000,500,200,50#$24#");
  expectFrames({"$19|1|6,9,39,39#", "$24|1|0|1#"});
}

TEST_F(MoneyTest, NotesThatAreNotPaidOutGoToTheCashBox) {
  client->send("$42|5000|1#");
  expectFrames({"$106|2#", "$42|1#"});
  server.machine().insert(10000, false);
  // No 50-euro note in stock: two 20s and a 10.
  expectFrames({"$109|10000|5000|1#", "$107|10000|5000|1#", "$106|7#", "$108|2000|5000|1#", "$108|4000|5000|1#",
                "$108|5000|5000|1#", "$106|1#", "$100|0||10000|5000|1|1#"});
  client->send("$18#$5#");
  expectFrames({"$18|1|10000#", "$5|1|0|0|0|0#"});
}

TEST_F(MoneyTest, PayoutByFewestPieces) {
  client->send("$29|380|1#");
  expectFrames({"$29|1#"});  // a test only moves nothing
  client->send("$29|380|0#");
  expectFrames({"$29|1#", "$106|7#", "$108|200|380|1#", "$108|300|380|1#", "$108|350|380|1#", "$108|370|380|1#",
                "$108|380|380|1#", "$106|1#", "$100|0||380|380|1|1#"});
  client->send("$44#$29|100001|0#$30|500,2|1,3|0#$30|500|1,2|0#");
  expectFrames({"$44|1|380#", "$29|0|4|Bloqueo de seguridad. MaxPayout excedido#", "$30|1#", "$106|7#",
                "$108|500|506|2#", "$108|502|506|2#", "$108|504|506|2#", "$108|506|506|2#", "$106|1#",
                "$100|0||506|506|1|2#",
                "$30|0|40|Valores no soportados: número de denominaciones y valores distintos#"});
}

TEST_F(MoneyTest, PayoutThatTheStockCannotMake) {
  client->send("$36|EUR|1,2,5,10,20,50,100,200|2,2,2,2,2,2,2,2#");
  expectFrames({"$36|1#"});
  client->send("$29|30|0#$29|1000|0#");
  expectFrames({"$29|0|46|No se puede pagar la cantidad exacta.#", "$29|1#", "$106|7#", "$108|1000|1000|1#", "$106|1#",
                "$100|0||1000|1000|1|1#"});
}

TEST_F(MoneyTest, CancelledChargeGivesTheMoneyBack) {
  client->send("$42|1000|1#");
  expectFrames({"$106|2#", "$42|1#"});
  server.machine().insert(200, true);
  server.machine().insert(50, true);
  expectFrames({"$107|200|1000|1#", "$107|250|1000|1#"});
  client->send("$42|0|1#");
  expectFrames({"$42|1#", "$106|3#", "$108|200|250|1#", "$108|250|250|1#", "$106|1#", "$100|0||250|250|1|1#"});
  client->send("$42|0|1#");
  expectFrames({"$42|0|36|El dispositivo no está habilitado. No se puede procesar el comando#"});
}

// A relay drops the reply to the cancel: the machine gives the money back
// all the same, and the next reply is the next command's.
TEST_F(MoneyTest, ACancelWhoseReplyIsLostStillGivesTheMoneyBack) {
  client->send("$42|1000|1#");
  expectFrames({"$106|2#", "$42|1#"});
  server.machine().insert(200, true);
  expectFrames({"$107|200|1000|1#"});
  server.script(wire::C_TOTALIZE, ReplyScript::lost(1));
  client->send("$42|0|1#");
  expectFrames({"$106|3#", "$108|200|200|1#", "$106|1#", "$100|0||200|200|1|1#"});
  client->send("$43|255#");
  expectFrames({"$43|1|0#"});
  EXPECT_EQ(level(200, true), 40);
}

// A controller slow to act: the machine takes no money until it answers
// the enable, and a stop sent before finds it at rest.
TEST_F(MoneyTest, ASlowEnableStartsOnlyWhenItIsAnswered) {
  server.timeline().setManual(true);
  server.script(wire::C_ENABLE, ReplyScript::slow(7000, 1));
  client->send("$14#");
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  EXPECT_EQ(server.machine().insert(200, true).error, 36);
  client->send("$9|0#");
  expectFrames({"$9|1#"});
  server.timeline().advance(7000);
  expectFrames({"$106|2#", "$14|1#"});
  EXPECT_TRUE(server.machine().insert(200, true).ok());
}

// A stop, or a cancel, whose reply goes out late while the customer's
// money closes the charge meanwhile: the machine ends that charge once,
// and the late reply ends nothing more.
TEST_F(MoneyTest, AStopAnsweredAfterTheChargeClosedItselfEndsNothingMore) {
  server.timeline().setManual(true);
  for (const char* stop : {"$9|0#", "$9|1#", "$42|0|1#"}) {
    SCOPED_TRACE(stop);
    const int number = server.machine().operation().number + 1;
    const std::string n = std::to_string(number);
    client->send("$42|200|1#");
    expectFrames({"$106|2#", "$42|1#"});
    server.script(stop[1] == '9' ? wire::C_DISABLE : wire::C_TOTALIZE, ReplyScript::delayed(3000, 1));
    client->send(stop);
    client->settle();
    server.machine().insert(200, true);
    expectFrames({"$107|200|200|" + n + "#", "$106|1#", "$100|0||200|200|1|" + n + "#"});
    server.timeline().advance(3000);
    expectFrames({std::string(stop).substr(0, stop[1] == '9' ? 2 : 3) + "|1#"});
  }
}

TEST_F(MoneyTest, PacedGiveBackOfARefillCanBeFollowed) {
  server.timeline().setManual(true);
  server.machine().setPieceInterval(500);
  client->send("$67#$14#");
  expectFrames({"$67|1#", "$106|2#", "$14|1#"});
  server.machine().insert(200, true);
  server.machine().insert(200, true);
  expectFrames({"$107|200|0|1#", "$107|400|0|1#"});
  client->send("$42|0|1#");
  expectFrames({"$42|1#", "$106|3#", "$108|200|400|1#"});
  // While the money goes back the host reads what is going out.
  client->send("$51|255#$43|255#$44#");
  expectFrames({"$51|1|400#", "$43|1|400#", "$44|1|200#"});
  server.timeline().advance(500);
  expectFrames({"$108|400|400|1#"});
  server.timeline().advance(500);
  expectFrames({"$106|1#", "$100|0||400|400|1|1#"});
  client->send("$51|255#");
  expectFrames({"$51|1|0#"});
}

TEST_F(MoneyTest, ProtectedNoteWaitsForTheOperator) {
  server.machine().setProtectedNotes({5000});
  client->send("$42|1000|1#");
  expectFrames({"$106|2#", "$42|1#"});
  const auto stock = std::to_string(server.machine().stockValue());
  server.machine().insert(5000, false);
  expectFrames({"$105|5000|4000|" + stock + "|1#"});
  // Refused: the note comes back through the bezel.
  client->send("$32#");
  expectFrames({"$32|1#", "$113|1#"});
  EXPECT_TRUE(server.machine().takeNote().ok());
  expectFrames({"$113|0#"});
  // Accepted: it counts and the change is paid.
  server.machine().insert(5000, false);
  client->frame();
  client->send("$3#");
  expectFrames({"$3|1#", "$107|5000|1000|1#", "$106|7#", "$108|2000|4000|1#", "$108|4000|4000|1#", "$106|1#",
                "$100|0||5000|1000|1|1#"});
}

TEST_F(MoneyTest, TooManyCoinsAsksFirst) {
  client->send("$60|9|2#$42|120|1#");
  expectFrames({"$60|1#", "$106|2#", "$42|1#"});
  server.machine().insert(200, true);
  expectFrames({"$107|200|120|1#", "$103|10,20,50|1,1,1#"});
  client->send("$3#");
  expectFrames(
      {"$3|1#", "$106|7#", "$108|50|80|1#", "$108|70|80|1#", "$108|80|80|1#", "$106|1#", "$100|0||200|120|1|1#"});
}

TEST_F(MoneyTest, PaidNoteWaitsInTheBezel) {
  server.machine().setHoldNotesInBezel(true);
  client->send("$29|700|0#");
  expectFrames({"$29|1#", "$106|7#", "$108|500|700|1#", "$113|1#"});
  EXPECT_TRUE(server.machine().noteInBezel());
  server.machine().takeNote();
  expectFrames({"$113|0#", "$108|700|700|1#", "$106|1#", "$100|0||700|700|1|1#"});
}

TEST_F(MoneyTest, PayoutFaultEndsTheOperationEarly) {
  server.machine().failNextPayout(27, 1);
  client->send("$29|300|0#");
  expectFrames({"$29|1#", "$106|7#", "$108|200|300|1#", "$106|1#",
                "$100|27|Tiempo excedido para encontrar las monedas necesarias para efectuar el pago. Reintente el "
                "pago|200|300|1|1#"});
  // Paying what was left works again.
  client->send("$29|100|0#");
  expectFrames({"$29|1#", "$106|7#", "$108|100|100|2#", "$106|1#", "$100|0||100|100|1|2#"});
}

TEST_F(MoneyTest, EmptyingMovesTheStockToTheCashBox) {
  client->send("$13|500,1000|8,9#");
  expectFrames({"$13|1#", "$106|7#", "$109|500|2000|1#", "$109|1000|2000|1#", "$109|2000|2000|1#", "$106|1#",
                "$100|0||2000|2000|1|1#"});
  client->send("$19|500,1000#$18#$11|2#$18#");
  expectFrames({"$19|1|8,9#", "$18|1|2000#", "$11|1#", "$18|1|0#"});
  client->send("$12|9#$12|1#");
  EXPECT_EQ(client->frame(), "$12|0|34|Valor de Device_ID no soportado#");
  EXPECT_EQ(client->frame(), "$12|1#");
  EXPECT_TRUE(server.waitUntil([&] { return server.machine().state() == 1 && level(1, true) == 0; }));
  EXPECT_EQ(level(200, true), 0);
  EXPECT_EQ(level(500, false), 8);
}

TEST_F(MoneyTest, EmptyingFaultStopsTheMoveWithWhatReachedTheCashBox) {
  server.machine().failNextEmptying(27, 1);
  client->send("$13|500,1000|8,9#");
  expectFrames({"$13|1#", "$106|7#", "$109|500|2000|1#", "$106|1#",
                "$100|27|Tiempo excedido para encontrar las monedas necesarias para efectuar el pago. Reintente el "
                "pago|500|2000|1|1#"});
  EXPECT_EQ(level(500, false), 9);
  EXPECT_EQ(server.machine().find(500, false)->cashBox, 1);
  // The fault is used up: the next move goes through.
  client->send("$13|500,1000|8,9#");
  expectFrames({"$13|1#", "$106|7#", "$109|500|1500|2#", "$109|1500|1500|2#", "$106|1#", "$100|0||1500|1500|1|2#"});
}

// A paced machine moves its change to the cash box piece by piece, as it
// pays out, and reports each piece as it reaches the cash box.
TEST_F(MoneyTest, PacedEmptyingReportsEachPieceAsItMoves) {
  server.timeline().setManual(true);
  server.machine().setPieceInterval(500);
  client->send("$13|500,1000|8,9#");
  expectFrames({"$13|1#", "$106|7#", "$109|500|2000|1#"});
  EXPECT_EQ(server.machine().find(500, false)->cashBox, 1);
  server.timeline().advance(500);
  expectFrames({"$109|1000|2000|1#"});
  server.timeline().advance(500);
  expectFrames({"$109|2000|2000|1#"});
  server.timeline().advance(500);
  expectFrames({"$106|1#", "$100|0||2000|2000|1|1#"});
  EXPECT_EQ(level(1000, false), 9);
}

TEST_F(MoneyTest, StateWarningsAndTheBrokenCents) {
  server.machine().setState(6);
  server.machine().pushWarning(12, "Coin recycler full");
  expectFrames({"$106|6#", "$110|12|Coin recycler full#"});
  client->send("$29|100|0#$33#");
  expectFrames({"$29|0|37|Dispositivo no disponible. No se puede procesar el comando#", "$106|1#", "$33|1#"});
  // 3 cents of change that a machine without 1- and 2-cent coins owes.
  client->send("$36|EUR|1,2|2,2#$42|97|1#");
  expectFrames({"$36|1#", "$106|2#", "$42|1#"});
  server.machine().insert(100, true);
  client->frame();
  client->settle();
  client->send("$16|1#$16|0#");
  // 3 cents cannot be paid from 5 and up: nothing goes out, all is owed.
  EXPECT_EQ(client->frame(), "$106|7#");
  EXPECT_EQ(client->frame(), "$106|1#");
  EXPECT_EQ(client->frame(), "$100|0||100|97|1|1#");
  expectFrames({"$16|1|3#", "$16|1|0#"});
}

}  // namespace

// One operator at a time: while one client's charge is open, another
// client's money commands are refused as the machine refuses a command it
// cannot take now, and the open operation stays the first client's. Once it
// has ended, the other client may start its own.
TEST_F(MoneyTest, AnotherClientCannotTakeOverAnOpenOperation) {
  client->send("$42|2000|1#");
  expectFrames({"$106|2#", "$42|1#"});
  RawClient other(server.hostPort());
  ASSERT_EQ(other.handshake(kSeed), "$58|5#");
  const std::pair<const char*, const char*> commands[] = {
      {"$42|500|1#", "42"}, {"$14#", "14"},       {"$9|1#", "9"},         {"$52|255#", "52"},     {"$3#", "3"},
      {"$32#", "32"},       {"$29|100|0#", "29"}, {"$30|200|1|0#", "30"}, {"$87|200|1|0#", "87"}, {"$12|1#", "12"},
      {"$13|200|0#", "13"}, {"$67#", "67"},       {"$7#", "7"},           {"$33#", "33"},
  };
  for (const auto& [command, code] : commands) {
    other.send(command);
    EXPECT_EQ(other.text(),
              std::string("$") + code + "|0|37|Dispositivo no disponible. No se puede procesar el comando#")
        << command;
    EXPECT_EQ(server.machine().state(), wire::kStateAccepting) << command;
    EXPECT_EQ(server.machine().openTarget(), 2000) << command;
  }
  client->settle();
  EXPECT_EQ(client->buffered(), "") << "the first client heard nothing of it";

  client->send("$42|2000|1#");
  EXPECT_EQ(client->text(), "$42|1#") << "its own operation stays the first client's to steer";
  ASSERT_TRUE(server.machine().insert(2000, false).ok());
  ASSERT_TRUE(server.waitUntil([&] { return server.machine().state() == wire::kStateAtRest; }));
  other.settle();
  other.send("$42|500|1#");
  ASSERT_TRUE(other.pumpUntil([&] { return other.buffered().find("$42|") != std::string::npos; }));
  EXPECT_NE(other.buffered().find("$42|1#"), std::string::npos) << other.buffered();
}
