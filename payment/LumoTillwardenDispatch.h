#pragma once
// The late-bound face of `_LumoTillwarden`: its 22 members by name and
// DISPID (0x40030000 + the low word for a variable, 0x68030000 for a
// property, 0x60030000 for a method; a get and its put share one), their
// parameters with in/out flags, and the enumerations of TWLumoV2. The class
// has no events.
//
// The library registers the class with
//   platform::automation::registerClass(lumo::kLumoTillwardenProgId,
//       [] { return lumo::makeLumoTillwardenDispatch(std::make_shared<lumo::LumoTillwarden>()); });
#include <memory>

#include "payment/LumoTillwardenInterface.h"
#include "platform/automation/ClassBinding.h"

namespace lumo {

inline constexpr const char* kLumoTillwardenProgId = "TWLumoV2.LumoTillwarden";

const platform::automation::ClassBinding<_LumoTillwarden>& lumoTillwardenBinding();

std::shared_ptr<platform::automation::Dispatch> makeLumoTillwardenDispatch(std::shared_ptr<_LumoTillwarden> object);

}  // namespace lumo
