/*
 * Converts orders and table lists between "|" field texts and packed byte records. For sending, a
 * FieldReader walks the text, each letter field decides which bytes the following fields fill, and
 * the result goes to ApSendFrame. For a received order, ApOrderText first checks the counts in the
 * head against the length and then writes the text from the bytes. parseLineFields and the line
 * template in ApOrderText use the same field order, so moving a field in one means moving it in
 * the other.
 */
#include "handlink/core/OrderPayload.h"

#include <array>
#include <cstring>

#include "handlink/core/LittleEndian.h"
#include "handlink/core/Templates.h"

namespace handlink {

namespace {

// The 32-bit word at byte 6 of a line is shared: bits 0 to 25 hold the amount, at most 67,108,863,
// bit 26 the listing flag and bit 30 a further flag.
constexpr uint32_t kAmountMask = 0x03FFFFFF;
constexpr uint32_t kListedBit = 1u << 26;
constexpr uint32_t kFlagBit = 1u << 30;

// Reads fields of a "|" text one after the other.
class FieldReader {
 public:
  // Only the pointer is kept, so the text must outlive the reader.
  explicit FieldReader(const char* text) : text_(text), length_(std::strlen(text)) {}
  bool AtEnd() const { return pos_ >= length_; }
  // The next field's number; its text stays in Text().
  int32_t Next() {
    int32_t value = 0;
    // The buffer is reused by each call, so a letter or note text has to be taken before the next
    // Next().
    pos_ += ApNextField(field_.data(), field_.size(), &value, text_ + pos_);
    return value;
  }
  const char* Text() const { return field_.data(); }
  size_t Position() const { return pos_; }

