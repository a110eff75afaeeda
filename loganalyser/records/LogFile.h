#pragma once
// Reading a log file: whole into memory, the binary-or-text test, and the
// two ways the text forms are read (lines; comma-separated fields).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <new>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "loganalyser/records/ReadAhead.h"

namespace logscope {

// Memory for a file buffer: a large one in huge pages where the system
// offers them, so that reading a log of many megabytes into a new buffer
// takes a few page faults instead of one per 4 KiB.
void* allocateFileBuffer(size_t bytes);
void releaseFileBuffer(void* p, size_t bytes);

// An allocator that leaves new elements uninitialised, so a file buffer is
// not zero-filled before the read overwrites it.
template <class T>
struct UninitialisedAllocator : std::allocator<T> {
  using value_type = T;
  UninitialisedAllocator() = default;
  template <class U>
  UninitialisedAllocator(const UninitialisedAllocator<U>&) {}
  template <class U>
  struct rebind {
    using other = UninitialisedAllocator<U>;
  };
  T* allocate(size_t n) { return static_cast<T*>(allocateFileBuffer(n * sizeof(T))); }
  void deallocate(T* p, size_t n) { releaseFileBuffer(p, n * sizeof(T)); }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    if constexpr (sizeof...(Args) == 0)
      ::new (static_cast<void*>(p)) U;
    else
      ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// The bytes of a log file.
using FileBytes = std::vector<uint8_t, UninitialisedAllocator<uint8_t>>;

// Asks the processor for the bytes a stretch past `position` (at most the
// size) of a log read whole. A binary log is walked one record after
// another, each found from the length byte of the one before, and a large
// log is no longer in the cache once read: without it every step would wait
// for memory.
inline void readAhead(const FileBytes& bytes, size_t position) {
  constexpr size_t kAhead = 2048;
  if (bytes.size() - position > kAhead) __builtin_prefetch(bytes.data() + position + kAhead);
}

// Reads the whole regular file at `path` with one read. False, with the
// reason in `error`, when it cannot be opened or read (a vanished file, a
// folder, a device).
bool readFile(const std::string& path, FileBytes& bytes, std::string& error);
bool readFile(const std::string& path, std::vector<uint8_t>& bytes, std::string& error);

// True when the file's first character is "C" or "R" and its first three
// characters are not "CLS"; false for an empty file or one that cannot be
// read.
bool EsBinari(const std::string& path);
bool EsBinari(const FileBytes& bytes);
bool EsBinari(const std::vector<uint8_t>& bytes);

// Lines of a text file. A line ends at a line feed, a carriage return, or
// both together.
class LineReader {
 public:
  explicit LineReader(std::string_view text) : t_(text) {}
  bool atEnd() const { return i_ >= t_.size(); }
  // False at the end of the text (nothing read).
  bool read(std::string_view& line);

 private:
  std::string_view t_;
  size_t i_ = 0;
};

// Lines of a text file read piece by piece into two reused buffers, with
// the line ends of LineReader, each line split at a separator: a large log
// is neither held whole nor read into fresh memory, and each piece is
// decoded while it is still in the cache. While the lines of one piece are
// handed on, the next piece is read into the other buffer on a thread of
// the stream's own. The file is read as far as its size when opened.
class LineStream {
 public:
  // The size of the pieces (larger after a line longer than one).
  static constexpr size_t kPiece = size_t{1} << 20;
  // `separator` is neither a CR nor a LF.
  explicit LineStream(char separator) : separator_(separator) {}
  LineStream(const LineStream&) = delete;
  LineStream& operator=(const LineStream&) = delete;
  ~LineStream();
  // False, with the reason in `error`, when the file cannot be opened or is
  // no regular file.
  bool open(const std::string& path, std::string& error);
  // False at the end of the file, or when a read fails (the lines before it
  // were handed on). `pieces` has the line split at every separator (the
  // texts between them, one more than there are separators), found in the
  // same look at the bytes as the line's end. The line and its pieces stay
  // valid until the next read, and at least 15 readable bytes follow the
  // line, so that it can be searched sixteen bytes at a time.
  bool read(std::string_view& line, std::span<std::string_view>& pieces);

 private:
  // A buffer: room_ bytes for the end of the piece before (the start of a
  // line it did not finish), piece_ bytes read from the file, and room to
  // look at a block past the end; and for each block of 64 bytes, its line
  // ends (CR or LF) and its separators as bits, bit k for the block's
  // byte k.
  struct Buffer {
    std::vector<char> bytes;
    std::vector<uint64_t> ends, separators;
    void resize(size_t size);
    // Finds the bits of the blocks of bytes [from, to), `from` at the start of a block.
    void findBlocks(size_t from, size_t to, char separator);
  };

  void close();
  void fill();
  void makeRoom(size_t carried, size_t fresh);
  void loadBlock();
  void dropBefore(size_t position);

  const char separator_;
  int fd_ = -1;
  // buffers_[current_] is being handed on; the other one is being read
  // into, with its bits found, on the reader's thread, or free.
  Buffer buffers_[2];
  unsigned current_ = 0;
  size_t room_ = 0, piece_ = 0;  // multiples of a block
  size_t begin_ = 0, end_ = 0;   // the bytes not yet handed on
  size_t read_ = 0;              // the bytes of the file up to end_
  size_t left_ = 0;              // bytes of the file not yet read
  // The bits of the block at `block_` (at the start of a block), those of
  // the bytes from begin_ to end_ only: a line and its pieces are found from
  // them, 64 bytes at a time.
  size_t block_ = 0;
  uint64_t ends_ = 0, separators_ = 0;
  // The pieces of the line, written where the store has room for those of
  // another block rather than appended one by one; it grows only for a
  // line of more pieces than any before.
  std::vector<std::string_view> pieces_;
  // Last: it is gone, with a read in flight waited for, before the buffers.
  ReadAhead ahead_;
};

// Fields of a text file as the forms runtime's sequential input reads them:
// a field ends at a comma or a line end; blanks in front of it are skipped;
// a field that starts with a double quote runs to the next double quote, and
// whatever follows it up to the comma or line end is dropped.
class FieldReader {
 public:
  explicit FieldReader(std::string_view text) : t_(text) {}
  bool atEnd() const { return i_ >= t_.size(); }
  // False at the end of the text (nothing read).
  bool read(std::string& field);

 private:
  void skipSeparator();
  std::string_view t_;
  size_t i_ = 0;
};

inline std::string_view asText(const FileBytes& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}
inline std::string_view asText(const std::vector<uint8_t>& bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace logscope
