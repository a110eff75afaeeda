// The program form of the stand-in: its one argument, its command lines
// (a person playing the customer), and the program itself started the way
// the client starts the service.
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <QProcess>

#include "standins/controller/ControllerServer.h"
#include "standins/controller/CustomerConsole.h"
#include "standins/controller/ServiceArguments.h"
#include "standins/controller/tests/RawClient.h"
#include "testsupport/RefusingPort.h"
#include "wire/Codes.h"

using namespace standins::controller;
using standins::controller::testing::RawClient;

namespace {

TEST(ServiceArgumentsTest, Table) {
  struct Case {
    const char* text;
    bool ok;
    std::uint16_t host, office;
    std::int32_t seed;
  };
  const Case cases[] = {
      {"8001,8002,1234567", true, 8001, 8002, 1234567},
      {"65535,1,99999", true, 65535, 1, 99999},
      {"8001,8002,9999999", true, 8001, 8002, 9999999},
      {"8001,8001,1234567", false, 0, 0, 0},
      {"0,8002,1234567", false, 0, 0, 0},
      {"8001,65536,1234567", false, 0, 0, 0},
      {"8001,8002,99998", false, 0, 0, 0},
      {"8001,8002,10000000", false, 0, 0, 0},
      {"8001,8002", false, 0, 0, 0},
      {"8001, 8002,1234567", false, 0, 0, 0},
      {"8001,8002,12x", false, 0, 0, 0},
      {"", false, 0, 0, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    std::string error;
    const auto parsed = parseServiceArguments(c.text, &error);
    ASSERT_EQ(parsed.has_value(), c.ok);
    if (c.ok) {
      EXPECT_EQ(parsed->hostPort, c.host);
      EXPECT_EQ(parsed->officePort, c.office);
      EXPECT_EQ(parsed->seed, c.seed);
    } else {
      EXPECT_FALSE(error.empty());
    }
  }
}

constexpr std::int32_t kSeed = 7654321;

// A stand-in on loopback and its console, whose lines are kept in `out`.
struct CustomerConsoleTest : ::testing::Test {
  ControllerServer server;
  std::vector<std::string> out;
  CustomerConsole console{server, [this](const std::string& line) { out.push_back(line); }};

  void SetUp() override {
    server.setSeed(kSeed);
    ASSERT_TRUE(server.listen());
  }
};

// A client on a bare socket: unlike Qt's, its read tells a reset from a close.
struct BareClient {
  ControllerServer& server;
  int fd = ::socket(AF_INET, SOCK_STREAM, 0);
  std::string buffer;

  explicit BareClient(ControllerServer& peer) : server(peer) {
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_port = htons(server.hostPort());
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    EXPECT_EQ(::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
  }
  ~BareClient() { ::close(fd); }

  void send(const std::string& bytes) { EXPECT_EQ(::send(fd, bytes.data(), bytes.size(), 0), ssize_t(bytes.size())); }
  // The next frame, the stand-in running meanwhile.
  std::string frame() {
    server.waitUntil([&] {
      char bytes[256];
      const ssize_t n = ::recv(fd, bytes, sizeof bytes, MSG_DONTWAIT);
      if (n > 0) buffer.append(bytes, std::size_t(n));
      return buffer.find('#') != std::string::npos;
    });
    const auto end = buffer.find('#');
    if (end == std::string::npos) return {};
    const std::string text = buffer.substr(0, end + 1);
    buffer.erase(0, end + 1);
    return text;
  }
  // The stand-in has ended the link, and the read that follows fails with ECONNRESET.
  void expectReset() {
    EXPECT_TRUE(server.waitUntil([&] { return server.linkCount() == 0; }));
    char byte = 0;
    EXPECT_EQ(::recv(fd, &byte, 1, 0), -1);
    EXPECT_EQ(errno, ECONNRESET);
  }
};

// "reset" ends every link with RST, not with an orderly close: the client's
// next read fails with ECONNRESET, as after a controller's restart.
TEST_F(CustomerConsoleTest, ResetsEveryLink) {
  BareClient client(server);
  ASSERT_TRUE(server.waitUntil([&] { return server.linkCount() == 1; }));
  console.feed("reset");
  client.expectReset();
}

// "reply <code> reset" resets the link as that command comes, the machine
// not seeing it, as a controller that restarts while a read waits.
TEST_F(CustomerConsoleTest, ResetsTheLinkAsAScriptedCommandComes) {
  BareClient client(server);
  client.send("$47#");
  const auto challenge = client.frame();
  ASSERT_GT(challenge.size(), 5u) << challenge;
  client.send("$57|" + std::to_string(std::stoll(challenge.substr(4, challenge.size() - 5)) + kSeed) + "#");
  ASSERT_EQ(client.frame(), "$58|5#");
  console.feed("reply 19 reset");
  client.send("$19|1,2#");
  client.expectReset();
  ASSERT_EQ(server.received().size(), 1u);
  EXPECT_EQ(server.received().front().body, "19|1,2");
}

// "hang" leaves every link open and dead, as behind a pulled cable: the
// client's command reaches the stand-in and gets no answer, and what the
// machine reports does not reach the client.
TEST_F(CustomerConsoleTest, HangsEveryLinkWithItsSocketOpen) {
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  console.feed("hang");
  client.send("$40#");
  ASSERT_TRUE(server.waitForCommand(wire::C_STATE));
  console.feed("state 2");
  EXPECT_EQ(server.machine().state(), 2);
  EXPECT_EQ(client.frame(200), "") << "something came on a dead link";
  EXPECT_EQ(client.socket().state(), QAbstractSocket::ConnectedState);
  EXPECT_EQ(server.linkCount(), 1);
}

TEST_F(CustomerConsoleTest, PlaysTheCustomerOfACharge) {
  for (const char* line : {"# a customer pays 12,50 with a 20-euro note", "await state 2", "note 2000", "levels"})
    console.feed(line);
  EXPECT_FALSE(console.idle());

  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$39|0#$42|1250|1#");
  ASSERT_TRUE(server.waitUntil([&] { return console.idle() && server.machine().state() == 1; }));
  const std::vector<std::string> start(out.begin(), out.begin() + 6);
  EXPECT_EQ(start, (std::vector<std::string>{"-> 39|0", "<- $106|1#", "-> 42|1250|1", "<- $106|2#",
                                             "<- $107|2000|1250|1#", "<- $106|7#"}));
  EXPECT_NE(std::find(out.begin(), out.end(), "ok"), out.end());
  EXPECT_NE(std::find(out.begin(), out.end(), "note 2000: level 6, cash box 0"), out.end());
  EXPECT_EQ(out.back().substr(0, 6), "note 5");
}

TEST_F(CustomerConsoleTest, WaitsRefusalsAndTheSeed) {
  server.timeline().setManual(true);

  console.feed("coin 200");
  console.feed("wait 1000");
  console.feed("state 6");
  EXPECT_EQ(out,
            (std::vector<std::string>{"refused: El dispositivo no está habilitado. No se puede procesar el comando"}));
  server.timeline().advance(1000);
  EXPECT_EQ(out.back(), "<- $106|6#");

  for (const char* state : {"state 99", "state 4", "state -1"}) {
    console.feed(state);
    EXPECT_EQ(out.back(), std::string("refused: no machine state ") + (state + 6));
  }

  console.feed("fly away");
  EXPECT_EQ(out.back().substr(0, 22), "usage error in \"fly\"; ");

  // The network parameters carry a seed: the console never shows them.
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$83|POS|1|10.0.0.2|10.0.0.1|255.255.255.0|1.1.1.1|8.8.8.8|8001|8002|555555|4711#");
  EXPECT_EQ(client.frame(), "$83|1#");
  EXPECT_EQ(out.back(), "-> 83|(network parameters)");
  for (const auto& line : out) EXPECT_EQ(line.find("555555"), std::string::npos) << line;
}

TEST_F(CustomerConsoleTest, FillsTheStockAndCashBoxesAndJamsAnEmptying) {
  for (const char* line : {"stock coin 200 7", "cashbox note 5000 3", "jam 27 1"}) console.feed(line);
  EXPECT_TRUE(out.empty());
  EXPECT_EQ(server.machine().find(200, true)->level, 7);
  EXPECT_EQ(server.machine().find(5000, false)->cashBox, 3);
  const std::pair<const char*, const char*> refusals[] = {
      {"stock coin 3 1", "refused: no coin 3"},
      {"cashbox note 500 32768", "refused: pieces 0 to 32767"},
      {"stock bill 500 1", "usage error in \"stock\"; "},
  };
  for (const auto& [line, answer] : refusals) {
    console.feed(line);
    EXPECT_EQ(out.back().substr(0, std::string(answer).size()), answer) << line;
  }

  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$39|0#$13|200|0#");
  ASSERT_TRUE(server.waitUntil([&] { return !out.empty() && out.back().find("$100|") != std::string::npos; }));
  EXPECT_EQ(out.back(),
            "<- $100|27|Tiempo excedido para encontrar las monedas necesarias para efectuar el pago. Reintente el "
            "pago|200|1400|1|1#");
  EXPECT_EQ(server.machine().find(200, true)->level, 6);
}

// The machine's side of a link that fails: a late reply, a garbled one, none
// at all, a controller that answers nothing, and a close right after the end
// of an operation.
TEST_F(CustomerConsoleTest, PlaysTheMachineSideOfAFailingLink) {
  server.timeline().setManual(true);
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$39|0#");
  EXPECT_EQ(client.frame(), "$106|1#");
  client.frame();

  // Each line serves the next command of its code only.
  struct Case {
    const char* line;
    const char* command;
    const char* answer;  // what arrives at once ("" for nothing)
  };
  const Case cases[] = {
      {"reply 16 bytes $16|1|abc#", "$16|0#", "$16|1|abc#"},
      {"reply 24 none", "$24#", ""},
      {"reply 24 lost", "$24#", ""},
      {"silent on", "$24#", ""},
      {"silent off", "$24#", "$24|1|0|0#"},
      {"reply 24 late 3000", "$24#", ""},
  };
  for (const auto& c : cases) {
    console.feed(c.line);
    client.send(c.command);
    client.settle();
    EXPECT_EQ(client.buffered(), c.answer) << c.line;
    client.bytes(client.buffered().size());
  }
  server.timeline().advance(3000);
  EXPECT_EQ(client.frame(), "$24|1|0|0#") << "the late reply";
  client.send("$16|0#");
  EXPECT_EQ(client.frame(), "$16|1|0#") << "the scripts were used up";

  for (const char* bad : {"reply 24", "reply 300 none", "reply 24 late", "reply 24 sometimes", "reply 16 bytes",
                          "silent maybe", "await event"}) {
    console.feed(bad);
    EXPECT_EQ(out.back().substr(0, 16), "usage error in \"") << bad;
  }

  // The close comes right behind the end of the charge.
  for (const char* line : {"await state 2", "coin 200", "await event 100", "close"}) console.feed(line);
  client.send("$42|200|1#");
  ASSERT_TRUE(client.waitClosed());
  const std::string frames = client.buffered();
  EXPECT_EQ(frames.substr(frames.rfind('$')), "$100|0||200|200|1|1#") << frames;

  // A command answered by a close.
  RawClient second(server.hostPort());
  ASSERT_EQ(second.handshake(kSeed), "$58|5#");
  console.feed("reply 24 close");
  second.send("$24#");
  EXPECT_TRUE(second.waitClosed());
}

// "await commands" counts from the start: the customer of a second charge
// waits for it whether it comes after the line or came before it.
TEST_F(CustomerConsoleTest, AwaitsTheNthCommandOfACode) {
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$40#");
  ASSERT_TRUE(server.waitForCommand(wire::C_STATE));
  for (const char* line : {"await commands 40 1", "state 6", "await commands 40 3", "state 2"}) console.feed(line);
  EXPECT_EQ(server.machine().state(), 6) << "the command that came before the line did not count";
  client.send("$40#");
  ASSERT_TRUE(server.waitUntil([&] { return server.received().size() == 2; }));
  EXPECT_EQ(server.machine().state(), 6) << "the second command was taken for the third";
  client.send("$40#");
  EXPECT_TRUE(server.waitUntil([&] { return server.machine().state() == 2; }));
  for (const char* bad : {"await commands 40", "await commands 40 0"}) {
    console.feed(bad);
    EXPECT_EQ(out.back().substr(0, 16), "usage error in \"") << bad;
  }
}

// The reply to a charge, the whole sale and the close in one burst.
TEST_F(CustomerConsoleTest, BurstsTheReplyTheSaleAndTheClose) {
  for (const char* line : {"reply 42 burst", "await state 2", "coin 200", "close"}) console.feed(line);
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$39|0#");
  EXPECT_EQ(client.frame(), "$106|1#");
  client.frame();
  client.send("$42|200|1#");
  ASSERT_TRUE(client.waitClosed());
  // The machine's state change left before the reply; it may be read with it.
  const std::string last = client.reads().back();
  EXPECT_EQ(last.substr(last.find("$42|")), "$42|1#$107|200|200|1#$106|1#$100|0||200|200|1|1#") << last;
  console.feed("reply 42 bursts");
  EXPECT_EQ(out.back().substr(0, 16), "usage error in \"");
}

QString program() { return qEnvironmentVariable("TW_BIN_DIR") + "/TWarden"; }

TEST(ServiceProgramTest, ServesOnItsPortsAndReadsTheCustomerFromStandardInput) {
  const auto ports = testsupport::freeLoopbackPorts(2);
  const auto host = ports[0], office = ports[1];
  const auto argument = QString("%1,%2,%3").arg(host).arg(office).arg(kSeed);
  QProcess service;
  service.start(program(), {argument});
  ASSERT_TRUE(service.waitForStarted());
  service.write("await state 2\nnote 500\n");
  ASSERT_TRUE(service.waitForReadyRead(5000));
  const auto banner = QString::fromUtf8(service.readLine()).trimmed();
  EXPECT_EQ(banner, QString("TWarden listening on 127.0.0.1, host port %1, office port %2").arg(host).arg(office));

  RawClient client(host);
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$39|0#");
  EXPECT_EQ(client.frame(), "$106|1#");
  client.frame();
  client.send("$42|300|1#");
  EXPECT_EQ(client.frame(), "$106|2#");
  EXPECT_EQ(client.frame(), "$42|1#");
  EXPECT_EQ(client.frame(), "$107|500|300|1#");
  EXPECT_EQ(client.frame(), "$106|7#");
  EXPECT_EQ(client.frame(), "$108|200|200|1#");

  RawClient office_client(office);
  EXPECT_EQ(office_client.handshake(kSeed + 1), "$59|ErrStr#");

  service.write("quit\n");
  ASSERT_TRUE(service.waitForFinished(5000));
  EXPECT_EQ(service.exitCode(), 0);
  const auto output = service.readAll() + service.readAllStandardError();
  EXPECT_FALSE(output.contains(QByteArray::number(kSeed))) << output.toStdString();
}

TEST(ServiceProgramTest, BadArgumentIsACleanErrorThatHidesTheSeed) {
  for (const char* argument : {"8001,8001,7654321", "8001,8002", "x,8002,7654321"}) {
    SCOPED_TRACE(argument);
    QProcess service;
    service.start(program(), {argument});
    ASSERT_TRUE(service.waitForFinished(5000));
    EXPECT_EQ(service.exitCode(), 2);
    const auto error = service.readAllStandardError();
    EXPECT_TRUE(error.startsWith("TWarden: ")) << error.toStdString();
    EXPECT_FALSE(error.contains("7654321"));
  }
}

// The faults of a controller that keeps its link: an operation's end that
// comes behind the rest it left, a state reported again and again, and
// operations numbered afresh.
TEST_F(CustomerConsoleTest, PlaysALateEndAChatteringStateAndFreshNumbers) {
  server.timeline().setManual(true);
  RawClient client(server.hostPort());
  ASSERT_EQ(client.handshake(kSeed), "$58|5#");
  client.send("$39|0#");
  EXPECT_EQ(client.frame(), "$106|1#");
  client.frame();

  console.feed("restate 10000");
  for (int i = 0; i < 2; ++i) {
    server.timeline().advance(10000);
    EXPECT_EQ(client.frame(), "$106|1#") << "report " << i;
  }
  console.feed("restate 0");
  server.timeline().advance(30000);
  EXPECT_EQ(client.frame(200), "") << "a report after restate 0";

  // A charge of 2,00 closed by its coin: the end comes 1,5 s after the rest.
  console.feed("event 100 late 1500");
  client.send("$42|200|1#");
  EXPECT_EQ(client.frame(), "$106|2#");
  EXPECT_EQ(client.frame(), "$42|1#");
  console.feed("coin 200");
  EXPECT_EQ(client.frame(), "$107|200|200|1#");
  EXPECT_EQ(client.frame(), "$106|1#");
  EXPECT_EQ(client.frame(200), "") << "the end came with the rest";
  server.timeline().advance(1500);
  EXPECT_EQ(client.frame(), "$100|0||200|200|1|1#");

  // A second charge, numbered 2; then the machine numbers afresh.
  for (const char* renumber : {"", "renumber"}) {
    console.feed(renumber);
    client.send("$42|200|1#");
    client.frame();
    client.frame();
    console.feed("coin 200");
    client.frame();
    client.frame();
    EXPECT_EQ(client.frame(), *renumber ? "$100|0||200|200|1|1#" : "$100|0||200|200|1|2#");
  }

  for (const char* bad : {"event 100", "event 100 soon 5", "event 100 late -1", "restate", "restate -5"}) {
    console.feed(bad);
    EXPECT_EQ(out.back().substr(0, 16), "usage error in \"") << bad;
  }
}

}  // namespace
