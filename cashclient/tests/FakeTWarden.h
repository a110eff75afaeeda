/*
 * Stands in for a `_TWarden` so that callers can be tested for what they pass in and how they
 * handle the answers. A test sets the result, the overflow position and the stored values first,
 * makes its calls, then reads the list of recorded calls. A recorded command runs in a fixed
 * order: record the arguments, leave early on failure, then write the outputs one by one.
 * Recording has to come first, because it also restarts the output numbering. Properties take
 * another path, through a map shared by gets and puts, and leave no trace in the call list.
 */
#pragma once
// A `_TWarden` that talks to no machine: each command records its name and
// arguments and returns `succeed`; on success it writes its in/out outputs
// in order, numbers 1, 2, 3 ..., texts "out1", "out2" ..., Booleans True
// (and raises overflow instead of writing output number `raiseAtOutput`,
// as a reply field that does not fit does). Gets and puts read and write
// one store of values by member name.
#include <map>
#include <string>
#include <type_traits>
#include <vector>

#include "cashclient/TWardenInterface.h"
#include "platform/automation/ClassBinding.h"

namespace tw::testing {

namespace pa = platform::automation;

// The arguments are converted before any output is written, so an in/out argument shows what the
// caller passed in and not what it got back.
struct RecordedCall {
  std::string member;
  std::vector<pa::Variant> args;
};

// A new command must call record first, then test succeed, then call output in parameter order.
// Tests rely on that order for both the numbering and the values left behind by a failure.
class FakeTWarden : public _TWarden {
 public:
  // One flag serves all the recorded commands that return bool, so a test that needs a success
  // followed by a failure must change it between the two calls. The call is recorded either way.
  bool succeed = true;
  // Counted from 1 within a single call. Zero never matches, since the counter is raised before it
  // is compared, and neither does a number above the command's output count. It is not cleared
  // after a throw, so the next command with enough outputs raises too.
  int raiseAtOutput = 0;
  // Holds commands in the order they were made and is not emptied here. Property gets and puts do
  // not appear in it.
  std::vector<RecordedCall> calls;
  // Keys are the property names exactly as the gets spell them. Properties without a put, such as
  // ErrorCode or State, can be given a value only by writing to this map directly.
  std::map<std::string, pa::Variant> values;

  // At least one command must have been recorded, because back() on an empty vector is undefined.
  // The reference may dangle after the next recorded command, since the vector can reallocate as
  // it grows.
  const RecordedCall& last() const { return calls.back(); }

  // The events of these names stay reachable beside the commands.
  using _TWarden::ValueIN;
  using _TWarden::ValueOUT;
  using _TWarden::ValueToCashBox;

