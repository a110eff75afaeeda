// A packed log from the controller board, unpacked by Torvane into device
// logs beside it, each of which the analyser reads into the report its own
// tests expect of that log. data/LOG12.log holds the service log's lines and
// a coin recycler's records, interleaved as the board writes them, with an
// empty record between two of them.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "ctrlmanager/core/UnpackJob.h"
#include "loganalyser/analyser/AnalysisHost.h"
#include "loganalyser/analyser/ReportList.h"
#include "loganalyser/decoders/DecoderChoice.h"
#include "loganalyser/records/NumberFormat.h"
#include "testsupport/GoldenFile.h"
#include "testsupport/TestEnvironment.h"

namespace fs = std::filesystem;

namespace {

const fs::path kData = CROSSTESTS_DATA_DIR;
const fs::path kAnalyserGolden = LOGSCOPE_GOLDEN_DIR;

std::string reportOf(const fs::path& log, logscope::DecoderKind kind, bool full) {
  logscope::SilentHost host;
  const std::unique_ptr<logscope::IAnalizer> decoder = logscope::createDecoder(kind, host);
  if (!decoder) return "(no decoder)";
  decoder->ParsejaFitxer(log.string());
  logscope::MemoryReport list;
  if (full)
    decoder->PosParseja(list);
  else
    decoder->PosParsejaLumo(list);
  std::string text;
  for (const std::string& line : list.lines) text += line + "\n";
  return text;
}

TEST(BoardLog, EachDeviceLogTorvaneUnpacksGivesTheAnalysersReport) {
  logscope::setNumberFormat({",", ".", 3});
  const testsupport::TestEnvironment world;
  const fs::path packed = world.root() / "LOG12.log";
  fs::copy_file(kData / "LOG12.log", packed);

  ctrlmanager::UnpackJob job(true);
  const ctrlmanager::UnpackOutcome& outcome = job.UnpackLogFile(packed);
  ASSERT_EQ(outcome.kind, ctrlmanager::UnpackOutcome::Done) << outcome.detail;

  const struct {
    const char* log;
    logscope::DecoderKind kind;
    const char* golden;
  } cases[] = {
      {"hlsv2.log", logscope::DecoderKind::HLSV, "hlsv_times"},
      {"Hopper2.log", logscope::DecoderKind::SmartHopper, "hopper_events"},
  };
  EXPECT_EQ(outcome.written.size(), std::size(cases));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.log);
    EXPECT_NE(std::find(outcome.written.begin(), outcome.written.end(), c.log), outcome.written.end());
    const fs::path log = world.root() / c.log;
    EXPECT_EQ(logscope::chooseDecoder(log.string()).kind, c.kind) << "the analyser picks its decoder by the name";
    EXPECT_TRUE(testsupport::matchesGoldenFile(kAnalyserGolden / (std::string(c.golden) + ".full.txt"),
                                               reportOf(log, c.kind, true)));
    EXPECT_TRUE(testsupport::matchesGoldenFile(kAnalyserGolden / (std::string(c.golden) + ".lumo.txt"),
                                               reportOf(log, c.kind, false)));
  }
}

}  // namespace
