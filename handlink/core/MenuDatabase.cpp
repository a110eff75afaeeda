/*
 * Reads the menu text character by character, gathers a record up to its semicolon and hands its
 * letter and fields to a Loader, which packs them into fixed-size binary records in the one shared
 * ApMenuState. Component and link lines go to a common table, and an item refers to a group of
 * them by the identifier of its first line, so an item has to be loaded before the links that name
 * it. Records out of limits are noted in the error list and loading goes on. The running total of
 * records is what the download later uses to recognise its last packet.
 */
#include "handlink/core/MenuDatabase.h"

#include <algorithm>
#include <cstring>
#include <iterator>
#include <optional>
#include <string>

#include "handlink/core/ApString.h"
#include "handlink/core/CallerPath.h"
#include "handlink/core/ErrorList.h"
#include "handlink/core/LittleEndian.h"
#include "handlink/core/Templates.h"
#include "platform/winpath/WholeFile.h"

namespace handlink {

namespace {

// Rows are indexed by ApTable, so their order must follow the enum and not the type byte in the
// first column. The record sizes must match the offsets the Loader writes to.
constexpr std::array<ApTableLayout, kApTableCount> kLayouts = {{
    {1, 23, 99, 99},      // D
    {0, 59, 3000, 3000},  // I, P
    {5, 28, 999, 999},    // C
    {4, 29, 16, 16},      // M
    {6, 23, 99, 99},      // K
    {2, 33, 99, 99},      // O
    {3, 25, 200, 200},    // t
    {8, 25, 16, 16},      // U
    {9, 27, 10, 10},      // G
    {16, 21, 1, -1},      // % and F
    {10, 6, 3000, -1},    // lines
    {11, 511, 1, -1},     // Y
    {12, 27, 64, -1},     // E
    {13, 27, 64, -1},     // R
    {14, 29, 20, -1},     // H
}};

// The working buffer of one record.
constexpr size_t kRecordRoom = 65535;
constexpr const char* kRecordLetters = "%CDEFGHIKLMOPRUYt";

// The fields of one record, after its letter.
class Fields {
 public:
  explicit Fields(const std::string& text) : text_(text) {}
  bool AtEnd() const { return pos_ >= text_.size(); }
  int32_t Number() {
    Next();
    return value_;
  }
  // The pointer leads into the one field buffer, so it holds only until the next field is read;
  // use or copy the text before that.
  const char* Text() {
    Next();
    return field_.data();
  }
  const char* Last() const { return field_.data(); }
  int32_t LastNumber() const { return value_; }
  // Fields missing at the end of a record read as empty and 0.
  void Next() {
    if (AtEnd()) {
      field_[0] = 0;
      value_ = 0;
      return;
    }
    const uint16_t consumed = ApNextField(field_.data(), field_.size(), &value_, text_.c_str() + pos_);
    // A zero byte inside the record ends it.
    pos_ = consumed ? pos_ + consumed : text_.size();
  }

 private:
  const std::string& text_;
  size_t pos_ = 0;
  int32_t value_ = 0;
  std::array<char, kApFieldSize> field_{};
};

// A field of n or more characters is cut to n and leaves no closing zero, so a reader must go by
// the width.
void text(uint8_t* at, const char* field, size_t n) {
  std::memset(at, 0, n);
  std::memcpy(at, field, std::min(std::strlen(field), n));
}

void paddedText(uint8_t* at, const char* field, size_t n) {
  std::memset(at, ' ', n);
  std::memcpy(at, field, std::min(std::strlen(field), n));
}

uint32_t amount(const char* field) {
  ApString value;
  value.Assign(field);
  value.RemoveAll(",");
  return value.ParseDecimal(0, nullptr);
}

// Both 0 and 1 give 0, and 2 gives 1, so a missing field, read as 0, does not wrap round.
uint32_t minusOneOrZero(int32_t number) { return number == 0 ? 0 : static_cast<uint32_t>(number) - 1; }

// A price: bits 0-28 the amount, bits 29-31 the number after "(" minus 1.
uint32_t price(const char* field) {
  // Commas are dropped first, so 12,50(3 gives 1250 in the low 29 bits and 3 - 1 = 2 in the top
  // three: 0x400004E2. Without a bracket the top bits stay 0, as for (1.
  ApString value;
  value.Assign(field);
  value.RemoveAll(",");
  uint32_t word = value.ParseDecimal(0, nullptr) & 0x1FFFFFFF;
  const uint16_t open = value.Find("(", 0);
  if (open != ApString::kNotFound)
    word |= ((value.ParseDecimal(static_cast<uint16_t>(open + 1), nullptr) - 1) & 7) << 29;
  return word;
}

// The number written after a line field's kind letter: blanks, a sign, digits.
int32_t lineReference(const char* field) {
  // The first character is skipped whatever it is, so the kind letter must be there: C12 gives 12
  // and K -5 gives -5.
  const char* at = field + (*field ? 1 : 0);
  while (*at == ' ') ++at;
  int32_t sign = 1;
  if (*at == '-' || *at == '+') sign = *at++ == '-' ? -1 : 1;
  uint32_t number = 0;
  while (*at >= '0' && *at <= '9') number = number * 10 + static_cast<uint32_t>(*at++ - '0');
  return static_cast<int32_t>(static_cast<uint32_t>(sign) * number);
}

uint8_t lineKind(char letter) { return letter == 'C' ? 1 : letter == 'K' ? 2 : 0; }

class Loader {
 public:
  explicit Loader(ApMenuState& menu) : menu_(menu) {}

