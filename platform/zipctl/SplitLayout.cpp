/*
 * Splits a single-file zip archive over volumes and joins such volumes back into one file.
 * Splitting first reads the end record and the central directory, then streams the entries in file
 * order through one writer that tracks the current volume's number, fill and room. Each local
 * header's landing place is noted on the way, and the directory, written afterwards, is rewritten
 * from those notes, so entries have to go out before it. Joining lays the segments end to end,
 * then turns the per-disk offsets back into offsets in one file and patches the directory and end
 * record in place.
 */
#include "platform/zipctl/SplitLayout.h"

#include <algorithm>
#include <fstream>
#include <functional>
#include <map>

#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/WrittenFile.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

constexpr uint32_t kSpanningSignature = 0x08074b50;
static_assert(sizeof kSpanningSignature == kFirstSegmentLeast);
constexpr uint32_t kSingleSegmentSignature = 0x30304b50;  // "PK00": spanning begun, one segment written
constexpr uint32_t kLocalSignature = 0x04034b50;
constexpr uint32_t kCentralSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
// Bytes of each record before its variable part (name, extra field, comment), whose lengths stand
// inside the fixed part.
constexpr size_t kLocalFixed = 30;
constexpr size_t kCentralFixed = 46;
constexpr size_t kEndFixed = 22;
constexpr size_t kChunk = 1 << 20;

uint16_t u16(const char* p) {
  // Plain char may be signed: without the casts a byte such as 0x80 would extend its sign into the
  // high byte. The bytes 50 4B give 0x4B50 on a host of either byte order.
  return static_cast<uint16_t>(static_cast<unsigned char>(p[0]) | static_cast<unsigned char>(p[1]) << 8);
}
uint32_t u32(const char* p) { return u16(p) | static_cast<uint32_t>(u16(p + 2)) << 16; }
void put16(char* p, uint16_t v) {
  p[0] = static_cast<char>(v & 0xFF);
  p[1] = static_cast<char>(v >> 8);
}
void put32(char* p, uint32_t v) {
  put16(p, static_cast<uint16_t>(v & 0xFFFF));
  put16(p + 2, static_cast<uint16_t>(v >> 16));
}

bool readAt(std::istream& in, uint64_t offset, char* data, size_t size) {
  // An earlier read that hit the end leaves the stream failed, and every later seek and read would
  // fail with it.
  in.clear();
  in.seekg(static_cast<std::streamoff>(offset));
  in.read(data, static_cast<std::streamsize>(size));
  return static_cast<size_t>(in.gcount()) == size;
}

bool endRecordOf(std::istream& in, uint64_t fileSize, EndRecord& record) {
  // The end record is followed by a comment of at most 0xFFFF bytes, so it starts within the last
  // 22 + 65535 = 65557 bytes.
  const size_t tail = static_cast<size_t>(std::min<uint64_t>(fileSize, kEndFixed + 0xFFFF));
  if (tail < kEndFixed) return false;
  std::string bytes(tail, '\0');
  if (!readAt(in, fileSize - tail, bytes.data(), tail)) return false;
  // Searches backwards, so the match nearest the end wins. The decrement happens in the test,
  // which lets the unsigned index reach 0 without wrapping: with a tail of 22 bytes, `at` starts
  // at 1 and the one try is at 0.
  for (size_t at = tail - kEndFixed + 1; at-- > 0;) {
    const char* p = &bytes[at];
    // A signature that turns up by chance is passed over when the comment length after it would
    // run beyond the file.
    if (u32(p) != kEndSignature || at + kEndFixed + u16(p + 20) > tail) continue;
    record = {u16(p + 4), u16(p + 6), u16(p + 8), u16(p + 10), u32(p + 12), u32(p + 16), fileSize - tail + at};
    return true;
  }
  return false;
}

// The central directory of a single-file archive, one header per entry;
// false when it is damaged or needs Zip64 records.
bool readDirectory(std::istream& in, const EndRecord& end, std::vector<std::string>& records) {
  // A disk number other than 0 marks a segment of a split archive; the all-ones values mean that
  // the real number is in a Zip64 record.
  if (end.disk != 0 || end.directoryDisk != 0 || end.entries == 0xFFFF || end.directoryOffset == 0xFFFFFFFF)
    return false;
  std::string directory(end.directorySize, '\0');
  if (!readAt(in, end.directoryOffset, directory.data(), directory.size())) return false;
  size_t at = 0;
  for (uint16_t i = 0; i < end.entries; ++i) {
    if (at + kCentralFixed > directory.size() || u32(&directory[at]) != kCentralSignature) return false;
    const char* p = &directory[at];
    const size_t length = kCentralFixed + u16(p + 28) + u16(p + 30) + u16(p + 32);
    // Offset 42 holds the local header's position and 20 the compressed size; all ones in either
    // sends the reader to a Zip64 extra field.
    if (at + length > directory.size() || u32(p + 42) == 0xFFFFFFFF || u32(p + 20) == 0xFFFFFFFF) return false;
    records.push_back(directory.substr(at, length));
    at += length;
  }
  return true;
}

