#pragma once
// The holder's side of a file transfer: the answer to "$117|<offset>#".
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace wire {

// "z" followed by the file's bytes from `offset`, at most kMaxBlockBytes of
// them. An offset at the end gives "z" alone; so does a negative one, so that
// no byte from before the file ever leaves. Nothing for an offset past the
// end: the request is impossible.
std::optional<std::string> fileBlock(std::string_view file, std::int64_t offset);

}  // namespace wire
