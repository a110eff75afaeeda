/*
 * Turns the marks left by the readers into a fraction: a null base_ selects done_ over size_,
 * otherwise the distance from base_ to furthest_ is divided by size_.
 */
#include "loganalyser/records/ReadProgress.h"

namespace logscope {

void ReadProgress::Start(const void* data, size_t size) {
  base_ = static_cast<const char*>(data);
  size_ = size;
  furthest_ = base_;
}

void ReadProgress::Start(size_t size) {
  base_ = furthest_ = nullptr;
  size_ = size;
  done_ = 0;
}

double ReadProgress::Share() {
  if (size_ == 0) return 1.0;
  if (base_ == nullptr) return static_cast<double>(done_) / static_cast<double>(size_);
  if (furthest_ < base_) return 0.0;
  return static_cast<double>(furthest_ - base_) / static_cast<double>(size_);
}

}  // namespace logscope
