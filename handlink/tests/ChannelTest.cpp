/*
 * Exercises the serial channel against a simulated access point: byte order, a full receive ring,
 * line settings, closing under traffic and a failing receive thread. The fixture maps COM1 to the
 * simulator's device and installs its channel behind the Com_ functions, so bytes go from sendRaw
 * through the receive thread into the ring, where take collects them. The ring's limits are tested
 * without a device, and the failure test opens its own pseudo terminal so that it can close the
 * far end.
 */
#include <gtest/gtest.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <atomic>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include "handlink/core/Com.h"
#include "handlink/core/PortName.h"
#include "handlink/core/StdSerial.h"
#include "handlink/tests/SimAccessPoint.h"
#include "platform/debugout/DebugOut.h"
#include "testsupport/Eventually.h"
#include "testsupport/TestEnvironment.h"

namespace handlink {
namespace {

using testing::SimAccessPoint;
using testsupport::eventually;

// Multiples of 7 repeat every 256 bytes, so i / 256 is added to make neighbouring blocks differ:
// position 0 holds 0 and position 256 holds 1. A lost or repeated block therefore shows up in a
// comparison.
std::vector<uint8_t> pattern(size_t size) {
  std::vector<uint8_t> bytes(size);
  for (size_t i = 0; i < size; ++i) bytes[i] = static_cast<uint8_t>(i * 7 + i / 256);
  return bytes;
}

class Channel : public ::testing::Test {
 protected:
  Channel() {
    env.mapDevice("com1", ap.devicePath());
    ApSetChannel(&channel);
  }
  // Uninstalls the channel before the members are destroyed, so the Com_ functions are not left
  // with a pointer to a dead object.
  ~Channel() override { ApSetChannel(nullptr); }

  // Takes `count` bytes as they come, bounded in time.
  std::vector<uint8_t> take(size_t count) {
    // If the wait runs out, the bytes gathered so far are returned and the caller's comparison
    // fails on the shorter vector.
    std::vector<uint8_t> got;
    eventually(
        [&] {
          while (got.size() < count && Com_RxCount()) got.push_back(Com_ReadByte());
          return got.size() >= count;
        },
        10000);
    return got;
  }

