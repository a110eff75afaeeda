/*
 * Maps a result code of the zip and unzip controls to a fixed phrase; the path or drive behind a
 * failure is not in it, as the controls keep that apart in whyFailed_.
 */
#include "platform/zipctl/ArchiveResult.h"

namespace platform::zipctl {

// The parameter is a plain int, so a code added to the enum without a case here still compiles and
// falls to the default.
std::string describeResult(int result) {
  switch (result) {
    case kSuccess:
      return "success";
    case kNothingToDo:
      return "nothing to do: no file or entry matched";
    case kBadArguments:
      return "bad arguments: unknown action, or a path that does not resolve";
    case kSourceUnreadable:
      return "a file to archive could not be read";
    case kArchiveWriteFailed:
      return "the archive could not be written (disk full or read-only)";
    case kCancelled:
      return "cancelled";
    case kArchiveNotFound:
      return "archive not found";
    case kArchiveCorrupt:
      return "the archive is damaged, truncated or incomplete";
    case kUnsafeEntry:
      return "an entry would be written outside the destination";
    case kExtractWriteFailed:
      return "an extracted file could not be written";
    case kVolumeTooSmall:
      return "the volume is too small for the archive's headers";
    // Comes from gathering a split set for extraction; ArchiveWriter returns kArchiveWriteFailed
    // when its own staging folder fails.
    case kTempWriteFailed:
      return "the temp folder could not take the archive (full or read-only)";
    default:
      // An unlisted code keeps its number: 42 gives "result 42".
      return "result " + std::to_string(result);
  }
}

}  // namespace platform::zipctl
