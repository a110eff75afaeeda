// The till against the real payment library and the machine stand-in over
// loopback: the library found through the server table and loaded as the
// point-of-sale program loads it, its windows opened for real (offscreen),
// the stand-in's console playing the customer. The library looks for the
// controller service on its fixed ports 8001 and 8002, so this test holds
// them (CTest runs no other test that takes them at the same time).
#include <gtest/gtest.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTcpServer>

#include <algorithm>
#include <cstdlib>

#include "platform/registry/Registry.h"
#include "standins/controller/ControllerServer.h"
#include "standins/controller/CustomerConsole.h"
#include "standins/pos/app/PosWindow.h"
#include "standins/pos/app/TillConsole.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

namespace standins::pos {
namespace {

constexpr std::int32_t kSeed = 3456789;
constexpr std::uint16_t kHostPort = 8001, kOfficePort = 8002;
constexpr const char* kAnswersVariable = "TW_MESSAGEBOX_ANSWERS";
constexpr const char* kCiVariable = "CI";
constexpr const char* kPortsTaken = "the controller service's ports 8001 and 8002 are taken by another program";

bool portsFree() {
  QTcpServer probe;
  if (!probe.listen(QHostAddress::LocalHost, kHostPort)) return false;
  probe.close();
  return probe.listen(QHostAddress::LocalHost, kOfficePort);
}

struct PosRoadTest : ::testing::Test {
  testsupport::TestEnvironment env;
  controller::ControllerServer server;
  std::vector<std::string> console;
  std::unique_ptr<controller::CustomerConsole> customer;
  std::unique_ptr<PosWindow> till;

  void SetUp() override {
    if (!portsFree()) TW_SKIP_FOR_WANT_OF(kPortsTaken);
    // The library's message boxes come from its own copy of the forms
    // layer: an empty answer file makes an unexpected one end the run.
    env.writeFile("answers", "");
    setenv(kAnswersVariable, (env.root() / "answers").c_str(), 1);
    // The seed, and the machine's opening levels as the initial levels a
    // blind closing restores.
    setting("SecuritySeed", kSeed);
    for (const auto& d : server.machine().denominations()) setting(std::to_string(d.value), d.level);

    server.setSeed(kSeed);
    ASSERT_TRUE(server.listen(kHostPort, kOfficePort)) << server.errorString().toStdString();
    customer = std::make_unique<controller::CustomerConsole>(
        server, [this](const std::string& line) { console.push_back(line); });

    platform::automation::ErrorInfo error;
    auto object = Till::create(error);
    ASSERT_TRUE(object) << error.description;
    till = std::make_unique<PosWindow>(std::move(object));
    till->show();
  }
  void TearDown() override { unsetenv(kAnswersVariable); }

  static void setting(const std::string& name, std::int32_t number) {
    namespace reg = platform::registry;
    reg::Value value;
    value.type = reg::Type::DWord;
    value.dword = static_cast<std::uint32_t>(number);
    ASSERT_EQ(reg::setValue("SOFTWARE\\Tillwarden\\TWLumo", name, value), reg::kSuccess);
  }

