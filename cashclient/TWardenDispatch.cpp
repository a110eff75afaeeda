/*
 * Makes a _TWarden object usable by late-bound callers, who know its members only by name or
 * number. One table, built on first use and shared by all wrappers, ties names, ids, argument
 * names and defaults to pointers to members. Calls go inward through that table, which each
 * wrapper hands to its base class. Events go outward: the wrapper connects to the object's signals
 * when it is made, turns their arguments into automation values and raises them under the number
 * the table declares. It must drop those connections before it goes away.
 */
#include "cashclient/TWardenDispatch.h"

#include <vector>

namespace tw {

namespace pa = platform::automation;

namespace {

// Builds the whole table in three steps: properties and methods, then events, then enumerations. A
// new member of _TWarden is not reachable late-bound until it has a line here, and a new event
// also needs a forward call in the TWardenDispatch constructor.
pa::ClassBinding<_TWarden> makeBinding() {
  pa::ClassBinding<_TWarden> b("_TWarden");
  // Each id is written out and not derived from the line's position, so lines may move but a
  // changed number breaks callers that hold the old one. A property's get and put share one id; a
  // property with a get alone, such as State, is read-only. Argument names follow the C++
  // parameter order. A name paired with a value is optional, stands last, and its value has the
  // parameter's type, hence uint8_t(255). StartUp called with just 2 gets Device 0, which
  // TWarden::StartUp leaves out of the command.
  b.get("HostPort", pa::propertyId(0x05E8), &_TWarden::HostPort)
      .get("HostIP", pa::propertyId(0x05E7), &_TWarden::HostIP)
      .get("OfficePort", pa::propertyId(0x05E6), &_TWarden::OfficePort)
      .get("ConnectionType", pa::propertyId(0x05E5), &_TWarden::ConnectionType)
      .get("SecuritySeed", pa::propertyId(0x05E4), &_TWarden::SecuritySeed)
      .get("ErrorCode", pa::propertyId(0x05E3), &_TWarden::ErrorCode)
      .get("ErrorDescription", pa::propertyId(0x05E2), &_TWarden::ErrorDescription)
      .method("AbortTimer", pa::methodId(0x05EF), &_TWarden::AbortTimer, {})
      .method("AlternateOperation", pa::methodId(0x05F0), &_TWarden::AlternateOperation, {"NumOperation"})
      .method("CleanBulk", pa::methodId(0x05F1), &_TWarden::CleanBulk, {"Complete"})
      .method("CloseAll", pa::methodId(0x05F2), &_TWarden::CloseAll, {})
      .method("CheckLevels", pa::methodId(0x05F3), &_TWarden::CheckLevels,
              {"LowLevelActive", "HopperFull", "CoinCashBoxState", "NoteCashBoxState"})
      .method("CheckSmartFirmwareFile", pa::methodId(0x05F4), &_TWarden::CheckSmartFirmwareFile,
              {"FullPathFile", "Device", "FirmWareVersion", "DataSet"})
      .method("Disable", pa::methodId(0x05F5), &_TWarden::Disable, {{"PayBack", false}})
      .method("DiscardOperation", pa::methodId(0x05F6), &_TWarden::DiscardOperation, {{"Operation", uint8_t(255)}})
      .method("DiscardPayOperation", pa::methodId(0x05F7), &_TWarden::DiscardPayOperation, {})
      .method("Display", pa::methodId(0x05F8), &_TWarden::Display, {"Line1", "Line2", {"UseBigFont", false}})
      .method("SetDisplayText", pa::methodId(0x05F9), &_TWarden::SetDisplayText, {"Code", "NewText"})
      .method("SetCCChange", pa::methodId(0x05FA), &_TWarden::SetCCChange, {"CountryCode", "Change"})
      .method("GetCCChange", pa::methodId(0x05FB), &_TWarden::GetCCChange, {"CountryCode", "Change"})
      .method("EmptyCashBox", pa::methodId(0x05FC), &_TWarden::EmptyCashBox, {"Device_ID"})
      .method("EmptyDevice", pa::methodId(0x05FD), &_TWarden::EmptyDevice, {"Device_ID"})
      .method("EmptyDeviceSpecific", pa::methodId(0x05FE), &_TWarden::EmptyDeviceSpecific, {"Denoms", "NumberToKeep"})
      .method("Enable", pa::methodId(0x05FF), &_TWarden::Enable, {})
      .method("ForceCoinLevel", pa::methodId(0x0600), &_TWarden::ForceCoinLevel,
              {"Value", "Level", "AddToCurrentLevel"})
      .method("GetBrokenCents", pa::methodId(0x0601), &_TWarden::GetBrokenCents, {"Value", {"ResetValue", false}})
      .method("GetCountryCodes", pa::methodId(0x0602), &_TWarden::GetCountryCodes, {"MainCC", "OtherCC"})
      .method("GetCCDenominations", pa::methodId(0x0603), &_TWarden::GetCCDenominations,
              {"CountryCode", "Coins", "Notes"})
      .method("GetCashBoxLevel", pa::methodId(0x0604), &_TWarden::GetCashBoxLevel, {"CountryCode", "Values", "Levels"})
      .method("GetCurrentLevel", pa::methodId(0x0605), &_TWarden::GetCurrentLevel, {"Values", "Levels"})
      .method("GetFirmWareVersion", pa::methodId(0x0606), &_TWarden::GetFirmWareVersion,
              {"Device", "FirmWareVersion", "DataSet"})
      .method("SetLowLevelNotes", pa::methodId(0x0607), &_TWarden::SetLowLevelNotes, {"Values", "Levels"})
      .method("GetInhibitState", pa::methodId(0x0608), &_TWarden::GetInhibitState,
              {"CountryCode", "Values", "Inhibits"})
      .method("GetLowLevelNotes", pa::methodId(0x0609), &_TWarden::GetLowLevelNotes, {"Values", "Levels"})
      .method("GetMaxLevel", pa::methodId(0x060A), &_TWarden::GetMaxLevel, {"Values", "Levels"})
      .method("GetCounters", pa::methodId(0x060B), &_TWarden::GetCounters, {"CoinCounter", "NoteCounter"})
      .method("ResetCounter", pa::methodId(0x060C), &_TWarden::ResetCounter, {"Device_ID"})
      .method("Pay", pa::methodId(0x060D), &_TWarden::Pay, {"Value", {"TestOnly", false}})
      .method("PaySpecific", pa::methodId(0x060E), &_TWarden::PaySpecific, {"Denoms", "NumberOf", {"TestOnly", false}})
      .method("Reset", pa::methodId(0x060F), &_TWarden::Reset, {})
      .method("SetInhibitState", pa::methodId(0x0610), &_TWarden::SetInhibitState,
              {"CountryCode", "Values", "Inhibits"})
      .method("SetMaxLevel", pa::methodId(0x0611), &_TWarden::SetMaxLevel, {"Values", "Levels"})
      .method("StartUp", pa::methodId(0x0612), &_TWarden::StartUp, {"Configuration", {"Device", int32_t(0)}})
      .get("State", pa::propertyId(0x05E1), &_TWarden::State)
      .method("TargetValue", pa::methodId(0x0613), &_TWarden::TargetValue, {"Value", {"Operation", uint8_t(255)}})
      .method("Totalize", pa::methodId(0x0614), &_TWarden::Totalize, {"Total_Value", {"AutoClose", false}})
      .method("UpdateSmartFirmware", pa::methodId(0x0615), &_TWarden::UpdateSmartFirmware, {"FullPathFile", "Device"})
      .method<bool>("ValueIN", pa::methodId(0x0616), &_TWarden::ValueIN, {"Value", {"Operation", uint8_t(255)}})
      .method<bool>("ValueOUT", pa::methodId(0x0617), &_TWarden::ValueOUT, {"Value"})
      .method<bool>("ValueToCashBox", pa::methodId(0x0618), &_TWarden::ValueToCashBox, {"Value"})
      .method("Connect", pa::methodId(0x0619), &_TWarden::Connect,
              {"HostIP", "HostPort", "OfficePort", "ConnectionType", "SecuritySeed"})
      .method("Disconnect", pa::methodId(0x061A), &_TWarden::Disconnect, {})
      .method("Terminate", pa::methodId(0x061B), &_TWarden::Terminate, {})
      .method("GetUnikeID", pa::methodId(0x0622), &_TWarden::GetUnikeID, {"ID"})
      .method("ActivateRefillMode", pa::methodId(0x0624), &_TWarden::ActivateRefillMode, {})
      .method("SetLogPath", pa::methodId(0x0625), &_TWarden::SetLogPath, {"NewPath"})
      .method("SetLanguage", pa::methodId(0x0626), &_TWarden::SetLanguage, {"Idioma"})
      .method("GetDevices", pa::methodId(0x062F), &_TWarden::GetDevices, {"DeviceList"})
      .method("GetLastIN", pa::methodId(0x0630), &_TWarden::GetLastIN,
              {"CountryCodes", "AmountsOrDenom", "Detail", {"Operation", uint8_t(255)}})
      .get("BCMaxCoins", pa::propertyId(0x05E0), &_TWarden::BCMaxCoins)
      .put("BCMaxCoins", pa::propertyId(0x05E0), &_TWarden::setBCMaxCoins)
      .get("BCMinValue", pa::propertyId(0x05DF), &_TWarden::BCMinValue)
      .put("BCMinValue", pa::propertyId(0x05DF), &_TWarden::setBCMinValue)
      .get("CancelLowLevel", pa::propertyId(0x05DE), &_TWarden::CancelLowLevel)
      .put("CancelLowLevel", pa::propertyId(0x05DE), &_TWarden::setCancelLowLevel)
      .get("CancelValueEvents", pa::propertyId(0x05DD), &_TWarden::CancelValueEvents)
      .put("CancelValueEvents", pa::propertyId(0x05DD), &_TWarden::setCancelValueEvents)
      .get("ConfigID", pa::propertyId(0x05DC), &_TWarden::ConfigID)
      .get("CoinCashBoxDetect", pa::propertyId(0x05DB), &_TWarden::CoinCashBoxDetect)
      .put("CoinCashBoxDetect", pa::propertyId(0x05DB), &_TWarden::setCoinCashBoxDetect)
      .get("DisableAutoText", pa::propertyId(0x05DA), &_TWarden::DisableAutoText)
      .put("DisableAutoText", pa::propertyId(0x05DA), &_TWarden::setDisableAutoText)
      .get("LightTime", pa::propertyId(0x05D9), &_TWarden::LightTime)
      .put("LightTime", pa::propertyId(0x05D9), &_TWarden::setLightTime)
      .get("LogDisable", pa::propertyId(0x05D8), &_TWarden::LogDisable)
      .put("LogDisable", pa::propertyId(0x05D8), &_TWarden::setLogDisable)
      .get("MaxCoins", pa::propertyId(0x05D7), &_TWarden::MaxCoins)
      .put("MaxCoins", pa::propertyId(0x05D7), &_TWarden::setMaxCoins)
      .get("MaxPayout", pa::propertyId(0x05D6), &_TWarden::MaxPayout)
      .put("MaxPayout", pa::propertyId(0x05D6), &_TWarden::setMaxPayout)
      .get("MinFastIn", pa::propertyId(0x05D5), &_TWarden::MinFastIn)
      .put("MinFastIn", pa::propertyId(0x05D5), &_TWarden::setMinFastIn)
      .get("NLPAutoProtect", pa::propertyId(0x05D4), &_TWarden::NLPAutoProtect)
      .put("NLPAutoProtect", pa::propertyId(0x05D4), &_TWarden::setNLPAutoProtect)
      .get("NLPPercentValue", pa::propertyId(0x05D3), &_TWarden::NLPPercentValue)
      .put("NLPPercentValue", pa::propertyId(0x05D3), &_TWarden::setNLPPercentValue)
      .get("NLPStartValue", pa::propertyId(0x05D2), &_TWarden::NLPStartValue)
      .put("NLPStartValue", pa::propertyId(0x05D2), &_TWarden::setNLPStartValue)
      .get("NoteLevelProtection", pa::propertyId(0x05D1), &_TWarden::NoteLevelProtection)
      .put("NoteLevelProtection", pa::propertyId(0x05D1), &_TWarden::setNoteLevelProtection)
      .get("PayoutInterval", pa::propertyId(0x05D0), &_TWarden::PayoutInterval)
      .put("PayoutInterval", pa::propertyId(0x05D0), &_TWarden::setPayoutInterval)
      .get("RejectIfClosed", pa::propertyId(0x05CF), &_TWarden::RejectIfClosed)
      .put("RejectIfClosed", pa::propertyId(0x05CF), &_TWarden::setRejectIfClosed)
      .get("CoinsLowLevel", pa::propertyId(0x05CE), &_TWarden::CoinsLowLevel)
      .put("CoinsLowLevel", pa::propertyId(0x05CE), &_TWarden::setCoinsLowLevel)
      .get("CurrentOperation", pa::propertyId(0x05CD), &_TWarden::CurrentOperation)
      .get("DeviceType", pa::propertyId(0x05CC), &_TWarden::DeviceType)
      .get("BarCodeLength", pa::propertyId(0x05CB), &_TWarden::BarCodeLength)
      .put("BarCodeLength", pa::propertyId(0x05CB), &_TWarden::setBarCodeLength)
      .method("RejectPending", pa::methodId(0x0633), &_TWarden::RejectPending, {})
      .method("AcceptPending", pa::methodId(0x0634), &_TWarden::AcceptPending, {})
      .get("CriticalBehavior", pa::propertyId(0x0635), &_TWarden::CriticalBehavior)
      .put("CriticalBehavior", pa::propertyId(0x0635), &_TWarden::setCriticalBehavior)
      .method("SetDateTime", pa::methodId(0x0650), &_TWarden::SetDateTime,
              {"Year", "Month", "Day", "Hour", "Minute", "Second"})
      .method("GetNetworkParams", pa::methodId(0x066B), &_TWarden::GetNetworkParams,
              {"HostName", "DHCPEnabled", "IP", "Gateway", "Mask", "DNS1", "DNS2", "MasterPort", "OfficePort", "Seed"})
      .method("SetNetworkParams", pa::methodId(0x066C), &_TWarden::SetNetworkParams,
              {"HostName", "DHCPEnabled", "IP", "Gateway", "Mask", "DNS1", "DNS2", "MasterPort", "OfficePort", "Seed"})
      .method("EmptyCashBoxEx", pa::methodId(0x0687), &_TWarden::EmptyCashBoxEx, {"CashBox"})
      .method("GetCCDetails", pa::methodId(0x06A2), &_TWarden::GetCCDetails, {"CC", "Multiplier", "Decimals"})
      .method("GetLastLevels", pa::methodId(0x06AA), &_TWarden::GetLastLevels, {"ConfigID", "Denoms", "Qtys", "CCs"})
      .method("PaySpecificEx", pa::methodId(0x06B2), &_TWarden::PaySpecificEx,
              {"Denoms", "NumberOf", {"TestOnly", false}});
  // The numbers 1 to 14 are the ones the wrapper passes to raiseEvent, so this list and the
  // forward calls must change together: a StateChange signal arrives at the sinks as event 10 with
  // CurrentState first and OldState second. The argument names must keep the order of the signal's
  // parameters. ValueIN, ValueOUT and ValueToCashBox are also methods above; there method<bool>
  // selects the overload that returns bool, while these entries are for the signals of the same
  // name.
  b.event("Disabled", 1, &_TWarden::Disabled,
          {"ErrorCode", "ErrorDescription", "CurrentValue", "TargetValue", "State", "Operation"})
      .event("Warning", 2, &_TWarden::Warning, {"Code", "Description"})
      .event("LowLevel", 3, &_TWarden::LowLevel, {"ValuesInfo", "LevelsInfo"})
      .event("ProtectedValueNote", 4, &_TWarden::ProtectedValueNote,
             {"Value", "PayoutNeeds", "TotalChange", "Operation"})
      .event("ValueIN", 5, &_TWarden::ValueIN, {"CurrentValue", "target", "Operation"})
      .event("ValueOUT", 6, &_TWarden::ValueOUT, {"CurrentValue", "target", "Operation"})
      .event("ValueToCashBox", 7, &_TWarden::ValueToCashBox, {"CurrentValue", "target", "Operation"})
      .event("ProcessInterrupted", 8, &_TWarden::ProcessInterrupted, {"State", "Value", "target", "Operation"})
      .event("MaxCoinsWarning", 9, &_TWarden::MaxCoinsWarning, {"ValuesInfo", "NumberInfo"})
      .event("StateChange", 10, &_TWarden::StateChange, {"CurrentState", "OldState"})
      .event("PropertiesChangedRemotely", 11, &_TWarden::PropertiesChangedRemotely)
      .event("NoteHeldInBezel", 12, &_TWarden::NoteHeldInBezel, {"NotePresent"})
      .event("BarCodeRead", 13, &_TWarden::BarCodeRead, {"Code"})
      .event("BarCodeStored", 14, &_TWarden::BarCodeStored, {"Code"});
  // Gives late-bound callers the constants by name. The numbers come from the C++ enumerators
  // themselves, so a changed value follows by itself, but a new or renamed enumerator needs its
  // entry edited here. VX_CashBox and VX_CashBoxes are two separate types: the first tells coins
  // from notes, the second numbers the boxes that EmptyCashBoxEx takes.
  b.enumeration({"VX_DeviceType", {{"VXDT_Alba", VXDT_Alba}, {"VXDT_Brisa", VXDT_Brisa}, {"VXDT_SCR", VXDT_SCR}}})
      .enumeration({"Idiomas", {{"Esp", Esp}, {"Eng", Eng}}})
      .enumeration({"VX_CashBox_State",
                    {{"VXCBS_OK", VXCBS_OK}, {"VXCBS_Almost_Full", VXCBS_Almost_Full}, {"VXCBS_Full", VXCBS_Full}}})
      .enumeration({"VX_Smart_Devices",
                    {{"VXSD_CoinHopper", VXSD_CoinHopper},
                     {"VXSD_NoteFloat", VXSD_NoteFloat},
                     {"VXSD_NotePayout", VXSD_NotePayout},
                     {"VXSD_PCB", VXSD_PCB}}})
      .enumeration({"VX_Logical_Devices",
                    {{"VXLD_CoinValidator", VXLD_CoinValidator},
                     {"VXLD_CoinDispenser", VXLD_CoinDispenser},
                     {"VXLD_NoteRecycler", VXLD_NoteRecycler}}})
      .enumeration({"VX_CashBox", {{"VXCB_Coins", VXCB_Coins}, {"VXCB_Notes", VXCB_Notes}, {"VXCB_All", VXCB_All}}})
      .enumeration({"ConnTypes", {{"HostMachine", HostMachine}, {"BackOffice", BackOffice}}})
      .enumeration(
          {"VX_CashBoxes",
           {{"CashBox_1", CashBox_1}, {"CashBox_2", CashBox_2}, {"CashBox_3", CashBox_3}, {"CashBox_4", CashBox_4}}});
  return b;
}

// The late-bound object: the members of the table, and the signals of the
// object forwarded to the late-bound sinks as the events of __TWarden.
class TWardenDispatch : public pa::BoundObject<_TWarden> {
 public:
  // The base class takes the object and the shared table first, since forward needs object() to
  // connect to. From here on each signal of the object reaches the sinks; signals emitted before
  // this point are not repeated. The parameter is moved from, so the body must not use it.
  explicit TWardenDispatch(std::shared_ptr<_TWarden> object) : BoundObject(std::move(object), twardenBinding()) {
    forward(1, &_TWarden::Disabled);
    forward(2, &_TWarden::Warning);
    forward(3, &_TWarden::LowLevel);
    forward(4, &_TWarden::ProtectedValueNote);
    // The name ValueIN covers both a method returning bool and a signal. forward accepts only
    // pointers to members returning void, so the compiler picks the signal without a cast; the
    // same holds for 6 and 7.
    forward(5, &_TWarden::ValueIN);
    forward(6, &_TWarden::ValueOUT);
    forward(7, &_TWarden::ValueToCashBox);
    forward(8, &_TWarden::ProcessInterrupted);
    forward(9, &_TWarden::MaxCoinsWarning);
    forward(10, &_TWarden::StateChange);
    // This event is declared without arguments in the table, so the sinks are told only that
    // something changed and have to read the properties again.
    forward(11, &_TWarden::PropertiesChangedRemotely);
    forward(12, &_TWarden::NoteHeldInBezel);
    forward(13, &_TWarden::BarCodeRead);
    forward(14, &_TWarden::BarCodeStored);
  }
  // The object is held through a shared_ptr and can outlive this wrapper when someone else still
  // owns it. Its signals would then call lambdas holding a dangling this. The connections have no
  // receiver object whose end would cut them, so they are cut by hand. This body runs before
  // connections_ and the base class are destroyed, so both are still usable here.
  ~TWardenDispatch() override {
    for (const auto& c : connections_) QObject::disconnect(c);
  }

