// Unpacking packed logs on disk: outputs beside the packed log, old outputs
// replaced, and the report line of each packed log.
#include <gtest/gtest.h>

#include <filesystem>

#include "ctrlmanager/core/UnpackJob.h"
#include "testsupport/TestEnvironment.h"

using namespace ctrlmanager;
namespace fs = std::filesystem;

namespace {

// Runs UnpackJob on real files in a logs folder and checks both what lies on disk afterwards and
// what the report says. Packed logs are built with record() and written through the fixture, then
// given to one job in turn. The job keeps its outcomes between calls: they become the report lines
// in call order, and they let it notice when a later log would overwrite the outputs of an earlier
// one.
std::string record(int tag, const std::string& payload) {
  const std::size_t length = payload.size() + 1;
  return std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8), static_cast<char>(tag)} +
         payload;
}

class Unpack : public ::testing::Test {
 protected:
  testsupport::TestEnvironment env;
  fs::path logs = env.root() / "logs";
  fs::path write(const std::string& name, const std::string& bytes) {
    return env.writeFile(fs::path("logs") / name, bytes);
  }
  std::string read(const std::string& name) { return testsupport::TestEnvironment::readFile(logs / name); }
  bool has(const std::string& name) { return fs::exists(logs / name); }
};

// Tag 99 comes first, so the flat scheme applies. No NF record is present, so tag 3 keeps the name
// Payout2.log.
TEST_F(Unpack, WritesBesideThePackedLogAndReplacesOldOutputs) {
  write("NF22.log", "old flat output");
  write("Payout2.log", "old payout");
  const auto log = write("LOG2.log", record(99, "service") + record(3, "payout") + record(0, "hopper"));
  UnpackJob job(true);
  const auto& outcome = job.UnpackLogFile(log);
  EXPECT_EQ(outcome.kind, UnpackOutcome::Done);
  EXPECT_EQ(read("hlsv2.log"), "service");
  EXPECT_EQ(read("Payout2.log"), "payout");
  EXPECT_EQ(read("Hopper2.log"), "hopper");
  EXPECT_FALSE(has("NF22.log"));  // the flat scheme clears all its names first
  EXPECT_EQ(job.report(), "Unpacking done!\nLOG2.log: done");
}

TEST_F(Unpack, FamilySchemeReplacesOnlyWhatItWrites) {
  write("hlsv3.log", "old");
  write("NF13.log", "older device log");
  const auto log = write("LOG3.log", record(0, "new"));
  UnpackJob job(true);
  job.UnpackLogFile(log);
  EXPECT_EQ(read("hlsv3.log"), "new");
  EXPECT_EQ(read("NF13.log"), "older device log");
}

TEST_F(Unpack, ReportsEachPackedLog) {
  const auto good = write("LOG1.log", record(0, "a"));
  const auto empty = write("LOG4.log", "");
  // A good record of 4 bytes, then a length of 9 with a tag and no payload behind it. The split
  // stops at offset 4, and the "a" from before is still written.
  const auto cut = write("LOG5.log", record(0, "a") + std::string("\x09\x00\x00", 3));
  UnpackJob job(false);
  job.UnpackLogFile(good);
  // LOG9.log was not created, so it is reported as unreadable, and the job goes on with the next
  // log.
  job.UnpackLogFile(logs / "LOG9.log");
  job.UnpackLogFile(empty);
  job.UnpackLogFile(cut);
  EXPECT_EQ(job.report(),
            "Unpacking done!\nLOG1.log: done\nLOG9.log: unreadable\nLOG4.log: empty\nLOG5.log: stopped at offset 4");
  EXPECT_EQ(read("hlsv5.log"), "a");
  EXPECT_FALSE(has("hlsv4.log"));
  EXPECT_EQ(nothingUnpackedReport(), "Unpacking done!\nNothing was unpacked.");
}

// LOG2.log and LOG12.log both end in "2.log" and would both write hlsv2.log. The second is refused
// and the first one's output stays. The same name in another folder is no collision, so the folder
// counts along with the ending.
TEST_F(Unpack, TwoPackedLogsWithOneEndingDoNotOverwriteEachOther) {
  const auto first = write("LOG2.log", record(99, "first"));
  const auto second = write("LOG12.log", record(99, "second"));
  fs::create_directories(env.root() / "other");
  const auto elsewhere = env.writeFile("other/LOG12.log", record(99, "elsewhere"));
  UnpackJob job(false);
  job.UnpackLogFile(first);
  EXPECT_EQ(job.UnpackLogFile(second).kind, UnpackOutcome::Collides);
  EXPECT_EQ(job.UnpackLogFile(elsewhere).kind, UnpackOutcome::Done);
  EXPECT_EQ(read("hlsv2.log"), "first");
  EXPECT_EQ(testsupport::TestEnvironment::readFile(env.root() / "other/hlsv2.log"), "elsewhere");
  EXPECT_NE(job.report().find("LOG12.log: not unpacked, its logs would replace those of LOG2.log"), std::string::npos);
}

// "L.lg" has four characters, fewer than the five of an ending. Taken from the full path, the
// ending would be "/L.lg" and the output would land in a folder named hlsv; taken from the file
// name it gives hlsvL.lg.
TEST_F(Unpack, AShortFileNameKeepsItsOutputsInTheFolder) {
  const auto log = write("L.lg", record(0, "s"));
  UnpackJob job(false);
  job.UnpackLogFile(log);
  EXPECT_EQ(read("hlsvL.lg"), "s");
}

TEST_F(Unpack, AnOutputThatCannotBeWrittenIsReported) {
  const auto log = write("LOG6.log", record(0, "s"));
  fs::create_directories(logs / "hlsv6.log");  // a folder where the output goes
  UnpackJob job(false);
  const auto& outcome = job.UnpackLogFile(log);
  // The outcome names the output that failed, not just the packed log, as the report line shows.
  EXPECT_EQ(outcome.kind, UnpackOutcome::WriteFailed);
  EXPECT_EQ(job.report(), "Unpacking done!\nLOG6.log: could not write hlsv6.log");
}

}  // namespace