  // Read from the map and not from an earlier Connect, which only records its arguments. The value
  // is 16 bits wide here, while Connect takes the port as 32 bits.
  std::int16_t HostPort() const override { return stored("HostPort").toInteger(); }
  std::string HostIP() const override { return stored("HostIP").toString(); }
  std::int16_t OfficePort() const override { return stored("OfficePort").toInteger(); }
  // The enum is read as a long and cast without a range check, so a test can also supply a number
  // that names no enumerator.
  ConnTypes ConnectionType() const override { return static_cast<ConnTypes>(stored("ConnectionType").toLong()); }
  std::int32_t SecuritySeed() const override { return stored("SecuritySeed").toLong(); }
  std::uint8_t ErrorCode() const override { return stored("ErrorCode").toByte(); }
  std::string ErrorDescription() const override { return stored("ErrorDescription").toString(); }
  // Shows the pattern for commands without outputs: the call is listed even when the answer is
  // false, so a test can tell a refused command from one that was not made.
  bool AbortTimer() override {
    record("AbortTimer", {});
    return succeed;
  }
  bool AlternateOperation(std::uint8_t NumOperation) override {
    // The template argument names the parameter's type and so selects the conversion to Variant.
    // If a parameter type changes in the interface, this has to change with it.
    record("AlternateOperation", {pa::AutoType<std::uint8_t>::to(NumOperation)});
    return succeed;
  }
  bool CleanBulk(bool Complete) override {
    record("CleanBulk", {pa::AutoType<bool>::to(Complete)});
    return succeed;
  }
  bool CloseAll() override {
    record("CloseAll", {});
    return succeed;
  }
  // Positions run across types. The two Booleans use up 1 and 2, so the coin state receives 3 and
  // the note state 4. With raiseAtOutput = 2, LowLevelActive is already true when the overflow is
  // raised, and the other three keep their incoming values.
  bool CheckLevels(bool& LowLevelActive, bool& HopperFull, VX_CashBox_State& CoinCashBoxState,
                   VX_CashBox_State& NoteCashBoxState) override {
    record("CheckLevels", {pa::AutoType<bool>::to(LowLevelActive), pa::AutoType<bool>::to(HopperFull),
                           pa::AutoType<VX_CashBox_State>::to(CoinCashBoxState),
                           pa::AutoType<VX_CashBox_State>::to(NoteCashBoxState)});
    // Leaving before the first output means a failed command hands the caller's variables back
    // unchanged, and raiseAtOutput has no effect on it.
    if (!succeed) return false;
    output(LowLevelActive);
    output(HopperFull);
    output(CoinCashBoxState);
    output(NoteCashBoxState);
    return true;
  }
  // Device is passed by reference and counts as the first output: it becomes 1, the version "out2"
  // and the data set "out3".
  bool CheckSmartFirmwareFile(const std::string& FullPathFile, VX_Smart_Devices& Device, std::string& FirmWareVersion,
                              std::string& DataSet) override {
    record("CheckSmartFirmwareFile",
           {pa::AutoType<std::string>::to(FullPathFile), pa::AutoType<VX_Smart_Devices>::to(Device),
            pa::AutoType<std::string>::to(FirmWareVersion), pa::AutoType<std::string>::to(DataSet)});
    if (!succeed) return false;
    output(Device);
    output(FirmWareVersion);
    output(DataSet);
    return true;
  }
  bool Disable(bool PayBack) override {
    record("Disable", {pa::AutoType<bool>::to(PayBack)});
    return succeed;
  }
  bool DiscardOperation(std::uint8_t Operation) override {
    record("DiscardOperation", {pa::AutoType<std::uint8_t>::to(Operation)});
    return succeed;
  }
  bool DiscardPayOperation() override {
    record("DiscardPayOperation", {});
    return succeed;
  }
  bool Display(const std::string& Line1, const std::string& Line2, bool UseBigFont) override {
    record("Display", {pa::AutoType<std::string>::to(Line1), pa::AutoType<std::string>::to(Line2),
                       pa::AutoType<bool>::to(UseBigFont)});
    return succeed;
  }
  bool SetDisplayText(std::uint8_t Code, const std::string& NewText) override {
    record("SetDisplayText", {pa::AutoType<std::uint8_t>::to(Code), pa::AutoType<std::string>::to(NewText)});
    return succeed;
  }
  bool SetCCChange(const std::string& CountryCode, std::int32_t Change) override {
    record("SetCCChange", {pa::AutoType<std::string>::to(CountryCode), pa::AutoType<std::int32_t>::to(Change)});
    return succeed;
  }
  // The answer does not depend on an earlier SetCCChange: after setting 250, Change still comes
  // back as 1. Commands share no state other than the call list and the output counter.
  bool GetCCChange(const std::string& CountryCode, std::int32_t& Change) override {
    record("GetCCChange", {pa::AutoType<std::string>::to(CountryCode), pa::AutoType<std::int32_t>::to(Change)});
    if (!succeed) return false;
    output(Change);
    return true;
  }
  bool EmptyCashBox(VX_CashBox Device_ID) override {
    record("EmptyCashBox", {pa::AutoType<VX_CashBox>::to(Device_ID)});
    return succeed;
  }
  bool EmptyDevice(VX_CashBox Device_ID) override {
    record("EmptyDevice", {pa::AutoType<VX_CashBox>::to(Device_ID)});
    return succeed;
  }
  // Both lists are recorded as plain text. They are not parsed, and their entries are not checked
  // against each other, so a malformed list still gets the answer in succeed.
  bool EmptyDeviceSpecific(const std::string& Denoms, const std::string& NumberToKeep) override {
    record("EmptyDeviceSpecific", {pa::AutoType<std::string>::to(Denoms), pa::AutoType<std::string>::to(NumberToKeep)});
    return succeed;
  }
  bool Enable() override {
    record("Enable", {});
    return succeed;
  }
  // No level is kept, so AddToCurrentLevel changes nothing here beyond the recorded argument.
  bool ForceCoinLevel(std::int32_t Value, std::int32_t Level, bool AddToCurrentLevel) override {
    record("ForceCoinLevel", {pa::AutoType<std::int32_t>::to(Value), pa::AutoType<std::int32_t>::to(Level),
                              pa::AutoType<bool>::to(AddToCurrentLevel)});
    return succeed;
  }
  // Value is output number 1. ResetValue is an input and takes no number; passing true does not
  // change what the next call returns.
  bool GetBrokenCents(std::int32_t& Value, bool ResetValue) override {
    record("GetBrokenCents", {pa::AutoType<std::int32_t>::to(Value), pa::AutoType<bool>::to(ResetValue)});
    if (!succeed) return false;
    output(Value);
    return true;
  }
  bool GetCountryCodes(std::string& MainCC, std::string& OtherCC) override {
    record("GetCountryCodes", {pa::AutoType<std::string>::to(MainCC), pa::AutoType<std::string>::to(OtherCC)});
    if (!succeed) return false;
    output(MainCC);
    output(OtherCC);
    return true;
  }
  // CountryCode is a const input and is skipped in the numbering, so Coins gets "out1" and Notes
  // "out2".
  bool GetCCDenominations(const std::string& CountryCode, std::string& Coins, std::string& Notes) override {
    record("GetCCDenominations", {pa::AutoType<std::string>::to(CountryCode), pa::AutoType<std::string>::to(Coins),
                                  pa::AutoType<std::string>::to(Notes)});
    if (!succeed) return false;
    output(Coins);
    output(Notes);
    return true;
  }
  // Unlike in GetCCDenominations, CountryCode is in/out here. It is overwritten with "out1", which
  // moves Values to "out2" and Levels to "out3".
  bool GetCashBoxLevel(std::string& CountryCode, std::string& Values, std::string& Levels) override {
    record("GetCashBoxLevel", {pa::AutoType<std::string>::to(CountryCode), pa::AutoType<std::string>::to(Values),
                               pa::AutoType<std::string>::to(Levels)});
    if (!succeed) return false;
    output(CountryCode);
    output(Values);
    output(Levels);
    return true;
  }
  // Levels becomes the single text "out1" however many entries Values names, so code that splits
  // the two lists in parallel sees lengths that may differ.
  bool GetCurrentLevel(const std::string& Values, std::string& Levels) override {
    record("GetCurrentLevel", {pa::AutoType<std::string>::to(Values), pa::AutoType<std::string>::to(Levels)});
    if (!succeed) return false;
    output(Levels);
    return true;
  }
  // Device is passed by value here, so the version is "out1", whereas CheckSmartFirmwareFile
  // returns it as "out2".
  bool GetFirmWareVersion(VX_Logical_Devices Device, std::string& FirmWareVersion, std::string& DataSet) override {
    record("GetFirmWareVersion",
           {pa::AutoType<VX_Logical_Devices>::to(Device), pa::AutoType<std::string>::to(FirmWareVersion),
            pa::AutoType<std::string>::to(DataSet)});
    if (!succeed) return false;
    output(FirmWareVersion);
    output(DataSet);
    return true;
  }
  bool SetLowLevelNotes(const std::string& Values, const std::string& Levels) override {
    record("SetLowLevelNotes", {pa::AutoType<std::string>::to(Values), pa::AutoType<std::string>::to(Levels)});
    return succeed;
  }
  bool GetInhibitState(const std::string& CountryCode, const std::string& Values, std::string& Inhibits) override {
    record("GetInhibitState", {pa::AutoType<std::string>::to(CountryCode), pa::AutoType<std::string>::to(Values),
                               pa::AutoType<std::string>::to(Inhibits)});
    if (!succeed) return false;
    output(Inhibits);
    return true;
  }
  // Gives "out1" even after SetLowLevelNotes, whose texts go to the call list and not to the value
  // store.
  bool GetLowLevelNotes(const std::string& Values, std::string& Levels) override {
    record("GetLowLevelNotes", {pa::AutoType<std::string>::to(Values), pa::AutoType<std::string>::to(Levels)});
    if (!succeed) return false;
    output(Levels);
    return true;
  }
  bool GetMaxLevel(const std::string& Values, std::string& Levels) override {
    record("GetMaxLevel", {pa::AutoType<std::string>::to(Values), pa::AutoType<std::string>::to(Levels)});
    if (!succeed) return false;
    output(Levels);
    return true;
  }
  // The counters come back as 1 and 2 on each success; ResetCounter does not bring them to zero.
  bool GetCounters(std::int32_t& CoinCounter, std::int32_t& NoteCounter) override {
    record("GetCounters", {pa::AutoType<std::int32_t>::to(CoinCounter), pa::AutoType<std::int32_t>::to(NoteCounter)});
    if (!succeed) return false;
    output(CoinCounter);
    output(NoteCounter);
    return true;
  }
  bool ResetCounter(VX_CashBox Device_ID) override {
    record("ResetCounter", {pa::AutoType<VX_CashBox>::to(Device_ID)});
    return succeed;
  }
  // A test payment and a real one get the same answer. They differ only in the second recorded
  // argument, which is where a test has to look.
  bool Pay(std::int32_t Value, bool TestOnly) override {
    record("Pay", {pa::AutoType<std::int32_t>::to(Value), pa::AutoType<bool>::to(TestOnly)});
    return succeed;
  }
  bool PaySpecific(const std::string& Denoms, const std::string& NumberOf, bool TestOnly) override {
    record("PaySpecific", {pa::AutoType<std::string>::to(Denoms), pa::AutoType<std::string>::to(NumberOf),
                           pa::AutoType<bool>::to(TestOnly)});
    return succeed;
  }
  bool Reset() override {
    record("Reset", {});
    return succeed;
  }
  bool SetInhibitState(const std::string& CountryCode, const std::string& Values,
                       const std::string& Inhibits) override {
    record("SetInhibitState", {pa::AutoType<std::string>::to(CountryCode), pa::AutoType<std::string>::to(Values),
                               pa::AutoType<std::string>::to(Inhibits)});
    return succeed;
  }
  bool SetMaxLevel(const std::string& Values, const std::string& Levels) override {
    record("SetMaxLevel", {pa::AutoType<std::string>::to(Values), pa::AutoType<std::string>::to(Levels)});
    return succeed;
  }
  // Starting up does not move State, which keeps returning what the map holds under its name. A
  // test that needs a state change after this call must write it there itself.
  bool StartUp(std::uint8_t Configuration, std::int32_t Device) override {
    record("StartUp", {pa::AutoType<std::uint8_t>::to(Configuration), pa::AutoType<std::int32_t>::to(Device)});
    return succeed;
  }
  std::uint8_t State() const override { return stored("State").toByte(); }
  // Value travels both ways: a caller passing 500 finds 500 in the recorded arguments and 1 in its
  // own variable afterwards.
  bool TargetValue(std::int32_t& Value, std::uint8_t Operation) override {
    record("TargetValue", {pa::AutoType<std::int32_t>::to(Value), pa::AutoType<std::uint8_t>::to(Operation)});
    if (!succeed) return false;
    output(Value);
    return true;
  }
  bool Totalize(std::int32_t Total_Value, bool AutoClose) override {
    record("Totalize", {pa::AutoType<std::int32_t>::to(Total_Value), pa::AutoType<bool>::to(AutoClose)});
    return succeed;
  }
  bool UpdateSmartFirmware(const std::string& FullPathFile, VX_Smart_Devices Device) override {
    record("UpdateSmartFirmware",
           {pa::AutoType<std::string>::to(FullPathFile), pa::AutoType<VX_Smart_Devices>::to(Device)});
    return succeed;
  }
  // This overload is the query with a result. It takes Value by reference and overwrites it with
  // 1, so the incoming amount survives only in the call list.
  bool ValueIN(std::int32_t& Value, std::uint8_t Operation) override {
    record("ValueIN", {pa::AutoType<std::int32_t>::to(Value), pa::AutoType<std::uint8_t>::to(Operation)});
    if (!succeed) return false;
    output(Value);
    return true;
  }
  bool ValueOUT(std::int32_t& Value) override {
    record("ValueOUT", {pa::AutoType<std::int32_t>::to(Value)});
    if (!succeed) return false;
    output(Value);
    return true;
  }
  bool ValueToCashBox(std::int32_t& Value) override {
    record("ValueToCashBox", {pa::AutoType<std::int32_t>::to(Value)});
    if (!succeed) return false;
    output(Value);
    return true;
  }
  // Does not copy its arguments to the properties of the same names. After a successful Connect,
  // HostIP and SecuritySeed still return what the test stored.
  bool Connect(const std::string& HostIP, std::int32_t HostPort, std::int32_t OfficePort, ConnTypes ConnectionType,
               std::int32_t SecuritySeed) override {
    record("Connect", {pa::AutoType<std::string>::to(HostIP), pa::AutoType<std::int32_t>::to(HostPort),
                       pa::AutoType<std::int32_t>::to(OfficePort), pa::AutoType<ConnTypes>::to(ConnectionType),
                       pa::AutoType<std::int32_t>::to(SecuritySeed)});
    return succeed;
  }
  // Has no result to give, so succeed plays no part, and neither this nor Terminate changes what
  // linkEnd reports.
  void Disconnect() override { record("Disconnect", {}); }
  void Terminate() override { record("Terminate", {}); }
  bool GetUnikeID(std::string& ID) override {
    record("GetUnikeID", {pa::AutoType<std::string>::to(ID)});
    if (!succeed) return false;
    output(ID);
    return true;
  }
  bool ActivateRefillMode() override {
    record("ActivateRefillMode", {});
    return succeed;
  }
  bool SetLogPath(const std::string& NewPath) override {
    record("SetLogPath", {pa::AutoType<std::string>::to(NewPath)});
    return succeed;
  }
  bool SetLanguage(Idiomas Idioma) override {
    record("SetLanguage", {pa::AutoType<Idiomas>::to(Idioma)});
    return succeed;
  }
  bool GetDevices(std::string& DeviceList) override {
    record("GetDevices", {pa::AutoType<std::string>::to(DeviceList)});
    if (!succeed) return false;
    output(DeviceList);
    return true;
  }
  // The three outputs become "out1", "out2" and true, while Operation is only an input. With
  // raiseAtOutput = 3 both texts are written before the overflow, which lets a test see how a
  // caller treats a half-filled answer.
  bool GetLastIN(std::string& CountryCodes, std::string& AmountsOrDenom, bool& Detail,
                 std::uint8_t Operation) override {
    record("GetLastIN", {pa::AutoType<std::string>::to(CountryCodes), pa::AutoType<std::string>::to(AmountsOrDenom),
                         pa::AutoType<bool>::to(Detail), pa::AutoType<std::uint8_t>::to(Operation)});
    if (!succeed) return false;
    output(CountryCodes);
    output(AmountsOrDenom);
    output(Detail);
    return true;
  }
  std::uint8_t BCMaxCoins() const override { return stored("BCMaxCoins").toByte(); }
  // The name literal must match the one in the get above. If the two differed, the put would land
  // under another key and the get would go on returning the old value.
  void setBCMaxCoins(const std::uint8_t& Value) override { store("BCMaxCoins", Value); }
  std::int32_t BCMinValue() const override { return stored("BCMinValue").toLong(); }
  void setBCMinValue(const std::int32_t& Value) override { store("BCMinValue", Value); }
  bool CancelLowLevel() const override { return stored("CancelLowLevel").toBoolean(); }
  void setCancelLowLevel(const bool& Value) override { store("CancelLowLevel", Value); }
  bool CancelValueEvents() const override { return stored("CancelValueEvents").toBoolean(); }
  void setCancelValueEvents(const bool& Value) override { store("CancelValueEvents", Value); }
  // There is no put for this one, so its value comes from the test through the map.
  std::uint8_t ConfigID() const override { return stored("ConfigID").toByte(); }
  bool CoinCashBoxDetect() const override { return stored("CoinCashBoxDetect").toBoolean(); }
  void setCoinCashBoxDetect(const bool& Value) override { store("CoinCashBoxDetect", Value); }
  bool DisableAutoText() const override { return stored("DisableAutoText").toBoolean(); }
  void setDisableAutoText(const bool& Value) override { store("DisableAutoText", Value); }
  std::int32_t LightTime() const override { return stored("LightTime").toLong(); }
  void setLightTime(const std::int32_t& Value) override { store("LightTime", Value); }
  bool LogDisable() const override { return stored("LogDisable").toBoolean(); }
  void setLogDisable(const bool& Value) override { store("LogDisable", Value); }
  std::uint8_t MaxCoins() const override { return stored("MaxCoins").toByte(); }
  void setMaxCoins(const std::uint8_t& Value) override { store("MaxCoins", Value); }
  std::int32_t MaxPayout() const override { return stored("MaxPayout").toLong(); }
  void setMaxPayout(const std::int32_t& Value) override { store("MaxPayout", Value); }
  std::uint8_t MinFastIn() const override { return stored("MinFastIn").toByte(); }
  void setMinFastIn(const std::uint8_t& Value) override { store("MinFastIn", Value); }
  bool NLPAutoProtect() const override { return stored("NLPAutoProtect").toBoolean(); }
  void setNLPAutoProtect(const bool& Value) override { store("NLPAutoProtect", Value); }
  std::uint8_t NLPPercentValue() const override { return stored("NLPPercentValue").toByte(); }
  void setNLPPercentValue(const std::uint8_t& Value) override { store("NLPPercentValue", Value); }
  std::int32_t NLPStartValue() const override { return stored("NLPStartValue").toLong(); }
  void setNLPStartValue(const std::int32_t& Value) override { store("NLPStartValue", Value); }
  bool NoteLevelProtection() const override { return stored("NoteLevelProtection").toBoolean(); }
  void setNoteLevelProtection(const bool& Value) override { store("NoteLevelProtection", Value); }
  std::int32_t PayoutInterval() const override { return stored("PayoutInterval").toLong(); }
  void setPayoutInterval(const std::int32_t& Value) override { store("PayoutInterval", Value); }
  bool RejectIfClosed() const override { return stored("RejectIfClosed").toBoolean(); }
  void setRejectIfClosed(const bool& Value) override { store("RejectIfClosed", Value); }
  std::uint8_t CoinsLowLevel() const override { return stored("CoinsLowLevel").toByte(); }
  void setCoinsLowLevel(const std::uint8_t& Value) override { store("CoinsLowLevel", Value); }
  std::uint8_t CurrentOperation() const override { return stored("CurrentOperation").toByte(); }
  // Goes through a long and an unchecked cast, as ConnectionType does.
  VX_DeviceType DeviceType() const override { return static_cast<VX_DeviceType>(stored("DeviceType").toLong()); }
  std::uint8_t BarCodeLength() const override { return stored("BarCodeLength").toByte(); }
  void setBarCodeLength(const std::uint8_t& Value) override { store("BarCodeLength", Value); }
  bool RejectPending() override {
    record("RejectPending", {});
    return succeed;
  }
  bool AcceptPending() override {
    record("AcceptPending", {});
    return succeed;
  }
  std::uint8_t CriticalBehavior() const override { return stored("CriticalBehavior").toByte(); }
  // Takes its value by copy where the other puts take a const reference. The signature has to
  // follow the interface, or override would not compile; the effect on the store is the same.
  void setCriticalBehavior(std::uint8_t Value) override { store("CriticalBehavior", Value); }
  // The parts are recorded one by one and not checked as a date, so month 13 is answered like
  // month 12.
  bool SetDateTime(std::int16_t Year, std::int16_t Month, std::int16_t Day, std::int16_t Hour, std::int16_t Minute,
                   std::int16_t Second) override {
    record("SetDateTime", {pa::AutoType<std::int16_t>::to(Year), pa::AutoType<std::int16_t>::to(Month),
                           pa::AutoType<std::int16_t>::to(Day), pa::AutoType<std::int16_t>::to(Hour),
                           pa::AutoType<std::int16_t>::to(Minute), pa::AutoType<std::int16_t>::to(Second)});
    return succeed;
  }
  // The longest run of outputs, all counted in parameter order: HostName "out1", DHCPEnabled true
  // at position 2, then the five texts from IP to DNS2 "out3" to "out7", and the numbers 8, 9 and
  // 10. Setting raiseAtOutput to 8 therefore fills everything up to DNS2 and leaves the two ports
  // and the seed as they were.
  bool GetNetworkParams(std::string& HostName, bool& DHCPEnabled, std::string& IP, std::string& Gateway,
                        std::string& Mask, std::string& DNS1, std::string& DNS2, std::int32_t& MasterPort,
                        std::int32_t& OfficePort, std::int32_t& Seed) override {
    record("GetNetworkParams", {pa::AutoType<std::string>::to(HostName), pa::AutoType<bool>::to(DHCPEnabled),
                                pa::AutoType<std::string>::to(IP), pa::AutoType<std::string>::to(Gateway),
                                pa::AutoType<std::string>::to(Mask), pa::AutoType<std::string>::to(DNS1),
                                pa::AutoType<std::string>::to(DNS2), pa::AutoType<std::int32_t>::to(MasterPort),
                                pa::AutoType<std::int32_t>::to(OfficePort), pa::AutoType<std::int32_t>::to(Seed)});
    if (!succeed) return false;
    output(HostName);
    output(DHCPEnabled);
    output(IP);
    output(Gateway);
    output(Mask);
    output(DNS1);
    output(DNS2);
    output(MasterPort);
    output(OfficePort);
    output(Seed);
    return true;
  }
  // Records its arguments in the order GetNetworkParams does, so the two argument lists can be
  // compared index by index. The OfficePort property is not touched.
  bool SetNetworkParams(const std::string& HostName, bool DHCPEnabled, const std::string& IP,
                        const std::string& Gateway, const std::string& Mask, const std::string& DNS1,
                        const std::string& DNS2, std::int32_t MasterPort, std::int32_t OfficePort,
                        std::int32_t Seed) override {
    record("SetNetworkParams", {pa::AutoType<std::string>::to(HostName), pa::AutoType<bool>::to(DHCPEnabled),
                                pa::AutoType<std::string>::to(IP), pa::AutoType<std::string>::to(Gateway),
                                pa::AutoType<std::string>::to(Mask), pa::AutoType<std::string>::to(DNS1),
                                pa::AutoType<std::string>::to(DNS2), pa::AutoType<std::int32_t>::to(MasterPort),
                                pa::AutoType<std::int32_t>::to(OfficePort), pa::AutoType<std::int32_t>::to(Seed)});
    return succeed;
  }
  // VX_CashBoxes is a different type from the VX_CashBox taken by EmptyCashBox, so the conversion
  // must name this one.
  bool EmptyCashBoxEx(VX_CashBoxes CashBox) override {
    record("EmptyCashBoxEx", {pa::AutoType<VX_CashBoxes>::to(CashBox)});
    return succeed;
  }
  bool GetCCDetails(const std::string& CC, std::int32_t& Multiplier, std::int32_t& Decimals) override {
    record("GetCCDetails", {pa::AutoType<std::string>::to(CC), pa::AutoType<std::int32_t>::to(Multiplier),
                            pa::AutoType<std::int32_t>::to(Decimals)});
    if (!succeed) return false;
    output(Multiplier);
    output(Decimals);
    return true;
  }
  // Inside this body the parameter hides the ConfigID property, so the recorded number is the
  // caller's and not the stored one. As an input it takes no output number: Denoms starts at
  // "out1".
  bool GetLastLevels(std::uint8_t ConfigID, std::string& Denoms, std::string& Qtys, std::string& CCs) override {
    record("GetLastLevels", {pa::AutoType<std::uint8_t>::to(ConfigID), pa::AutoType<std::string>::to(Denoms),
                             pa::AutoType<std::string>::to(Qtys), pa::AutoType<std::string>::to(CCs)});
    if (!succeed) return false;
    output(Denoms);
    output(Qtys);
    output(CCs);
    return true;
  }
  // Has the same arguments as PaySpecific, so the recorded member name is what tells the two
  // apart.
  bool PaySpecificEx(const std::string& Denoms, const std::string& NumberOf, bool TestOnly) override {
    record("PaySpecificEx", {pa::AutoType<std::string>::to(Denoms), pa::AutoType<std::string>::to(NumberOf),
                             pa::AutoType<bool>::to(TestOnly)});
    return succeed;
  }
  // It reads no frames, so none waits.
  bool eventsQueued() const override { return false; }
  // The counts stay at 0 whatever commands have run, so code that compares them before and after a
  // call sees no events.
  std::uint64_t eventsRead() const override { return 0; }
  std::uint64_t eventsRaised() const override { return 0; }
  std::uint64_t eventsReadBeforeReply() const override { return 0; }
  double quietForMs() const override { return 0; }
  // Answers true whatever succeed says and leaves no entry in the call list.
  bool askState() override { return true; }
  // Refuses the request and drops the callback without calling it, so a caller must rely on the
  // returned false and not on the callback to learn how it ended.
  bool sendUnawaited(Unawaited, std::function<void(UnawaitedEnd)>) override { return false; }
  // Stays Up even after Disconnect, Terminate or a Connect that returned false.
  LinkEnd linkEnd() const override { return LinkEnd::Up; }
  // The limit is discarded, since nothing here waits.
  void setWaitsEndBy(std::optional<double>) override {}