 private:
  // Ties one signal to one event number. A is deduced from the signal's parameter list, so a
  // single template serves all signatures, including an empty one, which raises the event with an
  // empty argument list. The number is not checked against the table here.
  template <class... A>
  void forward(int32_t dispid, void (_TWarden::*signal)(A...)) {
    // This form of connect takes a plain function and no context object, so Qt calls the lambda
    // directly in the thread that emits the signal, and the emitter continues only after
    // raiseEvent has returned. The number is captured by value because the parameter is gone by
    // then.
    connections_.push_back(QObject::connect(&object(), signal, [this, dispid](A... args) {
      // decay_t strips const and references, so a parameter of type const T& uses the same
      // AutoType<T> conversion as a plain T. The braces convert the arguments from left to right,
      // which keeps them in the order of the names declared for the event.
      raiseEvent(dispid, {pa::AutoType<std::decay_t<A>>::to(args)...});
    }));
  }

  // One handle for each forward call, kept for the sole purpose of disconnecting in the
  // destructor. A connection made without being stored here would survive the wrapper.
  std::vector<QMetaObject::Connection> connections_;
};

}  // namespace

// Gives the one table that all wrappers refer to. The reference stays valid until the program's
// statics are destroyed, so a wrapper can use it without owning it.
const pa::ClassBinding<_TWarden>& twardenBinding() {
  // A static inside the function is built at the first call, and the language guarantees that this
  // happens once even when several threads arrive together. It also keeps the table independent of
  // the order in which global objects are initialised, which matters because the class registers
  // itself while the library loads.
  static const pa::ClassBinding<_TWarden> binding = makeBinding();
  return binding;
}

// Wraps an existing object, which may be any implementation of _TWarden; the class registration
// passes a fresh TWarden. Each call makes a new wrapper with its own connections, so two wrappers
// around one object both raise an event for the same signal.
std::shared_ptr<pa::Dispatch> makeTWardenDispatch(std::shared_ptr<_TWarden> object) {
  // Ownership moves on into the wrapper, so a caller that keeps no pointer of its own leaves the
  // wrapper to hold the object.
  return std::make_shared<TWardenDispatch>(std::move(object));
}

}  // namespace tw
