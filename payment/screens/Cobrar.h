#pragma once
// The charge window: the customer pays `Import`; the machine gives the
// change itself. Shows the amount due, inserted, change due and change
// paid; the operator can cancel (the machine gives back what was inserted)
// and clean the coin entry. A close that does not come from the program
// (Escape, the window manager's close) runs the cancel instead.
//
// Outputs: Introduit and Canvi as last reported by the machine, Correcte,
// Errno, ErrDes. Totalize refused with 21 (coin cash box full) is told in a
// box and leaves Errno 0.
#include <QLabel>
#include <QPushButton>

#include <array>

#include "payment/screens/OperationWindow.h"

namespace lumo {

class Cobrar : public OperationWindow {
 public:
  Cobrar();

  std::int32_t Import = 0;
  std::int32_t Introduit = 0;
  std::int32_t Canvi = 0;

  std::array<QLabel*, 4> Label2;
  QLabel* LTotal;
  QLabel* LIntroducido;
  QLabel* LADevolver;
  QLabel* LDevuelto;
  QPushButton* Command1;
  QPushButton* cmdVaciarMonedas;

 protected:
  void loadSteps() override;
  bool abortOperation() override;
  std::int32_t paidOut() const override { return Canvi; }
  bool normalEnd() override;
  void closeTick() override;
  void operationEnded() override;
  void closeDeferred() override;
  void Form_Activate() override;
  bool queryUnload(UnloadMode mode) override;
  void keyPressEvent(QKeyEvent* event) override;

  void TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription, std::int32_t CurrentValue,
                   std::int32_t TargetValue, std::uint8_t State, std::uint8_t Operation) override;
  void TW_StateChange(std::uint8_t CurrentState, std::uint8_t OldState) override;
  void TW_ValueIN(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) override;
  void TW_ValueOUT(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) override;

 private:
  void cancel();
  void cleanCoinEntry();

  bool Acabat = false;
  std::int16_t TicsTancar = 0;
};

}  // namespace lumo
