#pragma once
// `_TWarden`, the default interface of the class TWarden of TWardenLibV2:
// one cash machine. Early-bound callers (the payment library) bind its
// virtual table, so the order of the members below is part of the contract
// and may not change; late-bound callers reach the same members by name and
// DISPID through the member table of TWardenDispatch.h.
//
// The QObject part stands where IUnknown and IDispatch stand on Windows; the
// 111 members follow it. Gets are `Name()`, puts `setName(value)`; a put
// takes its value by reference except that of CriticalBehavior. In/out
// parameters are `T&` and are written only when the member returns True;
// on False they keep what the caller passed. Three optional in/out
// parameters are only ever sent, never written back (ResetValue of
// GetBrokenCents, Device of StartUp, Operation of GetLastIN): they are taken
// by value, so that they can keep their defaults.
//
// A command that is refused or fails returns False and leaves the reason in
// ErrorCode and ErrorDescription. The one exception is a reply field that
// does not fit its type: the call then throws
// platform::automation::AutomationError (6 overflow, 13 type mismatch or 9
// subscript out of range), which late-bound callers get as that error.
//
// Events are the signals of the event interface `__TWarden`, raised on the
// object's thread to every connected receiver.
#include <QObject>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "cashclient/core/TWardenEnums.h"

namespace tw {

class _TWarden : public QObject {
  Q_OBJECT

 public:
  explicit _TWarden(QObject* parent = nullptr) : QObject(parent) {}
  ~_TWarden() override;

  // 1-7: what Connect was given and the last failure; stored state, never fails
  // (ErrorCode raises overflow when the stored code is above 255).
  virtual std::int16_t HostPort() const = 0;
  virtual std::string HostIP() const = 0;
  virtual std::int16_t OfficePort() const = 0;
  virtual ConnTypes ConnectionType() const = 0;
  virtual std::int32_t SecuritySeed() const = 0;
  virtual std::uint8_t ErrorCode() const = 0;
  virtual std::string ErrorDescription() const = 0;

