#pragma once
// The controller board's packed log files and their split. A packed log is a
// run of records, each a little-endian 16-bit length, a device tag and the
// payload, with nothing before, between or after them. Its records are split
// into one service log ("hlsv") and, on request, one log per device, named
// after the device word so that the log analyser can pick its decoder from
// the file name. Plain C++ over bytes; writing the files is UnpackJob's.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ctrlmanager {

struct PackedLogRecord {
  std::size_t offset = 0;   // of its length bytes in the packed log
  std::uint16_t RecLength;  // bytes after the length: the tag and the payload
  std::uint8_t DeviceTag;
  std::string_view Payload;
};

// Walks the records of one packed log, skipping empty ones.
class PackedLogReader {
 public:
  enum Status {
    Record,       // `next` filled the record
    End,          // the data ended where a record would begin
    RunsPastEnd,  // the record's length reaches beyond the data
    BadLength,    // the length's high byte is 128 or more
    NoPayload,    // a length of 1: a tag and nothing else
  };

  explicit PackedLogReader(std::string_view bytes) : bytes_(bytes) {}
  Status next(PackedLogRecord& record);
  // Where the record that ended the walk begins.
  std::size_t offset() const { return offset_; }

 private:
  std::string_view bytes_;
  std::size_t offset_ = 0;
};

// Which reading of the device tag a packed log uses: the first record tagged
// 99 makes it flat, the first tagged 0 makes it family; neither is family.
enum class LogScheme { Flat, Family };
LogScheme detectScheme(std::string_view bytes);

// What follows the device word in every output name: the last five
// characters of the packed log's file name (the whole name when shorter),
// so "LOG12.log" gives "2.log". Folders never take part.
std::string outputEnding(std::string_view fileName);

struct SplitOutput {
  std::string name;  // the word, the instance in the family scheme, the ending
  std::string bytes;
};

struct SplitResult {
  LogScheme scheme = LogScheme::Family;
  // In the order of their first payload.
  std::vector<SplitOutput> outputs;
  // Names whose old files go first, whether or not they are written again.
  std::vector<std::string> replaced;
  // The offset of the record that ended the split early.
  std::optional<std::size_t> stoppedAt;
};

// With `lowLevel` ("LowLevel files") every device gets its log; without it
// only the service log is written.
SplitResult SplitByDeviceTag(std::string_view bytes, std::string_view ending, bool lowLevel);
SplitResult SplitByDeviceFamily(std::string_view bytes, std::string_view ending, bool lowLevel);
// detectScheme, then the matching splitter.
SplitResult splitPackedLog(std::string_view bytes, std::string_view ending, bool lowLevel);

}  // namespace ctrlmanager
