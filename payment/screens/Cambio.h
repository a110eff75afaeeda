#pragma once
// The change window, in two modes chosen by `credit`:
// - change (credit 0 or less): the machine accepts the customer's money,
//   the operator picks coins and notes worth exactly what was inserted;
//   "Aceptar" closes the acceptance at that amount and the machine then
//   pays out the picked pieces;
// - pay chosen (credit above 0): nothing is accepted; the operator picks
//   pieces worth `credit` and "Aceptar" pays them out.
// The picker is built for the machine's denominations when the window
// loads: a row per coin and per note with its picture and the count picked,
// the window growing with the rows. A touch on a picture adds a piece ("+")
// or takes one off ("-"), up to the pieces in the change stock; "C" clears
// the picks. "Aceptar" can be pressed only while the picked total equals
// the amount inserted (or the credit), checked again when it is pressed. A
// piece that would carry the picked total past 32 bits is refused, and the
// overflow (6) told.
// While the pieces go out the refund window follows them.
//
// The opener sets DG (and credit), calls showModal() and, once it returns,
// reads Correcte, Errno, ErrDes, ValorEntrado (the amount inserted, or the
// credit) and ValorPagado (the amount paid out, what a retry kept
// included), then unloads the window. There is no inactivity countdown.
#include <QLabel>
#include <QPushButton>

#include <functional>
#include <string>
#include <vector>

#include "payment/screens/OperationWindow.h"

namespace lumo {

class Shape;

// A picture of the picker: a touch is a click; a double click is a second
// click where `onDoubleClick` is set.
class PictureBox : public QLabel {
 public:
  using QLabel::QLabel;
  std::function<void()> onClick;
  std::function<void()> onDoubleClick;

 protected:
  void mousePressEvent(QMouseEvent* event) override;
  void mouseDoubleClickEvent(QMouseEvent* event) override;
};

class Cambio : public OperationWindow {
 public:
  Cambio();

  std::int32_t ValorEntrado = 0;
  std::int32_t ValorPagado = 0;
  std::int32_t credit = 0;

  // The lights the stock would show once the picked pieces were paid out
  // (0 green, 1 orange, 2 red; notes have no orange), by denomination.
  void CalculNouSemafors(std::vector<std::int16_t>& sem) const;

  // The picker, element i of each array for coin i, element j for note j
  // (denomination NumeroMonedes + j).
  std::vector<PictureBox*> ImgCoin, Valor;
  std::vector<Shape*> ShapeCoin, ShapeNote;
  std::vector<QLabel*> LCdad, LNdad;
  std::vector<Shape*> Shape1;  // 0 the coin frame, 3 the note frame
  Shape* Shape2;               // around the short list
  std::vector<QLabel*> lblNiveles;
  QLabel* LIntroducido;
  QLabel* LCambiado;
  std::vector<QPushButton*> Oper;  // "+" and "-"
  QPushButton* Btn;                // "C"
  QPushButton* cmdVaciarMonedas;
  QPushButton* cmdOK;
  QPushButton* cmdCancel;

 protected:
  void loadSteps() override;
  std::int32_t paidOut() const override { return ValorPagado; }
  bool normalEnd() override;
  void unloadEvent() override;

  void TW_ProcessInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t Target,
                             std::uint8_t Operation) override;
  void TW_StateChange(std::uint8_t CurrentState, std::uint8_t OldState) override;
  void TW_ValueIN(std::int32_t CurrentValue, std::int32_t Target, std::uint8_t Operation) override;
  void TW_ValueOUT(std::int32_t CurrentValue, std::int32_t Target, std::uint8_t Operation) override;

 private:
  void buildPicker();
  void pick(std::uint8_t denomination);
  void choose(int k);
  void clearPicks();
  void accept();
  // A start the machine refused, or whose answer did not come, ends the
  // window with its error.
  void refused();
  void cancel();
  void cleanCoinEntry();
  void HabilitaBotons(bool enabled);
  // The picked total into LCambiado and the rule of "Aceptar"; true when it
  // may be pressed.
  bool CalculaSeleccio();
  QLabel* countLabel(std::uint8_t denomination) const;
  int picked(std::uint8_t denomination) const;
  std::int64_t pickedTotal() const;

  std::string DenomsTriats;
  std::string QuantitatsTriades;
  bool PagamentPendent = false;
  bool SeleccioTancada = false;
};

}  // namespace lumo
