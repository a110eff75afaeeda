#pragma once
// A test of one decoder that needs nothing of the program around it: its
// logs are written into the test's own folder, its reports read in both
// modes and compared with golden files.
#include <gtest/gtest.h>

#include <string>

#include "LogFixtures.h"
#include "loganalyser/records/NumberFormat.h"
#include "testsupport/TestEnvironment.h"

namespace logscope::fixtures {

template <class Decoder>
class DecoderTest : public ::testing::Test {
 protected:
  void SetUp() override { setNumberFormat({",", ".", 3}); }
  std::string fitxer(const std::string& name, const std::string& bytes) { return env.writeFile(name, bytes).string(); }
  std::string report(const std::string& path, bool full) {
    Decoder decoder;
    return reportOf(decoder, path, full);
  }
  // `name`.full.txt and `name`.lumo.txt hold the two reports of `path`.
  void golden(const std::string& name, const std::string& path) {
    compareWithGolden(name + ".full.txt", report(path, true));
    compareWithGolden(name + ".lumo.txt", report(path, false));
  }
  testsupport::TestEnvironment env;
};

}  // namespace logscope::fixtures
