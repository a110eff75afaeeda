#pragma once
// The wait window: a small borderless panel with a running light that does
// one long machine job when it is first activated and hides itself when the
// job is over, so that its opener's modal show returns.
//
//   ModoConnect 1  connect (IP, ports 8001/8002, the seed of the settings),
//                  push the display lines, StartUp, load the data model,
//                  RejectIfClosed, CancelLowLevel, CoinCashBoxDetect, and
//                  report a balance left on the machine (box 7001, Lit25)
//                  unless it is Told already; Told is then the figure shown
//   ModoConnect 2  blind closing to the initial levels (EmptyDeviceSpecific
//                  with the initial levels), ended by the Disabled event
//   ModoConnect 3  blind closing keeping ValChange (PreparaBuidat), likewise
//   any other      nothing: the opener unloads the window itself
//
// After a closing the cash boxes are totalled into ValCoinsCB, ValNotesCB
// (and the change stock into ValChange) and recorded as emptied — only when
// their contents could be read; otherwise Correcte is False with the
// machine's error. A closing whose end came once another till's operation
// had begun is told as its end says, though the cash boxes cannot be
// recorded emptied then: that emptying is owed (OwedEmptying.h). A closing
// the machine ends with another error reads the
// change stock and the cash boxes again, which it may have moved part of,
// and closes nothing. Modes 2 and 3 also end, with error 90, when the link
// drops, or stays quiet as the operation windows' rule has it, and with
// error 92 when the machine reports no piece moved for long
// (EmptyingWatch.h). A Disabled event with error 0 or 27 counts as success.
// Only the closing's own Disabled ends it: the emptying is recorded as an
// operation begun (MachineOperations.h) once the machine took it, and the
// feed (OperationFeed.h) hands the window only the ends of operations begun
// after it was given DG, not the late end of one before. A machine that
// answers the link's question at rest once the emptying is over there, its
// end told under another number, ends it with error 42 and closes nothing.
// The opener sets DG, LblInfo's caption, ModoConnect (and ValChange for
// mode 3), shows the window modally, reads Correcte, Errno, ErrDes and the
// values, and unloads it.
#include <QLabel>
#include <QTimer>

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "payment/windows/EmptyingWatch.h"
#include "payment/windows/LumoWindow.h"
#include "payment/windows/WinUtils.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;
class MultiLanPar;

// Tells the operator of a balance an operation left on the machine (box
// 7001, COMMON Lit25 "Hay un saldo disponible de", the amount and the
// currency), as the connection does.
void tellBalance(const DadesGlobals& DG, std::int32_t balance);

class FondoEspera : public LumoWindow {
 public:
  FondoEspera();
  ~FondoEspera() override;

  std::int32_t ModoConnect = 0;
  bool Correcte = false;
  std::int16_t Errno = 0;
  std::string ErrDes;
  std::int32_t ValCoinsCB = 0;
  std::int32_t ValNotesCB = 0;
  std::int32_t ValChange = 0;
  std::int32_t Told = 0;  // the balance the operator was last shown
  std::shared_ptr<MultiLanPar> Mu;
  DadesGlobals* DG = nullptr;

  QLabel* LblInfo;
  QLabel* ImgLogo;
  std::array<QLabel*, 12> ImgAlive;
  QTimer* Timer1;

  // Must be set before the window is shown (loading takes the machine from it).
  void setDG(DadesGlobals& model);

  // The lit lamp, for the tests that watch the light.
  int lampLit() const;

 protected:
  void Form_Activate() override;
  void unloadEvent() override;

 private:
  void connectAndStart();
  void closeToLevels();
  void closeKeeping();
  void afterEmptying(bool accepted);
  bool LiquidaCaixons();
  void onDisabled(std::int32_t ErrorCode, const std::string& ErrorDescription);
  void onWarning(std::int32_t Code, const std::string& Description);
  void failWith(std::int32_t code, const std::string& description);
  void failFromMachine();
  void failWithLostLink();
  // The last command was refused, or went unanswered, for a link that was
  // lost (LinkEnd::Lost).
  bool linkLost() const;
  void finish();
  void tick();
  bool closing() const { return (ModoConnect == 2 || ModoConnect == 3) && waiting_; }

  tw::_TWarden* TW = nullptr;
  bool Iniciat = false;
  std::uint8_t PosLlum = 0;
  bool Endarrere = false;
  bool TancaPendent = false;
  bool waiting_ = false;
  EmptyingWatch watch_{*this, [this](auto check) { return guarded(check); }};
  WinUtils utils_;
  QPixmap lit_, dark_;
};

}  // namespace lumo
