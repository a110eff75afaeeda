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

namespace {

uint64_t volumeSizeSetting() {
  const char* setting = std::getenv(kVolumeSizeVariable);
  if (!setting) return 0;
  char* end = nullptr;
  const unsigned long long size = std::strtoull(setting, &end, 10);
  return end != setting && *end == '\0' ? size : 0;
}

uint64_t freeSpace(const fs::path& folder) {
  struct statvfs info {};
  if (statvfs(folder.c_str(), &info) != 0) return 0;
  return static_cast<uint64_t>(info.f_bavail) * info.f_frsize;
}

bool synced(const fs::path& file) {
  const int fd = ::open(file.c_str(), O_WRONLY | O_CLOEXEC);
  if (fd < 0) return false;
  const bool written = ::fsync(fd) == 0 || errno == EINVAL;
  return ::close(fd) == 0 && written;
}

}  // namespace

fs::path resolveNow(const std::string& windowsPath) {
  if (windowsPath.empty()) return {};
  const auto resolved = winpath::resolve(windowsPath);
  return resolved ? *resolved.path : fs::path();
}

RemovableMedium::RemovableMedium(std::string archivePath, AskForDisk askForDisk)
    : archivePath_(std::move(archivePath)), askForDisk_(std::move(askForDisk)) {}

RemovableMedium::~RemovableMedium() { dropPart(); }

fs::path RemovableMedium::partName(const fs::path& final) {
  return final.parent_path() / ("." + final.filename().string() + ".part");
}

RemovableMedium::Segments::const_iterator RemovableMedium::writtenSegment() const {
  struct stat info {};
  if (::stat(final_.c_str(), &info) != 0) return written_.end();
  return std::find(written_.begin(), written_.end(), std::pair{info.st_dev, info.st_ino});
}

int RemovableMedium::begin(int disk, uint64_t& capacity) {
  do {
    if (disk > 0 && !askForDisk_(disk + 1)) return kCancelled;
    final_ = resolveNow(archivePath_);
  } while (disk > 0 && writtenSegment() != written_.end());
  std::error_code error;
  if (final_.empty() || !fs::is_directory(final_.parent_path(), error)) return kArchiveWriteFailed;
  fd_ = ::open(partName(final_).c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd_ < 0) return kArchiveWriteFailed;
  oldArchive_ = fs::is_regular_file(final_, error);
  const uint64_t old = oldArchive_ ? fs::file_size(final_, error) : 0;
  free_ = freeSpace(final_.parent_path());
  segmentSize_ = 0;
  const uint64_t setting = volumeSizeSetting();
  capacity = setting > 0 ? setting : free_ + (error ? 0 : old);
  return kSuccess;
}

int RemovableMedium::write(const char* data, size_t size) {
  if (oldArchive_ && segmentSize_ + size > free_) {
    if (::unlink(final_.c_str()) != 0 && errno != ENOENT) return kArchiveWriteFailed;
    oldArchive_ = false;
  }
  while (size > 0) {
    const ssize_t n = ::write(fd_, data, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return kArchiveWriteFailed;
    data += n;
    size -= static_cast<size_t>(n);
    segmentSize_ += static_cast<uint64_t>(n);
  }
  return kSuccess;
}

int RemovableMedium::finish(bool last) {
  const bool written = ::fsync(fd_) == 0 || errno == EINVAL;
  const bool closed = ::close(fd_) == 0;
  fd_ = -1;
  // Another disk will be asked for, and this one may still be in the drive
  // when the person gives up: its old archive waits on the hard disk till then.
  kept_ = false;
  if (written && closed && !last && oldArchive_) {
    std::error_code error;
    kept_ = keeping_ &&
            fs::copy_file(final_, keeping_.path() / final_.filename(), fs::copy_options::overwrite_existing, error);
  }
  const bool replacedIsSafe = last || !oldArchive_ || kept_;
  if (!written || !closed || !replacedIsSafe || ::rename(partName(final_).c_str(), final_.c_str()) != 0) {
    ::unlink(partName(final_).c_str());
    return kArchiveWriteFailed;
  }
  struct stat info {};
  if (::stat(final_.c_str(), &info) == 0) written_.emplace_back(info.st_dev, info.st_ino);
  return kSuccess;
}

void RemovableMedium::dropPart() {
  if (fd_ < 0) return;
  ::close(fd_);
  fd_ = -1;
  ::unlink(partName(final_).c_str());
}

void RemovableMedium::discard() {
  dropPart();
  mendDrive();
}

void RemovableMedium::mendDrive() {
  final_ = resolveNow(archivePath_);
  const auto segment = writtenSegment();
  if (segment == written_.end()) return;
  const bool latest = segment + 1 == written_.end();
  ::unlink(final_.c_str());
  if (!latest || !kept_) return;
  const fs::path part = partName(final_);
  std::error_code error;
  if (!fs::copy_file(keeping_.path() / final_.filename(), part, fs::copy_options::overwrite_existing, error) ||
      !synced(part) || ::rename(part.c_str(), final_.c_str()) != 0)
    ::unlink(part.c_str());
}

}  // namespace platform::zipctl
