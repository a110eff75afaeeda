#include "platform/zipctl/MountMemory.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

// A mount point is at most PATH_MAX bytes, each of which an escape may
// write as four; a longer line is no mount point and is passed over.
constexpr size_t kLongestLine = 4 * 4096 + 64;

// How long a run waits for another's update of the memory, which takes a
// read and a write: a lock held longer (a run stopped while it held it) is
// not waited for, lest a copy from cron hang.
constexpr auto kLockWait = std::chrono::seconds(2);

// The lock of the memory for one update, in a file of its own beside it.
class MemoryLock {
 public:
  explicit MemoryLock(const fs::path& memory) {
    // Read-only is enough for flock, so a lock file another user made serves this one too.
    fd_ = ::open((memory.string() + ".lock").c_str(), O_RDONLY | O_CREAT | O_CLOEXEC, 0644);
    const auto until = std::chrono::steady_clock::now() + kLockWait;
    while (fd_ >= 0 && ::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
      if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= until) {
        ::close(fd_);
        fd_ = -1;
      } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
      }
    }
  }
  ~MemoryLock() {
    if (fd_ >= 0) ::close(fd_);
  }
  MemoryLock(const MemoryLock&) = delete;
  MemoryLock& operator=(const MemoryLock&) = delete;
  bool held() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
};

// `path` (absolute) without ".", ".." and doubled or trailing slashes, in
// place: what is written never passes what is still to be read.
void normalise(std::string& path) {
  size_t written = 0;  // path[0, written): the normalised part, "" for the root
  for (size_t at = 0; at < path.size();) {
    while (at < path.size() && path[at] == '/') ++at;
    const size_t end = std::min(path.find('/', at), path.size());
    const size_t length = end - at;
    if (length == 2 && path.compare(at, 2, "..") == 0) {
      written = written == 0 ? 0 : path.rfind('/', written - 1);
    } else if (length > 0 && !(length == 1 && path[at] == '.')) {
      path[written] = '/';
      std::memmove(path.data() + written + 1, path.data() + at, length);
      written += 1 + length;
    }
    at = end;
  }
  path.resize(written == 0 ? 1 : written);
  path[0] = '/';
}

enum class Scan { kFound, kEnd, kFailed };

// Each mount point of the memory open at `fd`, from its start, handed to
// `take` with its line's number until `take` says it was the one. `last`:
// the last byte read, so that a line added after a last line without its
// end begins a line of its own.
Scan eachPoint(int fd, const std::function<bool(std::string_view, size_t)>& take, char& last) {
  std::string line, point;
  line.reserve(kLongestLine);
  point.reserve(kLongestLine);
  size_t number = 0;
  bool overlong = false;
  const auto onLine = [&] {
    ++number;
    if (overlong) return false;
    const size_t from = std::min(line.find_first_not_of(" \t\r\v\f"), line.size());
    const size_t to = std::min(line.find_first_of(" \t\r\v\f", from), line.size());
    return mountPointOfField(std::string_view(line).substr(from, to - from), point) && take(point, number);
  };
  char buffer[1 << 16];
  for (;;) {
    const ssize_t n = ::read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return Scan::kFailed;
    if (n == 0) break;
    last = buffer[n - 1];
    for (const char* at = buffer; at < buffer + n;) {
      const auto* end = static_cast<const char*>(std::memchr(at, '\n', static_cast<size_t>(buffer + n - at)));
      const char* stop = end ? end : buffer + n;
      overlong = overlong || line.size() + static_cast<size_t>(stop - at) > kLongestLine;
      if (!overlong) line.append(at, stop);
      at = stop;
      if (!end) break;
      ++at;
      if (onLine()) return Scan::kFound;
      line.clear();
      overlong = false;
    }
  }
  if ((!line.empty() || overlong) && onLine()) return Scan::kFound;
  return Scan::kEnd;
}

// A mount point as mountinfo and fstab write it, read back by mountPointOfField().
std::string escaped(const fs::path& point) {
  std::string text;
  for (const char c : point.string()) {
    if (c == ' ' || c == '\t' || c == '\n' || c == '\\') {
      const auto code = static_cast<unsigned char>(c);
      text += {'\\', static_cast<char>('0' + (code >> 6)), static_cast<char>('0' + ((code >> 3) & 7)),
               static_cast<char>('0' + (code & 7))};
    } else {
      text += c;
    }
  }
  return text;
}

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t n = ::write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return ::fdatasync(fd) == 0;
}

// Closes `fd` on leaving.
struct FileCloser {
  int fd;
  ~FileCloser() {
    if (fd >= 0) ::close(fd);
  }
};

}  // namespace

bool mountPointOfField(std::string_view field, std::string& point) {
  point.clear();
  if (!field.starts_with('/')) return false;
  for (size_t at = 0; at < field.size();) {
    const size_t escape = std::min(field.find('\\', at), field.size());
    point.append(field.substr(at, escape - at));
    if (escape == field.size()) break;
    const std::string_view code = field.substr(escape + 1, 3);
    if (code.size() == 3 && std::all_of(code.begin(), code.end(), [](char c) { return c >= '0' && c <= '7'; })) {
      point += static_cast<char>(((code[0] - '0') << 6) | ((code[1] - '0') << 3) | (code[2] - '0'));
      at = escape + 4;
    } else {
      point += '\\';
      at = escape + 1;
    }
  }
  normalise(point);
  return true;
}

bool pathWithin(std::string_view inner, std::string_view outer) {
  if (outer == "/") return inner.starts_with('/');
  return inner.starts_with(outer) && (inner.size() == outer.size() || inner[outer.size()] == '/');
}

MountMemory::MountMemory(fs::path file) : file_(std::move(file)) {}

std::optional<MountMemory::Line> MountMemory::find(const std::function<bool(std::string_view)>& wanted) const {
  const FileCloser memory{::open(file_.c_str(), O_RDONLY | O_CLOEXEC)};
  if (memory.fd < 0) return std::nullopt;
  std::optional<Line> found;
  char last = '\n';
  eachPoint(
      memory.fd,
      [&](std::string_view point, size_t number) {
        if (!wanted(point)) return false;
        found = Line{fs::path(point), number};
        return true;
      },
      last);
  return found;
}

bool MountMemory::add(const fs::path& point) const {
  const MemoryLock lock(file_);
  if (!lock.held()) return false;
  const std::string line = escaped(point) + "\n";
  const FileCloser memory{::open(file_.c_str(), O_RDWR | O_APPEND | O_CLOEXEC)};
  if (memory.fd < 0) {
    if (errno != ENOENT) return false;
    const FileCloser made{::open(file_.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_APPEND | O_CLOEXEC, 0644)};
    if (made.fd < 0 || !writeAll(made.fd, line)) return false;
    const FileCloser folder{::open(file_.parent_path().c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
    return folder.fd < 0 || ::fsync(folder.fd) == 0;
  }
  const std::string wanted = point.string();
  char last = '\n';
  switch (eachPoint(
      memory.fd, [&](std::string_view each, size_t) { return each == wanted; }, last)) {
    case Scan::kFound:
      return true;
    case Scan::kFailed:
      return false;
    case Scan::kEnd:
      break;
  }
  return writeAll(memory.fd, last == '\n' ? line : "\n" + line);
}

}  // namespace platform::zipctl
