#pragma once
// How many times a folder was listed, seen from the kernel (inotify): an
// opening of the folder that reads its entries. A look-up of one name by its
// exact spelling reads none, nor does an opening to sync the folder. What a
// call did is counted once it returns, as the kernel queues each event when
// it happens.
#include <filesystem>

namespace testsupport {

class FolderListings {
 public:
  // Counts from now on; the folder must exist.
  explicit FolderListings(const std::filesystem::path& folder);
  ~FolderListings();
  FolderListings(const FolderListings&) = delete;
  FolderListings& operator=(const FolderListings&) = delete;

  // False when the kernel gave no watch (no inotify): nothing is counted.
  bool watching() const { return watch_ >= 0; }
  // The folder's listings since the last call (or since made); the files
  // read in it do not count.
  int taken();

 private:
  int fd_ = -1;
  int watch_ = -1;
  bool opened_ = false;  // opened, and not yet read since
};

}  // namespace testsupport
