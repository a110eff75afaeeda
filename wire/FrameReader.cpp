/*
 * Cuts frames and blocks off the front of a byte stream. FrameReader keeps the unread rest between
 * reads. The caller picks next or takeBlock, since next would take a "#" inside block data for a
 * frame end.
 */
#include "wire/FrameReader.h"

#include "platform/codepage/Cp1252.h"
#include "wire/Codes.h"

namespace wire {

TakenFrame takeFrame(std::string_view received) {
  TakenFrame taken;
  const auto end = received.find('#');
  if (end == std::string_view::npos) return taken;
  taken.consumed = end + 1;
  const auto text = received.substr(0, taken.consumed);
  if (text.size() > 2 && text.front() == '$') {
    taken.kind = TakenFrame::Frame;
    taken.body = platform::cp1252::toUtf8(text.substr(1, text.size() - 2));
  } else {
    taken.kind = TakenFrame::Dropped;
  }
  return taken;
}

std::vector<std::string> splitBody(std::string_view body) {
  std::vector<std::string> fields;
  std::size_t start = 0;
  for (;;) {
    const auto bar = body.find('|', start);
    fields.emplace_back(body.substr(start, bar == std::string_view::npos ? body.npos : bar - start));
    if (bar == std::string_view::npos) return fields;
    start = bar + 1;
  }
}

void FrameReader::append(std::string_view bytes) { buffer_.append(bytes); }

TakenFrame FrameReader::next() {
  auto taken = takeFrame(buffer_);
  // An incomplete frame has consumed 0, so the partial text stays for the next append.
  buffer_.erase(0, taken.consumed);
  return taken;
}

std::optional<std::string> FrameReader::takeBlock(std::size_t count) {
  // The marker is counted too: a block of 452 bytes needs 453 in the buffer.
  if (buffer_.size() < count + 1 || buffer_.front() != kBlockMarker) return std::nullopt;
  std::string bytes = buffer_.substr(1, count);
  buffer_.erase(0, count + 1);
  return bytes;
}

}  // namespace wire
