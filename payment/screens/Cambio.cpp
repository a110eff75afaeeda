/*
 * Lets the operator pick coins and notes worth exactly the money the machine took in, or a given
 * credit, and has the machine pay those pieces out. Loading builds the picker and, without a
 * credit, starts the acceptance; from then on picks and money events lead back to
 * CalculaSeleccio(), which decides whether cmdOK is live. The counts are kept nowhere but in the
 * picker's label texts. accept() freezes them into two parallel lists: with a credit the pay-out
 * starts at once, otherwise Totalize() ends the acceptance first and normalEnd() starts the
 * pay-out.
 */
#include "payment/screens/Cambio.h"

#include <QMouseEvent>
#include <QPixmap>

#include "cashclient/TWardenInterface.h"
#include "payment/core/CommaList.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/screens/AmountBox.h"
#include "payment/windows/Controls.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "platform/errors/RunTimeError.h"
#include "platform/forms/Twips.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

// The picker's rows, in twips: each row 1000 below the one before; the
// count sits on a light-yellow patch at the picture's lower right.
constexpr int kRowStep = 1000;
constexpr int kPictureTop = 300;
constexpr int kCountTop = 840;
constexpr int kCountWidth = 510;
constexpr int kCountHeight = 375;
constexpr int kFrameTop = 90;
constexpr int kFrameBelowCount = 435;
constexpr int kWindowBelowFrame = 750;
constexpr int kDesignWidth = 7620;
constexpr int kDesignHeight = 8280;

// What differs between the two columns, in twips; the vertical measures above are shared, so row i
// of the coins and row i of the notes stand level.
struct Column {
  int frameLeft, frameWidth;
  int pictureLeft, pictureWidth;
  int countLeft;
};
// A note's count overlaps its picture and ends flush with it, 1920 + 510 = 540 + 1890 = 2430. A
// coin's count starts at 4380, 60 to the right of its picture's edge at 4320.
constexpr Column kNotes{210, 2655, 540, 1890, 1920};
constexpr Column kCoins{3000, 1995, 3345, 975, 4380};

// An OleColor has blue in the high byte and red in the low one: 0xC0FFFF is red 255, green 255,
// blue 192, and 0x00FFFF is full yellow, not cyan.
constexpr forms::OleColor kCountPatch = 0xC0FFFF;
constexpr forms::OleColor kChosenDirection = 0x00FFFF;

// Also makes "C", so the three buttons share one row and size: lefts 5040, 5850 and 6660 at a
// width of 735 leave 75 between neighbours.
QPushButton* directionButton(QWidget* window, const std::string& name, int index, const char* text, int left) {
  auto* button = commandButton(window, name, text, left, 5430, 735, 615);
  nameControl(button, name, index);
  const QFont font = arial(14, true);
  button->setFont(font);
  return button;
}

}  // namespace

// Acts on the press, not the release. Without a callback, as in the hidden row of an empty column,
// nothing happens.
void PictureBox::mousePressEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onClick) onClick();
}

// Qt delivers the second press of a quick pair as this event, and the override replaces QWidget's
// default of calling mousePressEvent(). Two fast touches therefore count 2 on a coin, which sets
// onDoubleClick, but 1 on a note, which does not.
void PictureBox::mouseDoubleClickEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton && onDoubleClick) onDoubleClick();
}