// Writes the volumes one after the other. A record that must lie whole on
// one volume goes where it fits whole, which may open the next volume.
class SegmentWriter {
 public:
  explicit SegmentWriter(VolumeSink& sink) : sink_(sink) {}

  int first(uint64_t& capacity) {
    disk_ = 0;
    // The room is handed back to the caller, who decides by it whether the archive has to be split
    // at all.
    const int r = sink_.begin(0, kFirstSegmentLeast, capacity_);
    capacity = capacity_;
    return r ? r : capacity_ >= kFirstSegmentLeast ? kSuccess : kVolumeTooSmall;
  }

  // Bytes that may run over into the next volumes.
  int put(const char* data, size_t size) {
    while (size > 0) {
      // The next volume is opened only when bytes are still waiting, so data that ends exactly at
      // the edge leaves no empty volume behind. With 10 bytes of room and 30 to write, 10 go here
      // and 20 onto the next.
      if (used_ == capacity_)
        if (const int r = next(1)) return r;
      const size_t part = static_cast<size_t>(std::min<uint64_t>(size, capacity_ - used_));
      size_t taken = 0;
      const int r = sink_.write(data, part, taken);
      used_ += taken;
      data += taken;
      size -= taken;
      // Nothing lies on this volume yet, so another can take its number without upsetting any
      // place already noted. The same bytes are tried again.
      if (r == kVolumeFull && used_ == 0) {
        if (const int replaced = sink_.replace(1, capacity_)) return replaced;
      } else if (r == kVolumeFull) {
        // What it took becomes its size, which makes the next turn move on to a new volume.
        capacity_ = used_;
      } else if (r) {
        return r;
      }
    }
    return kSuccess;
  }

  // Bytes that stay on the current volume: kVolumeFull when it took only part.
  int putHere(const char* data, size_t size) {
    // The size is not trimmed to the room left: callers compare it with the capacity first.
    size_t taken = 0;
    const int r = sink_.write(data, size, taken);
    used_ += taken;
    if (r == kVolumeFull) capacity_ = used_;
    return r;
  }

  // A record that must lie whole on one volume; `fill` completes it for the
  // disk it lands on, before each try.
  int putWhole(std::string& record, const std::function<void(std::string&)>& fill = {}) {
    for (;;) {
      // Room too small for the record stays unused: at 80 of 100 bytes, a 30-byte record starts
      // the next volume. The subtraction cannot wrap, as used_ stays within capacity_.
      if (capacity_ - used_ < record.size())
        if (const int r = next(record.size())) return r;
      // Has to come after next(), which may have changed the disk number that goes into the
      // record.
      if (fill) fill(record);
      const uint64_t start = used_;
      const int r = putHere(record.data(), record.size());
      if (r != kVolumeFull) return r;
      if (used_ == 0) {
        if (const int replaced = sink_.replace(record.size(), capacity_)) return replaced;
        continue;
      }
      // The record began at the very start and still did not fit, so no cut can make room for it.
      if (start == 0) return kVolumeTooSmall;
      if (const int cut = sink_.cut(start)) return cut;
      // Leaves no room here, so the next turn opens a new volume. If a 46-byte record starts at 70
      // and only 20 bytes of it are taken, the segment is cut back to 70 and the whole record is
      // written again on the next disk.
      used_ = capacity_ = start;
    }
  }

  // The current volume, full before its planned size, starts again empty:
  // it takes what it took before. One that took nothing gives way to another.
  int restart() {
    if (used_ == 0) return sink_.replace(kFirstSegmentLeast, capacity_);
    if (const int r = sink_.cut(0)) return r;
    // capacity_ keeps the value putHere() lowered it to: a volume that promised 1000 bytes and
    // took 600 is now planned with 600.
    used_ = 0;
    return kSuccess;
  }

  int finish() { return sink_.finish(true); }
  uint16_t disk() const { return static_cast<uint16_t>(disk_); }
  // Read right after a record is written, this is where the record ends; callers subtract its size
  // to get its start.
  uint32_t used() const { return static_cast<uint32_t>(used_); }

