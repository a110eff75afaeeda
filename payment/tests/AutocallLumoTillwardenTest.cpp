// TWLumoV2.LumoTillwarden as a script host reaches it: autocall finds
// libTWLumoV2.so through the server table, loads it and calls a fresh
// object, which answers without a machine.
#include <gtest/gtest.h>

#include <QProcess>

#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

namespace {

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

}  // namespace
