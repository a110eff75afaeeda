/*
 * Builds a column of coin boxes and a column of note boxes from the model's denominations, and
 * lets the operator change each one's state by touch. The fill colour is the only record of a
 * state: paint() writes it and stateShown() reads it back. One index k means the same denomination
 * in ShpInhibit, LblCoin, DG->Denoms() and the comma-separated lists exchanged with the machine,
 * with the coins first. Form_Load() reads that list and leaves any failure in readFailure_ for
 * Form_Activate() to show, while cmdAceptar_Click() rebuilds the list from the colours and sends
 * it.
 */
#include "payment/screens/Inhibiciones.h"

#include <QMouseEvent>
#include <QPixmap>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/ModIdi.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

// Red is in the lowest byte, so 0x0080FF is red 255, green 128, blue 0. The three fills must stay
// different from each other, since stateShown() tells the states apart by them.
constexpr forms::OleColor kGreen = 0x00FF00, kOrange = 0x0080FF, kDarkRed = 0x0000C0;
constexpr forms::OleColor kBlack = 0x000000, kWhite = 0xFFFFFF;

// Positions and sizes are in twips. A row step of 780 over boxes 615 high leaves 165 between rows,
// and the coin column ends at 240 + 1815 = 2055, which leaves 225 before the notes.
constexpr int kWidth = 4560;
constexpr int kFrameTop = 120;
constexpr int kRowStep = 780;
constexpr int kFirstBoxTop = 1140;
constexpr int kBoxWidth = 1815, kBoxHeight = 615;
constexpr int kCoinBoxLeft = 240, kNoteBoxLeft = 2280;
constexpr int kLabelInset = 90, kLabelTopInset = 150, kLabelHeight = 345;
constexpr int kButtonHeight = 855;

const char* const kRefusedAcceptOnly =
    "El firmware actual del dispositivo no acepta el modo 'Aceptar / No pagar'\r\n"
    "o bien se esta intentado poner el modo 'Aceptar / No pagar' a alguna denominación sin alternativa.";

// Empty pieces are kept so that positions still match the denominations: "0,,2" gives three parts,
// and an empty text gives one empty part.
std::vector<std::string> splitAtCommas(const std::string& text) {
  std::vector<std::string> parts;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    parts.push_back(text.substr(start, comma == std::string::npos ? std::string::npos : comma - start));
    if (comma == std::string::npos) return parts;
    start = comma + 1;
  }
}

QLabel* caption(QWidget* parent, const char* name, const char* text, int left, int top) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  nameControl(label, name);
  label->setAlignment(Qt::AlignCenter);
  setForeColor(*label, kWhite);
  forms::moveInTwips(*label, left, top, kBoxWidth, 285);
  return label;
}

}  // namespace

Inhibiciones::Inhibiciones() : LumoWindow("Inhibiciones", true) {
  setTitleButtons(TitleButtons::None);
  setBackColor(*this, 0x303030);
  const QFont font = arial(12, true);
  setFont(font);
  Shape2 = new Shape(this);
  nameControl(Shape2, "Shape2");
  Shape2->CornerRadius = 8;
  ImgCoins = new QLabel(this);
  nameControl(ImgCoins, "ImgCoins");
  ImgCoins->setAlignment(Qt::AlignCenter);
  forms::moveInTwips(*ImgCoins, kCoinBoxLeft, 240, kBoxWidth, 480);
  ImgNotes = new QLabel(this);
  nameControl(ImgNotes, "ImgNotes");
  ImgNotes->setAlignment(Qt::AlignCenter);
  forms::moveInTwips(*ImgNotes, kNoteBoxLeft, 240, kBoxWidth, 480);
  caption(this, "LblMonedas", "Monedas", kCoinBoxLeft, 750);
  caption(this, "LblBilletes", "Billetes", kNoteBoxLeft, 750);
  cmdAceptar = new QPushButton("Aceptar", this);
  nameControl(cmdAceptar, "cmdAceptar");
  cmdCancelar = new QPushButton("Cancelar", this);
  nameControl(cmdCancelar, "cmdCancelar");
  connect(cmdAceptar, &QPushButton::clicked, this, guarded([this] { cmdAceptar_Click(); }));
  connect(cmdCancelar, &QPushButton::clicked, this, guarded([this] { hide(); }));
  // The height is provisional: Form_Load() sets the final one when it knows how many rows there
  // are.
  setSizeTwips(kWidth, 4000);
}

// Any fill other than green or dark red counts as 1. An index with no box throws, through at().
int Inhibiciones::stateShown(std::size_t k) const {
  const forms::OleColor colour = ShpInhibit.at(k)->FillColor;
  if (colour == kGreen) return 0;
  if (colour == kDarkRed) return 2;
  return 1;
}

