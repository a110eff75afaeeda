#pragma once
// What the manager takes from the front of its receive buffer: a frame, a
// file block while a download runs, or nothing yet. The bytes stay in the
// socket's buffer; the caller removes `consumed` of them.
//
// - Outside a download every piece up to a "#" is taken: a frame when it
//   begins with "$", dropped otherwise.
// - During a download a buffer that begins with "z" is a block: it is taken
//   once the bytes still expected (at most 1024) are all there, or, when the
//   board sends fewer, once the stream has paused for kBlockPauseMs with
//   the block still short; whatever follows waits for the next call. A
//   buffer that begins with "$" is a frame as above; anything else waits.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ctrlmanager {

struct Intake {
  enum Kind {
    Nothing,  // wait for more bytes
    Frame,    // `fields` of the frame, field 0 its code (UTF-8)
    Dropped,  // text that is no frame, to be thrown away
    Block,    // `block`: the file bytes, without the "z"
  };
  Kind kind = Nothing;
  std::size_t consumed = 0;
  std::vector<std::string> fields;
  std::string block;
};

// A board may send blocks shorter than what is missing; one that splits a
// block over several writes sends them without a pause this long.
inline constexpr int kBlockPauseMs = 300;

// `blockBytes` is how many file bytes the running download's next block
// brings at most; `paused` says that nothing has arrived for kBlockPauseMs,
// so that a short block is complete. Both are not used while no download runs.
Intake takeIntake(std::string_view buffer, bool downloading, std::size_t blockBytes, bool paused);

// True when the buffer begins with a block of the running download; after
// takeIntake has given Nothing, that block is short and waits for more bytes
// or for the stream to pause.
bool startsWithBlock(std::string_view buffer, bool downloading);

}  // namespace ctrlmanager
