/*
 * Builds a window for editing piece levels, fills it from DG and writes the accepted values back
 * through DG and its TW. The constructor lays out only the fixed parts; DG and swMode must be set
 * before the first show, when Form_Load adds the rows, sizes the window round them and chains the
 * fields for Tab. The keypad and Enter act by sent keystrokes, so they reach whatever holds the
 * focus. cmdAceptar_Click relies on the row order made at load: a value's place in txtC or txtN is
 * what ties it to its denomination.
 */
#include "payment/screens/Maximos.h"

#include <QKeyEvent>
#include <QPixmap>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/MSendInput.h"
#include "payment/screens/AmountBox.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

constexpr int kWidth = 8850, kDesignHeight = 4800;
// kFirstBottom is the foot of a first row, 840 + 405 = 1245, and has to move with the two values
// it comes from.
constexpr int kFirstRowTop = 840, kRowStep = 400, kBoxHeight = 405, kFirstBottom = 1245;
constexpr int kCoinLeft = 240, kNoteLeft = 2880;
constexpr int kLabelWidth = 1200, kBoxLeft = 1260, kBoxWidth = 1095;
constexpr int kKeypadLeft = 5640, kKey = 735, kKeyStep = 780;
// These are the largest values the casts in cmdAceptar_Click can carry, std::int16_t and
// std::uint8_t; a higher limit here would let a level change silently on its way to storage.
constexpr int kMaxPieces = 32767, kMaxCoinAlarm = 255;

// A field whose whole text is selected when it gets the focus, so the first
// digit typed replaces the old value.
class LevelField : public QLineEdit {
 public:
  using QLineEdit::QLineEdit;

 protected:
  void focusInEvent(QFocusEvent* event) override {
    QLineEdit::focusInEvent(event);
    selectAll();
  }
};

keybutton::BotonQLGrafico* key(QWidget* parent, const std::string& caption, const char* name, int index, int left,
                               int top, int width, int height, double size = 9.75) {
  auto* button = new keybutton::BotonQLGrafico(parent);
  button->put_Caption("   " + caption);
  button->putref_Fuente(std::make_shared<forms::StdFont>("Arial", size, true));
  button->put_BackColor(0xFFFFFF);
  nameControl(button, name, index);
  forms::moveInTwips(*button, left, top, width, height);
  return button;
}

}  // namespace

Maximos::Maximos() : LumoWindow("Maximos", true) {
  setBackColor(*this, 0x303030);
  const QFont font = arial(12, true);
  setFont(font);
  Shape2 = new Shape(this);
  nameControl(Shape2, "Shape2");
  Shape2->CornerRadius = 8;
  Linia = new QWidget(this);
  nameControl(Linia, "Linia");
  setBackColor(*Linia, 0xFFFFFF);
  Linia->setAutoFillBackground(true);
  ImgCoins = new QLabel(this);
  nameControl(ImgCoins, "ImgCoins");
  ImgCoins->setAlignment(Qt::AlignCenter);
  forms::moveInTwips(*ImgCoins, kCoinLeft, 240, 2115, 480);
  ImgNotes = new QLabel(this);
  nameControl(ImgNotes, "ImgNotes");
  ImgNotes->setAlignment(Qt::AlignCenter);
  forms::moveInTwips(*ImgNotes, kNoteLeft, 240, 2115, 480);

  // 7 8 9 / 4 5 6 / 1 2 3 / 0 0 Supr, with << and a tall >> at the right.
  for (int digit = 0; digit <= 9; ++digit) {
    // Digits 1 to 9 fill rows from the bottom up: 5 gives column 4 % 3 = 1 and row 2 - 4 / 3 = 1,
    // so it sits at 6420, 900. The 0 has the fourth row to itself and spans two columns and the
    // gap between them, up to cmdSupr.
    const int column = digit == 0 ? 0 : (digit - 1) % 3;
    const int row = digit == 0 ? 3 : 2 - (digit - 1) / 3;
    Bot[digit] = key(this, std::to_string(digit), "Bot", digit, kKeypadLeft + column * kKeyStep, 120 + row * kKeyStep,
                     digit == 0 ? kKey + kKeyStep : kKey, kKey);
    connect(Bot[digit], &keybutton::BotonQLGrafico::Click, this,
            guarded([digit] { SendKeysInput(std::to_string(digit)); }));
  }
  cmdSupr = key(this, "Supr", "cmdSupr", -1, kKeypadLeft + 2 * kKeyStep, 120 + 3 * kKeyStep, kKey, kKey, 8.25);
  cmdAnt = key(this, "<<", "cmdAnt", -1, kKeypadLeft + 3 * kKeyStep, 120, kKey, kKey);
  cmdPos = key(this, ">>", "cmdPos", -1, kKeypadLeft + 3 * kKeyStep, 120 + kKeyStep, kKey, 2 * kKeyStep + kKey);
  connect(cmdSupr, &keybutton::BotonQLGrafico::Click, this, guarded([] { SendKeysInput("{BACKSPACE}"); }));
  connect(cmdAnt, &keybutton::BotonQLGrafico::Click, this, guarded([] { SendKeysInput("+{TAB}"); }));
  connect(cmdPos, &keybutton::BotonQLGrafico::Click, this, guarded([] { SendKeysInput("{TAB}"); }));

  cmdAceptar = new QPushButton("Aceptar Importe", this);
  nameControl(cmdAceptar, "cmdAceptar");
  forms::moveInTwips(*cmdAceptar, kKeypadLeft, 120 + 4 * kKeyStep + 120, 2 * kKeyStep - 45, 855);
  cmdCancelar = new QPushButton("Cancelar", this);
  nameControl(cmdCancelar, "cmdCancelar");
  forms::moveInTwips(*cmdCancelar, kKeypadLeft + 2 * kKeyStep, 120 + 4 * kKeyStep + 120, 2 * kKeyStep - 45, 855);
  const QFont buttons = arial(9.75, true);
  cmdAceptar->setFont(buttons);
  cmdCancelar->setFont(buttons);
  connect(cmdAceptar, &QPushButton::clicked, this, guarded([this] { cmdAceptar_Click(); }));
  // Edits live only in the fields until cmdAceptar_Click stores them, so hiding is all a cancel
  // needs.
  connect(cmdCancelar, &QPushButton::clicked, this, guarded([this] { hide(); }));
  designHeight_ = kDesignHeight;
  setSizeTwips(kWidth, kDesignHeight);
}

