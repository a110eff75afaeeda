#pragma once
// The mount points seen holding a disk, remembered in a file of the program
// folder for every later copy and restore: one a line, blanks and
// backslashes escaped as in /etc/fstab ("\040").
//
// The file is the manager's as much as ours: a line that is no mount point
// (a comment, a note) is left where it is, and a point is added as a line
// at the end. It is read a line at a time and only as far as a question
// needs, so a memory of a million lines costs the time to read it once,
// never its size in memory; a line longer than any path is no mount point.
//
// Runs at the same moment add in turn, under a lock in a file of its own
// beside it (the file's name + ".lock"); one that cannot get the lock within
// two seconds (another run stopped while it held it) adds nothing, lest a
// copy from cron hang. A memory that is there but cannot be read (another
// user's) is not written to.
#include <cstddef>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace platform::zipctl {

// A mount point as mountinfo and fstab write it, unescaped and normalised
// into `point` (absolute, no trailing slash but the root's); false when the
// field is no absolute path.
bool mountPointOfField(std::string_view field, std::string& point);

// Whether the normalised path `inner` is `outer` or lies below it.
bool pathWithin(std::string_view inner, std::string_view outer);

class MountMemory {
 public:
  explicit MountMemory(std::filesystem::path file);

  const std::filesystem::path& file() const { return file_; }

  // A mount point of the memory and the line (from 1) that holds it.
  struct Line {
    std::filesystem::path point;
    size_t number = 0;
  };
  // The first point, normalised, for which `wanted` holds; none when none
  // does or the memory cannot be read.
  std::optional<Line> find(const std::function<bool(std::string_view point)>& wanted) const;

  // `point` added at the end unless a line holds it already; false when the
  // memory is not there now and could not be (lock, rights, a folder in its
  // place).
  bool add(const std::filesystem::path& point) const;

 private:
  std::filesystem::path file_;
};

}  // namespace platform::zipctl