Cambio::Cambio()
    : OperationWindow("Cambio", {.threeColumnList = false,
                                 .disabledStopsCountdown = false,
                                 .retries70 = false,
                                 .warningStopsCountdown = false,
                                 .bezelOnlyWithoutSubWindows = false,
                                 .countdownAbortTrace = false,
                                 .countdown = false}) {
  setBackColor(*this, kWindowBack);
  // The position in the vector equals the control's index, so 1 and 2 stay null and must not be
  // dereferenced.
  Shape1.assign(4, nullptr);
  for (int k : {3, 0}) {
    Shape1[std::size_t(k)] = new Shape(this);
    nameControl(Shape1[std::size_t(k)], "Shape1", k);
  }
  Shape2 = new Shape(this);
  nameControl(Shape2, "Shape2", 1);
  forms::moveInTwips(*Shape2, 5160, 210, 2205, 2595);
  lstFaltes = new ListView(this);
  nameControl(lstFaltes, "lstFaltes");
  forms::moveInTwips(*lstFaltes, 5220, 270, 2085, 2475);
  lblNiveles = {captionLabel(this, "lblNiveles", 0, "Introducido:", 5040, 3180, 2415),
                captionLabel(this, "lblNiveles", 1, "Seleccionado:", 5070, 4170, 2385)};
  LIntroducido = amountLabel(this, "LIntroducido", kPlainBox, 5040, 3480, 2415, 495);
  LCambiado = amountLabel(this, "LCambiado", kPlainBox, 5040, 4470, 2415, 495);
  Oper = {directionButton(this, "Oper", 0, "+", 5040), directionButton(this, "Oper", 1, "-", 5850)};
  for (int k = 0; k < 2; ++k) {
    // Checking one direction lifts the other; pick() reads the direction from isChecked() and
    // keeps no flag of its own.
    Oper[std::size_t(k)]->setCheckable(true);
    Oper[std::size_t(k)]->setAutoExclusive(true);
    // A double click on a direction picks nothing.
    connect(Oper[std::size_t(k)], &QPushButton::clicked, this, guarded([this, k] { choose(k); }));
  }
  Btn = directionButton(this, "Btn", -1, "C", 6660);
  cmdVaciarMonedas = commandButton(this, "cmdVaciarMonedas", "Limpiar monedero", 5070, 6420, 2295, 495);
  cmdOK = commandButton(this, "cmdOK", "Aceptar", 5070, 7110, 1095, 495);
  cmdCancel = commandButton(this, "cmdCancel", "Cancelar", 6270, 7110, 1095, 495);
  connect(Btn, &QPushButton::clicked, this, guarded([this] { clearPicks(); }));
  connect(cmdVaciarMonedas, &QPushButton::clicked, this, guarded([this] { cleanCoinEntry(); }));
  connect(cmdOK, &QPushButton::clicked, this, guarded([this] { accept(); }));
  connect(cmdCancel, &QPushButton::clicked, this, guarded([this] { cancel(); }));
  Oper[0]->setChecked(true);
  // setChecked() emits no clicked(), so the colour of the starting direction has to be applied by
  // hand.
  choose(0);
  setSizeTwips(kDesignWidth, kDesignHeight);
}

// DG and credit must be set by now. The picker comes first because CalculaSeleccio() reads the
// count labels, which do not exist before it.
void Cambio::loadSteps() {
  buildPicker();
  if (credit > 0) {
    // The credit takes the place of the inserted amount, so the comparison in CalculaSeleccio()
    // and the refund window work alike in both modes.
    ValorEntrado = credit;
    LIntroducido->setText(QString::fromStdString(DG->Formateja(ValorEntrado)));
    RefrescaFaltes();
  } else {
    // What is put in is read once our Enable began the operation, by the
    // record's rules: before it, or once it was refused, what the machine
    // runs is another till's sale, whose money is none of ours.
    const bool enabled = began(MachineOperations::Kind::Takes, TW->Enable());
    if (enabled) readOwnTakenIn(ValorEntrado);
    LIntroducido->setText(QString::fromStdString(DG->Formateja(ValorEntrado)));
    RefrescaFaltes();
    // A refused Enable leaves the machine at rest and the window open; an
    // answer that did not come may hide a machine taking money.
    if (!enabled && unreported(TW->ErrorCode())) {
      takeMachineError();
      return stopAndSettle();
    }
  }
  CalculaSeleccio();
}

