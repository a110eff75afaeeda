/*
 * Lets the user edit eleven settings of the machine and the data model with an on-screen keypad,
 * and writes back those whose text changed. The row number in kFields ties everything together:
 * the fields in txt, the texts first shown in shown_, the help texts and the writes in accept.
 * Form_Load fills the fields, accept checks them all before it writes any, and accept and cancel
 * leave their outcome in Correcte, Errno and ErrDes before hiding the window. Keypad buttons work
 * by sending keystrokes to the focused field, so the buttons must not take the focus.
 */
#include "payment/windows/Parametros.h"

#include <QKeyEvent>
#include <QPixmap>
#include <QTimer>

#include <functional>

#include "cashclient/TWardenInterface.h"
#include "keybutton/BotonQLGrafico.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/MSendInput.h"
#include "payment/core/ModIdi.h"
#include "payment/core/MultiLanPar.h"
#include "payment/core/VbNumber.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

// Decides the checks in accept: Amount is shown divided by the currency multiplier and scaled
// back, Byte must lie in 0 to 255, and the others need only convert to a Long.
enum Kind { Amount, Long, Switch, Byte, Time };

// One row of the form; its caption, white box and edit field are all placed relative to top.
struct Field {
  const char* label;
  const char* group;  // the title above the first field of a group
  Kind kind;
  int top;  // twips
};

// Rows are addressed by number elsewhere: kCycle, the currency labels (0, 3, 8), the pictures (2,
// 7, 10), the values in Form_Load and the writes in accept. Inserting or moving a row means
// changing all of these together.
const Field kFields[11] = {
    {"MaxPayout:", "PROTECCIÓN ANTI-ROBO", Amount, 600},
    {"PayoutInterval:", nullptr, Long, 960},
    {"NoteLevelProtection:", "PROTECCIÓN DE CAMBIO", Switch, 1620},
    {"NLPStartValue:", nullptr, Amount, 1980},
    {"NLPPercentValue:", nullptr, Byte, 2340},
    {"NLPAutoProtect:", nullptr, Switch, 2700},
    {"TimeLimit:", "GENERAL", Time, 3360},
    {"MaxCoins:", "OPTIMIZACIÓN EN MONEDAS", Byte, 4020},
    {"BCMinValue:", nullptr, Amount, 4380},
    {"BCMaxCoins:", nullptr, Byte, 4740},
    {"MinimumFastIn:", "OPTIMIZACIÓN BILLETES", Byte, 5400},
};

// The order "{TAB}" follows: the time limit, then from the bottom field up.
constexpr int kCycle[11] = {6, 10, 9, 8, 7, 5, 4, 3, 2, 1, 0};

keybutton::BotonQLGrafico* key(QWidget* parent, const std::string& name, int index, const std::string& caption,
                               int left, int top, int width = 705, int height = 705) {
  auto* button = new keybutton::BotonQLGrafico(parent);
  nameControl(button, name, index);
  button->put_Caption(caption);
  button->put_BackColor(0xFFFFFF);
  // A click must leave the focus in the edit field, as the keystroke it sends goes wherever the
  // focus is.
  button->setFocusPolicy(Qt::NoFocus);
  forms::moveInTwips(*button, left, top, width, height);
  return button;
}

QLabel* label(QWidget* parent, const QString& text, int left, int top, forms::OleColor colour) {
  auto* l = new QLabel(text, parent);
  setForeColor(*l, colour);
  l->move(forms::pixelsFromTwips(left), forms::pixelsFromTwips(top));
  return l;
}

}  // namespace

