// TWLumoV2.LumoTillwarden as a script host reaches it: autocall finds
// libTWLumoV2.so through the server table, loads it and calls a fresh
// object, which answers without a machine; and a script run from cron
// against the machine stand-in, with nobody to see the windows.
#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/registry/Registry.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/OwnNetwork.h"
#include "testsupport/TestEnvironment.h"
#include "testsupport/WantOf.h"

namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

std::vector<std::string> autocall(const std::string& lines) {
  QProcess process;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.remove("TW_AUTOMATION_SERVERS");
  process.setProcessEnvironment(environment);
  process.start(QString::fromLocal8Bit(qgetenv("TW_BIN_DIR")) + "/autocall", {"TWLumoV2.LumoTillwarden"});
  process.write(QByteArray::fromStdString(lines));
  process.closeWriteChannel();
  EXPECT_TRUE(process.waitForFinished(20000));
  EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
  std::vector<std::string> out;
  for (const auto& line : QString::fromUtf8(process.readAllStandardOutput()).split('\n', Qt::SkipEmptyParts))
    out.push_back(line.toStdString());
  return out;
}

TEST(AutocallLumoTillwarden, AFreshObjectLateBound) {
  testsupport::TestEnvironment env;
  const auto out = autocall(
      "ShowDecimals\n"
      "AmountFactor\n"
      "IP = \"10.1.2.3 \"\n"
      "IP = \"   \"\n"
      "IP\n"
      "BackColor = 0\n"
      "BackColor\n"
      "OnErrorDiscard = True\n"
      "OnErrorDiscard\n"
      "CashBoxControl 9\n");
  const std::string none = " ErrorCode=0 ErrorDescription=";
  EXPECT_EQ(out, (std::vector<std::string>{
                     "ShowDecimals -> 2" + none,
                     "AmountFactor -> 100" + none,
                     "IP -> Empty" + none,
                     "IP -> Empty" + none,
                     "IP -> \"10.1.2.3 \"" + none,
                     "BackColor -> Empty" + none,
                     "BackColor -> " + std::to_string(0x303030) + none,
                     "OnErrorDiscard -> Empty" + none,
                     "OnErrorDiscard -> True" + none,
                     "CashBoxControl -> Error 5 \"Llamada a procedimiento o argumento no válidos: CashBoxControl no "
                     "tiene el modo 9\" CoinsValueInCB=0 NotesValueInCB=0 RemainingChange=0" +
                         none,
                 }));
}

// The variables of a job that cron starts: no display, no answers file, Qt
// left to choose its platform. The test's own come back afterwards.
class CronVariables {
 public:
  CronVariables() {
    for (const char* name :
         {"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM", "TW_MESSAGEBOX_ANSWERS", "TW_AUTOMATION_SERVERS"}) {
      const char* value = std::getenv(name);
      saved_[name] = value ? std::optional<std::string>(value) : std::nullopt;
      unsetenv(name);
    }
  }
  ~CronVariables() {
    for (const auto& [name, value] : saved_)
      if (value) setenv(name.c_str(), value->c_str(), 1);
  }

 private:
  std::map<std::string, std::optional<std::string>> saved_;
};

// The lines the stand-in printed of every denomination's level and cash box.
std::vector<std::string> levelLines(const std::vector<std::string>& console) {
  std::vector<std::string> levels;
  for (const auto& line : console)
    if (line.rfind("coin ", 0) == 0 || line.rfind("note ", 0) == 0) levels.push_back(line);
  return levels;
}

// The library's handshake seed and the seconds a charge that nobody pays
// waits before its countdown.
void setLibrary(std::int32_t seed, std::uint32_t tempsAbort) {
  namespace registry = platform::registry;
  for (const auto& [name, value] : {std::pair{"SecuritySeed", std::uint32_t(seed)}, {"TempsAbort", tempsAbort}})
    ASSERT_EQ(registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", name, {registry::Type::DWord, {}, value, {}}),
              registry::kSuccess);
}

