// Golden reports of the service log decoder, one small log per behaviour.
#include <gtest/gtest.h>

#include "DecoderTest.h"
#include "loganalyser/decoders/HLSV.h"
#include "loganalyser/records/CurrencyFormat.h"

namespace logscope::fixtures {
namespace {

class HLSVTest : public DecoderTest<HLSV> {
 protected:
  void SetUp() override {
    DecoderTest::SetUp();
    setCurrencyFormat({});
  }
};

TEST_F(HLSVTest, IdentityCommandsAndErrors) {
  golden("hlsv_v3",
         logFile("hlsv.log",
                 "10:00:00-1000 SMARTTW 3.2.1\r\n"
                 "10:00:00-1001 SMARTTW 3.2.1\r\n"  // already listed
                 "10:00:00-1002 DATE 15/12/2026\r\n"
                 "10:00:00-1003 DATE 12/2026\r\n"  // contained in the list
                 "10:00:00-1004 SN:tw00123\r\n"
                 "10:00:00-1005 MI:M7\r\n"
                 "10:00:00-1006 SMART HOPPER CYCLES = 55\r\n"
                 "10:00:00-1007 TOTAL HOPPER COINS: 12345\r\n"  // replaces the SMART HOPPER line
                 "10:00:00-1008 SMART PAYOUT CYCLES = 777\r\n"
                 "10:00:00-1008 TOTAL NOTE CYCLES: 10 20 30 40\r\n"  // seven words: the sum of four
                 "10:00:00-1009 CASHBOX 2\r\n"
                 "10:00:00-1010 CASHBOX 2\r\n"
                 "10:00:00-1011 CASHBOX 0\r\n"  // counted, never shown
                 "10:00:00-1012 CASHBOX X\r\n"  // no number: ignored
                 "10:00:00-1013 USB RESET\r\n"
                 "10:00:00-1014 False floated found in hopper\r\n"
                 "10:00:01-1100 CMD RECEIVED: C_PAY $12|1500|0#\r\n"
                 "10:00:01-1101 CMD RECEIVED: C_PAY $12|700|1#\r\n"  // a test pay-out: no amount
                 "10:00:01-1102 CMD RECEIVED: C_TOTALIZE $5|2500| 1|x#\r\n"
                 "10:00:01-1103 CMD RECEIVED: C_TOTALIZE $5|900|0#\r\n"
                 "10:00:01-1104 CMD RECEIVED: C_PAYSPECIFIC $13|500,200,100|2,0,3|0#\r\n"
                 "10:00:01-1105 CMD RECEIVED: C_GETSTATUS $1#\r\n"
                 "10:00:01-1106 CMD RESPONSE: $12|0|17|Not enough change#\r\n"
                 "10:00:01-1107 CMD RESPONSE: C_GETNETWORK|1|a|b|c|d|e|f|g|h|i|j|k|4.1.7#\r\n"
                 "10:00:01-1108 RESPONSE: $69|0|5|log path#\r\n"  // replies to the log path are no error
                 "10:00:01-1109 RESPONSE: $20|0|50|System error#\r\n"
                 "10:00:01-1110 RESPONSE: $20|0|50|System error#\r\n"
                 "10:00:01-1111 RESPONSE: $21|1|ok#\r\n"
                 "10:00:02-1200 RAISEEVENT WARNING (12-Low level coins)\r\n"
                 "10:00:02-1201 RAISEEVENT WARNING (120-A warning whose text runs past the width of the column)\r\n"
                 "10:00:02-1202 RAISEEVENT DISABLED (33,Note jam)\r\n"
                 "\r\n"
                 "10:00:02-1203 SOMETHING ELSE\r\n"));
}

TEST_F(HLSVTest, OperationTimes) {
  std::string log = "12:00:00-1 TILLWARDEN 2.0\n";
  // 25 operations of 100 ms to 2500 ms, in a mixed order; one cancelled.
  for (int i = 0; i < 25; ++i) {
    const int ms = ((i * 7) % 25 + 1) * 100, begin = 10000 * (i + 1);
    log += "12:00:" + std::to_string(10 + i) + "-" + std::to_string(begin) +
           " RAISEEVENT STATECHANGE OLD: 1 7, NEW: 7 2\n";
    log += "12:00:" + std::to_string(10 + i) + "-" + std::to_string(begin + ms) + " RAISEEVENT DISABLED (0,OK)\n";
  }
  log += "13:00:00-900000 RAISEEVENT STATECHANGE OLD: 1 7, NEW: 7 2\n";
  log += "13:00:01-901000 RAISEEVENT STATECHANGE OLD: 7 0, NEW: 0 1\n";  // cancelled: no time
  log += "13:00:02-902000 RAISEEVENT DISABLED (0,OK)\n";
  golden("hlsv_times", logFile("hlsv.log", log));
  // With 20 operations there is no trimmed mean.
  std::string twenty = "12:00:00-1 TILLWARDEN 2.0\n";
  for (int i = 0; i < 20; ++i)
    twenty += "12:00:01-" + std::to_string(1000 * i) + " RAISEEVENT STATECHANGE OLD: 1 7, NEW: 7 2\n12:00:01-" +
              std::to_string(1000 * i + 250) + " RAISEEVENT DISABLED (0,OK)\n";
  const std::string full = report(logFile("hlsv20.log", twenty), true);
  EXPECT_EQ(full.find("percentile"), std::string::npos) << full;
  EXPECT_NE(full.find("\tAverage time operacion = 0,25s (20)\n"), std::string::npos) << full;
}

TEST_F(HLSVTest, FirstFormat) {
  golden("hlsv_v1", logFile("hlsv.log",
                            "10:00:00-1000=KORVEX 1.0\n"
                            "10:00:01-1100=CMD RECEIVED: X C_PAY\n"
                            "10:00:02-1200=RAISEEVENT ERROR (5-Coin jam-Hopper 2) more\n"
                            "10:00:02-1201=RAISEEVENT WARNINGASYNC (7-x-Low coins)\n"
                            "10:00:03-1300=RAISEEVENT STATECHANGE: 7\n"
                            "10:00:05-3750=RAISEEVENT DISABLED\n"
                            "10:00:06-4000=RAISEEVENT STATECHANGE: 7\n"
                            "10:00:07-4100=RAISEEVENT STATECHANGE: 0\n"  // cancelled
                            "10:00:08-4200=RAISEEVENT DISABLED\n"));
}

// Lines are classified and read in their own case and where they stand:
// words in any case, letters beyond ASCII, lines cut short and numbers that
// end the line or the file, the "=" of the first format at the edge of the
// prefix.
TEST_F(HLSVTest, LinesReadWhereTheyStand) {
  struct Case {
    const char* label;
    std::string log;
    std::string full;
  };
  const std::string head = "HLSV Version 3\n";
  const Case cases[] = {
      {"mixed case", "10:00:00-1 Cmd Received: c_Pay $12|1500|0#\r\n",
       head + " \nComandes\n\tC_PAY               \t       1       15,00 \u20ac\n"},
      {"a letter beyond ASCII in either case",
       "10:00:00-1 cmd received: c_pay\xe9 $1|5|1#\n10:00:00-2 CMD RECEIVED: C_PAY\xc9\n",
       head + " \nComandes\n\tC_PAY\u00c9              \t       2\n"},
      {"the text keeps its case", "10:00:00-1 raiseevent Warning (12-Low Level)\n",
       head + " \nAvisos\n     1 (12-Low Level)                            \n"},
      {"a command cut short", "10:00:00-1 CMD RECEIVED: C_PAY\n10:00:00-2 CMD RECEIVED: C_PAY $12|1500",
       head + " \nComandes\n\tC_PAY               \t       2\n"},
      {"an amount that ends the file", "10:00:00-1 CMD RECEIVED: C_PAY $12|1500|0",
       head + " \nComandes\n\tC_PAY               \t       1       15,00 \u20ac\n"},
      {"failure replies cut short", "10:00:00-1 CMD RESPONSE: $12|0\n10:00:00-2 RESPONSE: $12|0|17", head + " \n"},
      {"an error text that ends the file", "10:00:00-1 CMD RESPONSE: $12|0|17|No change",
       head + " \nErrors\n     1 (17-No change)\n"},
      {"an error code with leading zeros is the same error",
       "1-1 CMD RESPONSE: $12|0|017|No change\n"
       "1-2 CMD RESPONSE: $12|0|17|Other\n1-3 CMD RESPONSE: $12|0|00|Zero\n1-4 CMD RESPONSE: $12|0|0|Again\n",
       head + " \nErrors\n     2 (17-No change)\n     2 (0-Zero)\n"},
      {"a count that ends the file", "10:00:00-1 total hopper coins: 12", head + "Total Coin cicles: 12\n \n"},
      {"a count left out", "10:00:00-1 TOTAL HOPPER COINS:\n", head + " \n"},
      {"a cash box that ends the file", "10:00:00-1 Cashbox 3",
       head + " \nErrors caixons\n     1 CashBox 3 is not detected.\n"},
      {"names kept upper-cased", "10:00:00-1 sn:ab\xe9\n10:00:00-2 Date 1/2",
       head + "Date 1/2\nTillwarden SN: AB\u00c9\n \n"},
      {"\"=\" at the 24th character", "12345678901234567890123=USB RESET\n",
       head + " \nErrors\n     1 (USB-USB Reset)\n"},
      {"\"=\" past the 24th character", "123456789012345678901234=USB RESET\n", head + " \n"},
      // Words are compared and upper-cased sixteen bytes at a time; only letters have two cases.
      {"a blank that only looks like a colon", "1-1 total hopper coins\x1a 12\n", head + "Total Note cicles: 12\n \n"},
      {"a name past sixteen bytes", "1-1 cmd received: c_`az{@[_longer\xe9x\n",
       head + " \nComandes\n\tC_`AZ{@[_LONGER\u00c9X   \t       1\n"},
      // Digits are read eight at a time; every length and what follows them must read as before.
      {"a count of eight digits", "1-1 TOTAL HOPPER COINS: 12345678\n", head + "Total Coin cicles: 12345678\n \n"},
      {"a count of nine digits", "1-1 TOTAL HOPPER COINS: 123456789\n", head + "Total Coin cicles: 123456789\n \n"},
      {"sixteen digits", "1-1 TOTAL HOPPER COINS: 0000000000001234\n", head + "Total Coin cicles: 1234\n \n"},
      {"seventeen digits", "1-1 TOTAL HOPPER COINS: 00000000000000012\n", head + "Total Coin cicles: 12\n \n"},
      {"a count past 32 bits", "1-1 TOTAL HOPPER COINS: 2147483648\n", head + " \n"},
      {"digits and a letter", "1-1 TOTAL HOPPER COINS: 1234567x9\n", head + "Total Coin cicles: 1234567\n \n"},
      {"an amount of nine digits", "1-1 CMD RECEIVED: C_PAY $12|123456789|0#\n",
       head + " \nComandes\n\tC_PAY               \t       11.234.567,89 \u20ac\n"},
      {"an amount with a sign", "1-1 CMD RECEIVED: C_PAY $12|+15|0#\n",
       head + " \nComandes\n\tC_PAY               \t       1        0,15 \u20ac\n"},
      {"ticks of nine digits",
       "1-100000000 RAISEEVENT STATECHANGE OLD: 1 7, NEW: 7 2\n1-100001500 RAISEEVENT DISABLED (0,OK)\n",
       head + " \n\tAverage time operacion = 1,50s (1)\n\tmaximum time operacion = 1,50s (1)\n"
              "\tMinimum time operacion = 1,50s (1)\n"},
  };
  for (const Case& c : cases) EXPECT_EQ(report(logFile("hlsv.log", c.log), true), c.full) << c.label;
}

// Names are counted under all their bytes however long they are: names of
// every length from 1 to 20, and beside each the names that differ from it in
// one byte, each counted apart.
TEST_F(HLSVTest, NamesCountedApartByEveryByte) {
  std::vector<std::string> names;
  for (size_t n = 1; n <= 20; ++n) {
    names.emplace_back(n, 'A');
    for (size_t i = 0; i < n; ++i) {
      names.emplace_back(n, 'A');
      names.back()[i] = 'B';
    }
  }
  std::string log, expected = "HLSV Version 3\n \nComandes\n";
  for (int round = 0; round < 2; ++round)
    for (const std::string& name : names) log += "1-1 CMD RECEIVED: " + name + " $1#\n";
  for (const std::string& name : names) expected += "\t" + name + std::string(20 - name.size(), ' ') + "\t       2\n";
  EXPECT_EQ(report(logFile("names.log", log), true), expected);
}

TEST_F(HLSVTest, CountsAndVersions) {
  std::string many;
  for (int i = 0; i < 32768; ++i) many += "1-1 USB RESET\n";
  EXPECT_NE(report(logFile("usb.log", many), true).find("\n 32767 (USB-USB Reset)\n"), std::string::npos);
  // A log without header is of the third format; a two-word DISABLED event turns it to the first.
  EXPECT_EQ(report(logFile("empty.log", ""), true), "HLSV Version 3\n \n");
  EXPECT_EQ(report((env.root() / "missing.log").string(), true), "HLSV Version 3\n \n");
  EXPECT_EQ(report(logFile("v.log", "1-1 RAISEEVENT DISABLED\n"), true), "HLSV Version 1\n \n");
}

}  // namespace
}  // namespace logscope::fixtures
