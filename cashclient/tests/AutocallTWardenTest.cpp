// TWardenLibV2.TWarden late-bound, as a script host drives it: autocall
// loads libTWardenV2 through the server table and calls a real TWarden
// object, which talks to the stand-in in this process over loopback.
#include <gtest/gtest.h>

#include <QProcess>
#include <QStringList>

#include <string>
#include <vector>

#include "cashclient/tests/StandInFixture.h"

using standins::controller::ReplyScript;
using tw::testing::StandIn;

namespace {

struct Autocall : StandIn {
  std::vector<std::string> out;
  QString err;
  int exitCode = -1;

  std::string connectLine() const {
    return "Connect \"127.0.0.1\", " + std::to_string(server.hostPort()) + ", " + std::to_string(server.officePort()) +
           ", HostMachine, " + std::to_string(tw::testing::kStandInSeed) + "\n";
  }
  // Runs autocall with the lines after a Connect, serving the stand-in
  // meanwhile.
  void run(const std::string& lines) {
    QProcess process;
    auto environment = QProcessEnvironment::systemEnvironment();
    environment.remove("TW_AUTOMATION_SERVERS");
    process.setProcessEnvironment(environment);
    process.start(QString::fromLocal8Bit(qgetenv("TW_BIN_DIR")) + "/autocall", {"TWardenLibV2.TWarden"});
    process.write(QByteArray::fromStdString(connectLine() + lines));
    process.closeWriteChannel();
    ASSERT_TRUE(server.waitUntil([&] { return process.state() == QProcess::NotRunning; }, 20000));
    exitCode = process.exitCode();
    out.clear();
    for (const auto& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
      out.push_back(line.toStdString());
    err = QString::fromUtf8(process.readAllStandardError());
  }
  std::vector<std::string> frames() const {
    std::vector<std::string> bodies;
    for (const auto& frame : server.received()) bodies.push_back(frame.body);
    return bodies;
  }
};

}  // namespace

// Left-out optional arguments, enumerations by name, in/out outputs, a text
// the machine may not see, and a property put.
TEST_F(Autocall, CallsReachTheMachineAsFrames) {
  run("DiscardOperation\n"
      "Display \"A\", \"B\"\n"
      "StartUp 3\n"
      "wait 100\n"
      "EmptyCashBox VXCB_All\n"
      "GetCounters\n"
      "Display \"a|b\", \"\"\n"
      "MaxPayout = 5000\n"
      "MaxPayout\n");
  ASSERT_EQ(exitCode, 0) << err.toStdString();
  EXPECT_EQ(frames(), (std::vector<std::string>{"52|255", "10|A|B|0", "39|3", "11|5", "24", "60|10|5000"}));
  const std::vector<std::string> expected{
      "Connect -> True ErrorCode=0 ErrorDescription=",
      "DiscardOperation -> True ErrorCode=0 ErrorDescription=",
      "Display -> True ErrorCode=0 ErrorDescription=",
      "StartUp -> True ErrorCode=0 ErrorDescription=",
      "event StateChange(1, 0)",
      "EmptyCashBox -> True ErrorCode=0 ErrorDescription=",
      "GetCounters -> True CoinCounter=0 NoteCounter=0 ErrorCode=0 ErrorDescription=",
      "Display -> False ErrorCode=56 ErrorDescription=Uso de caracteres reservados (# | $) en envío de datos a DISPLAY",
      "MaxPayout -> Empty ErrorCode=0 ErrorDescription=",
      "MaxPayout -> 5000 ErrorCode=0 ErrorDescription=",
  };
  EXPECT_EQ(out, expected);
}

// A reply field that does not fit raises in the script; a failure code
// above 255 cannot be read as ErrorCode.
TEST_F(Autocall, AutomationErrorsReachTheScript) {
  server.script(wire::C_CHECKLEVELS, ReplyScript::answer("$5|1|1|0|300|0#", 1));
  server.script(wire::C_DISABLE, ReplyScript::answer("$9|0|300|Fuera de rango#", 1));
  run("CheckLevels\n"
      "Disable\n"
      "ErrorDescription\n");
  ASSERT_EQ(exitCode, 0) << err.toStdString();
  ASSERT_EQ(out.size(), 4u);
  EXPECT_EQ(out[1],
            "CheckLevels -> Error 6 \"Desbordamiento\" LowLevelActive=True HopperFull=False CoinCashBoxState=0 "
            "NoteCashBoxState=0 ErrorCode=0 ErrorDescription=");
  EXPECT_EQ(out[2], "Disable -> False ErrorCode=Error 6 \"Desbordamiento\" ErrorDescription=Fuera de rango");
  EXPECT_EQ(
      out[3],
      "ErrorDescription -> \"Fuera de rango\" ErrorCode=Error 6 \"Desbordamiento\" ErrorDescription=Fuera de rango");
}

// Events raised while the script waits, at once or from the queue.
TEST_F(Autocall, EventsOfTheMachine) {
  QObject::connect(&server, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
    if (body == "24") server.push("$103|500,1000|3,4#$113|1#");
  });
  run("GetCounters\n"
      "wait 300\n");
  ASSERT_EQ(exitCode, 0) << err.toStdString();
  EXPECT_EQ(out, (std::vector<std::string>{
                     "Connect -> True ErrorCode=0 ErrorDescription=", "event MaxCoinsWarning(\"500,1000\", \"3,4\")",
                     "GetCounters -> True CoinCounter=0 NoteCounter=0 ErrorCode=0 ErrorDescription=",
                     "event NoteHeldInBezel(True)"}));
}
