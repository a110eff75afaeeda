#pragma once
// The automation Boolean: 16 bits, True is -1 and False 0. Values other than
// these can arrive from late-bound callers; members that keep a Boolean
// "unchanged" keep them as they come.
#include <cstdint>

namespace platform::forms {

using VbBoolean = std::int16_t;
inline constexpr VbBoolean vbTrue = -1;
inline constexpr VbBoolean vbFalse = 0;

inline constexpr VbBoolean toVbBoolean(bool value) { return value ? vbTrue : vbFalse; }

}  // namespace platform::forms