 private:
  // The next volume, for a segment that begins with `least` bytes.
  int next(uint64_t least) {
    if (const int r = sink_.finish(false)) return r;
    // Disk numbers are 16-bit fields and 0xFFFF is the Zip64 marker, so 0xFFFE is the last number
    // that can be given.
    if (disk_ == 0xFFFE) return kArchiveWriteFailed;
    ++disk_;
    used_ = 0;
    if (const int r = sink_.begin(disk_, least, capacity_)) return r;
    return capacity_ >= least ? kSuccess : kVolumeTooSmall;
  }

  VolumeSink& sink_;
  int disk_ = 0;
  uint64_t capacity_ = 0;
  uint64_t used_ = 0;
};

// Streams ranges of the source in pieces of at most kChunk. The count of bytes done carries over
// from one copy() to the next, so progress runs on over all the ranges copied by one object.
class Copier {
 public:
  Copier(std::istream& in, uint64_t total, const CopyProgress& progress)
      : in_(in), total_(total), progress_(progress) {}

  template <class Out>
  int copy(uint64_t from, uint64_t size, Out&& out) {
    // The stream is shared with readAt(), which moves its position and may leave it failed, so
    // each range seeks anew.
    in_.clear();
    in_.seekg(static_cast<std::streamoff>(from));
    while (size > 0) {
      buffer_.resize(static_cast<size_t>(std::min<uint64_t>(size, kChunk)));
      in_.read(buffer_.data(), static_cast<std::streamsize>(buffer_.size()));
      // The source ended before the range its own records promised.
      if (static_cast<size_t>(in_.gcount()) != buffer_.size()) return kArchiveCorrupt;
      if (const int r = out(buffer_.data(), buffer_.size())) return r;
      size -= buffer_.size();
      done_ += buffer_.size();
      if (progress_) progress_(done_, total_);
    }
    return kSuccess;
  }

 private:
  std::istream& in_;
  uint64_t total_;
  CopyProgress progress_;  // a copy: callers may pass a temporary
  uint64_t done_ = 0;
  std::string buffer_;
};

