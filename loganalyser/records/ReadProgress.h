#pragma once
// How far the reading of a log got. The readers mark the end of every record
// or line they hand to a decoder, so that a benchmark or a test can tell a
// decoder that read the whole log from one that stopped early (a decoding
// error ends the reading quietly). One reading at a time: the analyser reads
// one log on its one thread.
#include <cstddef>

namespace logscope {

class ReadProgress {
 public:
  // A new reading of the `size` bytes at `data` (the whole file in memory).
  static void Start(const void* data, size_t size);
  // The reading got as far as `end`, inside or just past those bytes.
  static void Reached(const void* end) { furthest_ = static_cast<const char*>(end); }
  // A new reading of a file of `size` bytes read piece by piece, and how
  // many of its bytes were handed on.
  static void Start(size_t size);
  static void ReachedOffset(size_t done) { done_ = done; }
  // The share of the bytes read so far, from 0 to 1 (1 for an empty file).
  static double Share();

 private:
  static inline const char* base_ = nullptr;
  static inline size_t size_ = 0;
  static inline const char* furthest_ = nullptr;
  static inline size_t done_ = 0;  // read piece by piece: base_ is null
};

}  // namespace logscope
