#include "ctrlmanager/core/FrameIntake.h"

#include "wire/Codes.h"
#include "wire/FrameReader.h"

namespace ctrlmanager {

bool startsWithBlock(std::string_view buffer, bool downloading) {
  return downloading && !buffer.empty() && buffer.front() == wire::kBlockMarker;
}

Intake takeIntake(std::string_view buffer, bool downloading, std::size_t blockBytes, bool paused) {
  Intake intake;
  if (buffer.empty()) return intake;
  if (startsWithBlock(buffer, downloading)) {
    if (buffer.size() < 1 + blockBytes && !paused) return intake;
    intake.kind = Intake::Block;
    intake.block = std::string(buffer.substr(1, blockBytes));
    intake.consumed = 1 + intake.block.size();
    return intake;
  }
  if (downloading && buffer.front() != '$') return intake;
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
