/*
 * Closes the cash box in one of two ways, by levels or by an amount to keep, and leaves the result
 * in public fields for the opener. Both buttons go through close(), which runs a modal FondoEspera
 * and copies its coin and note values, while the outcome arrives separately through the feed in
 * TW_Disabled(). DG must be set before the window is first shown, since loading takes the client,
 * the feed and the offered amount from it.
 */
#include "payment/screens/CierreCaja.h"

#include <QFocusEvent>
#include <QLocale>
#include <QTimer>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/ModIdi.h"
#include "payment/windows/FondoEspera.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/OwedEmptying.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/basic/Conversions.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

QPushButton* button(QWidget* parent, const char* name, const char* caption, int left, int top, int width) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  nameControl(b, name);
  forms::moveInTwips(*b, left, top, width, 615);
  return b;
}

// Called before the controls are made: later siblings stack above earlier ones, so the frame stays
// behind the buttons it surrounds.
Shape* group(QWidget* parent, int left, int top, int width, int height) {
  auto* frame = new Shape(parent);
  frame->CornerRadius = 6;
  forms::moveInTwips(*frame, left, top, width, height);
  return frame;
}

}  // namespace

CierreCaja::CierreCaja() : LumoWindow("CierreCaja", true) {
  reportsIn(Correcte, Errno, ErrDes);
  setTitleButtons(TitleButtons::CloseBox);
  setBackColor(*this, 0x303030);
  const QFont font = arial(9.75, true);
  setFont(font);
  group(this, 120, 120, 2415, 1095);
  group(this, 2655, 120, 2415, 1995);
  cmdNiveles = button(this, "cmdNiveles", "Por Niveles", 300, 360, 2055);
  lblRecaudacion = new QLabel("Importe", this);
  nameControl(lblRecaudacion, "lblRecaudacion");
  setForeColor(*lblRecaudacion, 0xFFFFFF);
  forms::moveInTwips(*lblRecaudacion, 2835, 300, 2055, 285);
  txtImport = new QLineEdit(this);
  nameControl(txtImport, "txtImport");
  const QFont amount = arial(12);
  txtImport->setFont(amount);
  txtImport->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
  txtImport->setFrame(false);
  txtImport->setStyleSheet("QLineEdit { background: #FFFF80; color: black; }");
  forms::moveInTwips(*txtImport, 2835, 630, 2055, 375);
  // Brings the field's focus events to eventFilter(), which selects and reformats the text.
  txtImport->installEventFilter(this);
  cmdImporte = button(this, "cmdImporte", "Por Importe", 2835, 1260, 2055);
  cmdCerrar = button(this, "cmdCerrar", "Cerrar", 300, 1500, 2055);
  connect(cmdNiveles, &QPushButton::clicked, this, guarded([this] { cmdNiveles_Click(); }));
  connect(cmdImporte, &QPushButton::clicked, this, guarded([this] { cmdImporte_Click(); }));
  connect(cmdCerrar, &QPushButton::clicked, this, guarded([this] { hide(); }));
  setSizeTwips(5280, 2655);
}

void CierreCaja::Form_Load() {
  TW = DG->TW;
  connections_ = DG->feed->follow(
      OperationFeed::From::Next, this,
      {.end = guarded([this](std::int32_t code, const std::string& text, auto...) { TW_Disabled(code, text); })});
  AjustaResolucio(*this);
  CentraForm(*this);
  TradueixForm(*this);
  SetTopmost(*this, true);
  txtImport->setText(currencyText(DG->LastZValue()));
}

void CierreCaja::unloadEvent() {
  // Released before the base unloads, so an end reported later no longer reaches this window.
  connections_.release();
  LumoWindow::unloadEvent();
}

// With CCDetMul 100 and CCDetDec 2, 12345 is shown as 123.45 in the locale's own format.
QString CierreCaja::currencyText(std::int32_t cents) const {
  return QLocale().toCurrencyString(double(cents) / DG->CCDetMul, QString(), int(DG->CCDetDec));
}

// Strips currency signs and spaces, the no-break ones included, and takes parentheses as a minus:
// "(5)" becomes "-5", which is -500 at a CCDetMul of 100. The locale reads first; plain C notation
// is tried only when that fails.
std::optional<std::int32_t> CierreCaja::amountOf(const QString& text) const {
  const QLocale locale;
  QString plain = text;
  plain.remove(locale.currencySymbol(QLocale::CurrencySymbol));
  plain.remove(locale.currencySymbol(QLocale::CurrencyIsoCode));
  plain.remove(QChar(0x00A0)).remove(QChar(0x202F)).remove(' ');
  if (plain.startsWith('(') && plain.endsWith(')')) plain = "-" + plain.mid(1, plain.size() - 2);
  bool ok = false;
  double units = locale.toDouble(plain, &ok);
  if (!ok) units = QLocale::c().toDouble(plain, &ok);
  if (!ok) return std::nullopt;
  // Whole cents, halves to the even cent; none beyond an amount's range.
  return platform::basic::rounded<std::int32_t>(units * DG->CCDetMul);
}

bool CierreCaja::eventFilter(QObject* watched, QEvent* event) {
  if (watched == txtImport) {
    // Delayed to the next turn of the event loop, because the mouse press that gave the focus
    // would otherwise place the cursor afterwards and drop the selection.
    if (event->type() == QEvent::FocusIn) QTimer::singleShot(0, txtImport, [this] { txtImport->selectAll(); });
    if (event->type() == QEvent::FocusOut)
      if (auto cents = amountOf(txtImport->text())) txtImport->setText(currencyText(*cents));
  }
  return LumoWindow::eventFilter(watched, event);
}

void CierreCaja::cmdNiveles_Click() {
  // The modal wait keeps handling events, so a further click can arrive while a closing runs;
  // espera_ is set during that time and turns it away.
  if (espera_) return;
  close(2, 0);
  hide();
}

void CierreCaja::cmdImporte_Click() {
  const auto cents = amountOf(txtImport->text());
  if (!cents || espera_) return;
  // Zero is allowed and keeps nothing as change. A negative amount leaves the window open with the
  // cursor back in the field.
  if (*cents < 0) {
    MostraMissatge(TextForm(*this, "Lit0", "El importe de cambio a dejar no puede ser negativo."), 4000);
    txtImport->setFocus();
    return;
  }
  close(3, *cents);
  DG->setLastZValue(*cents);
  hide();
}

void CierreCaja::close(std::int32_t mode, std::int32_t keep) {
  // What an earlier closing of this window owes is emptied first, or this
  // one would tell it again.
  DG->owedEmptying->settle();
  FondoEspera espera;
  // Points to a local, so it must be null again before this method returns. The cash-box values
  // are copied before unload().
  espera_ = &espera;
  espera.setDG(*DG);
  espera.LblInfo->setText(QString::fromStdString(TextComu("Lit28", "Restableciendo niveles iniciales...")));
  espera.ModoConnect = mode;
  espera.ValChange = keep;
  espera.showModal();
  CaixoMonedes = espera.ValCoinsCB;
  CaixoBitllets = espera.ValNotesCB;
  espera.unload();
  espera_ = nullptr;
}

// Runs while close() is still waiting, so the opener finds these fields filled when showModal()
// returns.
void CierreCaja::TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription) {
  Errno = std::int16_t(ErrorCode);
  ErrDes = TextError(Errno, ErrorDescription);
  Correcte = ErrorCode == 0;
}

}  // namespace lumo
