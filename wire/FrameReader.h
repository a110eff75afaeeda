#pragma once
// Reading frames out of what a socket delivered. A frame ends at the first
// "#"; it is valid when it starts exactly with "$" (nothing before it is
// skipped) and is longer than "$#". Text after the last "#" waits for more
// data. A taken text that is no valid frame is dropped whole, and the caller
// decides whether to go on reading.
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace wire {

struct TakenFrame {
  enum Kind {
    Incomplete,  // no "#" yet: nothing is taken
    Frame,       // `body` holds the text between "$" and "#"
    Dropped,     // the text up to the "#" is no frame and is thrown away
  };
  Kind kind = Incomplete;
  std::size_t consumed = 0;  // bytes to remove from the front of the received text
  std::string body;          // UTF-8
};

// Looks at the received bytes (Windows-1252) without changing them.
TakenFrame takeFrame(std::string_view received);

// Splits a body on "|": field 0 is the code.
std::vector<std::string> splitBody(std::string_view body);

// A receive buffer for peers that read frames and file-data blocks.
class FrameReader {
 public:
  void append(std::string_view bytes);

  // The next frame, removing what it consumed.
  TakenFrame next();

  // A file-data block of `count` file bytes: the marker "z" and then the
  // bytes, taken raw. Nothing (and nothing removed) until all have arrived;
  // a block that does not start with the marker is not taken either.
  std::optional<std::string> takeBlock(std::size_t count);

  std::string_view buffered() const { return buffer_; }

 private:
  std::string buffer_;
};

}  // namespace wire
