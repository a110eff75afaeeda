#pragma once
// The class registry: creatable classes by programmatic identifier
// ("TWardenLibV2.TWarden"), compared without regard to case as ProgIDs are.
//
// A class library registers its classes as it is loaded, from a static
// registration object:
//
//   namespace { const bool registered = platform::automation::registerClass(
//       "TWardenLibV2.TWarden", [] { return makeTWardenObject(); }); }
//
// `createObject` is CreateObject: a ProgID that nobody registered yet is
// looked up in the server table (ServerTable.h), whose library is loaded
// once (its classes then register themselves), and tried again.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/automation/AutomationError.h"
#include "platform/automation/Dispatch.h"

namespace platform::automation {

using Factory = std::function<std::shared_ptr<Dispatch>()>;

// False when the ProgID is taken already (the first registration stays).
bool registerClass(std::string progId, Factory factory);
bool unregisterClass(std::string_view progId);
bool isRegistered(std::string_view progId);
std::vector<std::string> registeredClasses();

// A new object of the class, or null with error 429 and the reason in the
// description (no such class, its library missing or failing to load, or a
// factory that made nothing).
std::shared_ptr<Dispatch> createObject(std::string_view progId, ErrorInfo& error);

}  // namespace platform::automation
