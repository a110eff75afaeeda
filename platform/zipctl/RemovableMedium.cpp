#include "platform/zipctl/RemovableMedium.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <system_error>

#include "platform/winpath/WinPath.h"
#include "platform/zipctl/ArchiveResult.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

uint64_t volumeCapacity(const fs::path& folder, const fs::path& replaced) {
  if (const char* setting = std::getenv(kVolumeSizeVariable)) {
    char* end = nullptr;
    const unsigned long long size = std::strtoull(setting, &end, 10);
    if (end != setting && *end == '\0' && size > 0) return size;
  }
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return 0;
  std::error_code error;
  const uint64_t old = fs::is_regular_file(replaced, error) ? fs::file_size(replaced, error) : 0;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize + (error ? 0 : old);
}

fs::path resolveNow(const std::string& windowsPath) {
  if (windowsPath.empty()) return {};
  const auto resolved = winpath::resolve(windowsPath);
  return resolved ? *resolved.path : fs::path();
}

RemovableMedium::RemovableMedium(std::string archivePath, AskForDisk askForDisk)
    : archivePath_(std::move(archivePath)), askForDisk_(std::move(askForDisk)) {}

RemovableMedium::~RemovableMedium() { discard(); }

fs::path RemovableMedium::partName(const fs::path& final) {
  return final.parent_path() / ("." + final.filename().string() + ".part");
}

bool RemovableMedium::holdsWrittenSegment() const {
  struct stat info {};
  if (::stat(final_.c_str(), &info) != 0) return false;
  return std::find(written_.begin(), written_.end(), std::pair{info.st_dev, info.st_ino}) != written_.end();
}

int RemovableMedium::begin(int disk, uint64_t& capacity) {
  do {
    if (disk > 0 && !askForDisk_(disk + 1)) return kCancelled;
    final_ = resolveNow(archivePath_);
  } while (disk > 0 && holdsWrittenSegment());
  std::error_code error;
  if (final_.empty() || !fs::is_directory(final_.parent_path(), error)) return kArchiveWriteFailed;
  fd_ = ::open(partName(final_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return kArchiveWriteFailed;
  capacity = volumeCapacity(final_.parent_path(), final_);
  return kSuccess;
}

int RemovableMedium::write(const char* data, size_t size) {
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kArchiveWriteFailed;
    data += n;
    size -= static_cast<size_t>(n);
  }
  return kSuccess;
}

int RemovableMedium::finish() {
  const bool written = ::fsync(fd_) == 0 || errno == EINVAL;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  if (!written || !closed || ::rename(partName(final_).c_str(), final_.c_str()) != 0) {
    ::unlink(partName(final_).c_str());
    return kArchiveWriteFailed;
  }
  struct stat info {};
  if (::stat(final_.c_str(), &info) == 0) written_.emplace_back(info.st_dev, info.st_ino);
  return kSuccess;
}

void RemovableMedium::discard() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(partName(final_).c_str());
}

}  // namespace platform::zipctl
