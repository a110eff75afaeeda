// The stand-in over real loopback TCP, driven by a bare socket: the
// handshake, scripted and machine replies in their shapes, split and glued
// pushes, closing, and the file transfer in both roles.
#include <gtest/gtest.h>

#include <functional>

#include "standins/controller/ControllerServer.h"
#include "standins/controller/tests/RawClient.h"
#include "wire/Codes.h"

using namespace standins::controller;
using standins::controller::testing::RawClient;
using namespace wire;

namespace {

constexpr std::int32_t kSeed = 1234567;

class ControllerServerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    server.setSeed(kSeed);
    ASSERT_TRUE(server.listen()) << server.errorString().toStdString();
  }

  // A client on the host port that passed the handshake.
  std::unique_ptr<RawClient> accepted() {
    auto client = std::make_unique<RawClient>(server.hostPort());
    EXPECT_EQ(client->handshake(kSeed), "$58|5#");
    return client;
  }

  ControllerServer server;
};

TEST_F(ControllerServerTest, Handshake) {
  struct Case {
    const char* name;
    std::function<void(ControllerServer&)> setUp;
    bool office;
    std::int32_t seed;
    std::string verdict;
    bool closed;
  };
  const Case cases[] = {
      {"Accepted", {}, false, kSeed, "$58|5#", false},
      {"OfficePort", {}, true, kSeed, "$58|5#", false},
      {"WrongAnswer", {}, false, kSeed + 1, "$59|ErrStr#", true},
      {"Refused", [](auto& s) { s.setRefuseHandshake(true); }, false, kSeed, "$59|ErrStr#", true},
      {"OtherVersion", [](auto& s) { s.setProtocolVersion(4); }, false, kSeed, "$58|4#", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ControllerServer s;
    s.setSeed(kSeed);
    ASSERT_TRUE(s.listen());
    if (c.setUp) c.setUp(s);
    RawClient client(c.office ? s.officePort() : s.hostPort());
    // Nothing is answered before the handshake.
    client.send("$0#");
    EXPECT_EQ(client.handshake(c.seed), c.verdict);
    if (c.closed) {
      EXPECT_TRUE(client.waitClosed());
    } else {
      EXPECT_EQ(s.acceptedLinkCount(), 1);
      EXPECT_TRUE(s.received().empty());
    }
  }
}

TEST_F(ControllerServerTest, ChallengeIsTheScriptedOne) {
  server.setChallenge(2147483000);
  RawClient client(server.hostPort());
  client.send("$47#");
  EXPECT_EQ(client.frame(), "$57|2147483000#");
}

TEST_F(ControllerServerTest, SilentHandshake) {
  server.setHandshakeSilent(true);
  RawClient client(server.hostPort());
  client.send("$47#");
  client.settle();
  EXPECT_EQ(client.buffered(), "");
}

TEST_F(ControllerServerTest, ScriptedReplies) {
  auto client = accepted();
  // Scripted bytes once, then the machine's own reply again.
  server.script(C_DISABLE, ReplyScript::answer("$9|0|5|X#", 1));
  client->send("$9|1#");
  EXPECT_EQ(client->frame(), "$9|0|5|X#");
  client->send("$9|1#");
  EXPECT_EQ(client->frame(), "$9|1#");

  // A withheld reply: the next command's reply is the first to come.
  server.script(C_ABORTTIMER, ReplyScript::withhold());
  client->send("$0#$6|1#");
  EXPECT_EQ(client->frame(), "$6|1#");
  server.clearScripts();

  // A reply held by manual time until the clock reaches it.
  server.timeline().setManual(true);
  server.script(C_ABORTTIMER, ReplyScript::delayed(7000));
  client->send("$0#$6|0#");
  EXPECT_EQ(client->frame(), "$6|1#");
  server.timeline().advance(6999);
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  server.timeline().advance(1);
  EXPECT_EQ(client->frame(), "$0|1#");

  EXPECT_EQ(server.received().size(), 6u);
  EXPECT_EQ(server.received()[0].body, "9|1");
  EXPECT_EQ(server.received()[0].fields, (std::vector<std::string>{"9", "1"}));

  // A script for every code holds the replies of any; a later one for one
  // code wins over it, so the reply to the later command comes first.
  server.script(ControllerServer::kEveryCode, ReplyScript::delayed(1000));
  server.script(C_ABORTTIMER, ReplyScript::answer("$0|0#", 1));
  client->send("$6|0#$0#");
  EXPECT_EQ(client->frame(), "$0|0#");
  server.timeline().advance(1000);
  EXPECT_EQ(client->frame(), "$6|1#");
}

TEST_F(ControllerServerTest, CloseInsteadOfAReply) {
  auto client = accepted();
  server.script(C_PAY, ReplyScript::close());
  client->send("$29|100|0#");
  EXPECT_TRUE(client->waitClosed());
  EXPECT_TRUE(server.waitUntil([&] { return server.linkCount() == 0; }));
  EXPECT_EQ(client->buffered(), "");
}

// A reply held for the close reaches the client in one read with the events
// after it and the close; so does what the links write after a hold.
TEST_F(ControllerServerTest, BurstsWithTheClose) {
  auto client = accepted();
  client->send("$39|0#");
  EXPECT_EQ(client->frame(), "$106|1#");
  client->frame();
  server.script(C_TOTALIZE, ReplyScript::burst(1));
  client->send("$42|200|1#");
  EXPECT_EQ(client->frame(), "$106|2#") << "the machine's state change leaves before the reply";
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  ASSERT_TRUE(server.machine().insert(200, true).ok());
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  server.closeLinks();
  ASSERT_TRUE(client->waitClosed());
  EXPECT_EQ(client->reads().back(), "$42|1#$107|200|200|1#$106|1#$100|0||200|200|1|1#");

  auto second = accepted();
  server.holdForTheClose();
  ASSERT_TRUE(server.push("$106|3#"));
  ASSERT_TRUE(server.push("$111#"));
  second->settle();
  EXPECT_EQ(second->buffered(), "");
  server.closeLinks();
  ASSERT_TRUE(second->waitClosed());
  EXPECT_EQ(second->reads().back(), "$106|3#$111#");
}

TEST_F(ControllerServerTest, SplitAndGluedPushes) {
  auto client = accepted();
  server.timeline().setManual(true);
  ASSERT_TRUE(server.push("$106|3#", Delivery::split({4}, 500)));
  client->settle();
  EXPECT_EQ(client->buffered(), "$106");
  server.timeline().advance(500);
  EXPECT_EQ(client->frame(), "$106|3#");
  const auto& reads = client->reads();
  ASSERT_GE(reads.size(), 2u);
  EXPECT_EQ(reads[reads.size() - 2], "$106");
  EXPECT_EQ(reads.back(), "|3#");

  ASSERT_TRUE(server.push("$106|2#$107|500|0|1#"));
  client->bytes(20);
  EXPECT_EQ(client->reads().back(), "$106|2#$107|500|0|1#");

  EXPECT_FALSE(server.pushFrame(E_WARNING, {"1", "a|b"}));
  server.closeLinks();
  EXPECT_TRUE(client->waitClosed());
  EXPECT_FALSE(server.push("$111#"));
}

// A link held from an event of a code on (the first accepted link) lets
// what it holds through one named frame at a time, in order, and the rest
// once released; the other links are not held.
TEST_F(ControllerServerTest, AHeldLinkLetsItsFramesThroughToANamedOne) {
  auto held = accepted();
  auto other = accepted();
  server.holdLinkFrom(0, E_STATECHANGE);
  server.machine().setState(2);
  ASSERT_TRUE(server.push("$107|500|0|1#$106|1#"));
  EXPECT_EQ(other->frame(), "$106|2#");
  EXPECT_EQ(other->frame(), "$107|500|0|1#");
  EXPECT_FALSE(server.releaseHeldLinkThrough(E_DISABLED));
  EXPECT_TRUE(server.releaseHeldLinkThrough(E_VALUEIN));
  EXPECT_EQ(held->frame(), "$106|2#");
  EXPECT_EQ(held->frame(), "$107|500|0|1#");
  held->settle();
  EXPECT_EQ(held->buffered(), "") << "a frame past the named one came through";
  server.releaseHeldLink();
  EXPECT_EQ(held->frame(), "$106|1#");
}

// Every command code answered in its shape by the machine that starts as
// `MachineConfig::euro()`; an empty reply means none comes.
TEST_F(ControllerServerTest, EveryCodeInItsShape) {
  auto client = accepted();
  client->send("$39|0#");
  ASSERT_EQ(client->frame(), "$106|1#");
  ASSERT_EQ(client->frame().substr(0, 6), "$39|1|");

  const std::string values = "1,2,5,10,20,50,100,200,500,1000,2000,5000,10000,20000,50000";
  // After the forced level of the 2-euro coin below.
  const std::string levels = "40,40,40,40,40,40,40,50,10,10,5,0,0,0,0";
  const std::string euros = "EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR,EUR";
  const std::string zeros = "0,0,0,0,0,0,0,0,0,0,0,0,0,0,0";
  const std::string ports = std::to_string(server.hostPort()) + "|" + std::to_string(server.officePort());
  const std::pair<std::string, std::string> rows[] = {
      {"$0#", "$0|1#"},
      {"$1#", ""},
      {"$3#", "$3|0|42|Se produjo un error inesperado al ejecutar el comando#"},
      {"$4|3#", "$4|1#"},
      {"$5#", "$5|1|0|0|0|0#"},
      {"$6|1#", "$6|1#"},
      {"$8|500,1000#", "$8|1|3,3#"},
      {"$9|0#", "$9|1#"},
      {"$10|||0#", "$10|1#"},
      {"$11|5#", "$11|1#"},
      {"$11|2|1#", "$11|1#"},
      {"$11|2|3#", "$11|0|34|Valor de Device_ID no soportado#"},
      {"$15|200|50|0#", "$15|1#"},
      {"$15|7|50|0#", "$15|0|39|Valor no soportado#"},
      {"$16|0#", "$16|1|0#"},
      {"$17#", "$17|1|" + euros + "|" + values + "|" + zeros + "#"},
      {"$18#", "$18|1|0#"},
      {"$19|1,200,500#", "$19|1|40,50,10#"},
      {"$19|3#", "$19|0|39|Valor no soportado#"},
      {"$20#", ""},
      {"$21|EUR|200,10000#", "$21|1|0,1#"},
      {"$21|USD|200#", "$21|0|57|Código de pais no soportado#"},
      {"$23|200,500#", "$23|1|100,30#"},
      {"$24#", "$24|1|0|0#"},
      {"$26|5#", "$26|1#"},
      {"$27|500|4#", "$27|1#"},
      {"$8|500#", "$8|1|4#"},
      {"$32#", "$32|0|42|Se produjo un error inesperado al ejecutar el comando#"},
      {"$33#", "$33|1#"},
      {"$35|1,2|50#", "$35|0|40|Valores no soportados: número de denominaciones y valores distintos#"},
      {"$35|1|50#", "$35|1#"},
      {"$23|1#", "$23|1|50#"},
      {"$36|EUR|1|2#", "$36|1#"},
      {"$36|EUR|1|3#", "$36|0|39|Valor no soportado#"},
      {"$38#", "$38|1|EUR|#"},
      {"$40#", "$40|1|1#"},
      {"$43|255#", "$43|1|0#"},
      {"$43|9#", "$43|0|39|Valor no soportado#"},
      {"$44#", "$44|1|0#"},
      {"$45#", "$45|1|0#"},
      {"$48#", "$48|1#"},
      {"$51|255#", "$51|1|0#"},
      {"$52|255#", "$52|1#"},
      {"$53#", "$53|1|1,2,3#"},
      {"$54|1#", "$54|1|2.10|EUR01#"},
      {"$54|9#", "$54|0|34|Valor de Device_ID no soportado#"},
      {"$60|18|15#", "$60|1#"},
      {"$60|4|2#", "$60|0|39|Valor no soportado#"},
      {"$60|22|2#", "$60|0|39|Valor no soportado#"},
      {"$61#", ""},
      {"$62#", "$62|1|5#"},
      {"$67#", "$67|1#"},
      {"$68#", "$68|1#"},
      {"$69|C:\\LOG#", "$69|1#"},
      // From here the machine words its refusals in English, as the client
      // reads its own texts once it has set the language.
      {"$70|2#", "$70|1#"},
      {"$71|5|HOLA#", "$71|1#"},
      {"$72#", "$72|1|1,2,3#"},
      {"$73#", "$73|1|1,2,3#"},
      {"$74#", "$74|1|TW000001#"},
      {"$75|EUR|500#", "$75|1#"},
      {"$77|EUR#", "$77|1|500#"},
      {"$76|255|1#", "$76|1|1||#"},
      {"$76|255|0#", "$76|1|0|EUR|0#"},
      {"$78|EUR#", "$78|1|1,2,5,10,20,50,100,200|500,1000,2000,5000,10000,20000,50000#"},
      {"$79#", "$79|1|" + values + "|" + levels + "|" + euros + "#"},
      {"$81|2026|01|05|09|03|07#", "$81|1#"},
      {"$81|2026|1#", "$81|0|39|Invalid Value#"},
      {"$82#", "$82|1|TILLWARDEN|0|127.0.0.1|0.0.0.0|255.0.0.0|0.0.0.0|0.0.0.0|" + ports + "|1234567|99999999|1.70|1#"},
      {"$83|POS|1|10.0.0.2|10.0.0.1|255.255.255.0|1.1.1.1|8.8.8.8|8001|8002|555555|4711#", "$83|1#"},
      {"$82#", "$82|1|POS|1|10.0.0.2|10.0.0.1|255.255.255.0|1.1.1.1|8.8.8.8|" + ports + "|1234567|4711|1.70|1#"},
      {"$84#", "$84|1|#"},
      {"$85|0#", "$85|0|39|Invalid Value#"},
      {"$85|7#", "$85|1#"},
      {"$86|EUR#", "$86|1|2|100#"},
      {"$86|GBP#", "$86|0|57|Country Code not supported#"},
      {"$55|#", "$55|0|39|Invalid Value#"},
      {"$70|1#", "$70|1#"},
      {"$86|GBP#", "$86|0|57|Código de pais no soportado#"},
  };
  for (const auto& [request, reply] : rows) {
    SCOPED_TRACE(request);
    client->send(request);
    if (reply.empty()) {
      // A fence: the next reply is that of the following command.
      client->send("$0#");
      EXPECT_EQ(client->frame(), "$0|1#");
    } else {
      EXPECT_EQ(client->text(), reply);
    }
  }
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  // What the board keeps of the display and clock commands.
  EXPECT_EQ(server.desk().display(), (std::vector<std::string>{"", "", "0"}));
  EXPECT_EQ(server.desk().dateTime(), (std::vector<std::string>{"2026", "01", "05", "09", "03", "07"}));
}

TEST_F(ControllerServerTest, PropertySnapshots) {
  auto client = accepted();
  client->send("$39|3|7#");
  EXPECT_EQ(client->frame(), "$106|1#");
  EXPECT_EQ(client->frame(), "$39|1|0|0|0|0|1|1|0|30|0|0|100000|0|0|0|0|0|0|0|10|0|0|0#");
  client->send("$60|0|12#");
  EXPECT_EQ(client->frame(), "$60|1#");
  ASSERT_TRUE(server.pushProperties());
  EXPECT_EQ(client->frame(), "$66|12|0|0|0|1|1|0|30|0|0|100000|0|0|0|0|0|0|0|10|0|0|0#");
}

TEST_F(ControllerServerTest, ServesAFileInBlocks) {
  std::string file(2500, '\0');
  for (std::size_t i = 0; i < file.size(); ++i) file[i] = static_cast<char>(i * 7);
  server.desk().setLogFile("TW20261215.log", file);
  auto client = accepted();
  client->send("$84#");
  EXPECT_EQ(client->frame(), "$84|1|TW20261215.log#");

  client->send("$116|TW20261215.log#");
  EXPECT_EQ(client->frame(), "$80|2500#");
  const std::pair<int, std::size_t> blocks[] = {{0, 1024}, {1024, 1024}, {2048, 452}, {2500, 0}};
  for (auto [offset, count] : blocks) {
    SCOPED_TRACE(offset);
    client->send("$117|" + std::to_string(offset) + "#");
    EXPECT_EQ(client->bytes(count + 1), "z" + file.substr(static_cast<std::size_t>(offset), count));
  }
  // Past the end and before the start (-1 among them) are refused: no block,
  // not even an empty one, and no byte from outside.
  client->send("$117|2501#$117|-4#$117|-1#$0#");
  EXPECT_EQ(client->frame(), "$0|1#");
  client->send("$118#$116|MISSING.log#");
  EXPECT_EQ(client->frame(), "$80|0#");

  // A block in two pieces, as a slow link delivers it: the pause holds back
  // the answer to the next request too, as one stalled stream does.
  client->send("$116|TW20261215.log#");
  EXPECT_EQ(client->frame(), "$80|2500#");
  server.timeline().setManual(true);
  server.script(wire::C_GETFILEBLOCK, ReplyScript::delivered(Delivery::split({300}, 100), 1));
  client->send("$117|0#$117|1024#");
  EXPECT_EQ(client->bytes(300), "z" + file.substr(0, 299));
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  server.timeline().advance(100);
  EXPECT_EQ(client->bytes(725), file.substr(299, 725));
  EXPECT_EQ(client->bytes(1025), "z" + file.substr(1024, 1024));
}

TEST_F(ControllerServerTest, PullsTheFirmwareFile) {
  const std::string firmware(1500, 'F');
  auto client = accepted();
  client->send("$55|C:\\FW\\NV0009.bv1#");
  EXPECT_EQ(client->frame(), "$116|C:\\FW\\NV0009.bv1#");
  client->send("$80|1500#");
  EXPECT_EQ(client->frame(), "$117|0#");
  // A block that arrives in two pieces is taken once it is whole.
  client->send("z" + firmware.substr(0, 600));
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  client->send(firmware.substr(600, 424));
  EXPECT_EQ(client->frame(), "$117|1024#");
  client->send("z" + firmware.substr(1024));
  EXPECT_EQ(client->frame(), "$118#");
  EXPECT_EQ(client->frame(), "$55|1|1|2.10|EUR01#");

  client->send("$56|C:\\FW\\NV0009.bv1|2|255#");
  EXPECT_EQ(client->frame(), "$116|C:\\FW\\NV0009.bv1#");
  client->send("$80|3#");
  EXPECT_EQ(client->frame(), "$117|0#");
  client->send("zabc");
  EXPECT_EQ(client->frame(), "$118#");
  EXPECT_EQ(client->frame(), "$56|1#");
  EXPECT_EQ(server.desk().installedFirmware(), std::make_pair(std::string("C:\\FW\\NV0009.bv1"), std::string("abc")));
}

TEST_F(ControllerServerTest, FirmwarePullGivesUpWhenTheClientSendsNothing) {
  server.timeline().setManual(true);
  server.setPullTimeout(5000);
  auto client = accepted();
  client->send("$56|C:\\FW\\missing.bin|4#");
  EXPECT_EQ(client->frame(), "$116|C:\\FW\\missing.bin#");
  server.timeline().advance(4999);
  client->settle();
  EXPECT_EQ(client->buffered(), "");
  server.timeline().advance(1);
  EXPECT_EQ(client->frame(), "$56|0|39|Valor no soportado#");
}

}  // namespace
