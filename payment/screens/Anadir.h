#pragma once
// The add-change window: the machine takes change in refill mode. It shows
// the amount added and, for the denominations that were short when it
// opened, the pieces still missing to the initial level and the pieces that
// still fit under the maximum. The operator keeps what was inserted
// ("Aceptar Importe") or has it given back ("Devolver Importe"; the refund
// window follows the return).
//
// The opener sets DG, calls showModal() and, once it returns, reads
// Correcte, Errno, ErrDes, Afegit (amount inserted) and Pagat (amount
// given back, what a retry kept included); the change added is
// Afegit - Pagat. Then it unloads the window. Enable refused with 21 (coin
// cash box full) is told in a box and leaves Errno 0; the operator giving
// up at the refund window gives 23.
//
// The rows of the short list are fixed by the first fill that lists
// anything (normally at opening); a click on a column header sorts it.
#include <QLabel>
#include <QPushButton>

#include <string>

#include "payment/screens/OperationWindow.h"

namespace lumo {

class Añadir : public OperationWindow {
 public:
  Añadir();

  std::int32_t Afegit = 0;
  std::int32_t Pagat = 0;

  QLabel* Label2;
  QLabel* LAñadido;
  QPushButton* cmdAceptar;
  QPushButton* cmdCancelar;
  QPushButton* cmdVaciarMonedas;

  // The list's sorting as its header clicks left it: SortOrder 0 ascending,
  // 1 descending.
  bool Sorted = false;
  int SortKey = 0;
  int SortOrder = 0;

 protected:
  void loadSteps() override;
  void Form_Activate() override;
  bool abortOperation() override;
  std::int32_t paidOut() const override { return Pagat; }
  std::string protectedNoteValue(std::int32_t Value) const override;
  void RefrescaFaltes() override;

  void TW_MaxCoinsWarning(const std::string& ValuesInfo, const std::string& NumberInfo) override;
  void TW_StateChange(std::uint8_t CurrentState, std::uint8_t OldState) override;
  void TW_ValueIN(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) override;
  void TW_ValueOUT(std::int32_t CurrentValue, std::int32_t target, std::uint8_t Operation) override;

 private:
  void keep();
  void giveBack();
  void sortBy(int column);
  void applySort();
  void setButtons(bool enabled);

  bool Activat = false;
  std::string LlistaFixa;
};

}  // namespace lumo