  // 8-59: the machine commands (True when the command succeeded; in/out
  // outputs are written only then), the State get (44), Connect, Disconnect
  // and Terminate.
  virtual bool AbortTimer() = 0;
  virtual bool AlternateOperation(std::uint8_t NumOperation) = 0;
  virtual bool CleanBulk(bool Complete) = 0;
  virtual bool CloseAll() = 0;
  virtual bool CheckLevels(bool& LowLevelActive, bool& HopperFull, VX_CashBox_State& CoinCashBoxState,
                           VX_CashBox_State& NoteCashBoxState) = 0;
  virtual bool CheckSmartFirmwareFile(const std::string& FullPathFile, VX_Smart_Devices& Device,
                                      std::string& FirmWareVersion, std::string& DataSet) = 0;
  virtual bool Disable(bool PayBack = false) = 0;
  virtual bool DiscardOperation(std::uint8_t Operation = 255) = 0;
  virtual bool DiscardPayOperation() = 0;
  virtual bool Display(const std::string& Line1, const std::string& Line2, bool UseBigFont = false) = 0;
  virtual bool SetDisplayText(std::uint8_t Code, const std::string& NewText) = 0;
  virtual bool SetCCChange(const std::string& CountryCode, std::int32_t Change) = 0;
  virtual bool GetCCChange(const std::string& CountryCode, std::int32_t& Change) = 0;
  virtual bool EmptyCashBox(VX_CashBox Device_ID) = 0;
  virtual bool EmptyDevice(VX_CashBox Device_ID) = 0;
  virtual bool EmptyDeviceSpecific(const std::string& Denoms, const std::string& NumberToKeep) = 0;
  virtual bool Enable() = 0;
  virtual bool ForceCoinLevel(std::int32_t Value, std::int32_t Level, bool AddToCurrentLevel) = 0;
  virtual bool GetBrokenCents(std::int32_t& Value, bool ResetValue = false) = 0;
  virtual bool GetCountryCodes(std::string& MainCC, std::string& OtherCC) = 0;
  virtual bool GetCCDenominations(const std::string& CountryCode, std::string& Coins, std::string& Notes) = 0;
  virtual bool GetCashBoxLevel(std::string& CountryCode, std::string& Values, std::string& Levels) = 0;
  virtual bool GetCurrentLevel(const std::string& Values, std::string& Levels) = 0;
  virtual bool GetFirmWareVersion(VX_Logical_Devices Device, std::string& FirmWareVersion, std::string& DataSet) = 0;
  virtual bool SetLowLevelNotes(const std::string& Values, const std::string& Levels) = 0;
  virtual bool GetInhibitState(const std::string& CountryCode, const std::string& Values, std::string& Inhibits) = 0;
  virtual bool GetLowLevelNotes(const std::string& Values, std::string& Levels) = 0;
  virtual bool GetMaxLevel(const std::string& Values, std::string& Levels) = 0;
  virtual bool GetCounters(std::int32_t& CoinCounter, std::int32_t& NoteCounter) = 0;
  virtual bool ResetCounter(VX_CashBox Device_ID) = 0;
  virtual bool Pay(std::int32_t Value, bool TestOnly = false) = 0;
  virtual bool PaySpecific(const std::string& Denoms, const std::string& NumberOf, bool TestOnly = false) = 0;
  virtual bool Reset() = 0;
  virtual bool SetInhibitState(const std::string& CountryCode, const std::string& Values,
                               const std::string& Inhibits) = 0;
  virtual bool SetMaxLevel(const std::string& Values, const std::string& Levels) = 0;
  virtual bool StartUp(std::uint8_t Configuration, std::int32_t Device = 0) = 0;
  virtual std::uint8_t State() const = 0;
  virtual bool TargetValue(std::int32_t& Value, std::uint8_t Operation = 255) = 0;
  virtual bool Totalize(std::int32_t Total_Value, bool AutoClose = false) = 0;
  virtual bool UpdateSmartFirmware(const std::string& FullPathFile, VX_Smart_Devices Device) = 0;
  virtual bool ValueIN(std::int32_t& Value, std::uint8_t Operation = 255) = 0;
  virtual bool ValueOUT(std::int32_t& Value) = 0;
  virtual bool ValueToCashBox(std::int32_t& Value) = 0;
  virtual bool Connect(const std::string& HostIP, std::int32_t HostPort, std::int32_t OfficePort,
                       ConnTypes ConnectionType, std::int32_t SecuritySeed) = 0;
  virtual void Disconnect() = 0;
  virtual void Terminate() = 0;
  virtual bool GetUnikeID(std::string& ID) = 0;
  virtual bool ActivateRefillMode() = 0;
  virtual bool SetLogPath(const std::string& NewPath) = 0;
  virtual bool SetLanguage(Idiomas Idioma) = 0;
  virtual bool GetDevices(std::string& DeviceList) = 0;
  virtual bool GetLastIN(std::string& CountryCodes, std::string& AmountsOrDenom, bool& Detail,
                         std::uint8_t Operation = 255) = 0;

