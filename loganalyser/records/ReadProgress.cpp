#include "loganalyser/records/ReadProgress.h"

namespace logscope {

void ReadProgress::Start(const void* data, size_t size) {
  base_ = static_cast<const char*>(data);
  size_ = size;
  done_ = 0;
}

double ReadProgress::Share() {
  if (size_ == 0) return 1.0;
  if (done_ < 0) return 0.0;
  return static_cast<double>(done_) / static_cast<double>(size_);
}

}  // namespace logscope
