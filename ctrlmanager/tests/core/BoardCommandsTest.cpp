// The board commands' frames and the reading of the board's replies.
#include <gtest/gtest.h>

#include "ctrlmanager/core/BoardCommands.h"

using namespace ctrlmanager;

namespace {

// Checks the functions that turn the window's values into command frames and the board's split
// replies back into values. No window or connection is involved: each test passes plain values and
// compares the exact text or fields. A frame starts with "$" and its code, separates fields with
// "|" and ends with "#". Several builders and checks return an optional, where an empty result
// means that nothing is to be sent or that no problem was found.
TEST(BoardCommands, ClockFrameAndLabelArePadded) {
  const platform::clock::LocalDateTime clock{2024, 3, 15, 9, 5, 7};
  EXPECT_EQ(clockFrame(clock), "$81|2024|03|15|09|05|07#");
  EXPECT_EQ(clockLabel(clock, "/", ":"), "15/03/2024 09:05:07");
  EXPECT_EQ(clockLabel({2026, 12, 31, 23, 59, 58}, "-", "."), "31-12-2026 23.59.58");
}

// A board is new when its major part is above 1 or its minor part is at least 68, whatever the
// major part: 0.99 is new and 1.67 is not. The minor part is read as a whole number, so 1.5 gives
// 5 and not 50. Text after a second point is ignored, and a minor part that is no number counts as
// 0.
TEST(BoardCommands, FirmwareVersionsThatMakeANewBoard) {
  struct Case {
    const char* version;
    bool newBoard;
    double minor;
  };
  const Case cases[] = {
      {"1.68", true, 68}, {"1.70", true, 70},  {"2.0", true, 0},     {"10.1", true, 1},
      {"0.99", true, 99}, {"1.67", false, 67}, {"1.5", false, 5},    {"0.5", false, 5},
      {"2", true, 42},    {"1", false, 42},    {"1.68.3", true, 68}, {"1.x", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.version);
    double minor = 42;  // a version without a minor part keeps the old value
    EXPECT_EQ(judgeNewBoard(c.version, minor), c.newBoard);
    EXPECT_EQ(minor, c.minor);
  }
}

TEST(BoardCommands, NetworkReplyWithAndWithoutFirmwareVersion) {
  // Thirteen fields: the code, the result flag and eleven parameters, from the host name at index
  // 2 to Mac at index 12. A firmware version, if sent, follows at index 13.
  std::vector<std::string> fields{"82",      "1",       "BOARD", "0",    "10.0.0.2", "10.0.0.1", "255.0.0.0",
                                  "1.1.1.1", "8.8.8.8", "8001",  "8002", "1234567",  "99999999"};
  auto reply = readNetworkReply(fields);
  EXPECT_EQ(reply.params.HostName, "BOARD");
  EXPECT_EQ(reply.params.Dns2, "8.8.8.8");
  EXPECT_EQ(reply.params.Seed, "1234567");
  EXPECT_EQ(reply.params.Mac, "99999999");
  EXPECT_FALSE(reply.firmwareVersion);
  fields.push_back("1.70");
  fields.push_back("3");
  EXPECT_EQ(readNetworkReply(fields).firmwareVersion, "1.70");
  // A short or failed reply leaves the rest empty.
  reply = readNetworkReply({"82", "0", "5"});
  EXPECT_EQ(reply.params.HostName, "5");
  EXPECT_EQ(reply.params.Mac, "");
}

// The values fill the struct by position, so their order must follow its members. They pass every
// check, which lets each case below spoil a single one.
NetworkParams goodParams() {
  return {"BOARD",   "0",    "10.0.0.2", "10.0.0.1", "255.255.255.0", "1.1.1.1",
          "8.8.8.8", "8001", "8002",     "1234567",  "4711"};
}

TEST(BoardCommands, NetworkParamsAreCheckedBeforeTheyAreSent) {
  struct Case {
    // A plain function pointer is enough because the lambdas capture nothing.
    void (*edit)(NetworkParams&);
    const char* problem;  // nullptr: accepted
  };
  const Case cases[] = {
      {[](NetworkParams&) {}, nullptr},
      {[](NetworkParams& p) { p.HostName = "A|B"; }, "Host name: \"|\" and \"#\" are not allowed."},
      {[](NetworkParams& p) { p.Dhcp = "#"; }, "DHCP Enable: \"|\" and \"#\" are not allowed."},
      {[](NetworkParams& p) { p.Ip = "10.0.0"; },
       "IP Address: an address is four numbers from 0 to 255 joined by points."},
      {[](NetworkParams& p) { p.Gateway = "10.0.0.256"; },
       "Gateway: an address is four numbers from 0 to 255 joined by points."},
      {[](NetworkParams& p) { p.Mask = "a.b.c.d"; },
       "Network Mask: an address is four numbers from 0 to 255 joined by points."},
      {[](NetworkParams& p) { p.Dns2 = ""; }, "DNS 2: an address is four numbers from 0 to 255 joined by points."},
      {[](NetworkParams& p) { p.MasterPort = "0"; }, "Master port: a port is a number from 1 to 65535."},
      {[](NetworkParams& p) { p.OfficePort = "65536"; }, "Office Port: a port is a number from 1 to 65535."},
      {[](NetworkParams& p) { p.OfficePort = "8001"; },
       "Office Port: the office port must differ from the master port."},
      {[](NetworkParams& p) { p.Seed = "12"; }, "Seed: a seed is a number from 99999 to 9999999."},
      {[](NetworkParams& p) { p.Seed = "x"; }, "Seed: a seed is a number from 99999 to 9999999."},
  };
  for (const auto& c : cases) {
    // A fresh copy for each case keeps one edit from leaking into the next.
    NetworkParams params = goodParams();
    c.edit(params);
    const auto problem = checkNetworkParams(params);
    if (c.problem)
      EXPECT_EQ(problem, c.problem);
    else
      EXPECT_FALSE(problem) << *problem;
  }
}

// The stored text 99999999 stands for "not set" and is replaced by the second argument, here 123.
// Other numbers are kept, with a fraction rounded (4711.5 gives 4712), and empty text counts as 0.
// A number as large as 99999999999 yields no identifier at all.
TEST(BoardCommands, SetNetworkFrameCarriesTheIdentifier) {
  EXPECT_EQ(networkIdentifier("99999999", 123), 123);
  EXPECT_EQ(networkIdentifier("4711", 123), 4711);
  EXPECT_EQ(networkIdentifier("4711.5", 123), 4712);
  EXPECT_EQ(networkIdentifier("", 123), 0);
  EXPECT_FALSE(networkIdentifier("99999999999", 123));
  EXPECT_EQ(setNetworkFrame(goodParams(), 4711),
            "$83|BOARD|0|10.0.0.2|10.0.0.1|255.255.255.0|1.1.1.1|8.8.8.8|8001|8002|1234567|4711#");
}

TEST(BoardCommands, ResetAndFirmwareFrames) {
  // With nothing selected there is no frame to send, instead of one carrying 0.
  EXPECT_FALSE(resetFrame(0));
  EXPECT_EQ(resetFrame(kResetLogFiles | kResetConfiguration | kResetNetwork), "$85|7#");
  EXPECT_EQ(startUpFrame(), "$39|0#");
  EXPECT_EQ(checkFirmwareFrame("/fw/NV0200.bv1"), "$55|/fw/NV0200.bv1#");
  // A "|" in the path would split it into two fields, so no frame is built.
  EXPECT_FALSE(checkFirmwareFrame("/fw/a|b.bv1"));
  EXPECT_EQ(updateFirmwareFrame("/fw/x.bin", 4), "$56|/fw/x.bin|4#");
  // The position is an optional last argument and adds a field only when given; AllModules is sent
  // as 255.
  EXPECT_EQ(updateFirmwareFrame("/fw/x.bv1", 2, AllModules), "$56|/fw/x.bv1|2|255#");
  // Going through kinds 0 to 7 also pins down those that must not ask for a position.
  for (int kind = 0; kind < 8; ++kind) EXPECT_EQ(takesModulePosition(kind), kind == 2 || kind == 5 || kind == 6);
}

TEST(BoardCommands, LogFileNames) {
  EXPECT_EQ(logFileNames({"84", "1", "LOG2.log,LOG1.log"}), (std::vector<std::string>{"LOG2.log", "LOG1.log"}));
  // An empty field gives an empty list, not a list with one empty name, and a missing field is
  // treated alike.
  EXPECT_TRUE(logFileNames({"84", "1", ""}).empty());
  EXPECT_TRUE(logFileNames({"84", "1"}).empty());
}

}  // namespace
