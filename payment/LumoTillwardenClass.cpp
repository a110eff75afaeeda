// TWLumoV2.LumoTillwarden registers itself as this library loads, so that
// CreateObject (and autocall) make real payment objects; the payment
// screens get the library's refund window and bezel notice at the same time.
#include <memory>

#include "payment/LumoTillwarden.h"
#include "payment/LumoTillwardenDispatch.h"
#include "payment/screens/Devolver.h"
#include "payment/screens/OperationWindow.h"
#include "payment/windows/FrmBezel.h"
#include "platform/automation/ClassRegistry.h"

namespace {

const bool registered = [] {
  lumo::setDevolverFactory(lumo::makeDevolver);
  lumo::setBezelNotice({&lumo::FrmBezel::showShared, &lumo::FrmBezel::unloadShared});
  return platform::automation::registerClass(lumo::kLumoTillwardenProgId, [] {
    return lumo::makeLumoTillwardenDispatch(std::make_shared<lumo::LumoTillwarden>());
  });
}();

}  // namespace