 private:
  // Takes over the already converted arguments and starts the numbering again at 1 for the coming
  // outputs. Without the reset, a second command would go on from the first one's count and
  // raiseAtOutput would hit the wrong output, or none.
  void record(const char* member, std::vector<pa::Variant> args) {
    calls.push_back({member, std::move(args)});
    outputs_ = 0;
  }
  // Writes one output according to its type. The counter goes up before the comparison, and the
  // throw comes before the assignment, so the chosen output keeps its incoming value. The
  // exception leaves the command in place of a return value, and the outputs after it are not
  // reached.
  template <class T>
  void output(T& value) {
    if (++outputs_ == raiseAtOutput) throw pa::AutomationError(pa::errors::kOverflow);
    // The choice has to be made at compile time: the cast in the last branch would not compile for
    // a std::string, and a discarded branch of a template is not instantiated.
    if constexpr (std::is_same_v<T, std::string>)
      value = "out" + std::to_string(outputs_);
    else if constexpr (std::is_same_v<T, bool>)
      value = true;
    else
      value = static_cast<T>(outputs_);
  }
  // Uses find because the method is const and a read should not add a key. A name that was not set
  // yields a default Variant, which the calling get then converts.
  pa::Variant stored(const std::string& member) const {
    const auto it = values.find(member);
    return it == values.end() ? pa::Variant() : it->second;
  }
  // Converts by the put's own type and replaces any earlier value, creating the key on first use.
  // A test can also look the result up in values afterwards.
  template <class T>
  void store(const std::string& member, const T& value) {
    values[member] = pa::AutoType<T>::to(value);
  }

  // Number of outputs attempted in the current command, including one that raised.
  int outputs_ = 0;
};

}  // namespace tw::testing