int split(std::istream& in, uint64_t fileSize, SegmentWriter& out, const CopyProgress& progress) {
  EndRecord end;
  std::vector<std::string> records;
  // Checked before the first volume is asked for, so a source that cannot be split never reaches
  // begin().
  if (!endRecordOf(in, fileSize, end) || !readDirectory(in, end, records)) return kArchiveWriteFailed;
  const auto put = [&out](const char* data, size_t size) { return out.put(data, size); };
  uint64_t capacity = 0;
  if (const int r = out.first(capacity)) return r;
  if (fileSize <= capacity) {
    Copier whole(in, fileSize, progress);
    // putHere() instead of put(): an unsplit archive must not run over into a second volume.
    const int r = whole.copy(0, fileSize, [&out](const char* data, size_t size) { return out.putHere(data, size); });
    if (r == kSuccess) return out.finish();
    // The disk took less than it said: the archive is split after all.
    if (r != kVolumeFull) return r;
    if (const int r = out.restart()) return r;
  }
  // A new copier, so that progress starts from 0 again after a failed attempt to write the archive
  // whole.
  Copier copier(in, fileSize, progress);
  std::string signature(kFirstSegmentLeast, '\0');
  put32(signature.data(), kSpanningSignature);
  if (const int r = out.putWhole(signature)) return r;

  // Entries in the order they lie in the archive; each runs up to the next.
  std::vector<uint32_t> starts;
  for (const auto& record : records) starts.push_back(u32(&record[42]));
  // The directory may list entries in another order than they lie in the file, and two of its
  // headers may name the same local header, which is then copied once.
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  std::map<uint32_t, std::pair<uint16_t, uint32_t>> placed;  // old offset: disk, offset there
  for (size_t i = 0; i < starts.size(); ++i) {
    // Running to the next start takes along whatever follows the data, such as a data descriptor.
    // With starts 0 and 500 and the directory at 900, the ranges are 0 to 500 and 500 to 900.
    const uint64_t stop = i + 1 < starts.size() ? starts[i + 1] : end.directoryOffset;
    char fixed[kLocalFixed];
    // The bound also keeps the unsigned subtraction in the copy below from wrapping when an entry
    // overlaps the directory.
    if (stop < starts[i] + kLocalFixed || !readAt(in, starts[i], fixed, sizeof fixed) || u32(fixed) != kLocalSignature)
      return kArchiveWriteFailed;
    std::string header(kLocalFixed + u16(fixed + 26) + u16(fixed + 28), '\0');
    if (stop < starts[i] + header.size() || !readAt(in, starts[i], header.data(), header.size()))
      return kArchiveWriteFailed;
    if (const int r = out.putWhole(header)) return r;
    // Noted only after the write, since putWhole() may have moved to another disk. A 40-byte
    // header that leaves the volume at 540 started at 500.
    placed[starts[i]] = {out.disk(), static_cast<uint32_t>(out.used() - header.size())};
    if (const int r = copier.copy(starts[i] + header.size(), stop - starts[i] - header.size(), put)) return r;
  }

  int directoryDisk = -1;
  uint32_t directoryOffset = 0;
  uint16_t entriesHere = 0;  // of the directory, on the disk of its last record
  for (auto& record : records) {
    // The old offset is the key, so it must be read before put32() overwrites it. The lookup
    // cannot miss: every record's offset went into `starts`.
    const auto [disk, offset] = placed.at(u32(&record[42]));
    put16(&record[34], disk);
    put32(&record[42], offset);
    const uint16_t before = out.disk();
    if (const int r = out.putWhole(record)) return r;
    if (directoryDisk < 0) {
      directoryDisk = out.disk();
      directoryOffset = static_cast<uint32_t>(out.used() - record.size());
    }
    // Counts anew when a record opens a disk: three headers on one disk and two on the next give
    // 1, 2, 3, 1, 2.
    entriesHere = out.disk() == before ? static_cast<uint16_t>(entriesHere + 1) : 1;
  }
  const uint16_t lastRecordDisk = out.disk();
  // Everything from the end record to the end of the file, so the archive comment goes with it and
  // must fit on the same volume.
  std::string endBytes(static_cast<size_t>(fileSize - end.position), '\0');
  if (!readAt(in, end.position, endBytes.data(), endBytes.size())) return kArchiveWriteFailed;
  if (const int r = out.putWhole(endBytes, [&](std::string& bytes) {
        put16(&bytes[4], out.disk());
        put16(&bytes[6], static_cast<uint16_t>(directoryDisk));
        // When the end record opens a disk of its own, no directory header lies there. The total
        // count and the directory's size stay as they were, because no record changed length.
        put16(&bytes[8], out.disk() == lastRecordDisk ? entriesHere : 0);
        put32(&bytes[16], directoryOffset);
      }))
    return r;
  return out.finish();
}

}  // namespace

int splitArchive(const fs::path& source, VolumeSink& sink, const CopyProgress& progress) {
  std::ifstream in(source, std::ios::binary);
  std::error_code error;
  const uint64_t size = fs::file_size(source, error);
  if (!in || error) return kSourceUnreadable;
  SegmentWriter out(sink);
  const int r = split(in, size, out, progress);
  // Also reached when the source was refused before any begin(), so a sink must accept discard()
  // with no volume started.
  if (r != kSuccess) sink.discard();
  return r;
}

uint64_t leastVolumeSize(const fs::path& source) {
  std::ifstream in(source, std::ios::binary);
  std::error_code error;
  const uint64_t size = fs::file_size(source, error);
  EndRecord end;
  std::vector<std::string> records;
  if (!in || error || !endRecordOf(in, size, end) || !readDirectory(in, end, records)) return 0;
  // Entry data is left out, since it may run over volumes. With a 12-byte name and no extra fields
  // or comments, the records are 42, 58 and 22 bytes, and the answer is 58.
  uint64_t least = std::max<uint64_t>(kFirstSegmentLeast, size - end.position);
  for (const auto& record : records) {
    char fixed[kLocalFixed];
    if (!readAt(in, u32(&record[42]), fixed, sizeof fixed) || u32(fixed) != kLocalSignature) return 0;
    least = std::max<uint64_t>({least, record.size(), kLocalFixed + u16(fixed + 26) + u16(fixed + 28)});
  }
  return least;
}

bool readEndRecord(const fs::path& file, EndRecord& record) {
  std::ifstream in(file, std::ios::binary);
  std::error_code error;
  const uint64_t size = fs::file_size(file, error);
  return in && !error && endRecordOf(in, size, record);
}