void Cambio::buildPicker() {
  const std::uint8_t coins = DG->NumeroMonedes();
  // Denominations are numbered coins first: with 8 coins among 15 denominations there are 7 notes,
  // and note row 0 is denomination 8.
  const std::uint8_t notes = std::uint8_t(DG->NumeroDenominacions() - coins);
  // The lowest frame bottom, in twips; the window grows to it and 750 more.
  int lowest = 0;
  const auto column = [&](const Column& c, int frameIndex, std::uint8_t count, std::uint8_t first, const char* picture,
                          const char* patch, const char* label, std::vector<PictureBox*>& pictures,
                          std::vector<Shape*>& patches, std::vector<QLabel*>& labels, bool doubleClickPicks) {
    Shape* frame = Shape1[std::size_t(frameIndex)];
    // An empty column still makes row 0, so element 0 of its arrays exists.
    for (std::uint8_t i = 0; i < std::max<std::uint8_t>(count, 1); ++i) {
      const int step = kRowStep * i;
      auto* image = new PictureBox(this);
      nameControl(image, picture, i);
      forms::moveInTwips(*image, c.pictureLeft, kPictureTop + step, c.pictureWidth, 975);
      image->setAlignment(Qt::AlignCenter);
      auto* shape = new Shape(this);
      nameControl(shape, patch, i);
      shape->Filled = true;
      shape->FillColor = kCountPatch;
      shape->BorderColor = 0x000000;
      forms::moveInTwips(*shape, c.countLeft, kCountTop + step, kCountWidth, kCountHeight);
      auto* number = new QLabel("0", this);
      nameControl(number, label, i);
      const QFont font = arial(12, true);
      number->setFont(font);
      number->setAlignment(Qt::AlignCenter);
      setForeColor(*number, 0x000000);
      forms::moveInTwips(*number, c.countLeft, kCountTop + step, kCountWidth, kCountHeight);
      // The order matters: raising the patch and then the number leaves the number on top, and
      // both above the picture they may overlap.
      shape->raise();
      number->raise();
      pictures.push_back(image);
      patches.push_back(shape);
      labels.push_back(number);
      // Leaves before anything is asked about a denomination the machine does not have; the lone
      // row and its frame stay hidden.
      if (count == 0) {
        image->hide();
        shape->hide();
        number->hide();
        frame->hide();
        break;
      }
      // Made after the window was built: shown by hand.
      image->show();
      shape->show();
      number->show();
      const std::uint8_t denomination = std::uint8_t(first + i);
      const QImage art = DG->im->iDenom(denomination)->image();
      image->setPixmap(QPixmap::fromImage(art).scaled(image->size(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
      image->onClick = [this, denomination] { pick(denomination); };
      if (doubleClickPicks) image->onDoubleClick = [this, denomination] { pick(denomination); };
      // A disabled widget gets no mouse events, so an inhibited piece cannot be touched; pick()
      // still asks again at each touch.
      image->setEnabled(DG->Inhibicions(denomination) == 0);
      // The frame is stretched at each row and the last one decides. For row index 2 the height is
      // 840 + 2000 + 435 = 3275, which puts the bottom at 90 + 3275 = 3365.
      const int frameHeight = kCountTop + step + kFrameBelowCount;
      forms::moveInTwips(*frame, c.frameLeft, kFrameTop, c.frameWidth, frameHeight);
      lowest = std::max(lowest, kFrameTop + frameHeight);
    }
  };
  column(kCoins, 0, coins, 0, "ImgCoin", "ShapeCoin", "LCdad", ImgCoin, ShapeCoin, LCdad, true);
  column(kNotes, 3, notes, coins, "Valor", "ShapeNote", "LNdad", Valor, ShapeNote, LNdad, false);
  // The window only grows. From the designed 8280, seven rows fit (7365 + 750 = 8115), while an
  // eighth needs 8365 + 750 = 9115.
  setSizeTwips(kDesignWidth, std::max(Height(), lowest + kWindowBelowFrame));
  CentraForm(*this);
}

// Needs the picker built and a denomination below NumeroDenominacions(), as nothing is checked
// here. With 8 coins, denomination 10 is LNdad[2].
QLabel* Cambio::countLabel(std::uint8_t denomination) const {
  const std::uint8_t coins = DG->NumeroMonedes();
  return denomination < coins ? LCdad[denomination] : LNdad[std::size_t(denomination - coins)];
}

// A text that is no number counts as 0, so totals and lists can be made from the labels at any
// time after the picker is built.
int Cambio::picked(std::uint8_t denomination) const {
  bool number = false;
  const int n = countLabel(denomination)->text().toInt(&number);
  return number ? n : 0;
}

// Touches are ignored once accept() has closed the picks, so the labels keep showing what was
// ordered.
void Cambio::pick(std::uint8_t denomination) {
  if (SeleccioTancada || DG->Inhibicions(denomination) != 0) return;
  QLabel* label = countLabel(denomination);
  bool number = false;
  int n = label->text().toInt(&number);
  if (!number) {
    label->setText("0");
    n = 0;
  }
  if (Oper[0]->isChecked() && n < DG->Actuals(denomination)) {
    // The picked total is a 32-bit amount: a piece that would carry it past
    // that is refused and the overflow told, as the cash-box window tells
    // one, instead of wrapping.
    if (pickedTotal() + DG->Denoms(denomination) > INT32_MAX) {
      MostraMissatge(
          std::to_string(platform::errors::kOverflow) + "-" + platform::errors::describe(platform::errors::kOverflow),
          4000);
      return;
    }
    label->setText(QString::number(n + 1));
  } else if (Oper[1]->isChecked() && n > 0) {
    label->setText(QString::number(n - 1));
  }
  RefrescaFaltes();
  CalculaSeleccio();
}

// The button not chosen gets the application's default colour back, which also undoes the
// highlight of an earlier choice.
void Cambio::choose(int k) {
  Oper[std::size_t(k)]->setChecked(true);
  for (int other = 0; other < 2; ++other) {
    QPushButton* button = Oper[std::size_t(other)];
    QPalette palette = button->palette();
    palette.setColor(QPalette::Button,
                     other == k ? forms::toQColor(kChosenDirection) : QPalette().color(QPalette::Button));
    button->setPalette(palette);
  }
}

void Cambio::clearPicks() {
  for (QLabel* label : LCdad) label->setText("0");
  for (QLabel* label : LNdad) label->setText("0");
  RefrescaFaltes();
  CalculaSeleccio();
}

std::int64_t Cambio::pickedTotal() const {
  std::int64_t total = 0;
  // The count is widened before the multiplication; widening the product afterwards would be too
  // late.
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) total += std::int64_t(picked(i)) * DG->Denoms(i);
  return total;
}

// Both shows the total and applies the rule, so it must run after each change of a count or of
// ValorEntrado. With 1250 inserted, picks of 1000, 200 and 50 make cmdOK live; taking the 50 off
// turns it dead again.
bool Cambio::CalculaSeleccio() {
  const std::int32_t total = checkedInt32(pickedTotal());
  LCambiado->setText(QString::fromStdString(DG->Formateja(total)));
  // Once "Aceptar" was pressed the picks are closed: it is never live again.
  // The machine's state 2 may be another till's sale once ours rested.
  const bool live = !SeleccioTancada && !settling() &&
                    (credit > 0 || (ownRunsAtTheMachine() && TW->State() == wire::kStateAccepting)) &&
                    total == ValorEntrado;
  cmdOK->setEnabled(live);
  // repaint() draws at once instead of at the next turn of the event loop, so the new state is
  // visible even when a machine call follows directly.
  cmdOK->repaint();
  return live;
}

// Enabling does not switch cmdOK on by itself: CalculaSeleccio() decides. Disabling switches it
// off whatever the totals.
void Cambio::HabilitaBotons(bool enabled) {
  cmdVaciarMonedas->setEnabled(enabled);
  cmdCancel->setEnabled(enabled);
  cmdVaciarMonedas->repaint();
  cmdCancel->repaint();
  if (enabled) {
    CalculaSeleccio();
  } else {
    cmdOK->setEnabled(false);
    cmdOK->repaint();
  }
}

void Cambio::accept() {
  // The rule again: the inserted amount may have moved since it was last
  // applied.
  if (!CalculaSeleccio()) return;
  HabilitaBotons(false);
  // The flag and both lists are ready before Totalize() is sent, because normalEnd() relies on
  // them when the acceptance ends.
  PagamentPendent = true;
  SeleccioTancada = true;
  DenomsTriats.clear();
  QuantitatsTriades.clear();
  // Entry k of one list belongs to entry k of the other, and unpicked denominations are left out:
  // two pieces of 50 and one of 2000 give "50,2000" and "2,1".
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
    const int n = picked(i);
    if (n <= 0) continue;
    if (!DenomsTriats.empty()) {
      DenomsTriats += ",";
      QuantitatsTriades += ",";
    }
    DenomsTriats += std::to_string(DG->Denoms(i));
    QuantitatsTriades += std::to_string(n);
  }
  if (credit > 0) {
    if (began(MachineOperations::Kind::Pays, TW->PaySpecificEx(DenomsTriats, QuantitatsTriades, false))) {
      // The pay-out has already begun, so normalEnd() must not find it pending and start a second
      // one.
      PagamentPendent = false;
      openRefund(ValorEntrado, {});
      return;
    }
  } else if (TW->Totalize(ValorEntrado, true)) {
    // The end of the acceptance (Disabled) asks for the picked pieces.
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    return;
  }
  refused();
}

void Cambio::refused() {
  Correcte = false;
  // Has to come before the test below, which judges the Errno of this failure.
  takeMachineError();
  // An answer that did not come may hide a pay-out or an acceptance the
  // machine goes on with.
  if (unreported(Errno)) return stopAndSettle();
  hide();
}

void Cambio::cancel() {
  HabilitaBotons(false);
  // What runs at the machine when nothing of ours does is another till's:
  // no read of its amounts, no stop. One of ours that rested waits for its
  // end; with none begun nothing of ours was put in.
  if (!ownRunsAtTheMachine()) {
    if (ownOperationRecord()) return;
    Correcte = true;
    if (!DG->operations.holdsAnothers(TW->State())) TW->Disable(true);
    hide();
    return;
  }
  // The machine is asked for the amount instead of trusting ValorEntrado. With nothing in,
  // stopping is enough; with 2000 in, the acceptance is closed at 0 and the refund window follows
  // the 2000 going back.
  std::int32_t inserted = 0;
  readOwnTakenIn(inserted);
  if (inserted == 0) {
    Correcte = true;
    TW->Disable(true);
    hide();
    return;
  }
  if (TW->Totalize(0, true)) {
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
    openRefund(inserted, {});
    return;
  }
  if (cancelUnanswered()) return;
  takeMachineError();
  hide();
}

void Cambio::cleanCoinEntry() {
  HabilitaBotons(false);
  TW->CleanBulk(false);
  // Also brings cmdOK back through the rule, in case the amounts moved while the coin entry was
  // being cleaned.
  HabilitaBotons(true);
}

// Can run twice in a change: at the end of the acceptance it starts the pay-out and returns true,
// and at the pay-out's end nothing is pending, so it returns false. A refused start also returns
// true, since refused() has dealt with the window.
bool Cambio::normalEnd() {
  Correcte = true;
  if (!PagamentPendent) return false;
  // The acceptance ended at the inserted amount: now the picked pieces.
  ValorPagado = 0;
  PagatAbans = 0;
  PagamentPendent = false;
  // With nothing inserted and nothing picked, 0 equals 0 and "Aceptar" is live; such a change ends
  // here with no pieces to order.
  if (QuantitatsTriades.empty()) return false;
  if (began(MachineOperations::Kind::Pays, TW->PaySpecific(DenomsTriats, QuantitatsTriades, false))) {
    openRefund(ValorEntrado, [this](bool correcte) {
      if (correcte) return;
      rejectedByOperator();
      requestClose();
    });
    return true;
  }
  refused();
  return true;
}

void Cambio::TW_ValueIN(std::int32_t CurrentValue, std::int32_t, std::uint8_t) {
  // CurrentValue is the whole amount so far, so it replaces the old one. If 1000 was in and picked
  // and 500 more arrives, cmdOK goes dead until the picks reach 1500.
  ValorEntrado = CurrentValue;
  LIntroducido->setText(QString::fromStdString(DG->Formateja(ValorEntrado)));
  RefrescaFaltes();
  CalculaSeleccio();
}

void Cambio::TW_ValueOUT(std::int32_t CurrentValue, std::int32_t, std::uint8_t) {
  // The machine counts the present pay-out only: with 700 in PagatAbans and 300 reported now, 1000
  // has been paid.
  ValorPagado = CurrentValue + PagatAbans;
}

void Cambio::TW_ProcessInterrupted(std::uint8_t State, std::int32_t Value, std::int32_t Target,
                                   std::uint8_t Operation) {
  OperationWindow::TW_ProcessInterrupted(State, Value, Target, Operation);
  ValorPagado = Value + PagatAbans;
}

void Cambio::TW_StateChange(std::uint8_t CurrentState, std::uint8_t OldState) {
  if (CurrentState == wire::kStateAccepting || CurrentState == wire::kStateStopped) {
    // Movement may have changed the stock, which limits "+" and sets the lights, so it is read
    // again before both are refreshed.
    if (OldState == wire::kStateMoving) {
      DG->RefrescaActuals();
      RefrescaFaltes();
      CalculaSeleccio();
    }
    cmdCancel->setEnabled(true);
  } else {
    cmdOK->setEnabled(false);
    cmdCancel->setEnabled(false);
  }
}

void Cambio::unloadEvent() {
  unloadBezelNotice();
  OperationWindow::unloadEvent();
}

// Inhibited denominations stay 0. For a coin with 30 in stock, Critical 10 and LowCoin 20, picking
// 12 leaves 18 and gives 1, while picking 22 leaves 8 and gives 2. A LowNotes of 0 turns the check
// off for that note.
void Cambio::CalculNouSemafors(std::vector<std::int16_t>& sem) const {
  sem.assign(DG->NumeroDenominacions(), 0);
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
    if (DG->Inhibicions(i) != 0) continue;
    const int left = DG->Actuals(i) - picked(i);
    if (i < DG->NumeroMonedes())
      sem[i] = left < DG->Critical() ? 2 : left < DG->LowCoin() ? 1 : 0;
    else
      sem[i] = DG->LowNotes(i) != 0 && left < DG->LowNotes(i) ? 2 : 0;
  }
}

}  // namespace lumo
