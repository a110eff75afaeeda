#pragma once
// One status slot and one reply record per command code. Replies carry no
// correlation number: a reply belongs to the last command of its code, so at
// most one command of each code is outstanding.
#include <array>
#include <cstdint>
#include <string>

#include "wire/Codes.h"

namespace tw {

// Values of a status slot. A reply stores its result field there as a byte,
// so other values can occur; only Correcta counts as success.
enum CommandStatus : std::uint8_t {
  Fallida = 0,   // failure reply, time-out, connection lost, or not sent
  Correcta = 1,  // success reply
  Esperant = 2,  // frame sent, waiting
  Lliure = 4,    // idle
};

struct RespostaComanda {
  std::int32_t ErrorCode = 0;
  std::string ErrorText;
  std::int32_t lRes1 = 0, lRes2 = 0, lRes3 = 0, lRes4 = 0;
  std::string sRes1, sRes2, sRes3;
};

using StatusSlots = std::array<std::uint8_t, wire::kCommandCodeCount>;
using ReplyRecords = std::array<RespostaComanda, wire::kCommandCodeCount>;

}  // namespace tw