  // Destruction runs in reverse order, so the channel goes first, while the simulator and the
  // device mapping it relies on still exist.
  testsupport::TestEnvironment env;
  SimAccessPoint ap;
  _CStdSerial channel;
};

TEST_F(Channel, BytesArriveInOrder) {
  ASSERT_TRUE(channel.OpenPort(1));
  ASSERT_TRUE(Com_SetLine(38400, 0, 8, 1));
  const std::vector<uint8_t> sent = pattern(3000);
  ap.sendRaw(sent);
  EXPECT_EQ(take(sent.size()), sent);
  EXPECT_EQ(Com_RxCount(), 0u);
  EXPECT_EQ(Com_ReadByte(), 0);  // an empty ring gives 0
}

TEST_F(Channel, BurstLongerThanTheRingArrivesWhole) {
  ASSERT_TRUE(channel.OpenPort(1));
  const std::vector<uint8_t> sent = pattern(20000);
  // Sending has its own thread because this one must first leave the ring undrained and then empty
  // it while the rest is still coming.
  std::thread sender([&] { ap.sendRaw(sent); });
  // The caller looks away while the ring fills up; nothing is lost.
  EXPECT_TRUE(eventually([] { return Com_RxCount() >= 9000; }));
  // Longer than the receive thread's 100 ms nap on a full ring, so the thread has time to meet the
  // full ring and wait before draining starts.
  std::this_thread::sleep_for(std::chrono::milliseconds(150));
  EXPECT_LT(Com_RxCount(), _CBufferedDevice::kRingSize);
  EXPECT_EQ(take(sent.size()), sent);
  sender.join();
}

TEST_F(Channel, WritesReachTheLine) {
  ASSERT_TRUE(channel.OpenPort(1));
  const uint8_t bytes[] = {'a', 'b', 0, 0xFF};
  // The result is the sum of the bytes written, 97 + 98 + 0 + 255 = 450. The zero in the middle
  // shows that the length, not a terminator, ends the write.
  EXPECT_EQ(Com_WriteBytes(bytes, 4), 'a' + 'b' + 0xFF);
  EXPECT_TRUE(eventually([&] { return ap.rawBytes().size() == 4; }));
  EXPECT_EQ(ap.rawBytes(), std::vector<uint8_t>(bytes, bytes + 4));
}

TEST_F(Channel, OpenTwiceKeepsTheFirst) {
  ASSERT_TRUE(channel.OpenPort(1));
  EXPECT_FALSE(channel.OpenPort(1));
  EXPECT_FALSE(channel.OpenPort(2));
  // Bytes still arriving show that the refused opens did not disturb the port already held.
  ap.sendRaw({1, 2, 3});
  EXPECT_EQ(take(3), (std::vector<uint8_t>{1, 2, 3}));
  // A second channel cannot take the port the first holds.
  _CStdSerial other;
  EXPECT_FALSE(other.OpenPort(1));
}

TEST_F(Channel, PortNumberNamesTheDevice) {
  EXPECT_EQ(ApPortName(12), "\\\\.\\COM12");
  env.mapDevice("com12", ap.devicePath());
  EXPECT_TRUE(channel.OpenPort(12));
  EXPECT_TRUE(channel.ClosePort());
  std::string error;
  // Port 3 has no mapped device, so the lookup fails and its message names the device it looked
  // for.
  EXPECT_FALSE(ApPortDevice(3, &error));
  EXPECT_NE(error.find("com3"), std::string::npos) << error;
  EXPECT_FALSE(channel.OpenPort(3));
}

TEST_F(Channel, CloseWhileTheThreadReads) {
  ASSERT_TRUE(channel.OpenPort(1));
  std::atomic<bool> stop{false};
  // Keeps the line busy until told to stop, so the close has to end the receive thread in the
  // middle of traffic.
  std::thread sender([&] {
    const std::vector<uint8_t> chunk = pattern(512);
    while (!stop && ap.sendRaw(chunk)) {
    }
  });
  EXPECT_TRUE(eventually([] { return Com_RxCount() > 5000; }));
  EXPECT_TRUE(channel.ClosePort());
  EXPECT_FALSE(channel.IsPortOpen());
  // The sender is still running here, so an empty ring also shows that nothing is being received
  // any more.
  EXPECT_EQ(Com_RxCount(), 0u);
  stop = true;
  sender.join();
  EXPECT_FALSE(channel.ClosePort());
}

TEST_F(Channel, NothingIsReceivedAfterClose) {
  ASSERT_TRUE(channel.OpenPort(1));
  ap.sendRaw({9, 9, 9});
  EXPECT_TRUE(eventually([] { return Com_RxCount() == 3; }));
  ASSERT_TRUE(channel.ClosePort());
  EXPECT_EQ(Com_RxCount(), 0u);  // the close empties the ring
  // These two bytes go to a closed port. After the reopening below, the first byte taken must be 5
  // and not 1, which proves the purge.
  ap.sendRaw({1, 2});
  std::this_thread::sleep_for(std::chrono::milliseconds(30));
  EXPECT_EQ(Com_RxCount(), 0u);
  EXPECT_EQ(Com_ReadByte(), 0);
  uint8_t byte = 7;
  EXPECT_FALSE(channel.WritePort(&byte, 1));
  // Opening again starts from a purged line.
  ASSERT_TRUE(channel.OpenPort(1));
  ap.sendRaw({5});
  EXPECT_EQ(take(1), std::vector<uint8_t>{5});
}

TEST_F(Channel, LineSettings) {
  EXPECT_FALSE(Com_SetLine(38400, 0, 8, 1));  // closed
  ASSERT_TRUE(channel.OpenPort(1));
  // Com_SetLine takes the byte size before the stop bits, whereas SetLineParams takes a stop-bit
  // code first, then the byte size and a flow mode.
  ASSERT_TRUE(Com_SetLine(38400, 0, 8, 1));
  termios t = channel.LineSettings();
  EXPECT_EQ(cfgetospeed(&t), B38400);
  EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
  EXPECT_FALSE(t.c_cflag & (PARENB | CSTOPB | CRTSCTS));
  EXPECT_FALSE(t.c_lflag & (ICANON | ECHO));

  ASSERT_TRUE(Com_SetLine(9600, 3, 7, 2));  // mark parity, one and a half stop bits
  t = channel.LineSettings();
  EXPECT_EQ(cfgetospeed(&t), B9600);
  // With CMSPAR set, PARODD selects mark parity and its absence space parity, which is all that
  // separates this check from the one for space below.
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), static_cast<tcflag_t>(PARENB | PARODD | CMSPAR));
  EXPECT_TRUE(t.c_cflag & CSTOPB);
  ASSERT_TRUE(Com_SetLine(9600, 4, 8, 3));  // space parity, two stop bits
  t = channel.LineSettings();
  EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), static_cast<tcflag_t>(PARENB | CMSPAR));

  // Refused settings change nothing.
  EXPECT_FALSE(channel.SetLineParams(38400, 0, 0, 8, 4));
  // Each refused call spoils one argument and keeps the others valid, so every check is tested by
  // itself; the speed must still be the earlier 9600.
  EXPECT_FALSE(channel.SetLineParams(12345, 0, 0, 8, 0));
  EXPECT_FALSE(channel.SetLineParams(38400, 5, 0, 8, 0));
  EXPECT_FALSE(channel.SetLineParams(38400, 0, 0, 9, 0));
  EXPECT_EQ(cfgetospeed(&channel.LineSettings()), B9600);
}