  // 60-100: the property mirror (ConfigID, CurrentOperation and DeviceType are read-only).
  virtual std::uint8_t BCMaxCoins() const = 0;
  virtual void setBCMaxCoins(const std::uint8_t& Value) = 0;
  virtual std::int32_t BCMinValue() const = 0;
  virtual void setBCMinValue(const std::int32_t& Value) = 0;
  virtual bool CancelLowLevel() const = 0;
  virtual void setCancelLowLevel(const bool& Value) = 0;
  virtual bool CancelValueEvents() const = 0;
  virtual void setCancelValueEvents(const bool& Value) = 0;
  virtual std::uint8_t ConfigID() const = 0;
  virtual bool CoinCashBoxDetect() const = 0;
  virtual void setCoinCashBoxDetect(const bool& Value) = 0;
  virtual bool DisableAutoText() const = 0;
  virtual void setDisableAutoText(const bool& Value) = 0;
  virtual std::int32_t LightTime() const = 0;
  virtual void setLightTime(const std::int32_t& Value) = 0;
  virtual bool LogDisable() const = 0;
  virtual void setLogDisable(const bool& Value) = 0;
  virtual std::uint8_t MaxCoins() const = 0;
  virtual void setMaxCoins(const std::uint8_t& Value) = 0;
  virtual std::int32_t MaxPayout() const = 0;
  virtual void setMaxPayout(const std::int32_t& Value) = 0;
  virtual std::uint8_t MinFastIn() const = 0;
  virtual void setMinFastIn(const std::uint8_t& Value) = 0;
  virtual bool NLPAutoProtect() const = 0;
  virtual void setNLPAutoProtect(const bool& Value) = 0;
  virtual std::uint8_t NLPPercentValue() const = 0;
  virtual void setNLPPercentValue(const std::uint8_t& Value) = 0;
  virtual std::int32_t NLPStartValue() const = 0;
  virtual void setNLPStartValue(const std::int32_t& Value) = 0;
  virtual bool NoteLevelProtection() const = 0;
  virtual void setNoteLevelProtection(const bool& Value) = 0;
  virtual std::int32_t PayoutInterval() const = 0;
  virtual void setPayoutInterval(const std::int32_t& Value) = 0;
  virtual bool RejectIfClosed() const = 0;
  virtual void setRejectIfClosed(const bool& Value) = 0;
  virtual std::uint8_t CoinsLowLevel() const = 0;
  virtual void setCoinsLowLevel(const std::uint8_t& Value) = 0;
  virtual std::uint8_t CurrentOperation() const = 0;
  virtual VX_DeviceType DeviceType() const = 0;
  virtual std::uint8_t BarCodeLength() const = 0;
  virtual void setBarCodeLength(const std::uint8_t& Value) = 0;

  // 101-111: later commands and CriticalBehavior, whose put takes its value by value.
  // GetLastLevels and PaySpecificEx were added last and stay last here.
  virtual bool RejectPending() = 0;
  virtual bool AcceptPending() = 0;
  virtual std::uint8_t CriticalBehavior() const = 0;
  virtual void setCriticalBehavior(std::uint8_t Value) = 0;
  virtual bool SetDateTime(std::int16_t Year, std::int16_t Month, std::int16_t Day, std::int16_t Hour,
                           std::int16_t Minute, std::int16_t Second) = 0;
  virtual bool GetNetworkParams(std::string& HostName, bool& DHCPEnabled, std::string& IP, std::string& Gateway,
                                std::string& Mask, std::string& DNS1, std::string& DNS2, std::int32_t& MasterPort,
                                std::int32_t& OfficePort, std::int32_t& Seed) = 0;
  virtual bool SetNetworkParams(const std::string& HostName, bool DHCPEnabled, const std::string& IP,
                                const std::string& Gateway, const std::string& Mask, const std::string& DNS1,
                                const std::string& DNS2, std::int32_t MasterPort, std::int32_t OfficePort,
                                std::int32_t Seed) = 0;
  virtual bool EmptyCashBoxEx(VX_CashBoxes CashBox) = 0;
  virtual bool GetCCDetails(const std::string& CC, std::int32_t& Multiplier, std::int32_t& Decimals) = 0;
  virtual bool GetLastLevels(std::uint8_t ConfigID, std::string& Denoms, std::string& Qtys, std::string& CCs) = 0;
  virtual bool PaySpecificEx(const std::string& Denoms, const std::string& NumberOf, bool TestOnly = false) = 0;

