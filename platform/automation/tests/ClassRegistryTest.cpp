/*
 * Creates objects by program id along two routes: factories registered in the process, and a
 * server table, a directory whose files are named by program id and hold a library's name. The
 * table tests run on a fixture that points the table's environment variable at their own directory
 * and puts the old value back. The registry outlives a test, so ids added here are unregistered by
 * the test that added them.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>

#include "platform/automation/ClassRegistry.h"
#include "platform/automation/ServerTable.h"
#include "platform/automation/tests/sample/SampleTillClass.h"
#include "testsupport/TestEnvironment.h"

namespace pa = platform::automation;
namespace fs = std::filesystem;

namespace {

TEST(ClassRegistryTest, ALoadedLibraryHasRegisteredItsClasses) {
  pa::ErrorInfo error;
  auto a = pa::createObject("automationtest.TILL", error);
  ASSERT_TRUE(a) << error.description;
  auto b = pa::createObject("AutomationTest.Till", error);
  ASSERT_TRUE(b);
  EXPECT_NE(a, b) << "each creation is a new object";
  EXPECT_EQ(a->typeInfo().name, "_Till");
  // The id differs from the sample's only in case and is refused, so this factory, which returns
  // null, does not replace the working one.
  EXPECT_FALSE(pa::registerClass("AUTOMATIONTEST.till", [] { return std::shared_ptr<pa::Dispatch>(); }))
      << "the first registration stays";
}

TEST(ClassRegistryTest, RegisterAndUnregister) {
  ASSERT_TRUE(pa::registerClass("Test.Made", [] {
    return automation_sample::makeSampleTillObject(std::make_shared<automation_sample::SampleTill>());
  }));
  EXPECT_TRUE(pa::isRegistered("test.made"));
  pa::ErrorInfo error;
  EXPECT_TRUE(pa::createObject("Test.Made", error));
  EXPECT_TRUE(pa::unregisterClass("TEST.MADE"));
  EXPECT_FALSE(pa::isRegistered("Test.Made"));

  // An exception leaving a factory comes back as a failed creation that keeps its text in the
  // description.
  ASSERT_TRUE(pa::registerClass(
      "Test.Failing", []() -> std::shared_ptr<pa::Dispatch> { throw std::runtime_error("no machine here"); }));
  EXPECT_FALSE(pa::createObject("Test.Failing", error));
  EXPECT_EQ(error.number, pa::errors::kCannotCreateObject);
  EXPECT_NE(error.description.find("no machine here"), std::string::npos);
  pa::unregisterClass("Test.Failing");
}

class ServerTableTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const char* previous = std::getenv(pa::kServerTableVariable);
    // Copied into a string, since the setenv below may invalidate the pointer that getenv
    // returned.
    if (previous) saved_ = previous;
    table_ = env_.root() / "servers";
    fs::create_directories(table_);
    setenv(pa::kServerTableVariable, table_.c_str(), 1);
  }
  void TearDown() override {
    if (saved_)
      setenv(pa::kServerTableVariable, saved_->c_str(), 1);
    else
      unsetenv(pa::kServerTableVariable);
  }
  void entry(const std::string& progId, const std::string& library) {
    std::ofstream(table_ / progId) << library << "\n";
  }
  std::string failure(const char* progId) {
    pa::ErrorInfo error;
    EXPECT_FALSE(pa::createObject(progId, error));
    EXPECT_EQ(error.number, pa::errors::kCannotCreateObject);
    return error.description;
  }

  testsupport::TestEnvironment env_;
  fs::path table_;
  std::optional<std::string> saved_;
};

TEST_F(ServerTableTest, ClassesThatCannotBeCreatedSayWhy) {
  entry("Gone.Class", "libGone.so");
  // This library exists but registers another id, so the lookup gets further than it does with
  // libGone.so.
  entry("Wrong.Class", (fs::path(std::getenv("TW_BIN_DIR")) / "libautomation_sample.so").string());
  EXPECT_NE(failure("Unknown.Class").find("not in the server table"), std::string::npos);
  EXPECT_NE(failure("gone.CLASS").find("libGone.so"), std::string::npos);
  EXPECT_NE(failure("Wrong.Class").find("does not register it"), std::string::npos);
  // rfind with position 0 can match only at the start, so this checks a prefix.
  EXPECT_EQ(failure("Unknown.Class").rfind("El componente ActiveX no puede crear el objeto", 0), 0u);
}

TEST_F(ServerTableTest, EntriesNameLibrariesBesideTheTable) {
  entry("Near.Class", "libNear.so");
  std::string error;
  // A bare library name resolves against the parent of the table directory: servers/Near.Class
  // holding libNear.so gives libNear.so beside servers. The library need not exist for that.
  EXPECT_EQ(pa::serverLibrary("NEAR.class", error), env_.root() / "libNear.so");
}

}  // namespace