Parametros::Parametros() : LumoWindow("Parametros", true) {
  setTitleButtons(TitleButtons::None);
  reportsIn(Correcte, Errno, ErrDes);
  setBackColor(*this, 0x303030);
  setSizeTwips(8535, 8490);
  const QFont font = arial(9.75);
  setFont(font);
  // Siblings stack in creation order, so the frame and the white boxes are made before the fields
  // that lie on them.
  auto* frame = new Shape(this);
  frame->BorderWidth = 2;
  frame->CornerRadius = 12;
  forms::moveInTwips(*frame, 120, 120, 4995, 5700);
  for (int n = 0; n < 11; ++n) {
    const Field& f = kFields[n];
    // The title goes 330 twips above its first field: the group starting at 1620 has it at 1290.
    if (f.group) label(this, QString::fromUtf8(f.group), 240, f.top - 330, 0x2FA0FF);
    auto* caption = label(this, QString::fromUtf8(f.label), 360, f.top + 30, 0xFFFFFF);
    nameControl(caption, "lblCampo", n);
    auto* box = new Shape(this);
    box->Filled = true;
    box->FillColor = 0xFFFFFF;
    box->CornerRadius = 6;
    // Leaves a 30-twip white margin around the borderless field: the box spans 2880 to 3615, the
    // field 2910 to 3585.
    forms::moveInTwips(*box, 2880, f.top - 30, 735, 360);
    txt[std::size_t(n)] = new QLineEdit("0", this);
    nameControl(txt[std::size_t(n)], "txt", n);
    txt[std::size_t(n)]->setAlignment(Qt::AlignRight);
    txt[std::size_t(n)]->setFrame(false);
    forms::moveInTwips(*txt[std::size_t(n)], 2910, f.top, 675, 300);
    // Routes the field's focus and key events through eventFilter, which updates the help and
    // handles Enter.
    txt[std::size_t(n)]->installEventFilter(this);
  }
  int currency = 1;
  // The rows of kind Amount. "EUR" only stands until Form_Load puts in the main currency, finding
  // these labels by the name Label1.
  for (int n : {0, 3, 8}) {
    auto* l = label(this, "EUR", 3700, kFields[n].top + 30, 0xFFFFFF);
    nameControl(l, "Label1", currency++);
  }
  const int columns[3] = {5370, 6090, 6810};
  // Lays the digits out with 7, 8, 9 on top: 5 falls in column (5 - 1) % 3 = 1, at 6090, and one
  // row up, at 2730 - 720 = 2010.
  for (int n = 1; n <= 9; ++n)
    Bot[std::size_t(n)] =
        key(this, "Bot", n, " " + std::to_string(n) + " ", columns[(n - 1) % 3], 2730 - 720 * ((n - 1) / 3));
  Bot[0] = key(this, "Bot", 0, " 0 ", 5370, 3450, 1425);
  cmdAnt = key(this, "cmdAnt", -1, " << ", 7530, 1290);
  cmdPos = key(this, "cmdPos", -1, " >> ", 7530, 2010, 705, 2145);
  cmdSupr = key(this, "cmdSupr", -1, " Supr ", 6810, 3450);
  for (int n = 0; n <= 9; ++n)
    connect(Bot[std::size_t(n)], &keybutton::BotonQLGrafico::Click, this,
            guarded([n] { SendKeysInput(std::to_string(n)); }));
  connect(cmdSupr, &keybutton::BotonQLGrafico::Click, this, guarded([] { SendKeysInput("{BACKSPACE}"); }));
  // Shift+Tab and Tab, so both arrow keys move through focusNextPrevChild and follow kCycle.
  connect(cmdAnt, &keybutton::BotonQLGrafico::Click, this, guarded([] { SendKeysInput("+{TAB}"); }));
  connect(cmdPos, &keybutton::BotonQLGrafico::Click, this, guarded([] { SendKeysInput("{TAB}"); }));
  cmdAceptar = new QPushButton("Aceptar", this);
  nameControl(cmdAceptar, "cmdAceptar");
  forms::moveInTwips(*cmdAceptar, 5370, 5460, 1395, 840);
  cmdCancelar = new QPushButton("Cancelar", this);
  nameControl(cmdCancelar, "cmdCancelar");
  forms::moveInTwips(*cmdCancelar, 6840, 5460, 1395, 840);
  for (QPushButton* b : {cmdAceptar, cmdCancelar}) b->setFocusPolicy(Qt::NoFocus);
  connect(cmdAceptar, &QPushButton::clicked, this, guarded([this] { accept(); }));
  connect(cmdCancelar, &QPushButton::clicked, this, guarded([this] { cancel(); }));
  auto* help = new Shape(this);
  help->Filled = true;
  help->FillColor = 0x80FFFF;
  help->BorderWidth = 2;
  help->CornerRadius = 12;
  forms::moveInTwips(*help, 120, 6420, 8055, 1560);
  // Initial text of both help labels, until gotFocus replaces it with that of the focused field.
  const QString design = QString::fromUtf8("Importe máximo a pagar permitido en un intervalo de tiempo.");
  lblHeader = label(this, design, 240, 6510, 0x000000);
  lblInfo = label(this, design, 240, 7140, 0x000000);
  for (QLabel* l : {lblHeader, lblInfo}) {
    l->setWordWrap(true);
    l->setFixedWidth(forms::pixelsFromTwips(7815));
    l->setAlignment(Qt::AlignLeft | Qt::AlignTop);
  }
  // The logo above the keypad; the coin and note symbols at the right end
  // of their groups' titles.
  const struct {
    // A reference to the member pointer, so the loop below both creates each label and stores it
    // in the window.
    QLabel*& label;
    const char* name;
    int left, top, width;
  } pictures[] = {
      {ImgLogo, "ImgLogo", 5370, 240, 2865},
      {ImgNotes, "ImgNotes", 4500, kFields[2].top - 330, 480},
      {ImgCoins, "ImgCoins", 4500, kFields[7].top - 330, 480},
      {ImgNotes2, "ImgNotes2", 4500, kFields[10].top - 330, 480},
  };
  for (const auto& picture : pictures) {
    picture.label = new QLabel(this);
    nameControl(picture.label, picture.name);
    picture.label->setAlignment(Qt::AlignCenter);
    forms::moveInTwips(*picture.label, picture.left, picture.top, picture.width, 480);
  }
  nameControl(lblHeader, "lblHeader");
  nameControl(lblInfo, "lblInfo");
  lblHeader->setFixedHeight(forms::pixelsFromTwips(600));
  lblInfo->setFixedHeight(forms::pixelsFromTwips(780));
}

