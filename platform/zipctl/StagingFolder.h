#pragma once
// A private temp folder that goes away with its object: where the archive
// controls put whole archives on their way to or from the media. A write
// that the temp folder refuses is the temp folder's failure, not the
// archive's: the folder keeps why, for the message that names it.
#include <filesystem>
#include <string>

namespace platform::zipctl {

class StagingFolder {
 public:
  StagingFolder();
  ~StagingFolder();
  StagingFolder(const StagingFolder&) = delete;
  StagingFolder& operator=(const StagingFolder&) = delete;

  explicit operator bool() const { return !path_.empty(); }
  const std::filesystem::path& path() const { return path_; }
  // The temp folder it lies in: $TMPDIR, else /tmp.
  const std::filesystem::path& tempFolder() const { return temp_; }
  // The errno of the last write into it that failed, its own making included.
  int failure() const { return failure_; }

  // Copies `from` into it as `name`: kSuccess, kArchiveCorrupt when `from`
  // cannot be read whole, or kTempWriteFailed when the copy cannot be
  // written (nothing is left of it then).
  int copyIn(const std::filesystem::path& from, const std::string& name, std::filesystem::path& copy);

 private:
  // Notes a write into it that failed with `errnum`; kTempWriteFailed.
  int failed(int errnum);

  std::filesystem::path temp_;
  std::filesystem::path path_;
  int failure_ = 0;
};

}  // namespace platform::zipctl
