#pragma once
// A test of one decoder that needs nothing of the program around it: its
// logs are written into the test's own folder, its reports read in both
// modes and compared with golden files.
#include <gtest/gtest.h>

#include <string>

#include "LogFixtures.h"
#include "loganalyser/records/NumberFormat.h"
#include "testsupport/TestEnvironment.h"

namespace logscope::proves {

template <class Decoder>
class ProvaDecoder : public ::testing::Test {
 protected:
  void SetUp() override { FixaFormatNumeric({",", ".", 3}); }
  std::string fitxer(const std::string& name, const std::string& bytes) { return env.writeFile(name, bytes).string(); }
  std::string informe(const std::string& path, bool complet) {
    Decoder decoder;
    return Informe(decoder, path, complet);
  }
  // `name`.full.txt and `name`.lumo.txt hold the two reports of `path`.
  void golden(const std::string& name, const std::string& path) {
    ComparaAmbGolden(name + ".full.txt", informe(path, true));
    ComparaAmbGolden(name + ".lumo.txt", informe(path, false));
  }
  testsupport::TestEnvironment env;
};

}  // namespace logscope::proves
