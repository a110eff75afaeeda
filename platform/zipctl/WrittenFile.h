#pragma once
// A file written through its descriptor: every write is checked and the
// errno of the one that failed is kept, so that the caller can tell a full
// disk from a damaged archive.
#include <cstddef>
#include <cstdint>
#include <filesystem>

namespace platform::zipctl {

class WrittenFile {
 public:
  // Creates the file, or empties it.
  explicit WrittenFile(const std::filesystem::path& path);
  ~WrittenFile();
  WrittenFile(const WrittenFile&) = delete;
  WrittenFile& operator=(const WrittenFile&) = delete;

  explicit operator bool() const { return fd_ >= 0; }
  // The errno of the open, write or close that failed.
  int failure() const { return failure_; }

  bool writeAt(uint64_t offset, const char* data, size_t size);
  // False when the close reports a failed write.
  bool close();

 private:
  int fd_;
  int failure_;
};

}  // namespace platform::zipctl
