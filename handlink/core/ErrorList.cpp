/*
 * Formats each rejection as one debug line, a null message as empty text; one list, built on first
 * use, serves every caller.
 */
#include "handlink/core/ErrorList.h"

#include <string>

#include "platform/debugout/DebugOut.h"

namespace handlink {

bool ApErrorListType::Add(uint8_t kind, uint32_t value, const char* message) {
  platform::debugout::write("HandLink: error " + std::to_string(kind) + ", " + std::to_string(value) + ": " +
                            (message ? message : ""));
  return count_ != capacity_;
}

ApErrorListType& ApErrorList() {
  static ApErrorListType list;
  return list;
}

}  // namespace handlink
