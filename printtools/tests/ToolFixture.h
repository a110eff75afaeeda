#pragma once
// A point-of-sale folder for one test of the printing tools, with LPT1
// mapped to a file, printer shares mapped to files, and file printers.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "printtools/tests/ToolFiles.h"
#include "testsupport/TestEnvironment.h"

namespace printtools::testing {

class ToolFixture : public ::testing::Test {
 public:
  ToolFixture();
  ~ToolFixture() override;

  // A file of the program folder.
  void programFile(const std::string& name, const std::string& bytes) const;
  // A BMP picture of the program folder, `width` x `height` pixels.
  void picture(const std::string& name, int width, int height) const;
  // File printers, in list order; `fonts` lines per printer when given.
  void printers(const std::vector<std::string>& devices) const;
  void printerFonts(const std::string& device, const std::string& lines) const;
  // What a file printer recorded; empty when it printed nothing.
  std::string recorded(const std::string& device) const;
  // Maps \\host\share to a file of its own and returns its path.
  std::filesystem::path share(const std::string& host, const std::string& name) const;

  // The answers to the message boxes of the programs run from the test, one
  // a line; none until a test gives some, so an unexpected box ends the
  // program (exit status 3) instead of waiting.
  void answers(const std::string& lines) const;

  std::string lpt1() const { return testsupport::TestEnvironment::readFile(lpt1_); }

  testsupport::TestEnvironment env_;
  std::filesystem::path lpt1_;
};

}  // namespace printtools::testing
