/*
 * Writes a call record as two lines of text, the call from its prepared arguments and the result
 * from what the invocation left in the record. A record that was not invoked ends in its
 * automation error instead of a value and outputs. TraceCapture ends by installing an empty sink,
 * not the one before it, so captures are not to be nested.
 */
#include "standins/pos/core/TillLog.h"

#include "platform/automation/Literal.h"
#include "platform/debugout/DebugOut.h"

namespace standins::pos {

namespace pa = platform::automation;

std::string callLine(const CallRecord& record) {
  std::string line = record.member;
  for (std::size_t i = 0; i < record.arguments.size(); ++i) {
    line += i == 0 ? " " : ", ";
    const pa::Variant& value = record.arguments[i];
    // The name list may be shorter than the arguments; a missing or empty name marks a by-value
    // argument.
    const std::string& byRef = i < record.byRefNames.size() ? record.byRefNames[i] : std::string();
    if (byRef.empty()) {
      line += pa::literal(value);
      continue;
    }
    line += byRef;
    // A start value of 1250 gives "RemainingChange=1250"; 0 gives the bare name.
    const bool emptyStart =
        value == pa::Variant(std::int32_t(0)) || value == pa::Variant(std::string()) || value == pa::Variant(false);
    if (!emptyStart) line += "=" + pa::literal(value);
  }
  return line;
}

std::string resultLine(const CallRecord& record) {
  std::string line = record.member + " -> ";
  if (!record.invoked)
    return line + "Error " + std::to_string(record.error.number) + " " +
           pa::literal(pa::Variant(record.error.description));
  line += pa::literal(record.result);
  for (const auto& [name, value] : record.outputs) line += " " + name + "=" + pa::literal(value);
  return line + " ErrorCode=" + std::to_string(record.errorCode) +
         " ErrorDescription=" + pa::literal(pa::Variant(record.errorDescription));
}

TraceCapture::TraceCapture(std::function<void(std::string_view)> line) { platform::debugout::setSink(std::move(line)); }

TraceCapture::~TraceCapture() { platform::debugout::setSink({}); }

}  // namespace standins::pos
