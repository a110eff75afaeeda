// A test binary started by hand, from another folder and with none of
// CTest's variables, runs with what CTest would have set.
#include "testsupport/CTestDefaults.h"

#include <gtest/gtest.h>

#include <QProcess>
#include <QProcessEnvironment>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

std::string variable(const char* name) {
  const char* value = std::getenv(name);
  return value ? value : "(unset)";
}

}  // namespace

// Under CTest it checks CTest's own values; by hand, the defaults.
TEST(CTestDefaults, TheVariablesAreCTests) {
  EXPECT_EQ(variable("TW_BIN_DIR"), fs::read_symlink("/proc/self/exe").parent_path().string());
  EXPECT_EQ(variable("LC_ALL"), testsupport::kTestLocale);
  EXPECT_EQ(variable("QT_QPA_PLATFORM"), "offscreen");
}

TEST(CTestDefaults, ABinaryStartedByHandSetsThemItself) {
  const testsupport::TestEnvironment world;
  QProcessEnvironment bare;
  bare.insert("PATH", qEnvironmentVariable("PATH"));
  QProcess child;
  child.setProcessEnvironment(bare);
  child.setWorkingDirectory(QString::fromStdString(world.root().string()));
  child.start(QString::fromStdString(fs::read_symlink("/proc/self/exe").string()),
              {"--gtest_filter=CTestDefaults.TheVariablesAreCTests"});
  ASSERT_TRUE(child.waitForFinished(30000));
  EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
  EXPECT_EQ(child.exitCode(), 0) << child.readAllStandardOutput().toStdString()
                                 << child.readAllStandardError().toStdString();
}
