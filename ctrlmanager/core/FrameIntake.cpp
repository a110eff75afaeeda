/*
 * Judges the front of the receive buffer by its first byte. An awaited block is tried first, then
 * bytes that start no frame, and last a frame. Nothing is remembered between calls, so the caller
 * can ask again once the buffer has grown.
 */
#include "ctrlmanager/core/FrameIntake.h"

#include <algorithm>

#include "wire/Codes.h"
#include "wire/FrameReader.h"

namespace ctrlmanager {

bool startsWithBlock(std::string_view buffer, bool awaitingBlock) {
  return awaitingBlock && !buffer.empty() && buffer.front() == wire::kBlockMarker;
}

Intake takeIntake(std::string_view buffer, bool awaitingBlock, std::size_t blockBytes, bool quiet) {
  Intake intake;
  if (buffer.empty()) return intake;
  if (startsWithBlock(buffer, awaitingBlock)) {
    // The marker is not counted: 952 missing bytes need a buffer of 953.
    if (buffer.size() - 1 < blockBytes && !quiet) return intake;
    intake.kind = Intake::Block;
    intake.block = std::string(buffer.substr(1, wire::kMaxBlockBytes));
    intake.consumed = 1 + intake.block.size();
    return intake;
  }
  if (buffer.front() != '$') {
    if (awaitingBlock) {
      intake.kind = Intake::Stray;
      return intake;
    }
    intake.kind = Intake::Dropped;
    // Without a "$", find gives npos and min makes that the whole buffer.
    intake.consumed = std::min(buffer.find('$'), buffer.size());
    return intake;
  }
  const auto taken = wire::takeFrame(buffer);
  intake.consumed = taken.consumed;
  if (taken.kind == wire::TakenFrame::Frame) {
    intake.kind = Intake::Frame;
    intake.fields = wire::splitBody(taken.body);
  } else if (taken.kind == wire::TakenFrame::Dropped) {
    intake.kind = Intake::Dropped;
  }
  return intake;
}

}  // namespace ctrlmanager
