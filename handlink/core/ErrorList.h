#pragma once
// The library's error list: a capacity and a count that never grows. Adding
// keeps no record; the rejection goes to the debug sink, so that a menu
// record the loader refused is not lost without a trace.
#include <cstdint>

namespace handlink {

class ApErrorListType {
 public:
  static constexpr uint16_t kCapacity = 100;
  // True while the count is not the capacity, which it never reaches.
  bool Add(uint8_t kind, uint32_t value, const char* message);
  uint16_t Count() const { return count_; }

 private:
  uint16_t capacity_ = kCapacity;
  uint16_t count_ = 0;
};

ApErrorListType& ApErrorList();

inline constexpr const char* kApRecordOutOfLimits = "ID-Record oltre il limite consentito";

}  // namespace handlink
