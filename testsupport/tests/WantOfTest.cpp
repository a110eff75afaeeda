#include "testsupport/WantOf.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <filesystem>
#include <string>
#include <utility>

namespace {

constexpr const char* kReason = "no loop device to mount here";

// Run only as the child of the test below.
TEST(DISABLED_WantOfChild, LacksItsCapability) { TW_SKIP_FOR_WANT_OF(kReason); }

// A skip reads as a pass, so under CI the test that could not be tried fails
// with its reason; elsewhere it is skipped.
TEST(WantOf, FailsUnderCiAndSkipsElsewhere) {
  auto run = [](bool ci) {
    QProcess child;
    auto environment = QProcessEnvironment::systemEnvironment();
    if (ci)
      environment.insert("CI", "1");
    else
      environment.remove("CI");
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QString::fromStdString(std::filesystem::read_symlink("/proc/self/exe").string()),
                {"--gtest_also_run_disabled_tests", "--gtest_filter=DISABLED_WantOfChild.*"});
    EXPECT_TRUE(child.waitForFinished(30000));
    return std::pair{child.exitCode(), child.readAll().toStdString()};
  };
  const auto [ciStatus, ciOutput] = run(true);
  EXPECT_NE(ciStatus, 0) << ciOutput;
  EXPECT_NE(ciOutput.find(std::string(kReason) + ": a CI run needs it"), std::string::npos) << ciOutput;
  EXPECT_EQ(ciOutput.find("[  SKIPPED ]"), std::string::npos) << ciOutput;
  const auto [status, output] = run(false);
  EXPECT_EQ(status, 0) << output;
  EXPECT_NE(output.find("[  SKIPPED ]"), std::string::npos) << output;
  EXPECT_NE(output.find(kReason), std::string::npos) << output;
}

}  // namespace
