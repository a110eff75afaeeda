#pragma once
// The library's load and unload: the attach count and the one channel.
#include <cstdint>

namespace handlink {

// A process attach: the first creates the channel.
void ApProcessAttach();
// A process detach: the last closes the port and destroys the channel.
void ApProcessDetach();
uint32_t ApAttachCount();

inline constexpr const char* kApVersionText = "QN 5.02";

}  // namespace handlink
