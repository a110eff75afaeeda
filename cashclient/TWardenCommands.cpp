// The machine commands of TWarden: each checks its guard, builds its frame,
// has it executed with its wait, and on success hands the reply's fields to
// its outputs. Nothing is sent when a guard or an argument check refuses.
#include <string>
#include <vector>

#include "cashclient/TWarden.h"
#include "cashclient/core/ReplyConversions.h"
#include "wire/ErrorCodes.h"
#include "wire/FieldValues.h"
#include "wire/FrameReader.h"
#include "wire/MachineStates.h"
#include "wire/NetworkIdentity.h"

namespace tw {

using namespace wire;

namespace {

// Longest waits for a reply, in ms; -1 is the default wait.
constexpr int kDefault = -1;
constexpr int kCleanBulkMs = 20000;
constexpr int kDisableMs = 10000;
// 500000 ms is 8 minutes 20 seconds. EmptyDevice alone waits this long; EmptyDeviceSpecific, which
// names the pieces to take, uses kMoneyMs.
constexpr int kEmptyDeviceMs = 500000;
constexpr int kMoneyMs = 15000;  // payouts, emptying of chosen pieces, a charge
constexpr int kLongMs = 60000;   // enabling, a reset, the start-up
// 660000 ms is 11 minutes, for UpdateSmartFirmware alone. CheckSmartFirmwareFile also offers a
// file to the machine but keeps the default wait.
constexpr int kFirmwareMs = 660000;

}  // namespace

// The && runs execute only once the guard has passed. The caller gets the same false for a refused
// guard and for a failed command, here and in the other one-line commands.
bool TWarden::AbortTimer() { return ComprovarConnexio() && execute(C_ABORTTIMER, {}, kDefault); }

// Switches the machine to another operation and keeps the new number locally. Unlike the commands
// that rely on their guard alone, it also tests the known machine state before sending.
bool TWarden::AlternateOperation(std::uint8_t NumOperation) {
  if (!ComprovarConnexio()) return false;
  // Only kStateAtRest and kStateAccepting let the switch through. Every other state ends in
  // kErrBusy with nothing sent. The connection guard comes first, so a refusal there is not
  // overwritten by the busy error.
  if (st_.State != kStateAtRest && st_.State != kStateAccepting) {
    AssignarError(kErrBusy);
    return false;
  }
  if (!execute(C_ALTERNATEOPERATION, {number(NumOperation)}, kDefault)) return false;
  // Recorded only after execute has succeeded, so a refused or failed switch leaves
  // CurrentOperation_ at its previous number.
  CurrentOperation_ = NumOperation;
  return true;
}

bool TWarden::CleanBulk(bool Complete) {
  return ComprovarConnexio() && execute(C_CLEANBULK, {flag(Complete)}, kCleanBulkMs);
}

bool TWarden::CloseAll() { return ComprovarConnexio() && execute(C_CLOSEALL, {}, kDefault); }

// Copies four reply fields into the caller's variables. As in the other reading commands here, the
// outputs are written only after success; on false they still hold what the caller put in them.
bool TWarden::CheckLevels(bool& LowLevelActive, bool& HopperFull, VX_CashBox_State& CoinCashBoxState,
                          VX_CashBox_State& NoteCashBoxState) {
  if (!ComprovarConnexio() || !execute(C_CHECKLEVELS, {}, kDefault)) return false;
  // Replies are kept in a table indexed by command code, and r refers to the entry itself, not to
  // a copy. Its fields are therefore copied out before the method returns.
  const auto& r = st_.RespostaComanda[C_CHECKLEVELS];
  // Only the value 1 counts as true: a reply field of 0 or 2 gives false. GetLastIN reads its flag
  // differently and takes any nonzero value as true.
  LowLevelActive = r.lRes1 == 1;
  HopperFull = r.lRes2 == 1;
  CoinCashBoxState = static_cast<VX_CashBox_State>(byteOutput(r.lRes3));
  NoteCashBoxState = static_cast<VX_CashBox_State>(byteOutput(r.lRes4));
  return true;
}

bool TWarden::CheckSmartFirmwareFile(const std::string& FullPathFile, VX_Smart_Devices& Device,
                                     std::string& FirmWareVersion, std::string& DataSet) {
  // The path is passed twice on purpose: once to executeOfferingFile as the file to offer, and
  // once as the command's own field. Both must name the same file.
  if (!ComprovarConnexio() || !executeOfferingFile(C_CHECKFWFILE, FullPathFile, {FullPathFile}, kDefault)) return false;
  const auto& r = st_.RespostaComanda[C_CHECKFWFILE];
  Device = static_cast<VX_Smart_Devices>(byteOutput(r.lRes1));
  FirmWareVersion = r.sRes1;
  DataSet = r.sRes2;
  return true;
}

bool TWarden::Disable(bool PayBack) { return ComprovarConnexio() && execute(C_DISABLE, {flag(PayBack)}, kDisableMs); }

bool TWarden::DiscardOperation(std::uint8_t Operation) {
  return ComprovarConnexio() && execute(C_DISCARDOPERATION, {number(Operation)}, kDefault);
}

bool TWarden::DiscardPayOperation() { return ComprovarConnexio() && execute(C_DISCARDPAYOPERATION, {}, kDefault); }

// Sends one of a fixed set of commands through sendWithoutWait, with done handed over for its end.
// The arguments are fixed here because the caller names only the command. No Comprovar guard is
// called in this method, unlike in the waiting versions, so the bool is whatever sendWithoutWait
// returns.
bool TWarden::sendUnawaited(Unawaited command, std::function<void(UnawaitedEnd)> done) {
  switch (command) {
    case Unawaited::Disable:
      // PayBack is fixed to false, the value the late-bound Disable also uses when its argument is
      // left out. The wait matches that of Disable.
      return sendWithoutWait(C_DISABLE, {flag(false)}, kDisableMs, std::move(done));
    case Unawaited::DiscardOperation:
      // 255 is also the default that the late-bound DiscardOperation fills in for a missing
      // Operation.
      return sendWithoutWait(C_DISCARDOPERATION, {number(255)}, kDefault, std::move(done));
    case Unawaited::DiscardPayOperation:
      return sendWithoutWait(C_DISCARDPAYOPERATION, {}, kDefault, std::move(done));
    case Unawaited::Reset:
      return sendWithoutWait(C_RESET, {}, kLongMs, std::move(done));
    case Unawaited::EmptyCashBoxes:
      // VXCB_All makes one command cover what EmptyCashBox would be told through its Device_ID.
      return sendWithoutWait(C_EMPTYCASHBOX, {number(VXCB_All)}, kDefault, std::move(done));
    case Unawaited::State:
      return sendWithoutWait(C_STATE, {}, kDefault, std::move(done));
  }
  // Reached only with a value outside the cases above. Nothing is sent then, and done is dropped
  // without being called, so a caller must not wait for it after this false. A new enumerator
  // needs its own case.
  return false;
}

bool TWarden::Display(const std::string& Line1, const std::string& Line2, bool UseBigFont) {
  return ComprovarConnexio() && execute(C_DISPLAY, {Line1, Line2, flag(UseBigFont)}, kDefault);
}

bool TWarden::SetDisplayText(std::uint8_t Code, const std::string& NewText) {
  if (!ComprovarConnexio() || !execute(C_SETDISPLAYTEXT, {number(Code), NewText}, kDefault)) return false;
  // The local copy of the text changes only after the machine has taken the new one, so a failed
  // command leaves texts_ as it was.
  texts_.SetVisorText(Code, NewText);
  return true;
}

bool TWarden::SetCCChange(const std::string& CountryCode, std::int32_t Change) {
  return ComprovarConnexio() && execute(C_SETCCCHANGE, {CountryCode, number(Change)}, kDefault);
}

// Guarded by ComprovarRepos, whereas SetCCChange asks only for ComprovarConnexio, so a rate that
// could just be set may still be refused for reading.
bool TWarden::GetCCChange(const std::string& CountryCode, std::int32_t& Change) {
  if (!ComprovarRepos() || !execute(C_GETCCCHANGE, {CountryCode}, kDefault)) return false;
  Change = st_.RespostaComanda[C_GETCCCHANGE].lRes1;
  return true;
}

bool TWarden::EmptyCashBox(VX_CashBox Device_ID) {
  return ComprovarRepos() && execute(C_EMPTYCASHBOX, {number(Device_ID)}, kDefault);
}

bool TWarden::EmptyDevice(VX_CashBox Device_ID) {
  return ComprovarRepos() && execute(C_EMPTYDEVICE, {number(Device_ID)}, kEmptyDeviceMs);
}

bool TWarden::EmptyDeviceSpecific(const std::string& Denoms, const std::string& NumberToKeep) {
  return ComprovarRepos() && execute(C_EMPTYDEVICESPECIFIC, {Denoms, NumberToKeep}, kMoneyMs);
}

bool TWarden::Enable() { return ComprovarConnexio() && execute(C_ENABLE, {}, kLongMs); }

// AddToCurrentLevel travels as a flag next to Level. No level is read or added up here, so the sum
// is left to the machine.
bool TWarden::ForceCoinLevel(std::int32_t Value, std::int32_t Level, bool AddToCurrentLevel) {
  return ComprovarConnexio() &&
         execute(C_FORCECOINLEVEL, {number(Value), number(Level), flag(AddToCurrentLevel)}, kDefault);
}

// Reading and resetting share one command: ResetValue goes out with the request, and Value comes
// from that same reply. No second call is needed to clear the amount.
bool TWarden::GetBrokenCents(std::int32_t& Value, bool ResetValue) {
  if (!ComprovarConnexio() || !execute(C_GETBROKENCENTS, {flag(ResetValue)}, kDefault)) return false;
  Value = st_.RespostaComanda[C_GETBROKENCENTS].lRes1;
  return true;
}

bool TWarden::GetCountryCodes(std::string& MainCC, std::string& OtherCC) {
  if (!ComprovarConnexio() || !execute(C_GETCOUNTRYCODES, {}, kDefault)) return false;
  MainCC = st_.RespostaComanda[C_GETCOUNTRYCODES].sRes1;
  OtherCC = st_.RespostaComanda[C_GETCOUNTRYCODES].sRes2;
  return true;
}

bool TWarden::GetCCDenominations(const std::string& CountryCode, std::string& Coins, std::string& Notes) {
  if (!ComprovarConnexio() || !execute(C_GETCCDENOMINATIONS, {CountryCode}, kDefault)) return false;
  Coins = st_.RespostaComanda[C_GETCCDENOMINATIONS].sRes1;
  Notes = st_.RespostaComanda[C_GETCCDENOMINATIONS].sRes2;
  return true;
}

bool TWarden::GetCashBoxLevel(std::string& CountryCode, std::string& Values, std::string& Levels) {
  if (!ComprovarConnexio() || !execute(C_GETCASHBOXLEVEL, {}, kDefault)) return false;
  const auto& r = st_.RespostaComanda[C_GETCASHBOXLEVEL];
  CountryCode = r.sRes1;
  Values = r.sRes2;
  Levels = r.sRes3;
  return true;
}

bool TWarden::GetCurrentLevel(const std::string& Values, std::string& Levels) {
  if (!ComprovarConnexio() || !execute(C_GETCURRENTLEVEL, {Values}, kDefault)) return false;
  Levels = st_.RespostaComanda[C_GETCURRENTLEVEL].sRes1;
  return true;
}

bool TWarden::GetFirmWareVersion(VX_Logical_Devices Device, std::string& FirmWareVersion, std::string& DataSet) {
  if (!ComprovarConnexio() || !execute(C_GETFIRMWARE, {number(Device)}, kDefault)) return false;
  // Both texts lose their spaces through trimSpaces. CheckSmartFirmwareFile hands its version and
  // data set on untrimmed, so code that compares a file with a device must allow for that
  // difference.
  FirmWareVersion = trimSpaces(st_.RespostaComanda[C_GETFIRMWARE].sRes1);
  DataSet = trimSpaces(st_.RespostaComanda[C_GETFIRMWARE].sRes2);
  return true;
}

bool TWarden::SetLowLevelNotes(const std::string& Values, const std::string& Levels) {
  return ComprovarConnexio() && execute(C_SETLOWLEVELNOTES, {Values, Levels}, kDefault);
}

bool TWarden::GetInhibitState(const std::string& CountryCode, const std::string& Values, std::string& Inhibits) {
  if (!ComprovarConnexio() || !execute(C_GETINHIBITSTATE, {CountryCode, Values}, kDefault)) return false;
  Inhibits = st_.RespostaComanda[C_GETINHIBITSTATE].sRes1;
  return true;
}

bool TWarden::GetLowLevelNotes(const std::string& Values, std::string& Levels) {
  if (!ComprovarConnexio() || !execute(C_GETLOWLEVELNOTES, {Values}, kDefault)) return false;
  Levels = st_.RespostaComanda[C_GETLOWLEVELNOTES].sRes1;
  return true;
}

bool TWarden::GetMaxLevel(const std::string& Values, std::string& Levels) {
  if (!ComprovarConnexio() || !execute(C_GETMAXLEVEL, {Values}, kDefault)) return false;
  Levels = st_.RespostaComanda[C_GETMAXLEVEL].sRes1;
  return true;
}

bool TWarden::GetCounters(std::int32_t& CoinCounter, std::int32_t& NoteCounter) {
  if (!ComprovarConnexio() || !execute(C_GETCOUNTERS, {}, kDefault)) return false;
  CoinCounter = st_.RespostaComanda[C_GETCOUNTERS].lRes1;
  NoteCounter = st_.RespostaComanda[C_GETCOUNTERS].lRes2;
  return true;
}

bool TWarden::ResetCounter(VX_CashBox Device_ID) {
  return ComprovarConnexio() && execute(C_RESETCOUNTER, {number(Device_ID)}, kDefault);
}

bool TWarden::Pay(std::int32_t Value, bool TestOnly) {
  if (!ComprovarRepos()) return false;
  // Zero passes and goes to the machine; -1 stops here with kErrInvalidValue. This check also
  // applies with TestOnly set, and it comes after the guard, so a guard refusal is reported first.
  if (Value < 0) {
    AssignarError(kErrInvalidValue);
    return false;
  }
  return execute(C_PAY, {number(Value), flag(TestOnly)}, kMoneyMs);
}

bool TWarden::PaySpecific(const std::string& Denoms, const std::string& NumberOf, bool TestOnly) {
  return ComprovarRepos() && execute(C_PAYSPECIFIC, {Denoms, NumberOf, flag(TestOnly)}, kMoneyMs);
}

// A reset machine forgets what it was asked: commands still waiting here may
// be sent again at once.
bool TWarden::Reset() {
  if (!ComprovarConnexio()) return false;
  // The result is held back so that the table below can be cleared before returning, whether the
  // command succeeded or not.
  const bool result = execute(C_RESET, {}, kLongMs);
  // Every command's entry becomes Lliure, also when execute returned false. When the guard
  // refuses, the method has already returned and the table stays untouched.
  st_.EstatComanda.fill(Lliure);
  return result;
}

bool TWarden::SetInhibitState(const std::string& CountryCode, const std::string& Values, const std::string& Inhibits) {
  return ComprovarConnexio() && execute(C_SETINHIBITSTATE, {CountryCode, Values, Inhibits}, kDefault);
}

bool TWarden::SetMaxLevel(const std::string& Values, const std::string& Levels) {
  return ComprovarConnexio() && execute(C_SETMAXLEVEL, {Values, Levels}, kDefault);
}

// Starts the machine and takes over the properties it reports. The order matters: the reply is
// stored by execute, then loaded into st_.Properties, and only then is linkStarted_ set, so the
// flag is never raised here before the properties have been loaded.
bool TWarden::StartUp(std::uint8_t Configuration, std::int32_t Device) {
  std::vector<std::string> fields{number(Configuration)};
  // Device 0 means the field is left out, not sent as a zero. Configuration 2 with Device 0 gives
  // one field; with Device 5 it gives two.
  if (Device != 0) fields.push_back(number(Device));
  if (!ComprovarConnexio() || !execute(C_STARTUP, fields, kLongMs)) return false;
  // The body without "39|": its piece 0 is the result field.
  const std::string_view body = st_.RespostaComanda[C_STARTUP].sRes1;
  // A body "39|1|7" is loaded as "1|7". With three characters or fewer nothing follows the prefix,
  // so an empty view is passed; the length test also keeps substr from throwing on a body shorter
  // than 3.
  st_.Properties.CarregarPropietats(body.size() > 3 ? body.substr(3) : std::string_view{});
  // Set only on this path of success. A failed later start-up does not clear it here.
  linkStarted_ = true;
  return true;
}

bool TWarden::TargetValue(std::int32_t& Value, std::uint8_t Operation) {
  if (!ComprovarConnexio() || !execute(C_TARGETVALUE, {number(Operation)}, kDefault)) return false;
  Value = st_.RespostaComanda[C_TARGETVALUE].lRes1;
  return true;
}

bool TWarden::Totalize(std::int32_t Total_Value, bool AutoClose) {
  return ComprovarConnexio() && execute(C_TOTALIZE, {number(Total_Value), flag(AutoClose)}, kMoneyMs);
}

bool TWarden::UpdateSmartFirmware(const std::string& FullPathFile, VX_Smart_Devices Device) {
  return ComprovarConnexio() &&
         executeOfferingFile(C_UPDATESMARTFW, FullPathFile, {FullPathFile, number(Device)}, kFirmwareMs);
}

bool TWarden::ValueIN(std::int32_t& Value, std::uint8_t Operation) {
  if (!ComprovarConnexio() || !execute(C_VALUEIN, {number(Operation)}, kDefault)) return false;
  Value = st_.RespostaComanda[C_VALUEIN].lRes1;
  return true;
}

bool TWarden::ValueOUT(std::int32_t& Value) {
  if (!ComprovarConnexio() || !execute(C_VALUEOUT, {}, kDefault)) return false;
  Value = st_.RespostaComanda[C_VALUEOUT].lRes1;
  return true;
}

bool TWarden::ValueToCashBox(std::int32_t& Value) {
  if (!ComprovarConnexio() || !execute(C_VALUETOCASHBOX, {}, kDefault)) return false;
  Value = st_.RespostaComanda[C_VALUETOCASHBOX].lRes1;
  return true;
}

// The only command in this group guarded by ComprovarActiu instead of ComprovarConnexio or
// ComprovarRepos.
bool TWarden::GetUnikeID(std::string& ID) {
  if (!ComprovarActiu() || !execute(C_GETUNIKEID, {}, kDefault)) return false;
  ID = st_.RespostaComanda[C_GETUNIKEID].sRes1;
  return true;
}

bool TWarden::ActivateRefillMode() { return ComprovarRepos() && execute(C_SETREFILL, {}, kDefault); }

bool TWarden::SetLogPath(const std::string& NewPath) {
  return ComprovarConnexio() && execute(C_SETLOGPATH, {NewPath}, kDefault);
}

bool TWarden::SetLanguage(Idiomas Idioma) {
  if (!ComprovarConnexio() || !execute(C_SETLANGUAGE, {number(Idioma)}, kDefault)) return false;
  // The local texts follow the machine: they are loaded for the new language only after it has
  // accepted the change, so both stay on the old one if the command fails.
  texts_.CarregarIdioma(Idioma);
  return true;
}

bool TWarden::GetDevices(std::string& DeviceList) {
  if (!ComprovarConnexio() || !execute(C_GETDEVICES, {}, kDefault)) return false;
  DeviceList = st_.RespostaComanda[C_GETDEVICES].sRes1;
  return true;
}

// Detail works in both directions: its incoming value is sent as part of the request, and on
// success the reply's own flag replaces it. The caller must set it before the call and read it
// again afterwards to know which form AmountsOrDenom has.
bool TWarden::GetLastIN(std::string& CountryCodes, std::string& AmountsOrDenom, bool& Detail, std::uint8_t Operation) {
  if (!ComprovarConnexio() || !execute(C_GETLASTIN, {number(Operation), flag(Detail)}, kDefault)) return false;
  const auto& r = st_.RespostaComanda[C_GETLASTIN];
  // A caller that asked with true gets false back when lRes1 is 0.
  Detail = r.lRes1 != 0;
  CountryCodes = r.sRes1;
  AmountsOrDenom = r.sRes2;
  return true;
}

bool TWarden::RejectPending() { return ComprovarConnexio() && execute(C_REJECTPENDING, {}, kDefault); }

bool TWarden::AcceptPending() { return ComprovarConnexio() && execute(C_ACCEPTPENDING, {}, kDefault); }

bool TWarden::SetDateTime(std::int16_t Year, std::int16_t Month, std::int16_t Day, std::int16_t Hour,
                          std::int16_t Minute, std::int16_t Second) {
  return ComprovarConnexio() &&
         execute(C_SETDATETIME,
                 {number(Year), number(Month), number(Day), number(Hour), number(Minute), number(Second)}, kDefault);
}

// Ten outputs are more than the separate reply fields used elsewhere, so this method splits the
// raw body from sRes1 itself. The outputs sit at fixed positions: the host name at 2, the seed at
// 11. Fields after 11 are ignored.
bool TWarden::GetNetworkParams(std::string& HostName, bool& DHCPEnabled, std::string& IP, std::string& Gateway,
                               std::string& Mask, std::string& DNS1, std::string& DNS2, std::int32_t& MasterPort,
                               std::int32_t& OfficePort, std::int32_t& Seed) {
  if (!ComprovarConnexio() || !execute(C_GETNETWORK, {}, kDefault)) return false;
  // The whole body, field 0 the code; the board may add fields after the seed.
  const auto f = splitBody(st_.RespostaComanda[C_GETNETWORK].sRes1);
  HostName = textField(f, 2);
  // Anything but the exact text "0" counts as enabled, so "1" gives true.
  DHCPEnabled = textField(f, 3) != "0";
  IP = textField(f, 4);
  Gateway = textField(f, 5);
  Mask = textField(f, 6);
  DNS1 = textField(f, 7);
  DNS2 = textField(f, 8);
  MasterPort = longField(f, 9);
  OfficePort = longField(f, 10);
  Seed = longField(f, 11);
  return true;
}

bool TWarden::SetNetworkParams(const std::string& HostName, bool DHCPEnabled, const std::string& IP,
                               const std::string& Gateway, const std::string& Mask, const std::string& DNS1,
                               const std::string& DNS2, std::int32_t MasterPort, std::int32_t OfficePort,
                               std::int32_t Seed) {
  // The ten settings go out in the order of the parameters, followed by an eleventh field worked
  // out from the local time at the moment of the call. That field is therefore not a setting, and
  // GetNetworkParams does not return it as one.
  return ComprovarConnexio() && execute(C_SETNETWORK,
                                        {HostName, flag(DHCPEnabled), IP, Gateway, Mask, DNS1, DNS2, number(MasterPort),
                                         number(OfficePort), number(Seed), number(identityNumber(localNow()))},
                                        kDefault);
}

// Uses the command code of EmptyCashBox with a second field for the chosen box. The first field is
// fixed to VXCB_Notes, so coins cannot be addressed this way. Both methods share one entry in the
// command and reply tables.
bool TWarden::EmptyCashBoxEx(VX_CashBoxes CashBox) {
  return ComprovarRepos() && execute(C_EMPTYCASHBOX, {number(VXCB_Notes), number(CashBox)}, kDefault);
}

bool TWarden::GetCCDetails(const std::string& CC, std::int32_t& Multiplier, std::int32_t& Decimals) {
  if (!ComprovarRepos() || !execute(C_GETCCDET, {CC}, kDefault)) return false;
  const auto f = splitBody(st_.RespostaComanda[C_GETCCDET].sRes1);
  // The reply carries the decimals before the multiplier, the reverse of the parameter order. A
  // body with 2 in field 2 and 100 in field 3 gives Decimals 2 and Multiplier 100.
  Decimals = longField(f, 2);
  Multiplier = longField(f, 3);
  return true;
}

// The configuration number is not sent: the controller's command takes no field.
bool TWarden::GetLastLevels(std::uint8_t, std::string& Denoms, std::string& Qtys, std::string& CCs) {
  if (!ComprovarConnexio() || !execute(C_GETLASTLEVELS, {}, kDefault)) return false;
  const auto& r = st_.RespostaComanda[C_GETLASTLEVELS];
  Denoms = r.sRes1;
  Qtys = r.sRes2;
  CCs = r.sRes3;
  return true;
}

// Same guard, fields and wait as PaySpecific, but with a command code of its own and so a separate
// reply entry.
bool TWarden::PaySpecificEx(const std::string& Denoms, const std::string& NumberOf, bool TestOnly) {
  return ComprovarRepos() && execute(C_PAYSPECIFICEX, {Denoms, NumberOf, flag(TestOnly)}, kMoneyMs);
}

}  // namespace tw
