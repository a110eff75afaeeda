#pragma once
// The old archives a spanned copy takes off its disks, kept whole on the
// hard disk until the new copy is whole on them. Each is kept in a folder
// that outlives the program and a power cut (the caller's, beside the
// program folder), beside a note naming the archive file it was; both are
// on the hard disk before the old archive leaves its disk, and they go once
// the copy is whole. A copy killed half-way leaves them there:
// putBackLeftCopies() gives each back to its disk once that disk is in its
// drive again as the copy left it.
#include <filesystem>
#include <map>

#include "platform/zipctl/ContentPrint.h"
#include "platform/zipctl/StagingFolder.h"

namespace platform::zipctl {

class KeptCopies {
 public:
  // In `folder`, made when a copy is kept; an empty path: a private temp
  // folder that goes away with the object.
  explicit KeptCopies(std::filesystem::path folder);

  // The archive file `archive`, the old archive of disk `disk`, kept whole
  // with its note; false, nothing kept, when it cannot be.
  bool keep(int disk, const std::filesystem::path& archive);
  bool holds(int disk) const { return kept_.count(disk) > 0; }
  // Disk `disk`'s segment, whole, is `segment` (before it takes the old
  // archive's name): false when the note cannot say so.
  bool replacedBy(int disk, const ContentPrint& segment) const;
  // Disk `disk`'s old archive written back as `archive` (as `part` first,
  // which then takes the name, in place of a segment there), synced: false
  // when it is not back whole.
  bool putBack(int disk, const std::filesystem::path& archive, const std::filesystem::path& part) const;
  // Disk `disk`'s old archive let go.
  void drop(int disk);
  // Every old archive this copy kept let go.
  void dropAll();
  // The copy is whole as `archive`: what copies killed earlier left kept
  // for that same archive file goes too.
  void dropLeftFor(const std::filesystem::path& archive);

 private:
  StagingFolder temp_;
  std::filesystem::path folder_;
  std::map<int, std::filesystem::path> kept_;  // by disk
};

// Gives back each old archive kept in `folder` by a copy that was killed
// before it was whole, once its disk is in its drive again as that copy
// left it: the segment written whole in its place, or no archive file and
// the segment begun (RemovableMedium::partName). The segment makes way for
// it, and once it is back on its disk, it and its note leave the folder.
// The others wait there.
void putBackLeftCopies(const std::filesystem::path& folder);

}  // namespace platform::zipctl
