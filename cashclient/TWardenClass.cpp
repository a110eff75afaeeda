// TWardenLibV2.TWarden registers itself as this library loads, so that
// CreateObject (and autocall) make real TWarden objects.
#include <memory>

#include "cashclient/TWarden.h"
#include "cashclient/TWardenDispatch.h"
#include "platform/automation/ClassRegistry.h"

namespace {

const bool registered = platform::automation::registerClass(
    tw::kTWardenProgId, [] { return tw::makeTWardenDispatch(std::make_shared<tw::TWarden>()); });

}  // namespace