void Inhibiciones::Form_Load() {
  TW = DG->TW;
  if (DG->im) {
    ImgCoins->setPixmap(QPixmap::fromImage(DG->im->iMonedas->image()));
    ImgNotes->setPixmap(QPixmap::fromImage(DG->im->iBilletes->image()));
  }
  std::string read;
  // A failed read does not stop the load: the boxes are still built, and the reason waits until
  // the window is active.
  if (!TW->GetInhibitState(DG->MainCC, DG->CoinsNotes, read)) {
    readFailure_ = TextError(TW->ErrorCode(), TW->ErrorDescription());
  }
  const std::vector<std::string> states = splitAtCommas(read);
  const std::size_t count = DG->NumeroDenominacions();
  const std::size_t coins = DG->NumeroMonedes();
  // A read error already noted keeps its own text. More states than denominations are no failure,
  // and the extra ones are ignored.
  if (readFailure_.empty() && states.size() < count)
    readFailure_ = TextForm(*this, "Lit1", "La máquina no ha dado el estado de todas las denominaciones.");

  // Each column keeps the top of its own last box, with -1 for a column still empty, so both start
  // at 1140 and go on at 1920, 2700 and so on.
  int lastCoinTop = -1, lastNoteTop = -1;
  for (std::size_t k = 0; k < count; ++k) {
    const bool coin = k < coins;
    int& last = coin ? lastCoinTop : lastNoteTop;
    const int top = last < 0 ? kFirstBoxTop : last + kRowStep;
    last = top;
    const int left = coin ? kCoinBoxLeft : kNoteBoxLeft;
    auto* box = new Shape(this);
    nameControl(box, "ShpInhibit", int(k));
    box->Filled = true;
    box->CornerRadius = 12;
    box->BorderColor = kWhite;
    forms::moveInTwips(*box, left, top, kBoxWidth, kBoxHeight);
    auto* label = new QLabel(QString::fromStdString(DG->Formateja(DG->Denoms(std::int16_t(k)))), this);
    nameControl(label, "LblCoin", int(k));
    label->setAlignment(Qt::AlignCenter);
    label->setAttribute(Qt::WA_TranslucentBackground);
    forms::moveInTwips(*label, left + kLabelInset, top + kLabelTopInset, kBoxWidth - 2 * kLabelInset, kLabelHeight);
    label->installEventFilter(this);
    box->show();
    label->show();
    // The box is raised first and the label after it, so the amount stays above the fill and
    // receives the touch.
    box->raise();
    label->raise();
    ShpInhibit.push_back(box);
    LblCoin.push_back(label);
    const std::string state = k < states.size() ? states[k] : std::string();
    // A missing or unknown state is painted as 1.
    paint(k, state == "2" ? 2 : state == "0" ? 0 : 1);
  }

  // The longer column decides the height. With three coins and two notes the last top is 2700, the
  // frame is 3615 high, the buttons start at 3960 and the window is 5535 high. With no
  // denominations the frame is 915.
  const int lastTop = std::max(lastCoinTop, lastNoteTop);
  const int frameHeight = std::max(lastTop, 0) + 915;
  forms::moveInTwips(*Shape2, kFrameTop, kFrameTop, kWidth - 2 * kFrameTop - kFrameWidthTwips, frameHeight);
  Shape2->lower();
  const int buttonsTop = kFrameTop + frameHeight + 225;
  forms::moveInTwips(*cmdAceptar, kCoinBoxLeft, buttonsTop, kBoxWidth, kButtonHeight);
  forms::moveInTwips(*cmdCancelar, kNoteBoxLeft, buttonsTop, kBoxWidth, kButtonHeight);
  setSizeTwips(kWidth, buttonsTop + 1575);

  TradueixForm(*this);
  // Centring comes after setSizeTwips(), as it depends on the final size.
  CentraForm(*this);
  SetTopmost(*this, true);
}

void Inhibiciones::Form_Activate() {
  if (readFailure_.empty()) return;
  // Nothing trustworthy to show for some denominations: sending the boxes
  // back would change states the operator never saw.
  const std::string failure = std::move(readFailure_);
  // A moved-from string has no guaranteed content, so it is emptied explicitly. This comes before
  // the message, so that another activation while it is up finds nothing to tell.
  readFailure_.clear();
  MostraMissatge(failure, 4000);
  hide();
}

// Qt sends the release to the label that was pressed even when the pointer has left it, so the
// position is tested and a press dragged off changes nothing. The event still goes on to the base
// class.
bool Inhibiciones::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::MouseButtonRelease && static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton) {
    for (std::size_t k = 0; k < LblCoin.size(); ++k)
      if (LblCoin[k] == watched && LblCoin[k]->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint()))
        LblCoin_Click(k);
  }
  return LumoWindow::eventFilter(watched, event);
}

void Inhibiciones::paint(std::size_t k, int state) {
  ShpInhibit[k]->FillColor = state == 0 ? kGreen : state == 2 ? kDarkRed : kOrange;
  ShpInhibit[k]->update();
  setForeColor(*LblCoin[k], state == 2 ? kWhite : kBlack);
}

// The next state follows from the colour shown. Coins and notes part only when leaving dark red,
// where a note skips orange.
void Inhibiciones::LblCoin_Click(std::size_t k) {
  const bool coin = k < DG->NumeroMonedes();
  switch (stateShown(k)) {
    case 0:
      paint(k, 2);
      break;
    case 2:
      paint(k, coin ? 1 : 0);
      break;
    default:
      paint(k, 0);
      break;
  }
}

// Green, orange and dark red boxes in that order are sent as "0,1,2". Only kErrInvalidValue keeps
// the window open, as the operator can cure it by choosing other states.
void Inhibiciones::cmdAceptar_Click() {
  std::string list;
  for (std::size_t k = 0; k < ShpInhibit.size(); ++k) {
    if (k > 0) list += ',';
    list += std::to_string(stateShown(k));
  }
  if (TW->SetInhibitState(DG->MainCC, DG->CoinsNotes, list)) {
    hide();
    return;
  }
  if (TW->ErrorCode() != wire::kErrInvalidValue) {
    hide();
    return;
  }
  MostraMissatge(TextForm(*this, "Lit0", kRefusedAcceptOnly), 4000);
  // Repainting is enough to change what the next "Aceptar" sends, because the list is built from
  // the colours.
  for (std::size_t k = 0; k < ShpInhibit.size(); ++k)
    if (stateShown(k) == 1) paint(k, 2);
}

}  // namespace lumo