  void run(const char* line) {
    std::string error;
    const auto command = parseTillCommand(line, error);
    ASSERT_TRUE(command) << error;
    till->runCommand(*command);
  }
  bool logged(const std::string& line) const { return till->logLines().contains(QString::fromStdString(line)); }
  std::vector<std::string> frames(int code) const {
    std::vector<std::string> bodies;
    for (const auto& frame : server.received())
      if (frame.code == code) bodies.push_back(frame.body);
    return bodies;
  }
};

TEST_F(PosRoadTest, ASaleAPayoutTheLevelsAndABlindClosing) {
  run("Connect");
  ASSERT_TRUE(logged("Connect -> True ErrorCode=0 ErrorDescription=\"\"")) << till->log->toPlainText().toStdString();

  // The customer pays 12,50 with a 20 EUR note once the charge is asked for.
  customer->feed("await command 42");
  customer->feed("note 2000");
  run("Charge 12,50");
  EXPECT_TRUE(logged("Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0 ErrorDescription=\"\""))
      << till->log->toPlainText().toStdString();
  EXPECT_EQ(frames(42), std::vector<std::string>{"42|1250|1"});
  // The library's own trace lines reach the till's log through the one
  // debugger output of the process.
  const QStringList lines = till->logLines();
  const auto start = lines.indexOf("Charge 1250, PaidInValue, PaidOutValue");
  ASSERT_GE(start, 0);
  EXPECT_EQ(lines[start + 1], "  trace: Charge Inici");
  EXPECT_TRUE(lines.mid(start).contains("  trace: Charge Fi"));

  run("Pay 5");
  EXPECT_TRUE(logged("Pay -> True PaidOutValue=500 ErrorCode=0 ErrorDescription=\"\""));
  EXPECT_EQ(frames(29), std::vector<std::string>{"29|500|0"});

  run("GetAmounts");
  std::int32_t stock = 0;
  for (const auto& d : server.machine().denominations()) stock += d.value * d.level;
  EXPECT_NE(till->logLines().back().indexOf(QString(" Value=%1 ").arg(stock)), -1)
      << till->logLines().back().toStdString();

  // Back to the levels the machine started with: only the 20 EUR note of
  // the sale is more than they hold, and goes to the cash box.
  run("CashBoxControl CBC_Blind");
  EXPECT_EQ(till->logLines().back().toStdString(),
            "CashBoxControl -> True CoinsValueInCB=0 NotesValueInCB=2000 RemainingChange=" +
                std::to_string(stock - 2000) + " ErrorCode=0 ErrorDescription=\"\"");
  EXPECT_EQ(server.machine().find(2000, false)->level, 5);

  run("Disconnect");
  EXPECT_EQ(till->logLines().back(), "Disconnect -> Empty ErrorCode=0 ErrorDescription=\"\"");
  EXPECT_EQ(frames(48).size(), 1u);
  EXPECT_NE(std::find(console.begin(), console.end(), "ok"), console.end()) << "the note was refused";
}

TEST_F(PosRoadTest, TheOperatorWorksTheWindowsFromTheConsole) {
  // Two 2 EUR coins added as change, then a 5 EUR note to change.
  for (const char* line : {"await command 14", "coin 200", "coin 200", "await command 14", "note 500"})
    customer->feed(line);
  std::vector<std::string> complaints;
  TillConsole operatorConsole(*till, [&](const std::string& why) { complaints.push_back(why); });
  for (const char* line : {"Connect", "AddChange", "wait 500", "press Aceptar Importe", "Change", "wait 500",
                           "press ImgCoin(7)", "press ImgCoin(7)", "press ImgCoin(6)", "press Aceptar",
                           "CashBoxControl CBC_Normal", "wait 500", "press Cerrar", "GetAmounts"})
    operatorConsole.feed(line);
  QElapsedTimer clock;
  clock.start();
  do QApplication::processEvents(QEventLoop::AllEvents, 20);
  while (!operatorConsole.idle() && clock.elapsed() < 20000);
  ASSERT_TRUE(operatorConsole.idle()) << till->log->toPlainText().toStdString();
  EXPECT_TRUE(complaints.empty()) << complaints.front();

  EXPECT_TRUE(logged("AddChange -> True PaidInValue=400 ErrorCode=0 ErrorDescription=\"\""))
      << till->log->toPlainText().toStdString();
  EXPECT_TRUE(logged("Change -> True PaidInValue=500 PaidOutValue=500 ErrorCode=0 ErrorDescription=\"\""));
  std::int32_t stock = 0;
  for (const auto& d : server.machine().denominations()) stock += d.value * d.level;
  // Closed with its close button and nothing moved: the change stock as it is.
  EXPECT_TRUE(logged("CashBoxControl -> True CoinsValueInCB=0 NotesValueInCB=0 RemainingChange=" +
                     std::to_string(stock) + " ErrorCode=0 ErrorDescription=\"\""))
      << till->log->toPlainText().toStdString();
  EXPECT_EQ(till->logLines().last().left(15), "GetAmounts -> T");
}

// With the service's ports held by someone else the road cannot run: a CI
// run says so and fails, since a skip would read as a pass; elsewhere the
// road is skipped, which CTest shows as such.
TEST(PosRoadPorts, TakenPortsFailUnderCiAndSkipElsewhere) {
  QTcpServer host, office;
  host.listen(QHostAddress::LocalHost, kHostPort);
  office.listen(QHostAddress::LocalHost, kOfficePort);
  ASSERT_FALSE(portsFree());
  auto road = [](bool ci) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    if (ci)
      environment.insert(kCiVariable, "1");
    else
      environment.remove(kCiVariable);
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {"--gtest_filter=PosRoadTest.*"});
    child.waitForFinished(60000);
    return std::pair{child.exitCode(), child.readAll().toStdString()};
  };
  const auto [ciStatus, ciOutput] = road(true);
  EXPECT_NE(ciStatus, 0) << ciOutput;
  EXPECT_NE(ciOutput.find("ports 8001 and 8002 are taken"), std::string::npos) << ciOutput;
  EXPECT_EQ(ciOutput.find("[  SKIPPED ]"), std::string::npos) << ciOutput;
  const auto [status, output] = road(false);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  SKIPPED ]"), std::string::npos) << output;
}

}  // namespace
}  // namespace standins::pos
