#include "loganalyser/records/LogFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "loganalyser/records/ByteSearch.h"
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

// The regular file at `path` opened for reading, and its size; -1 with the
// reason when it cannot be opened or is no regular file.
int openRegular(const std::string& path, size_t& size, std::string& error) {
  // Non-blocking open, so a named pipe given as a log does not hang the program.
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    error = "cannot open " + path + ": " + std::strerror(errno);
    return -1;
  }
  struct stat st {};
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    error = path + " is not a file";
    return -1;
  }
  size = static_cast<size_t>(st.st_size);
  return fd;
}

template <class Buffer>
bool readWhole(const std::string& path, Buffer& bytes, std::string& error) {
  bytes.clear();
  size_t size = 0;
  const int fd = openRegular(path, size, error);
  if (fd < 0) return false;
  bytes.resize(size);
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

namespace {

// The first CR or LF in [p, last), or `last`, read sixteen bytes at a time
// while as many lie before `last`.
const char* lineEnd(const char* p, const char* last) {
  for (; last - p >= 16; p += 16) {
    const Bytes16 v = load16(p);
    const unsigned k = ByteHits::of((v == '\r') | (v == '\n')).first();
    if (k < 16) return p + k;
  }
  while (p < last && *p != '\r' && *p != '\n') ++p;
  return p;
}

}  // namespace

bool LineReader::read(std::string_view& line) {
  if (atEnd()) return false;
  const char* const begin = t_.data();
  const char* const last = begin + t_.size();
  const char* const p = lineEnd(begin + i_, last);
  const auto fi = static_cast<size_t>(p - begin);
  line = t_.substr(i_, fi - i_);
  i_ = fi < t_.size() ? fi + 1 : fi;
  if (fi < t_.size() && t_[fi] == '\r' && i_ < t_.size() && t_[i_] == '\n') ++i_;
  ReadProgress::Reached(t_.data() + i_);
  return true;
}

namespace {

// Room in front of a piece for the line the piece before did not finish:
// lines of a service log are far shorter.
constexpr size_t kCarry = size_t{4} << 10;
// Blocks of 64 bytes are looked at from anywhere before the end of the
// bytes read.
constexpr size_t kBlock = 64;
constexpr size_t kRoom = kBlock;

// Bits 0 to n - 1 (all of them from 64 up).
uint64_t lowBits(size_t n) { return n >= 64 ? ~uint64_t{0} : (uint64_t{1} << n) - 1; }

}  // namespace

LineStream::~LineStream() { close(); }

void LineStream::close() {
  // A read in flight ends before its descriptor is closed or its buffer
  // reused.
  if (ahead_.asked()) ahead_.take();
  if (fd_ >= 0) ::close(fd_);
  fd_ = -1;
  left_ = 0;
}

bool LineStream::open(const std::string& path, std::string& error) {
  close();
  begin_ = end_ = block_ = 0;
  ends_ = separators_ = 0;
  read_ = 0;
  fd_ = openRegular(path, left_, error);
  if (fd_ < 0) return false;
  ReadProgress::Start(left_);
  if (buffers_[0].bytes.empty()) {
    room_ = kCarry;
    piece_ = kPiece;
    for (auto& buffer : buffers_) buffer.resize(room_ + piece_ + kRoom);
  }
  return true;
}

void LineStream::Buffer::resize(size_t size) {
  bytes.resize(size);
  ends.resize(size / kBlock);
  separators.resize(size / kBlock);
}

void LineStream::Buffer::findBlocks(size_t from, size_t to, char separator) {
  for (size_t at = from; at < to; at += kBlock) {
    const char* const p = bytes.data() + at;
    uint64_t e = 0, s = 0;
    for (unsigned i = 0; i < kBlock / 16; ++i) {
      const Bytes16 v = load16(p + 16 * i);
      e |= uint64_t{ByteHits::of((v == '\r') | (v == '\n')).bits()} << 16 * i;
      s |= uint64_t{ByteHits::of(v == static_cast<uint8_t>(separator)).bits()} << 16 * i;
    }
    ends[at / kBlock] = e;
    separators[at / kBlock] = s;
  }
}

void LineStream::loadBlock() {
  const Buffer& b = buffers_[current_];
  // Bytes past end_ are left from an earlier piece.
  const uint64_t read = lowBits(end_ - block_);
  ends_ = b.ends[block_ / kBlock] & read;
  separators_ = b.separators[block_ / kBlock] & read;
  dropBefore(begin_);
}

void LineStream::dropBefore(size_t position) {
  if (position <= block_) return;
  const uint64_t kept = ~lowBits(position - block_);
  ends_ &= kept;
  separators_ &= kept;
}

void LineStream::fill() {
  Buffer& next = buffers_[current_ ^ 1];
  // The first piece is read here: there is nothing to decode meanwhile.
  ssize_t n = 0;
  if (ahead_.asked()) {
    n = ahead_.take();
  } else if (left_ > 0) {
    n = readSome(fd_, next.bytes.data() + room_, std::min(piece_, left_));
    if (n > 0) next.findBlocks(room_, room_ + static_cast<size_t>(n), separator_);
  }
  if (n <= 0) {
    // The end of the file as it was when opened, or a read that fails: the
    // lines read so far are all there is.
    close();
  } else {
    const auto fresh = static_cast<size_t>(n);
    const size_t carried = end_ - begin_;
    if (carried > room_) makeRoom(carried, fresh);
    std::memcpy(next.bytes.data() + room_ - carried, buffers_[current_].bytes.data() + begin_, carried);
    begin_ = room_ - carried;
    end_ = room_ + fresh;
    next.findBlocks(begin_ / kBlock * kBlock, room_, separator_);
    current_ ^= 1;
    read_ += fresh;
    left_ -= fresh;
    if (left_ == 0) {
      close();
    } else {
      Buffer& free = buffers_[current_ ^ 1];
      ahead_.ask(
          fd_, free.bytes.data() + room_, std::min(piece_, left_),
          [&free, from = room_, separator = separator_](size_t got) { free.findBlocks(from, from + got, separator); });
    }
  }
  // The line read so far moved: it is looked at again from its start.
  block_ = begin_ / kBlock * kBlock;
  loadBlock();
}

void LineStream::makeRoom(size_t carried, size_t fresh) {
  // A line longer than the room in front of a piece: the room grows to its
  // length, and the pieces as much, so that a line of many pieces is read in
  // few (it is looked at again from its start after each).
  const size_t before = room_;
  room_ = (carried + kBlock - 1) / kBlock * kBlock;
  piece_ = std::max(piece_, room_);
  for (auto& buffer : buffers_) buffer.resize(room_ + piece_ + kRoom);
  // The new piece, and the bits found for it, move up.
  Buffer& next = buffers_[current_ ^ 1];
  std::memmove(next.bytes.data() + room_, next.bytes.data() + before, fresh);
  const size_t blocks = (fresh + kBlock - 1) / kBlock;
  std::memmove(next.ends.data() + room_ / kBlock, next.ends.data() + before / kBlock, blocks * sizeof(uint64_t));
  std::memmove(next.separators.data() + room_ / kBlock, next.separators.data() + before / kBlock,
               blocks * sizeof(uint64_t));
}

bool LineStream::read(std::string_view& line, std::span<std::string_view>& pieces) {
  for (;;) {
    const char* const data = buffers_[current_].bytes.data();
    size_t count = 0;
    size_t start = begin_;  // of the piece being read
    // Room for the pieces of a block and the last one.
    const auto roomForBlock = [&] {
      if (pieces_.size() < count + kBlock + 1) pieces_.resize(2 * (count + kBlock + 1));
    };
    const auto takeSeparators = [&](uint64_t bits) {
      std::string_view* const out = pieces_.data();
      for (; bits != 0; bits &= bits - 1) {
        const size_t at = block_ + static_cast<size_t>(std::countr_zero(bits));
        out[count++] = {data + start, at - start};
        start = at + 1;
      }
    };
    size_t e = end_;  // the line end, end_ when none was read
    for (;;) {
      roomForBlock();
      if (ends_ != 0) {
        const auto k = static_cast<size_t>(std::countr_zero(ends_));
        takeSeparators(separators_ & lowBits(k));
        e = block_ + k;
        break;
      }
      takeSeparators(separators_);
      separators_ = 0;
      if (block_ + kBlock >= end_) break;
      block_ += kBlock;
      loadBlock();
    }
    const bool more = fd_ >= 0;
    // A CR that ends the piece may be the first half of a CR LF.
    if (e < end_ && !(more && data[e] == '\r' && e + 1 == end_)) {
      line = {data + begin_, e - begin_};
      pieces_[count++] = {data + start, e - start};
      pieces = {pieces_.data(), count};
      begin_ = e + 1;
      if (data[e] == '\r' && begin_ < end_ && data[begin_] == '\n') ++begin_;
      dropBefore(begin_);
      ReadProgress::ReachedOffset(read_ - (end_ - begin_));
      return true;
    }
    if (!more) {
      if (begin_ == end_) return false;
      line = {data + begin_, end_ - begin_};
      pieces_[count++] = {data + start, end_ - start};
      pieces = {pieces_.data(), count};
      begin_ = end_;
      ends_ = 0;
      ReadProgress::ReachedOffset(read_);
      return true;
    }
    fill();
  }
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
