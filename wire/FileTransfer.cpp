/*
 * Cuts one marked block out of a file held in memory.
 */
#include "wire/FileTransfer.h"

#include <algorithm>

#include "wire/Codes.h"

namespace wire {

std::optional<std::string> fileBlock(std::string_view file, std::int64_t offset) {
  const auto size = static_cast<std::int64_t>(file.size());
  if (offset > size) return std::nullopt;
  std::string block(1, kBlockMarker);
  if (offset < 0) return block;
  // Not negative, as offsets past the end have already left: 2500 bytes read from 2048 give 452.
  const auto count = std::min<std::int64_t>(size - offset, kMaxBlockBytes);
  block.append(file.substr(static_cast<std::size_t>(offset), static_cast<std::size_t>(count)));
  return block;
}

}  // namespace wire
