/*
 * Checks two ways of playing a full disk. The first test writes in process to a device and a
 * stream of fixed capacity and compares the results with a table. The second runs a child program
 * under a file size limit and checks its printed line and the size of its file.
 */
#include "testsupport/FailingFile.h"

#include <gtest/gtest.h>

#include <QProcess>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "testsupport/TestEnvironment.h"

using testsupport::FailingDevice;
using testsupport::FailingStream;

TEST(FailingFile, ADeviceTakesItsCapacityAndThenRefuses) {
  struct Case {
    const char* name;
    qint64 capacity;
    std::vector<std::string> writes;
    std::vector<qint64> results;
    QByteArray kept;
  } const cases[] = {
      {"room for all", 10, {"abc", "def"}, {3, 3}, "abcdef"},
      {"the write that crosses is cut short", 5, {"abc", "def", "g"}, {3, 2, -1}, "abcde"},
      {"full exactly, then refused", 3, {"abc", "d"}, {3, -1}, "abc"},
      {"no room at all", 0, {"a"}, {-1}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // With capacity 5, "abc" takes 3 and leaves 2, so "def" returns 2 and "g" returns -1.
    FailingDevice device(c.capacity);
    ASSERT_TRUE(device.open(QIODevice::WriteOnly));
    for (size_t i = 0; i < c.writes.size(); ++i)
      EXPECT_EQ(device.write(c.writes[i].data(), qint64(c.writes[i].size())), c.results[i]) << "write " << i;
    EXPECT_EQ(device.data(), c.kept);
    if (c.results.back() < 0) {
      EXPECT_EQ(device.errorString(), QString::fromLocal8Bit(std::strerror(ENOSPC)));
    }
  }

  FailingStream stream(4);
  stream << "ab" << std::flush;
  EXPECT_TRUE(stream.good());
  // Only "cd" still fits after "ab"; the refused rest turns the stream bad.
  stream << "cdef";
  EXPECT_TRUE(stream.bad());
  EXPECT_EQ(stream.data(), "abcd");
}

// The child's files stop growing at the limit; the write after it fails with
// EFBIG, which programs report as a full disk.
TEST(FailingFile, AChildProgramsWritesFailPastTheLimit) {
  struct Case {
    long limit;
    long bytes;
    // Bytes written, errno and run-time error number. The child writes blocks of 1000, so limit
    // 2500 gives 1000, 1000 and a short 500 before the failing write, while 3000 is reached by
    // three full blocks.
    std::string out;
  } const cases[] = {
      {10000, 5000, "5000 0 0\n"},
      {2500, 5000, "2500 " + std::to_string(EFBIG) + " 61\n"},
      {3000, 5000, "3000 " + std::to_string(EFBIG) + " 61\n"},
  };
  testsupport::TestEnvironment world;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.limit);
    const auto file = world.root() / "out.bin";
    QProcess child;
    testsupport::limitFileSize(child, c.limit);
    child.start(qEnvironmentVariable("TW_BIN_DIR") + "/write_file",
                {QString::fromStdString(file.string()), QString::number(c.bytes)});
    ASSERT_TRUE(child.waitForFinished(30000));
    EXPECT_EQ(child.exitStatus(), QProcess::NormalExit);
    // The child exits with 0 after a failed write too; 2 means wrong arguments or a file it
    // couldn't open.
    EXPECT_EQ(child.exitCode(), 0);
    EXPECT_EQ(child.readAllStandardOutput().toStdString(), c.out);
    EXPECT_EQ(long(std::filesystem::file_size(file)), std::min(c.limit, c.bytes));
  }
}
