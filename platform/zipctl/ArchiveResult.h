#pragma once
// Result codes of the archive controls, read from their result property
// after an action. 0 is success; the programs show the others as numbers.
#include <cstdint>
#include <string>

namespace platform::zipctl {

enum ArchiveResult : int16_t {
  kSuccess = 0,
  kNothingToDo = 1,         // no file matched the item list, or no entry the pattern
  kBadArguments = 2,        // unknown action, an empty or unresolvable archive path or destination
  kSourceUnreadable = 3,    // a listed file could not be read
  kArchiveWriteFailed = 4,  // the archive or one of its volumes could not be written (full, read-only)
  kCancelled = 5,           // a disk prompt was cancelled, or a status reply asked to stop
  kArchiveNotFound = 6,     // no archive at the path (or on the disk asked for)
  kArchiveCorrupt = 7,      // not a zip archive, truncated, a bad checksum, a volume missing
  kUnsafeEntry = 8,         // an entry would land outside the destination; nothing was extracted
  kExtractWriteFailed = 9,  // an extracted file could not be written
  kVolumeTooSmall = 10,     // a volume cannot hold even one header of the archive
  kTempWriteFailed = 11,    // the temp folder, where a set of several disks is gathered, took no more
};

// An English line for logs and standard error.
std::string describeResult(int result);

}  // namespace platform::zipctl
