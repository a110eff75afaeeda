#pragma once
// `_LumoTillwarden`, the default interface of the class LumoTillwarden of
// TWLumoV2: the payment library as the point of sale calls it. Early-bound
// callers bind its virtual table, so the order of the members below is part
// of the contract and may not change; late-bound callers reach the same
// members by name and DISPID through the member table of
// LumoTillwardenDispatch.h. The class raises no events.
//
// Variables and properties are a get `Name()` and a put `setName(value)`.
// In/out parameters are `T&`. Amounts are whole numbers of the currency's
// smallest unit (cents for the euro).
//
// The operations return False when they are refused or fail; the window
// operations and Connect leave the window's error in ErrorCode and
// ErrorDescription. A few failures are automation errors instead
// (platform::automation::AutomationError, which late-bound callers get as
// that error): AmountFactor of a currency with more than 255 smallest units
// per unit (6, overflow), a CashBoxControl mode that is none of 0 to 6, 7
// and 15 (5), and a machine reply that does not parse (13, 6 or 9).
#include <cstdint>
#include <string>

namespace lumo {

// What CashBoxControl does: the cash-box window with every button, without
// its configuration buttons (1), without its closing and emptying buttons
// (4), without both (5); or no window: every denomination back to its
// initial level (7), or keep RemainingChange of change (15).
enum CBC_Modes : std::int32_t {
  CBC_Normal = 0,
  CBC_Disable_Config = 1,
  CBC_Disable_Actions = 4,
  CBC_Blind = 7,
  CBC_Blind_By_Value = 15,
};

// The level GetLevels gives for every denomination. Any other value gives
// the traffic lights, as TWL_LevelStatus does.
enum TWL_Levels : std::int32_t {
  TWL_Initial = 0,
  TWL_Max = 1,
  TWL_Current = 2,
  TWL_CashBox = 3,
  TWL_LevelStatus = 4,
  TWL_Inhibits = 5,
};

enum TWD_Devices : std::int32_t { TWD_Coins = 0, TWD_Notes = 1 };

class _LumoTillwarden {
 public:
  _LumoTillwarden() = default;
  virtual ~_LumoTillwarden() = default;
  _LumoTillwarden(const _LumoTillwarden&) = delete;
  _LumoTillwarden& operator=(const _LumoTillwarden&) = delete;

  // The error of the last window operation or connection (the machine's
  // numbers; 0 none). Never cleared by an operation; the caller may write it.
  virtual std::int16_t ErrorCode() const = 0;
  virtual void setErrorCode(std::int16_t value) = 0;
  virtual std::string ErrorDescription() const = 0;
  virtual void setErrorDescription(const std::string& value) = 0;
  // The windows' background and text colours (0x00BBGGRR). A put is kept
  // only while the machine is connected; the background put also sets the
  // text colour to its inverse.
  virtual std::int32_t BackColor() const = 0;
  virtual void setBackColor(std::int32_t value) = 0;
  virtual std::int32_t InverseColor() const = 0;
  virtual void setInverseColor(std::int32_t value) = 0;
  // The controller service's address, one for the whole library; a blank
  // put is ignored; a new instance sets it back to "127.0.0.1".
  virtual std::string IP() const = 0;
  virtual void setIP(const std::string& value) = 0;

  virtual bool Connect() = 0;
  // Ends the connection and unloads every window of the library.
  virtual void Disconnect() = 0;
  virtual bool Change(std::int32_t& PaidInValue, std::int32_t& PaidOutValue) = 0;
  virtual bool AddChange(std::int32_t& PaidInValue) = 0;
  virtual bool Pay(std::int32_t ValueInCents, std::int32_t& PaidOutValue) = 0;
  virtual bool Charge(std::int32_t ValueInCents, std::int32_t& PaidInValue, std::int32_t& PaidOutValue) = 0;
  // RemainingChange is also read: the change to keep in mode 15.
  virtual bool CashBoxControl(CBC_Modes Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                              std::int32_t& RemainingChange) = 0;
  virtual bool Configuration() = 0;
  // The change stock as the library last read it; the machine is not asked.
  virtual bool GetAmounts(std::string& Denoms, std::string& Quantities, std::int32_t& Value) = 0;
  // The value in one cash box, which is then recorded as emptied.
  virtual bool EmptyCashBox(TWD_Devices Device, std::int32_t& Value) = 0;
  virtual bool GetLevels(TWL_Levels LevelType, std::string& Denoms, std::string& Levels) = 0;
  virtual bool ErrorManage(std::int32_t code, const std::string& Description, bool& Device_Available) = 0;
  // The machine's identifier; "" when it cannot be read.
  virtual std::string UnikeID() = 0;
  virtual bool PaySpecific(std::int32_t Amount, std::int32_t& PaidOutValue) = 0;
  // After a window operation that failed, drop the operation the machine
  // may still have pending.
  virtual bool OnErrorDiscard() const = 0;
  virtual void setOnErrorDiscard(bool value) = 0;
  // The currency's decimals and smallest units per unit (2 and 100 while
  // not connected).
  virtual std::uint8_t ShowDecimals() = 0;
  virtual std::uint8_t AmountFactor() = 0;
};

}  // namespace lumo
