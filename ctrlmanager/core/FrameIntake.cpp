#include "ctrlmanager/core/FrameIntake.h"

#include "wire/Codes.h"
#include "wire/FrameReader.h"

namespace ctrlmanager {

Intake takeIntake(std::string_view buffer, bool downloading, std::size_t blockBytes) {
  Intake intake;
  if (buffer.empty()) return intake;
  if (downloading && buffer.front() == tw::wire::kBlockMarker) {
    if (buffer.size() < 1 + blockBytes) return intake;
    intake.kind = Intake::Block;
    intake.consumed = 1 + blockBytes;
    intake.block = std::string(buffer.substr(1, blockBytes));
    return intake;
  }
  if (downloading && buffer.front() != '$') return intake;
  const auto taken = tw::wire::takeFrame(buffer);
  intake.consumed = taken.consumed;
  if (taken.kind == tw::wire::TakenFrame::Frame) {
    intake.kind = Intake::Frame;
    intake.fields = tw::wire::splitBody(taken.body);
  } else if (taken.kind == tw::wire::TakenFrame::Dropped) {
    intake.kind = Intake::Dropped;
  }
  return intake;
}

}  // namespace ctrlmanager
