#include "loganalyser/records/LogFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "loganalyser/records/ReadProgress.h"

namespace logscope {

namespace {

constexpr size_t kHugePage = size_t{2} << 20;

}  // namespace

void* allocateFileBuffer(size_t bytes) {
  if (bytes < kHugePage) return ::operator new(bytes);
  const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
  void* p = std::aligned_alloc(kHugePage, whole);
  if (p == nullptr) throw std::bad_alloc();
  // Only advice: without huge pages the buffer is simply in small ones.
  ::madvise(p, whole, MADV_HUGEPAGE);
  return p;
}

void releaseFileBuffer(void* p, size_t bytes) {
  if (bytes < kHugePage)
    ::operator delete(p);
  else
    std::free(p);
}

namespace {

template <class Buffer>
bool readWhole(const std::string& path, Buffer& bytes, std::string& error) {
  bytes.clear();
  // Non-blocking open, so a named pipe given as a log does not hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return false;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a file";
    return false;
  }
  bytes.resize(static_cast<size_t>(st.st_size));
  size_t done = 0;
  while (done < bytes.size()) {
    const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) {
      error = "cannot read " + path + ": " + std::strerror(errno);
      ::close(fd);
      bytes.clear();
      return false;
    }
    if (n == 0) break;  // shortened while we read it: keep what is there
    done += static_cast<size_t>(n);
  }
  bytes.resize(done);
  ::close(fd);
  ReadProgress::Start(bytes.data(), bytes.size());
  return true;
}

template <class Buffer>
bool isBinary(const Buffer& b) {
  if (b.empty() || (b[0] != 'C' && b[0] != 'R')) return false;
  return !(b.size() >= 3 && b[0] == 'C' && b[1] == 'L' && b[2] == 'S');
}

}  // namespace

bool readFile(const std::string& path, FileBytes& bytes, std::string& error) { return readWhole(path, bytes, error); }
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error) {
  return readWhole(path, bytes, error);
}
bool EsBinari(const FileBytes& b) { return isBinary(b); }
bool EsBinari(const std::vector<uint8_t>& b) { return isBinary(b); }

bool EsBinari(const std::string& path) {
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) return false;
  struct stat st {};
  FileBytes b(3);
  ssize_t n = -1;
  if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) n = ::read(fd, b.data(), b.size());
  ::close(fd);
  if (n <= 0) return false;
  b.resize(static_cast<size_t>(n));
  return EsBinari(b);
}

bool LineReader::read(std::string_view& line) {
  if (atEnd()) return false;
  // A line end is a CR or an LF: two byte searches instead of one search
  // for a set, which tests every character against both.
  const char* from = t_.data() + i_;
  const size_t rest = t_.size() - i_;
  const void* lf = std::memchr(from, '\n', rest);
  const void* cr = std::memchr(from, '\r', lf ? static_cast<size_t>(static_cast<const char*>(lf) - from) : rest);
  const void* end = cr ? cr : lf;
  const size_t fi = end ? static_cast<size_t>(static_cast<const char*>(end) - t_.data()) : std::string_view::npos;
  if (fi == std::string_view::npos) {
    line = t_.substr(i_);
    i_ = t_.size();
    ReadProgress::Reached(t_.data() + i_);
    return true;
  }
  line = t_.substr(i_, fi - i_);
  i_ = fi + 1;
  if (t_[fi] == '\r' && i_ < t_.size() && t_[i_] == '\n') ++i_;
  ReadProgress::Reached(t_.data() + i_);
  return true;
}

void FieldReader::skipSeparator() {
  if (i_ >= t_.size()) return;
  const char c = t_[i_];
  if (c == ',' || c == '\n') {
    ++i_;
  } else if (c == '\r') {
    ++i_;
    if (i_ < t_.size() && t_[i_] == '\n') ++i_;
  }
}

bool FieldReader::read(std::string& field) {
  if (atEnd()) return false;
  field.clear();
  while (i_ < t_.size() && (t_[i_] == ' ' || t_[i_] == '\t')) ++i_;
  if (i_ < t_.size() && t_[i_] == '"') {
    const size_t fi = t_.find('"', i_ + 1);
    field.assign(t_.substr(i_ + 1, fi == std::string_view::npos ? std::string_view::npos : fi - i_ - 1));
    i_ = fi == std::string_view::npos ? t_.size() : fi + 1;
    const size_t sep = t_.find_first_of(",\r\n", i_);
    i_ = sep == std::string_view::npos ? t_.size() : sep;
  } else {
    const size_t sep = t_.find_first_of(",\r\n", i_);
    field.assign(t_.substr(i_, sep == std::string_view::npos ? std::string_view::npos : sep - i_));
    i_ = sep == std::string_view::npos ? t_.size() : sep;
  }
  skipSeparator();
  ReadProgress::Reached(t_.data() + i_);
  return true;
}

}  // namespace logscope
