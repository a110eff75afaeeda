/*
 * Keeps counts and sums within their field widths and stores denominations in insertion order with
 * lookup by key. The arithmetic widens to 64 bits, checks the range and only then writes the
 * result. The collection holds items and keys at matching positions, with a map from key to
 * position, so additions and removals must update all three together.
 */
#include "loganalyser/records/Moneda.h"

#include <limits>

#include "loganalyser/records/RegistreCR.h"

namespace logscope {

void add16(int16_t& count, int64_t delta) {
  const int64_t v = static_cast<int64_t>(count) + delta;
  if (v > std::numeric_limits<int16_t>::max() || v < std::numeric_limits<int16_t>::min())
    throw DecodeError("16-bit count overflow");
  count = static_cast<int16_t>(v);
}

void set16(int16_t& count, int64_t value) {
  // Adding to zero reuses the range check; 40000 throws before `count` is touched.
  int16_t t = 0;
  add16(t, value);
  count = t;
}

void add32(int32_t& sum, int64_t delta) {
  const int64_t v = static_cast<int64_t>(sum) + delta;
  if (v > std::numeric_limits<int32_t>::max() || v < std::numeric_limits<int32_t>::min())
    throw DecodeError("32-bit sum overflow");
  sum = static_cast<int32_t>(v);
}

int32_t multiply32(int64_t a, int64_t b) {
  // Both factors come from 32-bit fields, so the product fits in 64 bits.
  constexpr int64_t lo = std::numeric_limits<int32_t>::min(), hi = std::numeric_limits<uint32_t>::max();
  if (a < lo || a > hi || b < lo || b > hi) throw DecodeError("32-bit overflow");
  int32_t out = 0;
  add32(out, a * b);
  return out;
}

Moneda* Denominations::find(const std::string& key) {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &items_[it->second];
}

const Moneda* Denominations::find(const std::string& key) const {
  const auto it = index_.find(key);
  return it == index_.end() ? nullptr : &items_[it->second];
}

// The reference points into the vector: a later addition may reallocate it, and a removal shifts
// entries.
Moneda& Denominations::add(const std::string& key, Moneda m) {
  if (Moneda* existing = find(key)) return *existing;
  index_.emplace(key, items_.size());
  keys_.push_back(key);
  items_.push_back(std::move(m));
  return items_.back();
}

void Denominations::remove(const std::string& key) {
  const auto it = index_.find(key);
  if (it == index_.end()) return;
  const size_t at = it->second;
  items_.erase(items_.begin() + static_cast<std::ptrdiff_t>(at));
  keys_.erase(keys_.begin() + static_cast<std::ptrdiff_t>(at));
  index_.erase(it);
  // Entries behind the gap moved down one: removing position 1 of three changes the last key's
  // position from 2 to 1.
  for (size_t i = at; i < keys_.size(); ++i) index_[keys_[i]] = i;
}

}  // namespace logscope
