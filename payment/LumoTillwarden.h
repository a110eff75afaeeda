#pragma once
// The payment library's face: one object per cash machine, owning the
// machine client, the shared data model and the parameter texts. Every money
// operation, the configuration and the error recovery is a modal window of
// the library; the object opens it, waits for its modal show to return,
// copies its results into the caller's arguments and into
// ErrorCode/ErrorDescription, and unloads it. An operation connects first
// when the object is not connected (the connect window), and refuses to run
// while another window operation of the object is open, as a call from the
// host's timer inside an open window would.
//
// A link that was lost (the client's state reads 0) counts as no
// connection: the next operation, or Connect itself, runs the connect
// window again.
//
// What the machine's events say of its operations is kept in one record
// (MachineOperations.h, fed by OperationFeed before any window hears an
// event), and the feed hands every window, settle and wait only its own
// operation's events, as the record placed them. A money window
// that returned while its operation was still open at the machine leaves it
// to the object (LeftOperation): the machine is stopped when it takes money
// again, and before the next operation the settle (Settle.h) sees it to its
// end and the operator is told the balance it left, as after a lost link.
//
// Each operation writes "<Name> Inici" and an end line to the debugger
// output (platform/debugout): "<Name> Fi" after its work, "<Name> Fi 2" or
// "<Name> Fi 3" after a refusal, "Pay Fi 4" after a payment of 0.
//
//   window operations   Fi 2: another one is open     Fi 3: no connection
//   Connect             Fi 2: already connected       Fi 3: another one is open
//   GetAmounts, EmptyCashBox, GetLevels
//                       Fi 2: no connection           Fi:   another one is open
#include <cstdint>
#include <memory>
#include <string>

#include "payment/LumoTillwardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/screens/ClientMachine.h"
#include "payment/screens/LeftOperation.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/OwedEmptying.h"

namespace tw {
class TWarden;
}

namespace lumo {

class MultiLanPar;

class LumoTillwarden : public _LumoTillwarden {
 public:
  LumoTillwarden();
  ~LumoTillwarden() override;

  std::int16_t ErrorCode() const override { return ErrorCode_; }
  void setErrorCode(std::int16_t value) override { ErrorCode_ = value; }
  std::string ErrorDescription() const override { return ErrorDescription_; }
  void setErrorDescription(const std::string& value) override { ErrorDescription_ = value; }
  std::int32_t BackColor() const override;
  void setBackColor(std::int32_t value) override;
  std::int32_t InverseColor() const override;
  void setInverseColor(std::int32_t value) override;
  std::string IP() const override;
  void setIP(const std::string& value) override;

  bool Connect() override;
  void Disconnect() override;
  bool Change(std::int32_t& PaidInValue, std::int32_t& PaidOutValue) override;
  bool AddChange(std::int32_t& PaidInValue) override;
  bool Pay(std::int32_t ValueInCents, std::int32_t& PaidOutValue) override;
  bool Charge(std::int32_t ValueInCents, std::int32_t& PaidInValue, std::int32_t& PaidOutValue) override;
  bool CashBoxControl(CBC_Modes Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                      std::int32_t& RemainingChange) override;
  bool Configuration() override;
  bool GetAmounts(std::string& Denoms, std::string& Quantities, std::int32_t& Value) override;
  bool EmptyCashBox(TWD_Devices Device, std::int32_t& Value) override;
  bool GetLevels(TWL_Levels LevelType, std::string& Denoms, std::string& Levels) override;
  bool ErrorManage(std::int32_t code, const std::string& Description, bool& Device_Available) override;
  std::string UnikeID() override;
  bool PaySpecific(std::int32_t Amount, std::int32_t& PaidOutValue) override;
  bool OnErrorDiscard() const override { return OnErrorDiscard_; }
  void setOnErrorDiscard(bool value) override { OnErrorDiscard_ = value; }
  std::uint8_t ShowDecimals() override;
  std::uint8_t AmountFactor() override;

  // The machine client and the data model the object owns, for callers
  // (tests) that look inside.
  tw::TWarden& machine() { return *TW_; }
  DadesGlobals& model() { return DG_; }

 private:
  // Which pending operations a failed window operation drops on the machine.
  enum class Discard { None, PayOnly, Both };

  // True when the object is connected and its link is usable (a machine in
  // state 6 is reset first).
  bool EnsureConnected();
  // Steps common to the window operations before their window: the start
  // line, the refusal while another one is open, the connection. False
  // when refused (the end line written).
  bool admitted(const std::string& name);
  // The same for the operations that answer from the data model or with
  // one command: the connection first, then the refusal.
  bool modelAdmitted(const std::string& name);
  // What an earlier money window left on the machine, settled before an
  // operation that is not refused as nested; false when the link died
  // under it, with the loss as the object's error.
  bool settleLeftOperation();
  // The emptying of the cash boxes a closing owes (OwedEmptying.h), settled
  // before an operation that is not refused as nested.
  void settleOwedEmptying();
  // A call the window ended well (`result`) whose amounts its own request
  // contradicts (`fits` false) was told another operation's report: it is
  // told False, its amounts as heard, with words that say so.
  bool toldAsRequested(bool result, bool fits);
  // The connection check, else a connection, after which an operation the
  // new link found open on a stopped machine is settled: false when no
  // operation may begin (the object's error tells why).
  bool linked();
  // Shows a window of type W (set up by `prepare`), takes its error, drops
  // what `discard` says after an error and reads its outputs (`finish` gives
  // the result). After a money window (`movesMoney`) it refreshes the
  // levels and keeps an operation the window left on the machine.
  template <class W, class Prepare, class Finish>
  bool showWindow(const std::string& name, Discard discard, bool movesMoney, Prepare prepare, Finish finish);
  template <class W>
  void takeError(const W& window, Discard discard);
  bool blindClosing(CBC_Modes Mode, std::int32_t& CoinsValueInCB, std::int32_t& NotesValueInCB,
                    std::int32_t& RemainingChange);
  const std::shared_ptr<MultiLanPar>& multiLan();

  std::unique_ptr<tw::TWarden> TW_;
  DadesGlobals DG_;
  std::unique_ptr<OperationFeed> feed_;
  ClientMachine leftMachine_{DG_};
  LeftOperation left_{DG_.operations, leftMachine_};
  std::unique_ptr<OwedEmptying> owed_;
  std::shared_ptr<MultiLanPar> Mu_;
  bool Busy = false;
  bool Connected = false;
  std::int16_t ErrorCode_ = 0;
  std::string ErrorDescription_;
  bool OnErrorDiscard_ = false;
};

}  // namespace lumo