void Maximos::Form_Load() {
  if (DG->im) {
    ImgCoins->setPixmap(QPixmap::fromImage(DG->im->iMonedas->image()));
    ImgNotes->setPixmap(QPixmap::fromImage(DG->im->iBilletes->image()));
  }
  TradueixForm(*this);
  for (QPushButton* button : {cmdAceptar, cmdCancelar}) wrapCaption(*button);
  // addRow only ever raises this, and fitRows reads it, so it is set before the rows and used
  // after them. CentraForm follows fitRows because the height may still change there.
  bottom_ = kFirstBottom;
  if (swMode == "MAX")
    MostraMaxims();
  else
    MostraNivells();
  fitRows();
  CentraForm(*this);
  SetTopmost(*this, true);
  // The tab order runs through the coins, then the notes.
  QWidget* previous = nullptr;
  for (auto* fields : {&txtC, &txtN})
    for (QLineEdit* field : *fields) {
      // Qt orders tabs by pairs, so each field is linked to the one before it; previous carries
      // over from the last coin to the first note.
      if (previous) setTabOrder(previous, field);
      previous = field;
    }
  if (!txtC.empty())
    txtC.front()->setFocus();
  else if (!txtN.empty())
    txtN.front()->setFocus();
}

void Maximos::MostraMaxims() {
  for (std::uint8_t k = 0; k < DG->NumeroDenominacions(); ++k) {
    // Coins are taken to come first among the denominations, with the notes after them;
    // cmdAceptar_Click joins the two columns again on the same assumption.
    const bool coin = k < DG->NumeroMonedes();
    addRow(coin ? Column{LblCoin, ShpCoin, txtC, kCoinLeft} : Column{LblNote, ShpNote, txtN, kNoteLeft},
           DG->Formateja(DG->Denoms(k)), DG->Maxims(k));
  }
}

void Maximos::MostraNivells() {
  const bool initial = swMode == "INI";
  // The single coin row is added even when there are no coins, so coins.at(0) holds on accepting.
  // In "INI" it shows the level of denomination 0, and accepting gives that one value to every
  // coin.
  addRow({LblCoin, ShpCoin, txtC, kCoinLeft}, TextForm(*this, "Lit1", "Todas"),
         initial ? DG->Inicials(0) : DG->LowCoin());
  for (std::uint8_t k = DG->NumeroMonedes(); k < DG->NumeroDenominacions(); ++k)
    addRow({LblNote, ShpNote, txtN, kNoteLeft}, DG->Formateja(DG->Denoms(k)),
           initial ? DG->Inicials(k) : DG->LowNotes(k));
}