  // The port's own, after the type library's members and in no member
  // table: whether events the machine reported were read and still wait to
  // be raised (for the next tick of the event timer, or for a reply wait of
  // the object to end), so that a caller that reads State does not take the
  // machine's rest for the end of what it waits for.
  virtual bool eventsQueued() const = 0;
  // How many events the client has read since it was made, and how many of
  // them it has raised (or dropped with an earlier link), the one being
  // raised among them: events are raised in the order they were read. A
  // frame it could not decode is raised at once, as a Disabled numbered 0,
  // ahead of what it still holds.
  virtual std::uint64_t eventsRead() const = 0;
  virtual std::uint64_t eventsRaised() const = 0;
  // How many events the client had read as it read the reply of the last
  // command that returned: those came before that reply on the link, the
  // later ones after it. For a command that returned with no reply read,
  // every event read by then: whatever reply still comes, comes after them.
  virtual std::uint64_t eventsReadBeforeReply() const = 0;
  // Milliseconds since anything last came on the link (or since it opened).
  virtual double quietForMs() const = 0;
  // Asks the machine for its state (code 40) within the command's own wait,
  // to learn whether a quiet link still carries anything. No answer is the
  // loss of the link, as a close is: error 90, State 0 and StateChange
  // behind what was queued. Otherwise ErrorCode and ErrorDescription stay
  // as they were. Nothing is asked while a reply wait of the object runs.
  // The object asks it itself after a command left unanswered while nothing
  // at all came on the link. True when the machine answered.
  virtual bool askState() = 0;
  // The commands a caller sends on its own, from an event handler or a
  // timer, while none of its host's calls runs: Disable without paying
  // back, DiscardOperation of operation 255, DiscardPayOperation, Reset,
  // EmptyCashBox of both cash boxes (VXCB_All), and the machine's state
  // (code 40), whose reply comes after every event the machine reported
  // before it answered. None asks the state first, as EmptyCashBox does:
  // the caller sends it only when it may.
  enum class Unawaited { Disable, DiscardOperation, DiscardPayOperation, Reset, EmptyCashBoxes, State };
  // How one ended: a reply that says no is not one that never came, which
  // may never have reached the machine (and the link's end is neither).
  enum class UnawaitedEnd { Accepted, Refused, Unanswered };
  // Sends one of them with no reply wait: the caller goes on at once and
  // the machine's events go on being raised, so a call of the host that
  // comes meanwhile never runs inside a wait it cannot leave. `done` gets
  // the result, from the event loop, once the reply has come (Accepted,
  // Refused), the link has ended or the member's own wait has run out
  // (Unanswered); ErrorCode and ErrorDescription stay as they were. False,
  // and `done` is never called, when it cannot go out: no link, the link
  // being ended (Terminate), or a command of its code outstanding.
  virtual bool sendUnawaited(Unawaited command, std::function<void(UnawaitedEnd)> done) = 0;
  // How the last link ended, or Up while it lasts (until the next
  // connection opens, the end stays as it was told). A command whose own
  // reply wait the end cut short tells 92, as any command left unanswered
  // does, and only the commands after it are refused with the end's error:
  // a caller whose last command may have been the one that met the end
  // learns here whether the link outlived it, and why not. State cannot
  // tell, since it follows the machine's events and is 0 on a live link
  // too until the machine first reports one.
  enum class LinkEnd {
    Up,
    // This object ended it (Terminate, Disconnect), or no link opened.
    Closed,
    // The controller closed or reset it, a socket error ended it, or the
    // machine left the state question unanswered (askState): the commands
    // after it are refused with error 90.
    Lost,
    // The controller left a command unanswered before the start-up was
    // answered, and this object closed the link: the commands after it are
    // refused with that command's error, 92.
    Unanswered,
  };
  virtual LinkEnd linkEnd() const = 0;
  bool linkUp() const { return linkEnd() == LinkEnd::Up; }
  // A time (the clock's count) by which every reply wait of the object
  // ends, as a wait that ran out does (92), however long the command's own
  // wait; none when unset. A caller bound to end by a time of its own (the
  // payment settle's bound) sets it around its commands. A wait it cut
  // short tells nothing of the link, so no state question follows it.
  virtual void setWaitsEndBy(std::optional<double> monotonicMs) = 0;

 signals:
  // The event interface __TWarden, in the order of its DISPIDs 1 to 14.
  void Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation);
  void Warning(std::int32_t Code, const std::string& Description);
  void LowLevel(const std::string& ValuesInfo, const std::string& LevelsInfo);
  void ProtectedValueNote(std::int32_t Value, std::int32_t PayoutNeeds, std::int32_t TotalChange,
                          std::uint8_t Operation);
  void ValueIN(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ValueOUT(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ValueToCashBox(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation);
  void ProcessInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t target, std::uint8_t Operation);
  void MaxCoinsWarning(const std::string& ValuesInfo, const std::string& NumberInfo);
  void StateChange(std::uint8_t CurrentState, std::uint8_t OldState);
  void PropertiesChangedRemotely();
  void NoteHeldInBezel(bool NotePresent);
  void BarCodeRead(const std::string& Code);
  void BarCodeStored(const std::string& Code);
};

}  // namespace tw