 private:
  const char* text_;
  size_t length_;
  size_t pos_ = 0;
  std::array<char, kApFieldSize> field_{};
};

// Several types share a letter, so the text does not give back the exact type: 9, 22 and 25 all
// become "+". An unknown type gives an empty letter, and its line's fields are still written.
const char* letterOf(uint8_t type) {
  switch (type) {
    case 6:
      return "P";
    case 8:
      return "t";
    case 9:
    case 22:
    case 25:
      return "+";
    case 10:
    case 23:
    case 24:
      return "-";
    case 11:
      return "G";
    case 12:
      return "m";
    case 14:
      return "K";
    case 15:
      return "D";
    default:
      return "";
  }
}

// Takes ten fields in text order, not byte order, and leaves bytes 0 and 4 alone. For example
// "2|100|1|550|0|0|0|0|1|0|" puts 2 in byte 13, 100 in bytes 1 and 2, 1 in byte 3, and 550 with
// bit 30 set, 0x40000226, in the word at byte 6.
void parseLineFields(uint8_t* line, FieldReader& fields) {
  line[13] = static_cast<uint8_t>(fields.Next());
  ApPut16(line + 1, static_cast<uint32_t>(fields.Next()));
  line[3] = static_cast<uint8_t>(fields.Next());
  uint32_t amount = static_cast<uint32_t>(fields.Next()) & kAmountMask;
  // The fifth field is skipped because it can be derived: ApOrderText writes it as 1 when byte 3
  // is 0.
  fields.Next();
  line[12] = static_cast<uint8_t>(fields.Next());
  line[5] = static_cast<uint8_t>(fields.Next());
  line[11] = static_cast<uint8_t>(fields.Next());
  if (fields.Next() & 1) amount |= kFlagBit;
  ApPut32(line + 6, amount);
  line[10] = static_cast<uint8_t>(fields.Next());
}

}  // namespace

uint16_t ApParseLine(uint8_t* line, const char* text) {
  FieldReader fields(text);
  parseLineFields(line, fields);
  return static_cast<uint16_t>(fields.Position());
}

uint16_t ApSendOrder(const char* tag, const char* orderText) {
  std::array<uint8_t, kApOrderPayloadMax> order{};
  uint8_t* const head = order.data();
  uint8_t* const lines = head + kApOrderHeadSize;
  // Notes are collected behind room for all hundred lines, since the number of lines is not yet
  // known. They go out as a second part, which leaves the unused lines between them unsent.
  uint8_t* const notes = lines + kApOrderLineSize * kApOrderLinesMax;
  // Lines beyond the hundredth and notes beyond the tenth have no room in
  // the payload: they are read and left out, and add nothing to the total.
  std::array<uint8_t, kApOrderLineSize> spareLine{};
  size_t lineCount = 0;
  size_t noteIndex = 0;
  bool open = false;
  int32_t total = 0;

  FieldReader fields(orderText ? orderText : "");
  while (!fields.AtEnd()) {
    fields.Next();
    const char letter = fields.Text()[0];
    // strchr also finds the string's closing zero, so an empty field needs the extra test to not
    // pass as a line.
    const bool isLine = std::strchr("PGKm+-", letter) != nullptr && letter != 0;
    if (isLine && lineCount == kApOrderLinesMax) {
      // The ten fields must still be consumed, or they would be taken for letters.
      parseLineFields(spareLine.data(), fields);
      continue;
    }
    // With a hundred lines stored this points at the notes, but the letters that write through it
    // have been diverted above.
    uint8_t* line = lines + kApOrderLineSize * lineCount;
    switch (letter) {
      case 'T':
        ApPut16(head, static_cast<uint32_t>(fields.Next()));
        break;
      case 'O':
        head[2] = static_cast<uint8_t>(fields.Next());
        break;
      case 'M':
        head[8] = static_cast<uint8_t>(fields.Next());
        break;
      case 'R':
        head[9] = static_cast<uint8_t>(fields.Next() & 0x07);
        break;
      case '$': {
        fields.Next();
        if (noteIndex < kApOrderNotesMax) {
          char note[kApOrderNoteSize];
          ApFormat(note, sizeof note, "|15a", {fields.Text()});
          std::memcpy(notes + kApOrderNoteSize * noteIndex, note, kApOrderNoteSize);
        }
        ++noteIndex;
        break;
      }
      case 'P':
      case 'G':
      case 'K':
      case 'm': {
        // The slot may hold the fields of a "+" or "-" line that was parsed but not kept.
        std::memset(line, 0, kApOrderLineSize);
        line[0] = letter == 'P' ? 6 : letter == 'G' ? 11 : letter == 'K' ? 14 : 12;
        parseLineFields(line, fields);
        const bool counts = line[3] != 0;
        // The amount is added as it stands, without multiplying by byte 3. With byte 3 at 0 the
        // line is kept but adds nothing.
        if ((letter == 'P' || letter == 'G') && counts) total += static_cast<int32_t>(ApGet32(line + 6) & kAmountMask);
        // A P line decides whether the "+" and "-" lines after it count, a G line shuts them out,
        // and K and m change nothing. P with 500, then "+" 50 and "-" 20, gives a total of 530.
        if (letter == 'P') open = counts;
        if (letter == 'G') open = false;
        ++lineCount;
        break;
      }
      case '+':
      case '-': {
        std::memset(line, 0, kApOrderLineSize);
        parseLineFields(line, fields);
        if (open) {
          line[0] = letter == '+' ? 9 : 10;
          const auto amount = static_cast<int32_t>(ApGet32(line + 6) & kAmountMask);
          total += letter == '+' ? amount : -amount;
          ++lineCount;
        }
        break;
      }
      default:
        break;
    }
    if (letter == '.') break;
  }

  const size_t sentLines = lineCount;
  // The M field, not the number of "$" entries, sets how many notes are sent; entries that were
  // never filled go out as zeros.
  const size_t sentNotes = std::min<size_t>(head[8], kApOrderNotesMax);
  head[3] = static_cast<uint8_t>(sentLines);
  head[8] = static_cast<uint8_t>(sentNotes);
  ApPut32(head + 4, static_cast<uint32_t>(total));
  // With three lines the first part is 10 + 3 * 14 = 52 bytes.
  return ApSendFrame(tag, 2, 'B', head, static_cast<uint16_t>(kApOrderHeadSize + kApOrderLineSize * sentLines), notes,
                     static_cast<uint16_t>(kApOrderNoteSize * sentNotes));
}

uint16_t ApOrderText(uint32_t options, const ApFrameHeader& header, const uint8_t* payload, size_t length, char* text,
                     size_t capacity) {
  // The head must be complete before its counts at bytes 3 and 8 can be read. Two lines and one
  // note then need 10 + 28 + 16 = 54 bytes; a longer payload is accepted.
  if (length < kApOrderHeadSize) return 0;
  const size_t lineCount = payload[3];
  const size_t noteCount = payload[8];
  if (lineCount > kApOrderLinesMax || noteCount > kApOrderNotesMax ||
      length < kApOrderHeadSize + kApOrderLineSize * lineCount + kApOrderNoteSize * noteCount)
    return 0;

  size_t at = 0;
  const auto append = [&](const char* tmpl, std::initializer_list<ApArg> args) {
    if (at < capacity) at += ApFormat(text + at, capacity - at, tmpl, args);
  };
  const uint8_t* terminal = header.terminal();
  append("A|||h|h|h|h|h|h||", {terminal[0], terminal[1], terminal[2], terminal[3], terminal[4], terminal[5]});
  append("O|||i||T|||i||R|||i||M|||i||", {payload[2], ApGet16(payload), payload[9] & 0x07, payload[8]});
  const uint8_t* lines = payload + kApOrderHeadSize;
  for (size_t i = 0; i < lineCount; ++i) {
    const uint8_t* line = lines + kApOrderLineSize * i;
    const uint32_t word = ApGet32(line + 6);
    if ((options & 1) && !(word & kListedBit)) continue;
    append(letterOf(line[0] & 0x1F), {});
    append("|||i|||i|||i|||l|||i|||i|||i|||i|||i|||i||",
           {line[13], ApGet16(line + 1), line[3], static_cast<int32_t>(word & kAmountMask), line[3] == 0 ? 1 : 0,
            line[12], line[5], line[11] != 0 ? 1 : 0, (word & kFlagBit) ? 1 : 0, line[10]});
  }
  // Notes follow the last line actually received, counting lines the listing option left out of
  // the text.
  const uint8_t* notes = lines + kApOrderLineSize * lineCount;
  for (size_t i = 0; i < noteCount; ++i) {
    // The extra byte ends a note that fills all sixteen.
    char note[kApOrderNoteSize + 1] = {};
    std::memcpy(note, notes + kApOrderNoteSize * i, kApOrderNoteSize);
    append("$|?a||", {static_cast<int32_t>(kApOrderNoteSize), note});
  }
  append(".||", {});
  return static_cast<uint16_t>(at);
}

uint16_t ApSendTableList(const char* tag, const char* listText) {
  std::array<uint8_t, kApTableRecordSize * kApTableRecordsMax> records{};
  std::array<uint8_t, kApTableRecordSize> spare{};
  size_t count = 0;
  FieldReader fields(listText ? listText : "");
  while (!fields.AtEnd()) {
    fields.Next();
    const char letter = fields.Text()[0];
    // Records past the five hundredth have no room: they are read and left out.
    uint8_t* record = count < kApTableRecordsMax ? records.data() + kApTableRecordSize * count : spare.data();
    switch (letter) {
      case 'T':
        ApPut16(record, static_cast<uint32_t>(fields.Next()));
        break;
      case 'O':
        record[2] = static_cast<uint8_t>(fields.Next());
        break;
      case 'G':
        record[3] = static_cast<uint8_t>(fields.Next());
        break;
      case 'S':
        ApPut16(record + 4, static_cast<uint32_t>(fields.Next()));
        break;
      case 'I':
        // The number is cut to 16 bits, so the upper half of this 32-bit place is always zero.
        ApPut32(record + 6, static_cast<uint16_t>(fields.Next()));
        ++count;
        break;
      default:
        break;
    }
    if (letter == '.') break;
  }
  // The count runs on past the limit while reading, so it is capped here; 500 records are 6000
  // bytes, which fits the 16-bit length.
  const size_t sent = std::min(count, kApTableRecordsMax);
  ApSendFrame(tag, 4, 0, records.data(), static_cast<uint16_t>(kApTableRecordSize * sent), nullptr, 0);
  return 0;
}

}  // namespace handlink
