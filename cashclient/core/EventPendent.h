#pragma once
// A machine event waiting in the queue to be raised.
#include <cstdint>
#include <string>

namespace tw {

struct EventPendent {
  std::uint8_t Codi = 0;  // the wire event code
  std::int32_t ErrorCodi = 0;
  std::string ErrorDescription;
  std::int32_t lPar1 = 0, lPar2 = 0;
  std::uint8_t bPar1 = 0, bPar2 = 0;
  std::string sPar1, sPar2;
};

}  // namespace tw
