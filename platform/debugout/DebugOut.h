#pragma once
// The system debugger output (OutputDebugString). Off by default; the
// environment variable TW_DEBUG_OUTPUT=1 sends it to stderr. Tests capture it.
// Safe to call from any thread.
#include <functional>
#include <string_view>

namespace platform::debugout {

inline constexpr const char* kEnableVariable = "TW_DEBUG_OUTPUT";

void write(std::string_view line);

// Replaces where lines go; an empty function restores the default.
using Sink = std::function<void(std::string_view)>;
void setSink(Sink sink);

}  // namespace platform::debugout