// The controller service's stand-in on the library's own ports, up once its
// banner is out.
void startStandIn(QProcess& standIn, std::int32_t seed) {
  standIn.start(QString::fromLocal8Bit(qgetenv("TW_BIN_DIR")) + "/TWarden", {QString("8001,8002,%1").arg(seed)});
  ASSERT_TRUE(standIn.waitForStarted());
  ASSERT_TRUE(standIn.waitForReadyRead(10000)) << "the stand-in's banner";
}

// A charge started from a script that cron runs, and nobody pays it: the
// inactivity question that nobody sees is written to standard error and
// answered No, so the charge is given up as at the screen. The call comes
// back with the give-up's error once the machine has ended the operation,
// and the script goes on to its end; nothing moved.
TEST(AutocallLumoTillwarden, ACronRunWhoseChargeNobodyPaysIsGivenUpAtTheCountdown) {
  testsupport::TestEnvironment env;
  // The library looks for the controller service on its own ports; a
  // network of the test's own keeps them from any other test's.
  std::string whyNot;
  const auto network = testsupport::OwnNetwork::enter(whyNot);
  if (!network) TW_SKIP_FOR_WANT_OF(whyNot);
  constexpr std::int32_t kSeed = 2345678;
  ASSERT_NO_FATAL_FAILURE(setLibrary(kSeed, 2));

  QProcess standIn;
  ASSERT_NO_FATAL_FAILURE(startStandIn(standIn, kSeed));
  standIn.write("levels\n");

  const CronVariables cron;
  const fs::path script = env.writeFile("charge.txt", "Connect\nCharge 1250\n");
  const fs::path output = env.root() / "autocall.out";
  const auto end =
      testsupport::runBounded({std::string(std::getenv("TW_BIN_DIR")) + "/autocall", "TWLumoV2.LumoTillwarden"}, output,
                              45s, testsupport::RunAs::Caller, script);
  const std::string said = testsupport::TestEnvironment::readFile(output);
  EXPECT_FALSE(end.hung) << said;
  EXPECT_TRUE(end.exited && end.status == 0) << end.status << ":\n" << said;
  EXPECT_NE(said.find("Connect -> True ErrorCode=0 ErrorDescription=\n"), std::string::npos) << said;
  EXPECT_NE(said.find("Charge -> False PaidInValue=0 PaidOutValue=0 ErrorCode=23 "
                      "ErrorDescription=Pago rechazado por el operador\n"),
            std::string::npos)
      << said;
  EXPECT_NE(said.find("Tillwarden ®: Ha pasado el tiempo definido desde el último movimiento. ¿Desea continuar la "
                      "operación?\n"),
            std::string::npos)
      << said;

  // The machine is at rest, its stock as it was.
  standIn.write("await state 1\nlevels\nquit\n");
  EXPECT_TRUE(standIn.waitForFinished(10000)) << "the machine is not at rest";
  std::vector<std::string> console;
  for (const auto& line : QString::fromUtf8(standIn.readAll()).split('\n', Qt::SkipEmptyParts))
    console.push_back(line.toStdString());
  // The give-up's stop reached the machine, and the machine ended the charge.
  const auto stop = std::find(console.begin(), console.end(), "-> 9|0");
  EXPECT_NE(std::find_if(stop, console.end(), [](const std::string& line) { return line.rfind("<- $100|", 0) == 0; }),
            console.end());
  const auto levels = levelLines(console);
  ASSERT_EQ(levels.size() % 2, 0u);
  ASSERT_FALSE(levels.empty());
  EXPECT_EQ(std::vector(levels.begin(), levels.begin() + long(levels.size() / 2)),
            std::vector(levels.begin() + long(levels.size() / 2), levels.end()));
}

