#pragma once
// Golden-file tests: an output compared with an expected file checked in
// beside the test. A mismatch names the file and the first line that
// differs, with both versions of it (a carriage return, a tab and other
// control bytes shown as \r, \t, \xNN, so that line ends and blanks can be
// seen), or the line where one of the two ends first.
//
// TW_UPDATE_GOLDEN=1 in the environment writes the output into the file
// instead (creating it and its folder), and the comparison passes: run the
// tests once with it after an intended change, then read the diff.
//
//   EXPECT_TRUE(testsupport::matchesGoldenFile(kGoldenDir / "report.txt", report));
#include <gtest/gtest.h>

#include <filesystem>
#include <string_view>

namespace testsupport {

::testing::AssertionResult matchesGoldenFile(const std::filesystem::path& expectedFile, std::string_view actual);

}  // namespace testsupport