void Parametros::Form_Load() {
  CentraForm(*this);
  tw::_TWarden& tw = *DG->TW;
  // A multiplier of 0 counts as 1, here and in accept, which avoids a division by zero.
  const std::int32_t mul = DG->CCDetMul ? DG->CCDetMul : 1;
  // Must follow the order of kFields. The amounts use whole division: with a multiplier of 100,
  // 1250 is shown as 12. Left untouched, that field is not written back, so the machine keeps
  // 1250.
  const std::string values[11] = {
      std::to_string(tw.MaxPayout() / mul),  std::to_string(tw.PayoutInterval()),
      tw.NoteLevelProtection() ? "1" : "0",  std::to_string(tw.NLPStartValue() / mul),
      std::to_string(tw.NLPPercentValue()),  tw.NLPAutoProtect() ? "1" : "0",
      std::to_string(DG->TiempoAbort()),     std::to_string(tw.MaxCoins()),
      std::to_string(tw.BCMinValue() / mul), std::to_string(tw.BCMaxCoins()),
      std::to_string(tw.MinFastIn()),
  };
  for (int n = 0; n < 11; ++n) {
    // Kept as text, since accept tells a changed field by comparing texts.
    shown_[std::size_t(n)] = values[n];
    txt[std::size_t(n)]->setText(QString::fromStdString(values[n]));
  }
  if (DG->im) {
    const auto show = [](QLabel& label, const Picture& picture) {
      // A picture that was not loaded leaves its label empty.
      if (picture) label.setPixmap(QPixmap::fromImage(picture->image()));
    };
    show(*ImgLogo, DG->im->iLogo);
    show(*ImgNotes, DG->im->iBilletes);
    show(*ImgNotes2, DG->im->iBilletes);
    show(*ImgCoins, DG->im->iMonedas);
  }
  for (QLabel* l : findChildren<QLabel*>())
    if (l->objectName() == "Label1") l->setText(QString::fromStdString(DG->MainCC));
  TradueixForm(*this);
  SetTopmost(*this, true);
}

void Parametros::Form_Activate() {
  // Only the first activation chooses the field; coming back from a message box, for instance,
  // keeps the focus where it was.
  if (activated_) return;
  activated_ = true;
  txt[0]->setFocus();
  // Called directly so that the help is right at once; the focus event queues another call, which
  // does no harm.
  gotFocus(0);
}

void Parametros::gotFocus(int field) {
  // With the old value selected, the first digit typed replaces it.
  txt[std::size_t(field)]->selectAll();
  if (Mu) {
    lblHeader->setText(QString::fromStdString(Mu->GetTextHeader(std::int16_t(field))));
    lblInfo->setText(QString::fromStdString(Mu->GetTextInfo(std::int16_t(field))));
  }
}

// Replaces the default tab order by kCycle while one of the eleven fields has the focus; otherwise
// the base class moves it.
bool Parametros::focusNextPrevChild(bool next) {
  int at = -1;
  for (int i = 0; i < 11; ++i)
    if (txt[std::size_t(kCycle[i])]->hasFocus()) at = i;
  if (at < 0) return LumoWindow::focusNextPrevChild(next);
  // Adding 10 modulo 11 steps back without going negative: from position 0 to 10. Going forward,
  // position 10 wraps to 0, that is, from MaxPayout to TimeLimit.
  txt[std::size_t(kCycle[(at + (next ? 1 : 10)) % 11])]->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
  return true;
}