// Needs no mapped device, since the ring-only mode opens without one. The ring accepts 9999 bytes
// and refuses 10000; after 9000 are taken, 999 old bytes stand before the 5000 new ones, hence the
// offset in the comparison.
TEST(RingOnly, RingLimitsAndWrapAround) {
  _CStdSerial ring;
  ring.SetRingOnly(true);
  ASSERT_TRUE(ring.OpenPort(1));
  EXPECT_FALSE(ring.PutRx(pattern(10000).data(), 10000));
  ASSERT_TRUE(ring.PutRx(pattern(9999).data(), 9999));
  EXPECT_FALSE(ring.PutRx(pattern(1).data(), 1));
  std::vector<uint8_t> front(9000);
  for (auto& b : front) ASSERT_TRUE(ring.TakeRxByte(&b));
  // A block whose end passes the last position continues at the start.
  const std::vector<uint8_t> block = pattern(5000);
  ASSERT_TRUE(ring.PutRx(block.data(), block.size()));
  std::vector<uint8_t> rest(999 + 5000);
  for (auto& b : rest) ASSERT_TRUE(ring.TakeRxByte(&b));
  EXPECT_TRUE(std::equal(block.begin(), block.end(), rest.begin() + 999));
  uint8_t none;
  EXPECT_FALSE(ring.TakeRxByte(&none));
  EXPECT_TRUE(ring.ClosePort());
}

TEST(FailedThread, ChannelReportsFailureAndRecoversOnReopen) {
  testsupport::TestEnvironment env;
  int master = -1;
  int slave = -1;
  char name[256] = {};
  ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
  // Only the name is needed, because the channel opens the slave side itself; the master stays
  // open until the test hangs up.
  close(slave);
  env.mapDevice("com1", name);
  std::vector<std::string> lines;
  std::mutex linesMutex;
  // The failure line is reported from the receive thread, so the sink and the checks below share a
  // mutex.
  platform::debugout::setSink([&](std::string_view line) {
    std::lock_guard lock(linesMutex);
    lines.emplace_back(line);
  });

  _CStdSerial channel;
  ApSetChannel(&channel);
  ASSERT_TRUE(channel.OpenPort(1));
  close(master);  // the line's other end is gone
  EXPECT_TRUE(eventually([&] { return channel.HasFailed(); }));
  EXPECT_FALSE(Com_SetLine(38400, 0, 8, 1));
  uint8_t byte = 1;
  EXPECT_FALSE(channel.WritePort(&byte, 1));
  {
    std::lock_guard lock(linesMutex);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("Errore Thr_SerialRx"), std::string::npos);
  }
  // A failed channel still counts as open: closing it succeeds and clears the failure mark.
  EXPECT_TRUE(channel.ClosePort());
  EXPECT_FALSE(channel.HasFailed());
  ApSetChannel(nullptr);
  // The sink refers to local variables of this test and must be removed before they go out of
  // scope.
  platform::debugout::setSink({});
}

}  // namespace
}  // namespace handlink