int joinArchive(const std::vector<fs::path>& segments, const fs::path& joined, const CopyProgress& progress,
                int* writeFailure) {
  // The sizes are added up before the output is opened, so a missing segment is reported without
  // touching `joined`.
  uint64_t total = 0;
  for (const auto& segment : segments) {
    std::error_code error;
    total += fs::file_size(segment, error);
    if (error) return kArchiveNotFound;
  }
  WrittenFile out(joined);
  const auto failedWrite = [&] {
    if (writeFailure) *writeFailure = out.failure();
    return kExtractWriteFailed;
  };
  if (!out) return failedWrite();
  std::vector<int64_t> base;  // where byte 0 of each segment lands in the joined file
  uint64_t written = 0;
  for (size_t d = 0; d < segments.size(); ++d) {
    std::ifstream in(segments[d], std::ios::binary);
    std::error_code error;
    const uint64_t size = fs::file_size(segments[d], error);
    uint64_t skip = 0;
    char signature[4];
    if (d == 0 && readAt(in, 0, signature, 4) &&
        (u32(signature) == kSpanningSignature || u32(signature) == kSingleSegmentSignature))
      skip = 4;
    // Offsets on the first disk count the signature that is dropped here, so its base is -4. If
    // that segment has 1000 bytes, 996 are written and the second segment's base is 996: offset 4
    // on disk 0 becomes 0, offset 10 on disk 1 becomes 1006.
    base.push_back(static_cast<int64_t>(written) - static_cast<int64_t>(skip));
    // Gets no progress callback: its count starts at 0 for each segment, while the lambda reports
    // over all of them.
    Copier copier(in, total, {});
    const int r = copier.copy(skip, size - skip, [&](const char* data, size_t n) {
      if (!out.writeAt(written, data, n)) return kExtractWriteFailed;
      written += n;
      if (progress) progress(written, total);
      return kSuccess;
    });
    if (r == kExtractWriteFailed) return failedWrite();
    if (r) return r;
  }

  std::ifstream file(joined, std::ios::binary);
  EndRecord end;
  if (!file || !endRecordOf(file, written, end)) return kArchiveCorrupt;
  // The end record carries the last disk's number, counted from 0: a 2 there calls for three
  // segments. An unsplit archive passes as one segment with number 0.
  if (end.disk + 1u != segments.size() || end.directoryDisk >= segments.size() || end.entries == 0xFFFF)
    return kArchiveCorrupt;
  // The directory may have been spread over several disks, but with the segments laid end to end
  // it is one unbroken run from here.
  const int64_t directoryStart = base[end.directoryDisk] + end.directoryOffset;
  if (directoryStart < 0 || static_cast<uint64_t>(directoryStart) + end.directorySize > end.position)
    return kArchiveCorrupt;
  std::string directory(end.directorySize, '\0');
  if (!readAt(file, static_cast<uint64_t>(directoryStart), directory.data(), directory.size())) return kArchiveCorrupt;
  size_t at = 0;
  for (uint16_t i = 0; i < end.entries; ++i) {
    if (at + kCentralFixed > directory.size() || u32(&directory[at]) != kCentralSignature) return kArchiveCorrupt;
    char* p = &directory[at];
    const uint16_t disk = u16(p + 34);
    const uint32_t offset = u32(p + 42);
    // The disk number comes from the file and must be checked before it indexes `base`.
    if (disk >= segments.size() || offset == 0xFFFFFFFF) return kArchiveCorrupt;
    const int64_t absolute = base[disk] + offset;
    // A negative result means an offset inside the dropped signature. The joined file can outgrow
    // 32 bits, and 0xFFFFFFFF is kept for Zip64, so 0xFFFFFFFE is the highest offset that can be
    // stored.
    if (absolute < 0 || absolute > directoryStart || absolute > 0xFFFFFFFE) return kArchiveCorrupt;
    put16(p + 34, 0);
    put32(p + 42, static_cast<uint32_t>(absolute));
    at += kCentralFixed + u16(p + 28) + u16(p + 30) + u16(p + 32);
  }
  char fields[kEndFixed];
  if (!readAt(file, end.position, fields, kEndFixed)) return kArchiveCorrupt;
  put16(fields + 4, 0);
  put16(fields + 6, 0);
  // With one disk left, the entries on this disk are all the entries.
  put16(fields + 8, end.entries);
  put32(fields + 16, static_cast<uint32_t>(directoryStart));
  // Nothing is patched until every header has passed the checks above. The records keep their
  // lengths, so they are overwritten where they lie, and a failing close() counts as a failed
  // write.
  if (!out.writeAt(static_cast<uint64_t>(directoryStart), directory.data(), directory.size()) ||
      !out.writeAt(end.position, fields, kEndFixed) || !out.close())
    return failedWrite();
  return kSuccess;
}

}  // namespace platform::zipctl
