// The file wrapper and the sleep: what each refuses, with the code it keeps,
// and the seek that reads and writes share.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "handlink/core/OverlappedFile.h"
#include "handlink/core/SysWrappers.h"
#include "testsupport/TestEnvironment.h"

namespace handlink {
namespace {

using File = _COverlappedFile;

TEST(OverlappedFile, RefusalsKeepTheirCodes) {
  testsupport::TestEnvironment env;
  const std::string data = env.writeFile("data.bin", "abcdef").string();
  const std::string missing = (env.root() / "none.bin").string();
  struct Case {
    const char* what;
    std::function<bool(File&)> call;  // on a closed wrapper
    int16_t code;
  };
  // Where a refusal needs an open file, the call opens it first, and && passes on to the step
  // under test. If the open itself failed, the result would be false as well, so the code has to
  // be compared too.
  const Case cases[] = {
      {"write of length 0", [&](File& f) { return f.FileOpen(data.c_str(), 0) && f.FileWrite("x", 0); },
       File::kZeroLength},
      {"close when not open", [](File& f) { return f.FileClose(); }, File::kNotOpen},
      {"open of a missing file", [&](File& f) { return f.FileOpen(missing.c_str(), File::kShareRead); },
       File::kNotFound},
      {"seek when not open", [](File& f) { return f.FileSeek(0, File::kFromBegin); }, File::kNotOpen},
      {"seek before the start",
       [&](File& f) { return f.FileOpen(data.c_str(), 0) && f.FileSeek(-1, File::kFromBegin); }, File::kMoveFailed},
      {"seek by an unknown method", [&](File& f) { return f.FileOpen(data.c_str(), 0) && f.FileSeek(0, 3); },
       File::kMoveFailed},
  };
  for (const Case& c : cases) {
    // A new wrapper for each case starts closed and cannot carry over the code of the case before.
    File file;
    EXPECT_FALSE(c.call(file)) << c.what;
    EXPECT_EQ(file.LastError(), c.code) << c.what;
  }

  // The sleep reports through a global, so it is cleared first to show that the refusal set it.
  Sys_LastError = 0;
  EXPECT_FALSE(Sys_Sleep(-2));
  EXPECT_EQ(Sys_LastError.load(), kSysBadTime);
}

TEST(OverlappedFile, SeekMovesReadingAndWriting) {
  testsupport::TestEnvironment env;
  const std::string path = env.writeFile("data.bin", "abcdef").string();
  File file;
  ASSERT_TRUE(file.FileOpen(path.c_str(), 0));
  // The count goes in as the room and comes back as the bytes read. With room for 16 and a file of
  // 6, each read runs to the end of the file.
  const auto readAll = [&] {
    char buffer[16];
    size_t count = sizeof buffer;
    EXPECT_TRUE(file.FileRead(buffer, &count));
    return std::string(buffer, count);
  };
  struct Case {
    int32_t distance;
    uint32_t method;
    const char* rest;
  };
  // The order matters: the third case counts from where the second one's read stopped, 6 - 3 = 3,
  // which leaves "def".
  const Case cases[] = {
      {2, File::kFromBegin, "cdef"},
      {-2, File::kFromEnd, "ef"},
      {-3, File::kFromCurrent, "def"},
      {9, File::kFromBegin, ""},  // past the end: nothing to read yet
  };
  for (const Case& c : cases) {
    ASSERT_TRUE(file.FileSeek(c.distance, c.method)) << c.distance;
    EXPECT_EQ(readAll(), c.rest) << c.distance;
  }
  // The last case left the position beyond the end, so without this seek the two bytes would not
  // replace "bc".
  ASSERT_TRUE(file.FileSeek(1, File::kFromBegin));
  ASSERT_TRUE(file.FileWrite("XY", 2));
  // Closed before the check, so that the file is read back by its path with the write finished.
  ASSERT_TRUE(file.FileClose());
  EXPECT_EQ(testsupport::TestEnvironment::readFile(path), "aXYdef");
}

}  // namespace
}  // namespace handlink
