#pragma once
// A test of one decoder: its logs are written into the test's own folder, its
// reports read in both modes and compared with golden files. A decoder that
// speaks to the program around it gets a recording host.
#include <gtest/gtest.h>

#include <string>
#include <type_traits>

#include "LogFixtures.h"
#include "loganalyser/records/NumberFormat.h"
#include "testsupport/TestEnvironment.h"

namespace logscope::fixtures {

template <class Decoder>
class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { setNumberFormat({",", ".", 3}); }
  std::string logFile(const std::string& name, const std::string& bytes) { return env.writeFile(name, bytes).string(); }
  std::string report(const std::string& path, bool full) {
    if constexpr (std::is_constructible_v<Decoder, AnalysisHost&>) {
      Decoder decoder(host);
      return reportOf(decoder, path, full);
    } else {
      Decoder decoder;
      return reportOf(decoder, path, full);
    }
  }
  // `name`.full.txt and `name`.lumo.txt hold the two reports of `path`.
  void golden(const std::string& name, const std::string& path) {
    compareWithGolden(name + ".full.txt", report(path, true));
    compareWithGolden(name + ".lumo.txt", report(path, false));
  }
  testsupport::TestEnvironment env;
  RecordingHost host;
};

}  // namespace logscope::fixtures
