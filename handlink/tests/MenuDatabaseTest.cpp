/*
 * Loads small menu texts and compares the resulting table records byte for byte. ApLoadMenuText
 * splits the text at ";" into records, picks a table by the leading letter and stores fixed-size
 * binary records in the one menu that ApMenu() returns. Each load starts from empty tables, so a
 * test can load several texts in turn, but it must check a result before the next load. The
 * helpers build the expected bytes from zeros, so a comparison also proves that bytes no field
 * names are 0.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "handlink/core/MenuDatabase.h"
#include "testsupport/TestEnvironment.h"

namespace handlink {
namespace {

// Copies exactly recordSize bytes, the fixed length of that table's records, so that whole records
// can be compared.
std::vector<uint8_t> record(size_t table, size_t index) {
  const uint8_t* r = ApMenu().Record(table, index);
  return std::vector<uint8_t>(r, r + ApLayoutOf(table).recordSize);
}

// A record's bytes: identifier, type, then the given bytes at their offsets.
std::vector<uint8_t> expected(size_t table, uint16_t identifier,
                              const std::vector<std::pair<size_t, std::vector<uint8_t>>>& parts) {
  // Starts all zero, then lays the parts over it. The copy has no bounds check: offset plus part
  // size must stay within recordSize.
  std::vector<uint8_t> bytes(ApLayoutOf(table).recordSize, 0);
  bytes[0] = static_cast<uint8_t>(identifier);
  bytes[1] = static_cast<uint8_t>(identifier >> 8);
  bytes[2] = ApLayoutOf(table).type;
  for (const auto& [offset, part] : parts) std::copy(part.begin(), part.end(), bytes.begin() + offset);
  return bytes;
}

// Cuts or pads the text to exactly size bytes. A text that fills the field leaves no room for a
// terminator. Tables E, R and H pad with spaces, the others with zeros.
std::vector<uint8_t> chars(const std::string& text, size_t size, char pad = 0) {
  std::vector<uint8_t> bytes(size, static_cast<uint8_t>(pad));
  std::copy(text.begin(), text.begin() + std::min(text.size(), size), bytes.begin());
  return bytes;
}

// Low byte first: 350 is 0x15E and gives 5E 01 00 00.
std::vector<uint8_t> le32(uint32_t v) {
  return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8), static_cast<uint8_t>(v >> 16),
          static_cast<uint8_t>(v >> 24)};
}

std::vector<uint8_t> le16(uint16_t v) { return {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)}; }

TEST(MenuLoader, DepartmentsAndLimits) {
  ASSERT_TRUE(ApLoadMenuText("D1|Bar;D2|Tea;:"));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 2);
  EXPECT_EQ(ApMenu().totalRecords, 2);
  EXPECT_EQ(record(kApDepartments, 0), expected(kApDepartments, 1, {{3, chars("Bar", 20)}}));
  EXPECT_EQ(record(kApDepartments, 1), expected(kApDepartments, 2, {{3, chars("Tea", 20)}}));

  // D stops at 99 and C at 999, and I3001 is refused. P5 is dropped because of its field 100 after
  // the name, while P6 with 99 stays. That leaves D99, C999 and P6, three records.
  ASSERT_TRUE(ApLoadMenuText("D100|X;D99|Y;C1000|Z;C999|W;I3001|A|1|C1;P5|B|100|1;P6|C|99|1;:"));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 1);
  EXPECT_EQ(record(kApDepartments, 0), expected(kApDepartments, 99, {{3, chars("Y", 20)}}));
  EXPECT_EQ(ApMenu().counts[kApCondiments], 1);
  EXPECT_EQ(ApMenu().counts[kApItems], 1);
  EXPECT_EQ(record(kApItems, 0)[0], 6);
  EXPECT_EQ(ApMenu().totalRecords, 3);
  // A text longer than its field is cut.
  ASSERT_TRUE(ApLoadMenuText("K3|A name far longer than twenty;:"));
  EXPECT_EQ(record(kApCooking, 0), expected(kApCooking, 3, {{3, chars("A name far longer th", 20)}}));
}

TEST(MenuLoader, RecordLayouts) {
  // A comma in an amount is simply dropped: "3,50" gives 350 but "3,5" gives 35. M's "5" without a
  // comma gives 500.
  ASSERT_TRUE(
      ApLoadMenuText("C1|Salsa|3,50|2;C2|Mayo|3,5|0;M4|Extra|5|2;O7|Anna|1234|1|0|1|0|0|1;t3|Visa|12,34|2;"
                     "U2|Factura|1|2|3|4|F|0;G1|Guest|2,50|3;E9|5|Text|1,00|2;R1|X|300|70000|Name;H2|Head|7|9;:"));
  EXPECT_EQ(record(kApCondiments, 0),
            expected(kApCondiments, 1, {{3, chars("Salsa", 20)}, {23, le32(350)}, {27, {2}}}));
  EXPECT_EQ(record(kApCondiments, 1), expected(kApCondiments, 2, {{3, chars("Mayo", 20)}, {23, le32(35)}}));
  // M keeps its amount at 24, one byte further on than C, and byte 23 stays 0.
  EXPECT_EQ(record(kApModifiers, 0), expected(kApModifiers, 4, {{3, chars("Extra", 20)}, {24, le32(500)}, {28, {2}}}));
  EXPECT_EQ(record(kApWaiters, 0),
            expected(kApWaiters, 7, {{3, chars("Anna", 20)}, {23, chars("1234", 4)}, {27, {1, 0, 1, 0, 0, 1}}}));
  // The payment letter is a lowercase t. Its name field has 17 bytes, so the amount starts at 20.
  EXPECT_EQ(record(kApPayments, 0), expected(kApPayments, 3, {{3, chars("Visa", 17)}, {20, le32(1234)}, {24, {2}}}));
  // The last field, 0, is stored as 255.
  EXPECT_EQ(record(kApDocuments, 0),
            expected(kApDocuments, 2, {{3, chars("Factura", 16)}, {19, {1, 2, 3, 4, 'F', 255}}}));
  // Bit 30 shares the 32-bit word with the amount 250, so a reader must mask it off before using
  // the number.
  EXPECT_EQ(record(kApGuests, 0), expected(kApGuests, 1, {{3, chars("Guest", 20)}, {23, le32(250 | (1u << 30))}}));
  // Byte 3 packs two numbers: 5 << 3 is 40, and with the 1 below it the byte is 41.
  EXPECT_EQ(record(kApTableE, 0),
            expected(kApTableE, 9, {{3, {(5 << 3) | 1}}, {4, chars("Text", 19, ' ')}, {23, le32(100)}}));
  // 300 fits the two bytes at 4, but 70000 needs the four at 6. The name is the last field in both
  // text and record.
  EXPECT_EQ(record(kApTableR, 0),
            expected(kApTableR, 1, {{3, {'X'}}, {4, le16(300)}, {6, le32(70000)}, {10, chars("Name", 17, ' ')}}));
  // The record order differs from the text: the name comes second in the text but last in the
  // record, after both numbers.
  EXPECT_EQ(record(kApTableH, 0), expected(kApTableH, 2, {{3, le16(7)}, {5, le32(9)}, {9, chars("Head", 20, ' ')}}));
  EXPECT_EQ(ApMenu().totalRecords, 10);
}

TEST(MenuLoader, ItemsLinesAndGroups) {
  // An L record adds a group to the item with its number. L99 has no such item and adds nothing,
  // so five lines remain. P's plain numbers 2 to 6 are stored as written, not multiplied by 100.
  ASSERT_TRUE(ApLoadMenuText("P7|Cafe|2|1,00(2)|2|3|4|5|6|1|8|9;I5|Menu|3|C12|K3;L5|K|40|41;L5|C|50;L99|K|1;:"));
  EXPECT_EQ(record(kApItems, 0), expected(kApItems, 7,
                                          {{3, chars("Cafe", 20)},
                                           {23, {2}},
                                           {24, le32(100 | (1u << 29))},
                                           {28, le32(2)},
                                           {32, le32(3)},
                                           {36, le32(4)},
                                           {40, le32(5)},
                                           {44, le32(6)},
                                           {58, {0x81}}}));
  // The I item: its own group at 48, then the two L groups at 50 and 52.
  EXPECT_EQ(
      record(kApItems, 1),
      expected(
          kApItems, 5,
          {{3, chars("Menu", 20)}, {23, {3}}, {48, le16(1)}, {50, le16(3)}, {52, le16(5)}, {55, {2, 1}}, {57, {4}}}));
  ASSERT_EQ(ApMenu().counts[kApLinks], 5);
  const std::vector<std::vector<uint8_t>> lines = {{1, 0, 10, 12, 0, 1},
                                                   {2, 0, 10, 3, 0, 2 | 4},
                                                   {3, 0, 10, 40, 0, 2},
                                                   {4, 0, 10, 41, 0, 2 | 4},
                                                   {5, 0, 10, 50, 0, 1 | 4}};
  for (size_t i = 0; i < lines.size(); ++i) EXPECT_EQ(record(kApLinks, i), lines[i]) << i;
  EXPECT_EQ(ApMenu().totalRecords, 2 + 5);
  // An I record without components makes no item.
  ASSERT_TRUE(ApLoadMenuText("I5|Menu|3;:"));
  EXPECT_EQ(ApMenu().counts[kApItems], 0);
}

TEST(MenuLoader, RatesAndSettings) {
  ASSERT_TRUE(ApLoadMenuText("%3|21,00;%9|5;F0|3|4|5;Y1|ABCDE|7|1,2,3,4|1,9,40;Y2|WXYZ|8|5|2;:"));
  // The % and F records share one rates record. %3 fills the third two-byte slot, 3 + 2 * 2 = 7,
  // and %9 leaves no trace. F packs 3, 4 and 5 into four bits each, lowest first, giving 0x0543.
  EXPECT_EQ(record(kApRates, 0), expected(kApRates, 1, {{7, le16(2100)}, {19, le16(0x0543)}}));
  EXPECT_EQ(ApMenu().counts[kApRates], 1);
  EXPECT_EQ(record(kApSettings, 0),
            expected(kApSettings, 2, {{3, chars("WXYZ", 4)}, {9, {8}}, {10, le16(5)}, {34, {0x02}}}));
  // A second Y replaces the first and counts once with the rates record.
  EXPECT_EQ(ApMenu().counts[kApSettings], 1);
  EXPECT_EQ(ApMenu().totalRecords, 2);
  ASSERT_TRUE(ApLoadMenuText("Y1|ABCDE|7|1,2,3,4|1,9,40;:"));
  // The list 1,2,3,4 is dealt out in turn: first and third go to 10 and 12, second and fourth to
  // 22 and 24. The last list becomes bits from byte 34 on, where n sets bit (n - 1) % 8 of byte (n
  // - 1) / 8. So 40 sets bit 7 of the fifth byte, 0x80.
  EXPECT_EQ(record(kApSettings, 0), expected(kApSettings, 1,
                                             {{3, chars("ABCD", 4)},
                                              {9, {7}},
                                              {10, le16(1)},
                                              {12, le16(3)},
                                              {22, le16(2)},
                                              {24, le16(4)},
                                              {34, {0x01, 0x01, 0, 0, 0x80}}}));
}

TEST(MenuLoader, TextBetweenRecordsAndTheEndMark) {
  // Line breaks inside a record are removed, so "T\r\nea" reads as Tea, while spaces inside a
  // field stay. The ":" ends the load even within a record: D3 is dropped and D4 is not read.
  ASSERT_TRUE(ApLoadMenuText("menu\r\nD1|Bar Uno;\r\n  ; D2|T\r\nea;D3|Half:D4|Never;"));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 2);
  EXPECT_EQ(record(kApDepartments, 0), expected(kApDepartments, 1, {{3, chars("Bar Uno", 20)}}));
  EXPECT_EQ(record(kApDepartments, 1), expected(kApDepartments, 2, {{3, chars("Tea", 20)}}));
  // A zero byte inside a record ends its fields (the fuzzer found a loop here).
  ASSERT_TRUE(ApLoadMenuText(std::string("C1|Ab\0c|5|1;D2|Ok;:", 19)));
  EXPECT_EQ(ApMenu().counts[kApCondiments], 1);
  EXPECT_EQ(record(kApCondiments, 0), expected(kApCondiments, 1, {{3, chars("Ab", 20)}}));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 1);
  // Without ":" the load is not complete; what came before the end stays.
  EXPECT_FALSE(ApLoadMenuText("D1|Bar;D2|Unfinished"));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 1);
  EXPECT_EQ(ApMenu().currentTable, 0);
}

TEST(MenuLoader, TablesNeverOverflow) {
  std::string text;
  // Of D0 to D99, D0 is refused, which leaves 99.
  for (int i = 0; i < 100; ++i) text += "D" + std::to_string(i) + "|X;";
  // Repeated numbers are not merged: each E1 takes a new place until the table's 64 are full.
  for (int i = 0; i < 70; ++i) text += "E1|2|T|3|4;";
  // 3000 lines fill the lines table: the item that would pass it is refused.
  for (int i = 1; i <= 30; ++i) {
    text += "I" + std::to_string(i) + "|Set|1";
    for (int l = 0; l < 100; ++l) text += "|C" + std::to_string(l);
    text += ";";
  }
  // Neither the item nor the extra group gets in once the lines table is full, so I31 leaves no
  // item without its line.
  text += "I31|Set|1|C1;L1|K|5;:";
  ASSERT_TRUE(ApLoadMenuText(text));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 99);
  EXPECT_EQ(ApMenu().counts[kApTableE], 64);
  EXPECT_EQ(ApMenu().counts[kApItems], 30);
  EXPECT_EQ(ApMenu().counts[kApLinks], 3000);
  EXPECT_EQ(ApMenu().totalRecords, 99 + 64 + 30 + 3000);
  // A record longer than the working buffer is dropped whole.
  ASSERT_TRUE(ApLoadMenuText("D1|" + std::string(70000, 'x') + ";D2|Ok;:"));
  EXPECT_EQ(ApMenu().counts[kApDepartments], 1);
  EXPECT_EQ(record(kApDepartments, 0)[0], 2);
}

TEST(MenuLoader, FromAFile) {
  testsupport::TestEnvironment env;
  // The file is written with an uppercase path and opened with a lowercase one, so the lookup must
  // ignore case.
  env.writeFile("drive_c/PX/MENU.TXT", "D1|Bar;\r\nD2|Tea;\r\n:");
  ASSERT_TRUE(ApLoadMenuText("D7|Old;:"));
  EXPECT_EQ(ApOpenDataBase("C:\\px\\menu.txt"), 1);
  EXPECT_EQ(ApMenu().counts[kApDepartments], 2);
  // A file that cannot be opened leaves the tables as they were.
  ASSERT_TRUE(ApLoadMenuText("D7|Old;:"));
  EXPECT_EQ(ApOpenDataBase("C:\\PX\\NONE.TXT"), 0);
  EXPECT_EQ(ApMenu().counts[kApDepartments], 1);
  // A failed open keeps the department count but sets totalRecords to 0, so after a failure the
  // total does not describe what the tables hold.
  EXPECT_EQ(ApMenu().totalRecords, 0);
  EXPECT_EQ(ApOpenDataBase(""), 0);
}

}  // namespace
}  // namespace handlink