// "Charge 12,50" and "Pay 5,00" as a script writer types amounts: the comma
// separates arguments, so 50 and 00 would stand for the outputs and a charge
// of 0,12 and a payout of 0,05 reach the machine. Such a line is refused
// before the call, as a line with an unknown name is; the lines around it
// run, with an output left out or its place held with Empty.
TEST(AutocallLumoTillwarden, AValueWhereAnOutputStandsReachesNoMachine) {
  testsupport::TestEnvironment env;
  std::string whyNot;
  const auto network = testsupport::OwnNetwork::enter(whyNot);
  if (!network) TW_SKIP_FOR_WANT_OF(whyNot);
  constexpr std::int32_t kSeed = 3456789;
  // A charge that nobody pays is given up after 10 s, not 45.
  ASSERT_NO_FATAL_FAILURE(setLibrary(kSeed, 10));
  QProcess standIn;
  ASSERT_NO_FATAL_FAILURE(startStandIn(standIn, kSeed));
  // The customer pays the one charge that is asked for with a 20 EUR note.
  standIn.write("await command 42\nnote 2000\n");
  ASSERT_TRUE(standIn.waitForBytesWritten(10000));

  struct Line {
    const char* text;
    const char* refused;  // the call and the output named by the refusal
    const char* result;   // else the call's result line
  };
  const Line lines[] = {
      {"Connect", nullptr, "Connect -> True"},
      {"Charge 12,50", "Charge: PaidInValue is an output", nullptr},
      {"Pay 5,00", "Pay: PaidOutValue is an output", nullptr},
      {"Charge 1250", nullptr, "Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0"},
      {"Pay 300", nullptr, "Pay -> True PaidOutValue=300 ErrorCode=0"},
      {"Pay 200 Empty", nullptr, "Pay -> True PaidOutValue=200 ErrorCode=0"},
      {"Disconnect", nullptr, "Disconnect -> Empty"},
  };
  std::string script;
  for (const Line& line : lines) script += std::string(line.text) + "\n";
  QProcess autocall;
  auto environment = QProcessEnvironment::systemEnvironment();
  environment.remove("TW_AUTOMATION_SERVERS");
  autocall.setProcessEnvironment(environment);
  autocall.start(QString::fromLocal8Bit(qgetenv("TW_BIN_DIR")) + "/autocall", {"TWLumoV2.LumoTillwarden"});
  autocall.write(QByteArray::fromStdString(script));
  autocall.closeWriteChannel();
  const bool ended = autocall.waitForFinished(60000);
  if (!ended) autocall.kill();
  const std::string out = autocall.readAllStandardOutput().toStdString();
  const std::string err = autocall.readAllStandardError().toStdString();
  ASSERT_TRUE(ended) << out << err;
  EXPECT_EQ(autocall.exitCode(), 2) << "a refused line fails the run as an unknown name does\n" << err;

  std::vector<std::string> results;
  for (const auto& line : QString::fromStdString(out).split('\n', Qt::SkipEmptyParts))
    if (!line.startsWith("event ")) results.push_back(line.toStdString());
  std::vector<std::string> expected;
  for (std::size_t i = 0; i < std::size(lines); ++i) {
    SCOPED_TRACE(lines[i].text);
    const std::string told = "autocall: line " + std::to_string(i + 1) + ": ";
    if (lines[i].refused)
      EXPECT_NE(err.find(told + lines[i].refused), std::string::npos) << err;
    else
      EXPECT_EQ(err.find(told), std::string::npos) << err;
    if (lines[i].result) expected.push_back(lines[i].result);
  }
  ASSERT_EQ(results.size(), expected.size()) << out;
  for (std::size_t i = 0; i < results.size(); ++i) EXPECT_EQ(results[i].rfind(expected[i], 0), 0u) << results[i];

  // What reached the machine: one charge of 12,50 and the two payouts.
  standIn.write("quit\n");
  EXPECT_TRUE(standIn.waitForFinished(10000));
  const QString console = QString::fromUtf8(standIn.readAll());
  std::vector<std::string> moves;
  for (const auto& line : console.split('\n', Qt::SkipEmptyParts))
    if (line.startsWith("-> 42|") || line.startsWith("-> 29|")) moves.push_back(line.toStdString());
  EXPECT_EQ(moves, (std::vector<std::string>{"-> 42|1250|1", "-> 29|300|0", "-> 29|200|0"})) << console.toStdString();
}

}  // namespace
