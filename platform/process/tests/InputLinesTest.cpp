#include <gtest/gtest.h>
#include <unistd.h>

#include <QCoreApplication>

#include <string>
#include <vector>

#include "platform/process/InputLines.h"
#include "testsupport/Eventually.h"

using platform::process::InputLines;

// A console fed through a pipe: commands split across writes, CR LF ends, and
// a last command without its line end before the input closes.
TEST(InputLines, LinesAcrossReadsWithTheirEndsTaken) {
  int pipeEnds[2];
  ASSERT_EQ(::pipe(pipeEnds), 0);
  std::vector<std::string> lines;
  InputLines input(pipeEnds[0], [&](const std::string& line) { lines.push_back(line); });
  const auto send = [&](const std::string& text) {
    ASSERT_EQ(::write(pipeEnds[1], text.data(), text.size()), static_cast<ssize_t>(text.size()));
  };
  const auto linesReach = [&](std::size_t count) {
    return testsupport::eventually([&] {
      QCoreApplication::processEvents();
      return lines.size() >= count;
    });
  };

  send("Charge 12");
  send(",50\r\nwait 10\n\n");
  ASSERT_TRUE(linesReach(3));
  send("quit");
  ::close(pipeEnds[1]);
  ASSERT_TRUE(linesReach(4));
  EXPECT_EQ(lines, (std::vector<std::string>{"Charge 12,50", "wait 10", "", "quit"}));
  ::close(pipeEnds[0]);
}
