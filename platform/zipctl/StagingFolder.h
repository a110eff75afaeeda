#pragma once
// A private temp folder that goes away with its object: where the archive
// controls put whole archives on their way to or from the media.
#include <filesystem>

namespace platform::zipctl {

class StagingFolder {
 public:
  StagingFolder();
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  explicit operator bool() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

}  // namespace platform::zipctl
