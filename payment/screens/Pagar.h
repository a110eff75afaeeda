#pragma once
// The pay-out window: pays `Import` out at its first activation and follows
// the machine until the operation ends. No buttons: the operator only
// answers the machine's questions and the inactivity question. Its No
// sends the machine nothing: the window still follows the pay-out to its
// end, so that Pagat and the levels read after it are what the machine
// paid.
//
// Outputs: Pagat (the last amount the machine reported, with what a retry
// kept; the most the record counted as paid for the pay-out, when that is
// more: see MachineOperations::valueOut), Correcte, Errno, ErrDes. A normal end refreshes DG's levels and
// cash-box counts.
#include <QLabel>

#include <array>

#include "payment/screens/OperationWindow.h"

namespace lumo {

class Pagar : public OperationWindow {
 public:
  Pagar();

  std::int32_t Import = 0;
  std::int32_t Pagat = 0;

  std::array<QLabel*, 2> Label2;
  QLabel* LTotal;
  QLabel* LPagado;

 protected:
  void loadSteps() override;
  void Form_Activate() override;
  std::int32_t paidOut() const override { return Pagat; }
  bool normalEnd() override;
  void operationEnded() override;
  // A pay-out has no operation of its own to discard, only the payout.
  bool stopOperation() override;
  void TW_ValueOUT(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) override;

 private:
  bool Activat = false;
};

}  // namespace lumo
