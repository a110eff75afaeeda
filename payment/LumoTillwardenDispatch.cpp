/*
 * Builds the table through which late-bound callers reach `_LumoTillwarden`, and wraps payment
 * objects with it. makeBinding ties names and DISPIDs to member functions of the interface,
 * lumoTillwardenBinding keeps the finished table, and makeLumoTillwardenDispatch pairs that one
 * table with an object. The table is the same for every object, so what differs between two
 * wrappers is the object inside.
 */
#include "payment/LumoTillwardenDispatch.h"

namespace lumo {

namespace pa = platform::automation;

namespace {

using L = _LumoTillwarden;

// The names in braces follow the order of the method's C++ parameters. pa::Out marks a parameter
// that only carries a result back; RemainingChange of CashBoxControl is a reference too but stands
// without it, because its incoming value is read in mode 15.
pa::ClassBinding<L> makeBinding() {
  pa::ClassBinding<L> b("_LumoTillwarden");
  // The kind of an id counts as much as its low word: 0x0018 is ErrorDescription as a variable
  // (0x40030018) and BackColor as a property (0x68030018). Exchanging variableId and propertyId
  // would make such pairs collide.
  b.get("ErrorCode", pa::variableId(0x0017), &L::ErrorCode)
      .put("ErrorCode", pa::variableId(0x0017), &L::setErrorCode)
      .get("ErrorDescription", pa::variableId(0x0018), &L::ErrorDescription)
      .put("ErrorDescription", pa::variableId(0x0018), &L::setErrorDescription)
      .get("BackColor", pa::propertyId(0x0018), &L::BackColor)
      .put("BackColor", pa::propertyId(0x0018), &L::setBackColor)
      .get("InverseColor", pa::propertyId(0x0017), &L::InverseColor)
      .put("InverseColor", pa::propertyId(0x0017), &L::setInverseColor)
      .get("IP", pa::propertyId(0x0016), &L::IP)
      .put("IP", pa::propertyId(0x0016), &L::setIP)
      .method("Connect", pa::methodId(0x001A), &L::Connect, {})
      .method("Disconnect", pa::methodId(0x001B), &L::Disconnect, {})
      .method("Change", pa::methodId(0x001C), &L::Change, {pa::Out{"PaidInValue"}, pa::Out{"PaidOutValue"}})
      .method("AddChange", pa::methodId(0x001D), &L::AddChange, {pa::Out{"PaidInValue"}})
      .method("Pay", pa::methodId(0x001E), &L::Pay, {"ValueInCents", pa::Out{"PaidOutValue"}})
      .method("Charge", pa::methodId(0x001F), &L::Charge,
              {"ValueInCents", pa::Out{"PaidInValue"}, pa::Out{"PaidOutValue"}})
      .method("CashBoxControl", pa::methodId(0x0020), &L::CashBoxControl,
              {"Mode", pa::Out{"CoinsValueInCB"}, pa::Out{"NotesValueInCB"}, "RemainingChange"})
      .method("Configuration", pa::methodId(0x0021), &L::Configuration, {})
      .method("GetAmounts", pa::methodId(0x0024), &L::GetAmounts,
              {pa::Out{"Denoms"}, pa::Out{"Quantities"}, pa::Out{"Value"}})
      .method("EmptyCashBox", pa::methodId(0x0025), &L::EmptyCashBox, {"Device", pa::Out{"Value"}})
      .method("GetLevels", pa::methodId(0x0026), &L::GetLevels, {"LevelType", pa::Out{"Denoms"}, pa::Out{"Levels"}})
      .method("ErrorManage", pa::methodId(0x0027), &L::ErrorManage,
              {"code", "Description", pa::Out{"Device_Available"}})
      .get("UnikeID", pa::propertyId(0x0028), &L::UnikeID)
      .method("PaySpecific", pa::methodId(0x002C), &L::PaySpecific, {"Amount", pa::Out{"PaidOutValue"}})
      .get("OnErrorDiscard", pa::variableId(0x002E), &L::OnErrorDiscard)
      .put("OnErrorDiscard", pa::variableId(0x002E), &L::setOnErrorDiscard)
      .get("ShowDecimals", pa::propertyId(0x002E), &L::ShowDecimals)
      .get("AmountFactor", pa::propertyId(0x002D), &L::AmountFactor);
  // The numbers come from the C++ enumerators, so they cannot drift from the interface. Mode 5 has
  // no name here; a caller passes it as a number.
  b.enumeration({"CBC_Modes",
                 {{"CBC_Normal", CBC_Normal},
                  {"CBC_Disable_Config", CBC_Disable_Config},
                  {"CBC_Disable_Actions", CBC_Disable_Actions},
                  {"CBC_Blind", CBC_Blind},
                  {"CBC_Blind_By_Value", CBC_Blind_By_Value}}})
      .enumeration({"TWL_Levels",
                    {{"TWL_Initial", TWL_Initial},
                     {"TWL_Max", TWL_Max},
                     {"TWL_Current", TWL_Current},
                     {"TWL_CashBox", TWL_CashBox},
                     {"TWL_LevelStatus", TWL_LevelStatus},
                     {"TWL_Inhibits", TWL_Inhibits}}})
      .enumeration({"TWD_Devices", {{"TWD_Coins", TWD_Coins}, {"TWD_Notes", TWD_Notes}}});
  return b;
}

}  // namespace

// Built on the first call and kept until the program ends, so wrappers can refer to it. C++ runs
// the initialisation once even if two threads arrive together.
const pa::ClassBinding<_LumoTillwarden>& lumoTillwardenBinding() {
  static const pa::ClassBinding<_LumoTillwarden> binding = makeBinding();
  return binding;
}

// Takes the pointer by value and moves it on, handing the caller's share of ownership to the
// wrapper. Any implementation of the interface will do.
std::shared_ptr<pa::Dispatch> makeLumoTillwardenDispatch(std::shared_ptr<_LumoTillwarden> object) {
  return std::make_shared<pa::BoundObject<_LumoTillwarden>>(std::move(object), lumoTillwardenBinding());
}

}  // namespace lumo
