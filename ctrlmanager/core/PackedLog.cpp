/*
 * Splits a packed log into one run of bytes for each output name. splitPackedLog first scans the
 * tags for the scheme, then hands over to SplitByDeviceTag or SplitByDeviceFamily, which both walk
 * the records with PackedLogReader and gather payloads through Outputs. A record is a two-byte
 * length, low byte first, then a tag byte and the payload, both counted in the length. When the
 * walk ends early, the outputs gathered so far are still returned and stoppedAt holds the offset.
 */
#include "ctrlmanager/core/PackedLog.h"

#include <algorithm>
#include <array>

namespace ctrlmanager {

namespace {

// Marks the flat scheme when it is met before tag 0, and is the one tag the flat split keeps when
// lowLevel is off.
constexpr std::uint8_t kFlatServiceTag = 99;
constexpr std::uint8_t kFamilyServiceTag = 0;
constexpr std::size_t kEndingLength = 5;

// The flat scheme's outputs, in the order their old files are deleted.
constexpr std::array<const char*, 10> kFlatWords = {"hlsv",   "NF1",  "NF2",    "NF3", "NF4",
                                                    "Hopper", "Bulk", "Payout", "SCR", "CLS"};

// The numbers do not follow the words' order: 5 is NF4 and 6 is NF3. Unlisted tags, 99 among them,
// go to hlsv. No tag gives NF1, which arises only from the renaming in SplitByDeviceTag.
const char* flatWord(std::uint8_t tag) {
  switch (tag) {
    case 0:
      return "Hopper";
    case 1:
      return "Bulk";
    case 3:
      return "Payout";
    case 4:
      return "NF2";
    case 6:
      return "NF3";
    case 5:
      return "NF4";
    case 97:
      return "CLS";
    case 98:
      return "SCR";
    default:
      return "hlsv";
  }
}

// The device word of a family (the tag's high four bits); none for the
// families that end the split.
const char* familyWord(int family) {
  switch (family) {
    case 2:
      return "Hopper";
    case 3:
      return "Payout";
    case 4:
      return "NF";
    case 5:
      return "Bulk";
    case 6:
      return "CLS";
    case 7:
      return "SCR";
    case 8:
      return "ICS";
    default:
      return nullptr;
  }
}

// Outputs gathered in the order of their first payload.
class Outputs {
 public:
  explicit Outputs(SplitResult& result) : result_(result) {}
  void append(const std::string& name, std::string_view payload) {
    auto it = std::find_if(result_.outputs.begin(), result_.outputs.end(),
                           [&](const SplitOutput& o) { return o.name == name; });
    if (it == result_.outputs.end()) {
      result_.outputs.push_back({name, {}});
      it = std::prev(result_.outputs.end());
    }
    it->bytes.append(payload);
  }
  // The pointer leads into the outputs vector, so an append that adds a new name may invalidate
  // it.
  SplitOutput* find(const std::string& name) {
    for (auto& o : result_.outputs)
      if (o.name == name) return &o;
    return nullptr;
  }

