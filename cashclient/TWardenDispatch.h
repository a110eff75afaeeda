#pragma once
// The late-bound face of `_TWarden`: its 111 members by name and DISPID
// (0x68030000 + the low word for a property get or put, 0x60030000 + the
// low word for a method), their parameters with in/out flags and defaults,
// the 14 events of __TWarden and the enumerations of TWardenLibV2.
//
// The class library registers the class with
//   platform::automation::registerClass(tw::kTWardenProgId,
//       [] { return tw::makeTWardenDispatch(std::make_shared<tw::TWarden>()); });
#include <memory>

#include "cashclient/TWardenInterface.h"
#include "platform/automation/ClassBinding.h"

namespace tw {

// The type library's name and the class name joined by a point.
inline constexpr const char* kTWardenProgId = "TWardenLibV2.TWarden";

const platform::automation::ClassBinding<_TWarden>& twardenBinding();

// A late-bound object over `object`, whose signals reach the late-bound
// event sinks as long as the late-bound object lives.
std::shared_ptr<platform::automation::Dispatch> makeTWardenDispatch(std::shared_ptr<_TWarden> object);

}  // namespace tw