bool Parametros::eventFilter(QObject* watched, QEvent* event) {
  for (int n = 0; n < 11; ++n) {
    if (watched != txt[std::size_t(n)]) continue;
    if (event->type() == QEvent::FocusIn) {
      // After the field's own handling, which places the cursor.
      QTimer::singleShot(0, this, guarded([this, n] { gotFocus(n); }));
    }
    if (event->type() == QEvent::KeyPress) {
      const int pressed = static_cast<QKeyEvent*>(event)->key();
      if (pressed == Qt::Key_Return || pressed == Qt::Key_Enter) {
        // Enter acts as Tab, and returning true keeps the key itself from the field. Focus events,
        // by contrast, go on to the base class.
        SendKeysInput("{TAB}");
        return true;
      }
    }
  }
  return LumoWindow::eventFilter(watched, event);
}

void Parametros::accept() {
  if (accepting_) return;  // a second press while the writes wait for the machine
  const std::int32_t mul = DG->CCDetMul ? DG->CCDetMul : 1;
  std::int32_t values[11];
  // Every field is checked, changed or not, before the first write, so one bad value leaves all
  // settings as they were. Text that is not a number only gets the focus back; a value out of
  // range also gets a message.
  for (int n = 0; n < 11; ++n) {
    const std::string text = txt[std::size_t(n)]->text().toStdString();
    if (!IsNumeric(text)) {
      txt[std::size_t(n)]->setFocus();
      return;
    }
    const auto value = CLng(text);
    const Kind kind = kFields[n].kind;
    // Tested first because the range checks below read the value, which is absent when the
    // conversion failed.
    bool fits = value.has_value();
    if (fits && kind == Byte) fits = *value >= 0 && *value <= 255;
    if (fits && kind == Amount)
      fits = std::int64_t(*value) * mul >= INT32_MIN && std::int64_t(*value) * mul <= INT32_MAX;
    if (!fits) {
      const std::string range = kind == Byte ? " (0 - 255)" : "";
      MostraMissatge(
          std::string(kFields[n].label) + " " + TextForm("Parametros", "Lit0", "valor fuera de rango") + range, 4000);
      txt[std::size_t(n)]->setFocus();
      return;
    }
    values[n] = kind == Amount ? *value * mul : *value;
  }
  // From here until the writes are done, further presses of either button are ignored, as cancel
  // tests the flag too.
  accepting_ = true;
  tw::_TWarden& tw = *DG->TW;
  std::int16_t refused = 0;
  std::string refusedText;
  // Compares the text, not the number: "05" typed over "5" counts as a change and is written.
  const auto changed = [&](int n) { return txt[std::size_t(n)]->text().toStdString() != shown_[std::size_t(n)]; };
  const auto write = [&](int n, const std::function<void()>& put) {
    if (!changed(n)) return;
    put();
    // Keeps the first refusal with its text, read straight after its write before another call can
    // replace it. The remaining fields are still written, so a refusal can leave the settings
    // partly changed.
    if (refused == 0 && tw.ErrorCode() != 0) {
      refused = tw.ErrorCode();
      refusedText = tw.ErrorDescription();
    }
  };
  // A switch is on only for exactly "1"; any other number turns it off.
  const auto isOne = [&](int n) { return txt[std::size_t(n)]->text() == "1"; };
  write(0, [&] { tw.setMaxPayout(values[0]); });
  write(1, [&] { tw.setPayoutInterval(values[1]); });
  write(2, [&] { tw.setNoteLevelProtection(isOne(2)); });
  write(3, [&] { tw.setNLPStartValue(values[3]); });
  write(4, [&] { tw.setNLPPercentValue(std::uint8_t(values[4])); });
  write(5, [&] { tw.setNLPAutoProtect(isOne(5)); });
  // Held by the data model rather than set through the client, so no client error is looked up.
  if (changed(6)) DG->setTiempoAbort(values[6]);
  write(7, [&] { tw.setMaxCoins(std::uint8_t(values[7])); });
  write(8, [&] { tw.setBCMinValue(values[8]); });
  write(9, [&] { tw.setBCMaxCoins(std::uint8_t(values[9])); });
  write(10, [&] { tw.setMinFastIn(std::uint8_t(values[10])); });
  DG->RefrescaMinims();
  // The first refusal wins. Without one, an error the client still reports after RefrescaMinims
  // also counts as a failure.
  Errno = refused ? refused : tw.ErrorCode();
  ErrDes = TextError(Errno, refused ? refusedText : tw.ErrorDescription());
  Correcte = Errno == 0;
  accepting_ = false;
  hide();
}

// Reports success with no error, so a caller cannot tell it from an accepted form by Correcte and
// Errno. Edited texts are dropped without a write.
void Parametros::cancel() {
  if (accepting_) return;
  Errno = 0;
  ErrDes.clear();
  Correcte = true;
  hide();
}

}  // namespace lumo
