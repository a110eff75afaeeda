// Fuzz target: arbitrary bytes as a packed log through the scheme walk and
// both splitters, and as a receive buffer through the frame intake, as the
// window reads it: frames and blocks taken from the front until it waits.
// Nothing may crash, hang or read outside its buffers; the split must give
// back no byte that is not in the packed log.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "ctrlmanager/core/FrameIntake.h"
#include "ctrlmanager/core/PackedLog.h"

namespace {

void split(std::string_view bytes) {
  for (const bool lowLevel : {false, true}) {
    const auto result = ctrlmanager::splitPackedLog(bytes, "2.log", lowLevel);
    std::size_t payload = 0;
    for (const auto& output : result.outputs) payload += output.bytes.size();
    if (payload > bytes.size()) std::abort();
    if (result.stoppedAt && *result.stoppedAt >= bytes.size()) std::abort();
  }
}

void intake(std::string_view bytes, bool awaitingBlock, bool quiet, std::size_t blockBytes) {
  while (!bytes.empty()) {
    const auto taken = ctrlmanager::takeIntake(bytes, awaitingBlock, blockBytes, quiet);
    if (taken.kind == ctrlmanager::Intake::Nothing) return;
    if (taken.kind == ctrlmanager::Intake::Stray) {
      if (!awaitingBlock || taken.consumed != 0) std::abort();
      awaitingBlock = false;  // as the window ends the download
      continue;
    }
    if (taken.consumed == 0 || taken.consumed > bytes.size()) std::abort();
    bytes.remove_prefix(taken.consumed);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  split(bytes);
  if (size > 0) intake(bytes.substr(1), data[0] & 1, data[0] & 2, data[0] >> 2);
  return 0;
}
