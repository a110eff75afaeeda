#pragma once
// Split zip archives, as the zip format defines them for removable disks:
// the first segment starts with the spanning signature, each local header,
// central directory header and the end record lie whole on one segment, the
// headers carry the number of the disk where their entry starts and offsets
// relative to that disk, and the end record on the last segment gives the
// number of disks. Other tools read the segments when they are named
// NAME.z01, NAME.z02, ..., NAME.zip in one folder.
//
// libzip writes and reads single-file archives; this layer turns one into
// segments and segments back into one. Archives that need Zip64 records are
// not split.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::zipctl {

// A volume's answer to a write it took only in part (`taken`): it is full.
inline constexpr int kVolumeFull = -1;

// The fewest bytes the first segment of a split archive holds: the spanning
// signature it begins with, without which a reader takes the disk for
// another one of the set.
inline constexpr uint64_t kFirstSegmentLeast = 4;

// Where the segments go, one medium after the other. Each call returns an
// ArchiveResult (0: go on), or kVolumeFull.
class VolumeSink {
 public:
  virtual ~VolumeSink() = default;
  // Makes volume `disk` (0 is the first) ready and says how many bytes it
  // should take. `least` is what its segment must begin with to be read as
  // one (kFirstSegmentLeast on the first volume, else the record that lies
  // whole at its start, or a byte of an entry's data): a medium with less
  // room is full, and gives no capacity below it. A medium may take fewer
  // than it said: it says so by kVolumeFull.
  virtual int begin(int disk, uint64_t least, uint64_t& capacity) = 0;
  // Appends to the current volume; `taken` bytes of `data` went onto it.
  virtual int write(const char* data, size_t size, size_t& taken) = 0;
  // The current volume took nothing: another medium takes its place, under
  // the same number, and says how many bytes it should take (`least` as
  // for begin()).
  virtual int replace(uint64_t least, uint64_t& capacity) = 0;
  // The current volume keeps only its first `size` bytes.
  virtual int cut(uint64_t size) = 0;
  // The current volume is complete; `last` when the archive ends on it.
  virtual int finish(bool last) = 0;
  // The archive is given up half-way (a failure, a cancelled disk): the
  // current volume is dropped.
  virtual void discard() = 0;
};

// Bytes copied so far of all there are to copy.
using CopyProgress = std::function<void(uint64_t done, uint64_t total)>;

// Writes the single-file archive `source` as segments. An archive that fits
// the first volume is written there as it is, unsplit. A volume that is full
// before its planned size ends its segment there; a record that must lie
// whole on one segment is then taken off it and starts the next.
int splitArchive(const std::filesystem::path& source, VolumeSink& sink, const CopyProgress& progress = {});

// The fewest bytes a volume must hold for the single-file archive `source`
// to be split over volumes of that size: its largest record that lies whole
// on one segment (a local header, a central directory header, the end
// record), and no fewer than kFirstSegmentLeast. 0 when `source` is no
// archive that can be split.
uint64_t leastVolumeSize(const std::filesystem::path& source);

// The end record of a (segment of an) archive.
struct EndRecord {
  uint16_t disk = 0;           // number of this disk, 0 first
  uint16_t directoryDisk = 0;  // disk where the central directory starts
  uint16_t entriesHere = 0;
  uint16_t entries = 0;
  uint32_t directorySize = 0;
  uint32_t directoryOffset = 0;  // relative to the start of its disk
  uint64_t position = 0;         // where the record starts in this file
};

// False when the file holds no end record (a segment other than the last,
// or no zip archive at all).
bool readEndRecord(const std::filesystem::path& file, EndRecord& record);

// Writes the segments, first to last, as one single-file archive `joined`.
// kExtractWriteFailed when `joined` cannot be written, with the errno of the
// failed write in `writeFailure` when given.
int joinArchive(const std::vector<std::filesystem::path>& segments, const std::filesystem::path& joined,
                const CopyProgress& progress = {}, int* writeFailure = nullptr);

}  // namespace platform::zipctl