  void Parse(char letter, const std::string& fields);
  // The % and F records share one rates record, so ApLoadMenuText adds it to the total once, after
  // the last record.
  bool ratesAccepted = false;

 private:
  void reject(uint32_t identifier) { ApErrorList().Add(1, identifier, kApRecordOutOfLimits); }
  bool full(size_t table) { return menu_.counts[table] >= ApLayoutOf(table).capacity; }
  // Does not check for room, so callers do that first. The table's count and the total rise
  // together, because the download ends when the records sent reach that total.
  void accept(size_t table, const uint8_t* record) {
    std::memcpy(menu_.Record(table, menu_.counts[table]), record, ApLayoutOf(table).recordSize);
    ++menu_.counts[table];
    ++menu_.totalRecords;
  }
  // Appends a group of lines; false when the lines table cannot hold them.
  bool appendLines(const std::vector<std::pair<uint8_t, int32_t>>& lines);
  void simple(char letter, size_t table, Fields& fields);
  void item(char letter, Fields& fields);
  void link(Fields& fields);
  void rates(char letter, Fields& fields);
  void settings(Fields& fields);

  ApMenuState& menu_;
};

// Line identifiers are given out in a row, so the first one is enough to find a group. The last
// byte holds the kind in bits 0 and 1, and bit 2 closes the group: three lines of kind 1 get 1, 1
// and 5. Room is checked for the whole group before its first line is stored.
bool Loader::appendLines(const std::vector<std::pair<uint8_t, int32_t>>& lines) {
  if (menu_.counts[kApLinks] + lines.size() > ApLayoutOf(kApLinks).capacity) return false;
  for (size_t i = 0; i < lines.size(); ++i) {
    uint8_t record[6] = {};
    ApPut16(record, menu_.nextLineId++);
    record[2] = ApLayoutOf(kApLinks).type;
    ApPut16(record + 3, static_cast<uint32_t>(lines[i].second));
    record[5] = static_cast<uint8_t>((lines[i].first & 3) | (i + 1 == lines.size() ? 4 : 0));
    accept(kApLinks, record);
  }
  return true;
}

void Loader::simple(char letter, size_t table, Fields& fields) {
  const ApTableLayout& layout = ApLayoutOf(table);
  std::array<uint8_t, 64> record{};
  const int32_t identifier = fields.Number();
  ApPut16(record.data(), static_cast<uint32_t>(identifier));
  record[2] = layout.type;
  // The identifier is tested as the 16 bits that are stored, so -1 counts as 65535 and is refused
  // where there is a limit. Without one, only the capacity counts.
  if ((layout.idLimit >= 0 && static_cast<uint16_t>(identifier) > layout.idLimit) || full(table)) {
    reject(static_cast<uint16_t>(identifier));
    return;
  }
  uint8_t* r = record.data();
  switch (letter) {
    case 'D':
    case 'K':
      text(r + 3, fields.Text(), 20);
      break;
    case 'C':
      text(r + 3, fields.Text(), 20);
      ApPut32(r + 23, amount(fields.Text()));
      r[27] = static_cast<uint8_t>(fields.Number());
      break;
    case 'M':
      text(r + 3, fields.Text(), 20);
      ApPut32(r + 24, static_cast<uint32_t>(fields.Number()) * 100);
      r[28] = static_cast<uint8_t>(fields.Number());
      break;
    case 'O':
      text(r + 3, fields.Text(), 20);
      text(r + 23, fields.Text(), 4);
      for (size_t i = 0; i < 6; ++i) r[27 + i] = static_cast<uint8_t>(fields.Number());
      break;
    case 't':
      text(r + 3, fields.Text(), 17);
      ApPut32(r + 20, amount(fields.Text()));
      r[24] = static_cast<uint8_t>(fields.Number());
      break;
    case 'U':
      text(r + 3, fields.Text(), 16);
      for (size_t i = 0; i < 4; ++i) r[19 + i] = static_cast<uint8_t>(fields.Number());
      r[23] = static_cast<uint8_t>(fields.Text()[0]);
      r[24] = static_cast<uint8_t>(static_cast<uint32_t>(fields.Number()) - 1);
      break;
    case 'G': {
      text(r + 3, fields.Text(), 20);
      const uint32_t value = amount(fields.Text()) & 0x1FFFFFFF;
      ApPut32(r + 23, value | ((minusOneOrZero(fields.Number()) & 7) << 29));
      break;
    }
    case 'E': {
      // Read first but stored last, as it shares byte 3 with the record's final field: 3 and 2
      // give (3 << 3) + 1 = 25.
      const int32_t number = fields.Number();
      paddedText(r + 4, fields.Text(), 19);
      ApPut32(r + 23, amount(fields.Text()));
      r[3] = static_cast<uint8_t>(((number & 0x1F) << 3) | (minusOneOrZero(fields.Number()) & 7));
      break;
    }
    case 'R':
      r[3] = static_cast<uint8_t>(fields.Text()[0]);
      ApPut16(r + 4, static_cast<uint32_t>(fields.Number()));
      ApPut32(r + 6, static_cast<uint32_t>(fields.Number()));
      paddedText(r + 10, fields.Text(), 17);
      break;
    case 'H':
      paddedText(r + 9, fields.Text(), 20);
      ApPut16(r + 3, static_cast<uint32_t>(fields.Number()));
      ApPut32(r + 5, static_cast<uint32_t>(fields.Number()));
      break;
    default:
      return;
  }
  accept(table, r);
}

void Loader::item(char letter, Fields& fields) {
  std::array<uint8_t, 59> record{};
  uint8_t* r = record.data();
  const int32_t identifier = fields.Number();
  ApPut16(r, static_cast<uint32_t>(identifier));
  r[2] = ApLayoutOf(kApItems).type;
  if (static_cast<uint16_t>(identifier) > ApLayoutOf(kApItems).idLimit || full(kApItems)) {
    reject(static_cast<uint16_t>(identifier));
    return;
  }
  text(r + 3, fields.Text(), 20);
  const int32_t department = fields.Number();
  if (static_cast<uint8_t>(department) > 99) {
    reject(static_cast<uint16_t>(identifier));
    return;
  }
  r[23] = static_cast<uint8_t>(department);
  // An item without identifier is only its first three fields.
  if (static_cast<uint16_t>(identifier) == 0) {
    accept(kApItems, r);
    return;
  }
  if (letter == 'P') {
    for (size_t i = 0; i < 6; ++i) ApPut32(r + 24 + 4 * i, price(fields.Text()));
    // Each remaining number from 1 to 8 sets one bit, so 1 and 3 give 0x05. Others are passed
    // over, among them the 0 of an empty closing field.
    while (!fields.AtEnd()) {
      const int32_t number = fields.Number();
      if (number >= 1 && number <= 8) r[58] |= static_cast<uint8_t>(1u << (number - 1));
    }
    accept(kApItems, r);
    return;
  }
  r[57] = 4;
  // This is the identifier appendLines will give to the first component, so it must be taken
  // before the lines are added and the counter moves on.
  ApPut16(r + 48, menu_.nextLineId);
  std::vector<std::pair<uint8_t, int32_t>> lines;
  while (!fields.AtEnd()) {
    const char* field = fields.Text();
    if (!*field) continue;  // an empty field names no component
    lines.emplace_back(lineKind(field[0]), lineReference(field));
  }
  // An item without components is no item; one whose lines do not fit is
  // refused whole.
  if (lines.empty()) return;
  // Tested before the item is stored, so that no item refers to lines that were refused;
  // appendLines below then has the room it needs.
  if (menu_.counts[kApLinks] + lines.size() > ApLayoutOf(kApLinks).capacity) {
    reject(static_cast<uint16_t>(identifier));
    return;
  }
  accept(kApItems, r);
  appendLines(lines);
}

// Adds a group of lines to an item already loaded. If two items share the identifier the first one
// gets it; if none has it, the record is passed over without an error entry.
void Loader::link(Fields& fields) {
  const uint16_t identifier = static_cast<uint16_t>(fields.Number());
  uint8_t* item = nullptr;
  for (size_t i = 0; i < menu_.counts[kApItems] && !item; ++i) {
    if (ApGet16(menu_.Record(kApItems, i)) == identifier) item = menu_.Record(kApItems, i);
  }
  if (!item) return;
  const char* kindField = fields.Text();
  const uint8_t kind = kindField[0] == 'K' ? 2 : kindField[0] == 'C' ? 1 : 0;
  std::vector<std::pair<uint8_t, int32_t>> lines;
  while (!fields.AtEnd()) {
    fields.Next();
    if (*fields.Last()) lines.emplace_back(kind, fields.LastNumber());
  }
  if (menu_.counts[kApLinks] + lines.size() > ApLayoutOf(kApLinks).capacity) {
    reject(identifier);
    return;
  }
  const size_t slot = ApGet16(item + 48) == 0 ? 0 : ApGet16(item + 50) == 0 ? 1 : 2;
  ApPut16(item + 48 + 2 * slot, menu_.nextLineId);
  item[54 + slot] = kind;
  appendLines(lines);
}

void Loader::rates(char letter, Fields& fields) {
  uint8_t* r = menu_.Record(kApRates, 0);
  ApPut16(r, 1);
  r[2] = ApLayoutOf(kApRates).type;
  if (letter == '%') {
    const int32_t index = fields.Number();
    const uint32_t value = amount(fields.Text());
    if (index >= 1 && index <= 8)
      ApPut16(r + 3 + 2 * (index - 1), value);
    else
      ApErrorList().Add(1, static_cast<uint32_t>(index), kApRecordOutOfLimits);
  } else {
    fields.Next();
    const uint32_t a = static_cast<uint32_t>(fields.Number()) & 0x0F;
    const uint32_t b = static_cast<uint32_t>(fields.Number()) & 0x0F;
    const uint32_t c = static_cast<uint32_t>(fields.Number()) & 0x1F;
    // Packs 4, 4 and 5 bits into one word: 1, 2 and 3 give 0x321.
    ApPut16(r + 19, a | (b << 4) | (c << 8));
  }
  menu_.counts[kApRates] = 1;
  ratesAccepted = true;
}

void Loader::settings(Fields& fields) {
  uint8_t* r = menu_.Record(kApSettings, 0);
  // Wiped first because the bits of the set below are only added, and would mix with those of an
  // earlier Y record.
  std::memset(r, 0, ApLayoutOf(kApSettings).recordSize);
  ApPut16(r, static_cast<uint32_t>(fields.Number()));
  r[2] = ApLayoutOf(kApSettings).type;
  text(r + 3, fields.Text(), 4);
  r[9] = static_cast<uint8_t>(fields.Number());

  ApString pairs;
  pairs.Assign(fields.Text());
  uint16_t at = 0;
  // The numbers go in turn to two rows of six, at bytes 10 and 22: the first to 10, the second to
  // 22, the third to 12. A shorter list leaves the rest 0.
  for (size_t i = 0; i < 12; ++i) {
    const uint32_t number = pairs.ParseDecimal(at, nullptr);
    ApPut16(r + (i % 2 == 0 ? 10 : 22) + 2 * (i / 2), number);
    const uint16_t comma = pairs.Find(",", at);
    if (comma == ApString::kNotFound) break;
    at = static_cast<uint16_t>(comma + 1);
  }

  ApString set;
  set.Assign(fields.Text());
  at = 0;
  for (;;) {
    const uint32_t number = set.ParseDecimal(at, nullptr);
    // Numbers 1 to 40 are bits of bytes 34 to 38: 10 sets bit 1 of byte 35.
    if (number >= 1 && number <= 40) r[34 + (number - 1) / 8] |= static_cast<uint8_t>(1u << ((number - 1) % 8));
    const uint16_t comma = set.Find(",", at);
    if (comma == ApString::kNotFound) break;
    at = static_cast<uint16_t>(comma + 1);
  }
  // A later Y record fills the same record again; the record is sent once,
  // so it is counted once.
  if (menu_.counts[kApSettings] == 0) ++menu_.totalRecords;
  menu_.counts[kApSettings] = 1;
}

void Loader::Parse(char letter, const std::string& text) {
  Fields fields(text);
  switch (letter) {
    case 'D':
      simple(letter, kApDepartments, fields);
      break;
    case 'K':
      simple(letter, kApCooking, fields);
      break;
    case 'C':
      simple(letter, kApCondiments, fields);
      break;
    case 'M':
      simple(letter, kApModifiers, fields);
      break;
    case 'O':
      simple(letter, kApWaiters, fields);
      break;
    case 't':
      simple(letter, kApPayments, fields);
      break;
    case 'U':
      simple(letter, kApDocuments, fields);
      break;
    case 'G':
      simple(letter, kApGuests, fields);
      break;
    case 'E':
      simple(letter, kApTableE, fields);
      break;
    case 'R':
      simple(letter, kApTableR, fields);
      break;
    case 'H':
      simple(letter, kApTableH, fields);
      break;
    case 'I':
    case 'P':
      item(letter, fields);
      break;
    case 'L':
      link(fields);
      break;
    case '%':
    case 'F':
      rates(letter, fields);
      break;
    case 'Y':
      settings(fields);
      break;
    default:
      break;
  }
}

}  // namespace

const ApTableLayout& ApLayoutOf(size_t table) { return kLayouts[table]; }

// The tables get their full capacity here and a load does not resize them, so pointers from Record
// stay valid while records are added, as link() needs.
ApMenuState::ApMenuState() {
  for (size_t t = 0; t < kApTableCount; ++t) tables[t].resize(size_t{kLayouts[t].capacity} * kLayouts[t].recordSize);
}

void ApMenuState::Clear() {
  for (auto& table : tables) std::fill(table.begin(), table.end(), 0);
  counts.fill(0);
}

ApMenuState& ApMenu() {
  static ApMenuState menu;
  return menu;
}

bool ApLoadMenuText(std::string_view file) {
  ApMenuState& menu = ApMenu();
  menu.totalRecords = 0;
  menu.sentRecords = 0;
  menu.nextLineId = 1;
  menu.Clear();

  Loader loader(menu);
  std::string record;
  char letter = 0;
  bool tooLong = false;
  bool endMark = false;
  for (size_t i = 0; i < file.size() && !endMark; ++i) {
    const char c = file[i];
    // Read as text: a line end is a single line feed.
    if (c == '\r' && i + 1 < file.size() && file[i + 1] == '\n') continue;
    // Tested before all else, so a colon ends the file even inside a record, and that unfinished
    // record is dropped.
    if (c == ':') {
      endMark = true;
    } else if (!letter) {
      // The zero byte is excluded because strchr would find it as the end of the list.
      if (c != ';' && c != 0 && std::strchr(kRecordLetters, c)) letter = c;
    } else if (c == ';') {
      if (tooLong) {
        ApErrorList().Add(1, 0, kApRecordOutOfLimits);
      } else {
        // Closes a last field written without its own mark. Where the mark was present this adds
        // an empty field, which the loops that read to the end of a record have to ignore.
        record += '|';
        loader.Parse(letter, record);
      }
      record.clear();
      letter = 0;
      tooLong = false;
    } else if (record.size() + 2 < kRecordRoom) {
      record += c;
    } else {
      // The rest is read past up to the semicolon, so the next record still starts in the right
      // place.
      tooLong = true;
    }
  }
  if (loader.ratesAccepted) ++menu.totalRecords;
  menu.currentTable = 0;
  menu.nextRecord = 0;
  return endMark;
}

uint8_t ApOpenDataBase(const char* windowsPath) {
  ApMenuState& menu = ApMenu();
  menu.totalRecords = 0;
  menu.sentRecords = 0;
  menu.nextLineId = 1;
  const std::optional<std::filesystem::path> path = ApCallerPath(windowsPath);
  if (!path) return 0;
  std::string text, error;
  if (!platform::winpath::readWholeFile(*path, text, error)) return 0;
  return ApLoadMenuText(text) ? 1 : 0;
}

}  // namespace handlink
