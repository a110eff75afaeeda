#pragma once
// What the manager takes from the front of its receive buffer: a frame, a
// block of the running download, or nothing yet. The bytes stay in the
// socket's buffer; the caller removes `consumed` of them.
//
// - A buffer that begins with "$" gives the piece up to the first "#": a
//   frame, or dropped when it is none.
// - While the download waits for a block, a buffer that begins with "z" is
//   that block. It ends as soon as the bytes still missing (at most 1024)
//   are there, and takes along whatever came with them up to a whole block
//   of 1024 bytes: a board that sends more than the file's last bytes pads
//   its last block, and the padding is no reply. A block with fewer bytes
//   ends only once the stream has been quiet for kBlockStallMs. A buffer
//   that begins with anything else is no block (Stray).
// - Otherwise the bytes before the first "$" are dropped, so that what is
//   left of a block never swallows the reply behind it.
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace ctrlmanager {

struct Intake {
  enum Kind {
    Nothing,  // wait for more bytes
    Frame,    // `fields` of the frame, field 0 its code (UTF-8)
    Dropped,  // bytes that are no frame, to be thrown away
    Block,    // `block`: the bytes after the "z", the file's and any past its end
    Stray,    // bytes where a block belongs that are none: the file's bytes do not add up
  };
  Kind kind = Nothing;
  std::size_t consumed = 0;
  std::vector<std::string> fields;
  std::string block;
};

// A network may stall inside a block for a second or more (a lost segment
// sent again); a block shorter than what is missing is taken as the board's
// whole answer only after a silence longer than such a stall.
inline constexpr int kBlockStallMs = 5000;

// `awaitingBlock`: the running download has asked for a block that has not
// come; `blockBytes` is how many file bytes it brings at most, and `quiet`
// says that nothing has arrived for kBlockStallMs, so that a short block is
// complete. Both are not used while no block is awaited.
Intake takeIntake(std::string_view buffer, bool awaitingBlock, std::size_t blockBytes, bool quiet);

// True when the buffer begins with the awaited block; after takeIntake has
// given Nothing, that block is short and waits for more bytes or for the
// stream to be quiet.
bool startsWithBlock(std::string_view buffer, bool awaitingBlock);

}  // namespace ctrlmanager
