#pragma once
// What the manager takes from the front of its receive buffer: a frame, a
// file block while a download runs, or nothing yet. The bytes stay in the
// socket's buffer; the caller removes `consumed` of them.
//
// - Outside a download every piece up to a "#" is taken: a frame when it
//   begins with "$", dropped otherwise.
// - During a download a buffer that begins with "z" is a block of exactly
//   the bytes still expected (at most 1024); it is taken once they are all
//   there, and whatever follows waits for the next call. A buffer that
//   begins with "$" is a frame as above; anything else waits.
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

// `blockBytes` is how many file bytes the running download's next block
// brings; it is not used while no download runs.
Intake takeIntake(std::string_view buffer, bool downloading, std::size_t blockBytes);

}  // namespace ctrlmanager
