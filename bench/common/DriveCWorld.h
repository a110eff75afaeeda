#pragma once
// A world of one benchmark run: a temporary folder holding drive C's folder
// (drive_c), linked as c: in a dosdevices folder of its own, which
// TW_DOSDEVICES names; removed whole whatever the road out.
#include <stdlib.h>

#include <filesystem>
#include <string>

#include "platform/winpath/WinPath.h"

namespace bench {

class DriveCWorld {
 public:
  // `program`: the benchmark's name, in the folder's.
  explicit DriveCWorld(const std::string& program) {
    std::string pattern = "/tmp/tw-" + program + "-XXXXXX";
    if (!mkdtemp(pattern.data())) return;
    root_ = pattern;
    std::error_code error;
    std::filesystem::create_directories(driveC(), error);
    std::filesystem::create_directories(root_ / "dosdevices", error);
    std::filesystem::create_symlink(driveC(), root_ / "dosdevices" / "c:", error);
    setenv(platform::winpath::kDosDevicesVariable, (root_ / "dosdevices").c_str(), 1);
    if (error) root_.clear();
  }
  ~DriveCWorld() {
    std::error_code ignored;
    if (!root_.empty()) std::filesystem::remove_all(root_, ignored);
  }
  DriveCWorld(const DriveCWorld&) = delete;
  DriveCWorld& operator=(const DriveCWorld&) = delete;

  // False when the folder could not be made.
  bool made() const { return !root_.empty(); }
  std::filesystem::path driveC() const { return root_ / "drive_c"; }

 private:
  std::filesystem::path root_;
};

}  // namespace bench