// Column is passed by value but holds references, so the new controls land in the window's own
// vectors. Their addresses also tell the two columns apart when the controls are named.
void Maximos::addRow(Column column, const std::string& label, int level) {
  const int row = int(column.fields.size());
  const int top = kFirstRowTop + row * kRowStep;
  auto* text = new QLabel(QString::fromStdString(label), this);
  nameControl(text, &column.labels == &LblCoin ? "LblCoin" : "LblNote", row);
  text->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  setForeColor(*text, 0xFFFFFF);
  forms::moveInTwips(*text, column.left, top, kLabelWidth - 60, kBoxHeight);
  auto* box = new Shape(this);
  nameControl(box, &column.boxes == &ShpCoin ? "ShpCoin" : "ShpNote", row);
  forms::moveInTwips(*box, column.left + kBoxLeft, top, kBoxWidth, kBoxHeight);
  // Made after its Shape, the field lies above it; the smaller rectangle leaves the frame visible
  // around it.
  auto* field = new LevelField(QString::number(level), this);
  nameControl(field, &column.fields == &txtC ? "txtC" : "txtN", row);
  field->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  field->setFrame(false);
  forms::moveInTwips(*field, column.left + kBoxLeft + 60, top + 45, kBoxWidth - 120, kBoxHeight - 90);
  field->installEventFilter(this);
  // Qt keeps a child hidden when it is added to a parent already on screen, so each control is
  // shown explicitly.
  for (QWidget* w : {static_cast<QWidget*>(text), static_cast<QWidget*>(box), static_cast<QWidget*>(field)}) w->show();
  column.labels.push_back(text);
  column.boxes.push_back(box);
  column.fields.push_back(field);
  bottom_ = std::max(bottom_, top + kBoxHeight);
}

void Maximos::fitRows() {
  forms::moveInTwips(*Shape2, 120, 120, kKeypadLeft - 240, bottom_);
  Shape2->lower();
  forms::moveInTwips(*Linia, kNoteLeft - 120, 240, 15, bottom_ + 75 - 240);
  // The window only grows. Seven rows end at 3645 and fit, since 3645 + 870 is below 4800; an
  // eighth ends at 4045 and makes the height 4915.
  if (bottom_ + 870 > designHeight_) {
    designHeight_ = bottom_ + 870;
    setSizeTwips(kWidth, designHeight_);
  }
}

bool Maximos::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Qt tells the main Enter key (Key_Return) from the one on the number pad (Key_Enter). The
    // press is consumed, so the field never sees it; with Shift held it passes on unchanged.
    if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) && !(key->modifiers() & Qt::ShiftModifier)) {
      SendKeysInput("{TAB}");
      return true;
    }
  }
  return LumoWindow::eventFilter(watched, event);
}

std::optional<int> Maximos::level(QLineEdit* field, int highest) {
  const QString text = field->text().trimmed();
  // Nine digits at most always fit an int, so toInt() cannot overflow before the comparison with
  // the limit. Blank text is refused, while leading zeros pass: 0012 is read as 12.
  bool digits = !text.isEmpty() && text.size() <= 9;
  // isDigit() also accepts digits of other scripts, hence the ASCII test.
  for (QChar c : text) digits = digits && c.isDigit() && c.unicode() < 128;
  if (digits && text.toInt() <= highest) return text.toInt();
  std::string message = TextForm(*this, "Lit2", "Escriba un número de piezas entre 0 y %1.");
  // A translated text without %1 is shown as it is.
  if (auto at = message.find("%1"); at != std::string::npos) message.replace(at, 2, std::to_string(highest));
  MostraMissatge(message, 4000);
  field->setFocus();
  field->selectAll();
  return std::nullopt;
}

void Maximos::cmdAceptar_Click() {
  // Every mode other than the two named ones counts as the alarm mode, here and in the last branch
  // below.
  const bool alarm = swMode != "MAX" && swMode != "INI";
  // Every field is checked before anything is stored: a half-stored edit
  // would leave the machine with levels the operator never accepted.
  std::vector<int> coins, notes;
  // The first bad field ends the whole accept, with the window left open and that field focused by
  // level().
  for (QLineEdit* field : txtC) {
    auto value = level(field, alarm ? kMaxCoinAlarm : kMaxPieces);
    if (!value) return;
    coins.push_back(*value);
  }
  for (QLineEdit* field : txtN) {
    auto value = level(field, kMaxPieces);
    if (!value) return;
    notes.push_back(*value);
  }
  auto joined = [](const std::vector<int>& levels) {
    std::string text;
    for (int v : levels) text += (text.empty() ? "" : ",") + std::to_string(v);
    return text;
  };
  if (swMode == "MAX") {
    std::string values;
    for (std::uint8_t k = 0; k < DG->NumeroDenominacions(); ++k)
      values += (k ? "," : "") + std::to_string(DG->Denoms(k));
    // Values and levels are paired by position: with coins 5 and 10 and a note of 500, levels 100,
    // 80 and 40 go out as "5,10,500" and "100,80,40".
    std::vector<int> levels = coins;
    levels.insert(levels.end(), notes.begin(), notes.end());
    DG->TW->SetMaxLevel(values, joined(levels));
    DG->RefrescaMaxims();
  } else if (swMode == "INI") {
    std::size_t note = 0;
    for (std::uint8_t k = 0; k < DG->NumeroDenominacions(); ++k)
      DG->setInicials(k, std::int16_t(k < DG->NumeroMonedes() ? coins.at(0) : notes.at(note++)));
  } else {
    DG->TW->setCoinsLowLevel(std::uint8_t(coins.at(0)));
    DG->TW->SetLowLevelNotes(DG->Notes, joined(notes));
    DG->RefrescaMinims();
  }
  hide();
}

}  // namespace lumo
