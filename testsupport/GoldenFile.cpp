/*
 * Decides whether a text equals a file byte for byte, or replaces the file with the text when the
 * environment asks for it. Whole strings are compared first, so the line-by-line walk runs just
 * for a mismatch, to find what to report. That walk keeps one offset into each text and moves both
 * on a line at a time. Reading and writing are binary, so a carriage return counts as a
 * difference.
 */
#include "testsupport/GoldenFile.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>

namespace testsupport {
namespace {

bool updating() {
  // Read anew at each comparison. A value other than exactly "1", such as "0" or "true", still
  // compares.
  const char* update = std::getenv("TW_UPDATE_GOLDEN");
  return update != nullptr && std::string_view(update) == "1";
}

std::string visible(std::string_view line) {
  std::string out;
  // Unsigned, so bytes from 0x80 up do not turn negative and pass the test for control bytes;
  // UTF-8 text goes through unchanged.
  for (unsigned char c : line) {
    if (c == '\r') {
      out += "\\r";
    } else if (c == '\t') {
      out += "\\t";
    } else if (c < 0x20 || c == 0x7F) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "\\x%02X", c);
      out += hex;
    } else {
      out += char(c);
    }
  }
  return out;
}

// The line that starts at `at` (without its line feed) and where the next one starts.
std::string_view lineAt(std::string_view text, size_t at, size_t& next) {
  const size_t end = text.find('\n', at);
  // For "ab\ncd", `at` 0 gives "ab" and next 3; `at` 3 gives "cd" and next 5, the size of the
  // text.
  next = end == std::string_view::npos ? text.size() : end + 1;
  return text.substr(at, (end == std::string_view::npos ? text.size() : end) - at);
}

}  // namespace

::testing::AssertionResult matchesGoldenFile(const std::filesystem::path& expectedFile, std::string_view actual) {
  if (updating()) {
    std::error_code ec;
    std::filesystem::create_directories(expectedFile.parent_path(), ec);
    std::ofstream out(expectedFile, std::ios::binary | std::ios::trunc);
    out.write(actual.data(), std::streamsize(actual.size()));
    // Closed before the test below, so that a failure in flushing the last bytes shows in the
    // stream's state.
    out.close();
    if (!out) return ::testing::AssertionFailure() << "cannot write the golden file " << expectedFile.string();
    return ::testing::AssertionSuccess() << "rewrote " << expectedFile.string();
  }
  std::ifstream in(expectedFile, std::ios::binary);
  if (!in)
    return ::testing::AssertionFailure() << "missing golden file " << expectedFile.string()
                                         << " (TW_UPDATE_GOLDEN=1 writes it)";
  std::stringstream buffer;
  buffer << in.rdbuf();
  const std::string expected = buffer.str();
  if (expected == actual) return ::testing::AssertionSuccess();

  size_t e = 0, a = 0;
  // Needs no end condition: the texts are known to differ, so some line differs or one text ends
  // first.
  for (int number = 1;; ++number) {
    const bool expectedEnded = e == expected.size(), actualEnded = a == actual.size();
    size_t eNext = e, aNext = a;
    const auto expectedLine = lineAt(expected, e, eNext);
    const auto actualLine = lineAt(actual, a, aNext);
    // A last line with its line feed and one without differ too.
    const bool sameEnd = (eNext > e && expected[eNext - 1] == '\n') == (aNext > a && actual[aNext - 1] == '\n');
    if (expectedEnded || actualEnded || expectedLine != actualLine || !sameEnd) {
      auto failure = ::testing::AssertionFailure()
                     << "output differs from " << expectedFile.string() << " at line " << number << "\n";
      if (expectedEnded)
        failure << "  expected: (end of file)\n";
      else
        failure << "  expected: \"" << visible(expectedLine) << "\""
                << (sameEnd || actualEnded ? "" : " (line feed differs)") << "\n";
      if (actualEnded)
        failure << "  actual:   (end of output)\n";
      else
        failure << "  actual:   \"" << visible(actualLine) << "\"\n";
      return failure << "(TW_UPDATE_GOLDEN=1 rewrites the file)";
    }
    e = eNext;
    a = aNext;
  }
}

}  // namespace testsupport