 private:
  SplitResult& result_;
};

}  // namespace

// offset_ moves only past whole records and zero lengths. After a failure it still stands at the
// length bytes of the record that failed, which is what the callers store in stoppedAt.
PackedLogReader::Status PackedLogReader::next(PackedLogRecord& record) {
  for (;;) {
    if (offset_ >= bytes_.size()) return End;
    if (bytes_.size() - offset_ < 2) return RunsPastEnd;
    const auto low = static_cast<std::uint8_t>(bytes_[offset_]);
    const auto high = static_cast<std::uint8_t>(bytes_[offset_ + 1]);
    if (high >= 128) return BadLength;
    // The bytes 05 00 give length 5: one tag byte and four of payload, so offset_ moves on by 7.
    const std::uint16_t length = static_cast<std::uint16_t>(low | (high << 8));
    if (length == 0) {
      offset_ += 2;
      continue;
    }
    if (length == 1) return NoPayload;
    if (bytes_.size() - offset_ - 2 < length) return RunsPastEnd;
    record.offset = offset_;
    record.RecLength = length;
    record.DeviceTag = static_cast<std::uint8_t>(bytes_[offset_ + 2]);
    record.Payload = bytes_.substr(offset_ + 3, length - 1u);
    offset_ += 2u + length;
    return Record;
  }
}

LogScheme detectScheme(std::string_view bytes) {
  // Only the tags count here, so a record too short for its payload still
  // decides the scheme when its tag byte is there.
  std::size_t offset = 0;
  // The strict comparison makes sure that the tag byte behind the two length bytes is there.
  while (offset + 2 < bytes.size()) {
    const auto high = static_cast<std::uint8_t>(bytes[offset + 1]);
    if (high >= 128) break;
    const std::size_t length = static_cast<std::uint8_t>(bytes[offset]) | (std::size_t{high} << 8);
    offset += 2;
    if (length == 0) continue;
    const auto tag = static_cast<std::uint8_t>(bytes[offset]);
    if (tag == kFlatServiceTag) return LogScheme::Flat;
    if (tag == kFamilyServiceTag) return LogScheme::Family;
    // offset stands on the tag, which the length includes, so this lands on the next record's
    // length.
    offset += length;
  }
  return LogScheme::Family;
}

std::string outputEnding(std::string_view fileName) {
  // "LOG12.log" gives "2.log"; a name of five characters or fewer is used whole.
  return std::string(fileName.size() > kEndingLength ? fileName.substr(fileName.size() - kEndingLength) : fileName);
}

SplitResult SplitByDeviceTag(std::string_view bytes, std::string_view ending, bool lowLevel) {
  SplitResult result;
  result.scheme = LogScheme::Flat;
  // All ten names are listed, whether or not the log holds records for them.
  for (const char* word : kFlatWords) result.replaced.push_back(word + std::string(ending));
  Outputs outputs(result);
  bool noteRecycler = false;
  PackedLogReader reader(bytes);
  PackedLogRecord record{};
  PackedLogReader::Status status;
  while ((status = reader.next(record)) == PackedLogReader::Record) {
    if (!lowLevel && record.DeviceTag != kFlatServiceTag) continue;
    const std::string word = flatWord(record.DeviceTag);
    noteRecycler = noteRecycler || word == "NF2" || word == "NF3" || word == "NF4";
    outputs.append(word + std::string(ending), record.Payload);
  }
  if (status != PackedLogReader::End) result.stoppedAt = reader.offset();
  // A note recycler's first module logs as the payout unit.
  if (noteRecycler)
    if (SplitOutput* payout = outputs.find("Payout" + std::string(ending))) payout->name = "NF1" + std::string(ending);
  return result;
}

SplitResult SplitByDeviceFamily(std::string_view bytes, std::string_view ending, bool lowLevel) {
  SplitResult result;
  result.scheme = LogScheme::Family;
  Outputs outputs(result);
  PackedLogReader reader(bytes);
  PackedLogRecord record{};
  PackedLogReader::Status status;
  while ((status = reader.next(record)) == PackedLogReader::Record) {
    std::string name;
    if (record.DeviceTag < 16) {
      name = "hlsv";
    } else {
      // Skipped before the family is looked up, so an unknown family ends the split only when
      // lowLevel is on.
      if (!lowLevel) continue;
      const char* word = familyWord(record.DeviceTag >> 4);
      if (!word) {
        // The reader has already moved past this record, so its own offset is used rather than the
        // reader's.
        result.stoppedAt = record.offset;
        return result;
      }
      // Tag 0x23 is family 2 with low bits 3, which gives "Hopper3".
      name = word + std::to_string(record.DeviceTag & 0x0F);
    }
    outputs.append(name + std::string(ending), record.Payload);
  }
  if (status != PackedLogReader::End) result.stoppedAt = reader.offset();
  return result;
}

SplitResult splitPackedLog(std::string_view bytes, std::string_view ending, bool lowLevel) {
  return detectScheme(bytes) == LogScheme::Flat ? SplitByDeviceTag(bytes, ending, lowLevel)
                                                : SplitByDeviceFamily(bytes, ending, lowLevel);
}

}  // namespace ctrlmanager
