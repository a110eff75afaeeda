#pragma once
// What the till's log pane shows of a call: the call as the till made it,
// then its result with the by-ref outputs and the class's ErrorCode and
// ErrorDescription, values written as a script shows them:
//
//   Charge 1250, PaidInValue, PaidOutValue
//   Charge -> True PaidInValue=2000 PaidOutValue=750 ErrorCode=0 ErrorDescription=""
//
// and, while the call runs, the trace lines the library writes to the
// debugger output.
#include <functional>
#include <string>
#include <string_view>

#include "standins/pos/core/Till.h"

namespace standins::pos {

// "Charge 1250, PaidInValue, PaidOutValue": a by-ref argument by its
// parameter's name, with its start value when that is not the empty one
// (CashBoxControl's RemainingChange).
std::string callLine(const CallRecord& record);
std::string resultLine(const CallRecord& record);

// While it lives, every line written to the debugger output goes to
// `line` (and nowhere else); the default output is back when it goes.
class TraceCapture {
 public:
  explicit TraceCapture(std::function<void(std::string_view)> line);
  ~TraceCapture();
  TraceCapture(const TraceCapture&) = delete;
  TraceCapture& operator=(const TraceCapture&) = delete;
};

}  // namespace standins::pos
