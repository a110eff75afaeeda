/*
 * Builds the cash-box window, fills it from the counts held in DG and runs the sub-windows that
 * change them. The constructor only creates and places controls; Form_Load, at the first show,
 * subscribes to the ends of machine operations, reads the cash box and fills lists and totals. The
 * buttons for closing, emptying, levels and accept states go through openSubWindow, which shows
 * one window at a time and then redraws totals and lists. TW_Disabled records how an operation
 * ended in Errno, and after an error tmrOut_Timer takes the windows down from the top. subWindow_
 * ties these paths together: while it is set no second window opens and this one stays up.
 */
#include "payment/screens/Caja.h"

#include <QApplication>
#include <QPixmap>

#include <cmath>

#include "cashclient/TWardenInterface.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/ModIdi.h"
#include "payment/screens/CierreCaja.h"
#include "payment/screens/Inhibiciones.h"
#include "payment/screens/Maximos.h"
#include "payment/screens/Vaciados.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/OperationFeed.h"
#include "payment/windows/Qlbox.h"
#include "payment/windows/Topmost.h"
#include "platform/errors/RunTimeError.h"
#include "platform/forms/Twips.h"
#include "wire/ErrorCodes.h"
#include "wire/MachineStates.h"

namespace lumo {

namespace forms = platform::forms;

namespace {

constexpr forms::OleColor kBack = 0x303030, kWhite = 0xFFFFFF, kBlack = 0x000000;
// The lowest byte is red and the highest blue, so 0x00FFFF is yellow and 0x2FA0FF (red FF, green
// A0, blue 2F) is orange.
constexpr forms::OleColor kTotalBox = 0x00FFFF, kSystemBand = 0x2FA0FF;

// The eight columns: Lang.ini key, header, width in twips.
struct ColumnDesign {
  const char* key;
  const char* header;
  int width;
};
// The position in this table is the column's identity elsewhere: kGroups spans columns by index,
// the totals stand under 4, 6 and 7, and the cells in RefrescaLlistes follow the same order.
// Inserting or moving a column means changing all of them together.
constexpr std::array<ColumnDesign, 8> kColumns{{
    {"Lit19", "Denominación", 1580},
    {"Lit30", "Ini.", 800},
    {"Lit31", "Máx.", 800},
    {"Lit32", "Uni.", 800},
    {"Lit24", "Valor", 1500},
    {"Lit32", "Uni.", 800},
    {"Lit24", "Valor", 1500},
    {"Lit24", "Valor", 1500},
}};

// Where column `c` starts, from the list's left edge.
constexpr int columnLeft(std::size_t c) {
  // Sums the widths before `c`: columnLeft(4) is 1580 + 3 * 800 = 3980. Passing the number of
  // columns gives the full width, 9280, which kColumnsWidth and the right edge of the last group
  // rely on.
  int left = 0;
  for (std::size_t k = 0; k < c; ++k) left += kColumns[k].width;
  return left;
}
constexpr int kColumnsWidth = columnLeft(kColumns.size());

// Layout, twips.
constexpr int kLeft = 120;
constexpr int kListWidth = kColumnsWidth + 270;  // room for a scroll bar
constexpr int kListHeight = 2820;                // the header and eight rows
constexpr int kCaptionHeight = 270;
constexpr int kTotalHeight = 345;
// The note block must start below the coin totals. These sit at 120 + 540 + 2820 + 60 = 3540 and
// end at 3885, which leaves 135 twips before 4020. A taller list needs this value and kSystemTop
// moved too.
constexpr int kCoinBlockTop = 120, kNoteBlockTop = 4020;
constexpr int kSystemTop = 7905, kSystemHeight = 480;
constexpr int kRightLeft = kLeft + kListWidth + 150, kRightWidth = 2400;
constexpr int kButtonHeight = 615, kButtonStep = 705, kFirstButtonTop = 2640;
constexpr int kWidth = kRightLeft + kRightWidth + 120 + kFrameWidthTwips;
constexpr int kHeight = kSystemTop + kSystemHeight + 120 + kFrameHeightTwips;

// The group captions over each list: text and the columns they span.
struct GroupDesign {
  const char* text;
  std::size_t first, last;
};
// `last` is inclusive, so a caption is columnLeft(last + 1) - columnLeft(first) wide: the first
// group covers 3180 - 1580 = 1600 twips.
constexpr std::array<GroupDesign, 4> kGroups{{
    {"Configuración", 1, 2},
    {"Estado del cambio", 3, 4},
    {"Estado del cajón", 5, 6},
    {"Totales", 7, 7},
}};

// Shared maker of the window's white texts. `index` is the place in a control array such as
// Label1, and -1 marks a control that stands alone.
QLabel* label(QWidget* parent, const std::string& name, int index, const char* text, int left, int top, int width,
              int height, Qt::Alignment alignment) {
  auto* l = new QLabel(QString::fromUtf8(text), parent);
  nameControl(l, name, index);
  l->setAlignment(alignment | Qt::AlignVCenter);
  setForeColor(*l, kWhite);
  forms::moveInTwips(*l, left, top, width, height);
  return l;
}

// A total under column `c` of the lists: black on a yellow box.
QLabel* totalBox(QWidget* parent, const char* name, std::size_t c, int top) {
  auto* l =
      label(parent, name, -1, "0,00", kLeft + columnLeft(c), top, kColumns[c].width, kTotalHeight, Qt::AlignRight);
  l->setAutoFillBackground(true);
  setBackColor(*l, kTotalBox);
  setForeColor(*l, kBlack);
  l->setContentsMargins(0, 0, 4, 0);
  return l;
}

QPushButton* button(QWidget* parent, const char* name, const char* caption, int top) {
  auto* b = new QPushButton(QString::fromUtf8(caption), parent);
  nameControl(b, name);
  forms::moveInTwips(*b, kRightLeft, top, kRightWidth, kButtonHeight);
  return b;
}

// A picture on its label, made smaller (never larger, never out of
// proportion) when the label was shrunk for a small screen.
void showPicture(QLabel& label, const Picture& picture) {
  // A null picture leaves the label empty. Otherwise the label must already have its final size,
  // since the scaling is measured against it: a 200 x 100 picture on a 100 x 80 label becomes 100
  // x 50.
  if (!picture) return;
  QPixmap pixmap = QPixmap::fromImage(picture->image());
  if (pixmap.width() > label.width() || pixmap.height() > label.height())
    pixmap = pixmap.scaled(label.size(), Qt::KeepAspectRatio, Qt::SmoothTransformation);
  label.setPixmap(pixmap);
}

}  // namespace

// DG and Modo are still unset here, because the opener assigns them after construction. So nothing
// in the constructor may read them directly; the click and timer handlers do so only when they
// run.
Caja::Caja() : LumoWindow("Caja", true) {
  reportsIn(Correcte, Errno, ErrDes);
  setTitleButtons(TitleButtons::None);
  setBackColor(*this, kBack);
  const QFont font = arial(9.75, true);
  setFont(font);

  // Counts up in creation order, and the number becomes part of the caption's name, which its
  // translation key is built on. Moving a caption call, or adding one in between, shifts the keys
  // of all captions after it.
  int captionIndex = 0;
  const auto caption = [&](const char* text, int left, int top, int width, int height, Qt::Alignment alignment) {
    Label1.push_back(label(this, "Label1", captionIndex++, text, left, top, width, height, alignment));
    return Label1.back();
  };
  // Offsets from the block's top: picture at 0, group captions at 240, list at 540. The captions
  // end at 510, just above the list, and the picture is 1500 wide, so it stops before the first
  // caption at column 1 (1580).
  const auto listBlock = [&](int top, QLabel*& picture, const char* pictureName) {
    picture = new QLabel(this);
    nameControl(picture, pictureName);
    picture->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    forms::moveInTwips(*picture, kLeft, top, 1500, 480);
    for (const auto& group : kGroups)
      caption(group.text, kLeft + columnLeft(group.first), top + 240,
              columnLeft(group.last + 1) - columnLeft(group.first), kCaptionHeight, Qt::AlignHCenter);
    auto* list = new ListView(this);
    const QFont listFont = arial(9.75);
    list->setFont(listFont);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    forms::moveInTwips(*list, kLeft, top + 540, kListWidth, kListHeight);
    return list;
  };
  // 3980 - 120 = 3860 twips: the right-aligned row captions end a little before the value box
  // under column 4.
  const int rowCaptionWidth = columnLeft(4) - 120;
  // A kind's totals under the columns of the change-stock value, the
  // cash-box value and the total.
  const auto totalsRow = [&](int blockTop, const char* text, std::array<QLabel**, 3> labels,
                             std::array<const char*, 3> names) {
    const int top = blockTop + 540 + kListHeight + 60;
    caption(text, kLeft, top, rowCaptionWidth, kTotalHeight, Qt::AlignRight);
    const std::size_t columns[] = {4, 6, 7};
    for (std::size_t k = 0; k < 3; ++k) *labels[k] = totalBox(this, names[k], columns[k], top);
  };

  lstMonedes = listBlock(kCoinBlockTop, ImgCoins, "ImgCoins");
  nameControl(lstMonedes, "lstMonedes");
  totalsRow(kCoinBlockTop, "Total monedas", {&LblValCurrTotalC, &LblValCBTotalC, &LblValTotalC},
            {"LblValCurrTotalC", "LblValCBTotalC", "LblValTotalC"});
  lstBitllets = listBlock(kNoteBlockTop, ImgNotes, "ImgNotes");
  nameControl(lstBitllets, "lstBitllets");
  totalsRow(kNoteBlockTop, "Total billetes", {&LblValCurrTotalN, &LblValCBTotalN, &LblValTotalN},
            {"LblValCurrTotalN", "LblValCBTotalN", "LblValTotalN"});

  // The system row: white on the window colour inside an orange band.
  auto* band = new Shape(this);
  nameControl(band, "ShpSistema");
  band->BorderColor = kSystemBand;
  band->BorderWidth = 3;
  forms::moveInTwips(*band, kLeft, kSystemTop, kColumnsWidth, kSystemHeight);
  // Centres the row in its band: (480 - 345) / 2 is 67 in whole twips, so the texts start at 7972.
  const int systemTop = kSystemTop + (kSystemHeight - kTotalHeight) / 2;
  caption("Total Sistema", kLeft, systemTop, rowCaptionWidth, kTotalHeight, Qt::AlignRight);
  lblSisTotC = label(this, "lblSisTotC", -1, "0,00", kLeft + columnLeft(4), systemTop, kColumns[4].width - 60,
                     kTotalHeight, Qt::AlignRight);
  lblSisTotCB = label(this, "lblSisTotCB", -1, "0,00", kLeft + columnLeft(6), systemTop, kColumns[6].width - 60,
                      kTotalHeight, Qt::AlignRight);
  lblSisTotTot = label(this, "lblSisTotTot", -1, "0,00", kLeft + columnLeft(7), systemTop, kColumns[7].width - 60,
                       kTotalHeight, Qt::AlignRight);

  // The closing panel.
  auto* panel = new Shape(this);
  nameControl(panel, "ShpArqueo");
  panel->CornerRadius = 6;
  forms::moveInTwips(*panel, kRightLeft, kCoinBlockTop, kRightWidth, 2400);
  QLabel** amounts[] = {&LArqC, &LArqN, &LArqTot};
  const char* names[] = {"LArqC", "LArqN", "LArqTot"};
  const char* captions[] = {"En Monedas", "En Billetes", "TOTAL"};
  for (int k = 0; k < 3; ++k) {
    const int top = kCoinBlockTop + 90 + k * 750;
    caption(captions[k], kRightLeft + 120, top, kRightWidth - 240, kCaptionHeight, Qt::AlignHCenter);
    QLabel* amount = label(this, names[k], -1, "0,00", kRightLeft + 120, top + kCaptionHeight + 30, kRightWidth - 240,
                           390, Qt::AlignRight);
    amount->setAutoFillBackground(true);
    setBackColor(*amount, kWhite);
    setForeColor(*amount, kBlack);
    amount->setContentsMargins(0, 0, 6, 0);
    const QFont big = arial(12, true);
    amount->setFont(big);
    *amounts[k] = amount;
  }

  cmdArquear = button(this, "cmdArquear", "Arquear Tillwarden ®", kFirstButtonTop);
  cmdVaciados = button(this, "cmdVaciados", "Vaciados", kFirstButtonTop + kButtonStep);
  cmdInhibiciones = button(this, "cmdInhibiciones", "Habilitar Deshabilitar", kFirstButtonTop + 2 * kButtonStep);
  cmdMaximos = button(this, "cmdMaximos", "Niveles Máximos", kFirstButtonTop + 3 * kButtonStep);
  cmdIniciales = button(this, "cmdIniciales", "Niveles Iniciales", kFirstButtonTop + 4 * kButtonStep);
  cmdLowLevel = button(this, "cmdLowLevel", "Niveles Alarma", kFirstButtonTop + 5 * kButtonStep);
  cmdCerrar = button(this, "cmdCerrar", "Cerrar", kSystemTop + kSystemHeight - kButtonHeight);

  ImgLogo = new QLabel(this);
  nameControl(ImgLogo, "ImgLogo");
  ImgLogo->setAlignment(Qt::AlignCenter);
  // The logo takes what is left between the sixth button's slot and the close button: from 2640 +
  // 6 * 705 = 6870 to 7770, a height of 900. Another button in the column would have to come out
  // of this space.
  forms::moveInTwips(*ImgLogo, kRightLeft, kFirstButtonTop + 6 * kButtonStep, kRightWidth,
                     kSystemTop + kSystemHeight - kButtonHeight - kFirstButtonTop - 6 * kButtonStep);

  connect(cmdArquear, &QPushButton::clicked, this, guarded([this] { cmdArquear_Click(); }));
  // The sub-window can be a local of the handler because openSubWindow comes back only after it
  // has been shown, unloaded and forgotten.
  connect(cmdVaciados, &QPushButton::clicked, this, guarded([this] {
            Vaciados w;
            openSubWindow(
                w, [] {}, [] {});
          }));
  connect(cmdInhibiciones, &QPushButton::clicked, this, guarded([this] {
            Inhibiciones w;
            // Accept states are read again from the machine before the redraw, since the row icons
            // depend on them. The other sub-windows pass an empty `after`, so their redraw shows
            // DG as it stands.
            openSubWindow(
                w, [] {}, [this] { refresh([this] { DG->RefrescaInhibicions(); }); });
          }));
  connect(cmdMaximos, &QPushButton::clicked, this, guarded([this] { openLevels("MAX"); }));
  connect(cmdIniciales, &QPushButton::clicked, this, guarded([this] { openLevels("INI"); }));
  connect(cmdLowLevel, &QPushButton::clicked, this, guarded([this] { openLevels("LOW"); }));
  connect(cmdCerrar, &QPushButton::clicked, this, guarded([this] { cmdCerrar_Click(); }));

  tmrOut = new QTimer(this);
  tmrOut->setInterval(50000);
  connect(tmrOut, &QTimer::timeout, this, guarded([this] { tmrOut_Timer(); }));
  setSizeTwips(kWidth, kHeight);
}

// Runs inside showModal, so DG and Modo must be set before it. The subscription comes first so
// that an operation's end or a lost link is heard even while the cash box is being read.
void Caja::Form_Load() {
  TW = DG->TW;
  // The ends of the operations its sub-windows begin: neither another
  // till's nor the late end of one of ours settled before ends anything here.
  connections_ = DG->feed->follow(
      OperationFeed::From::Next, this,
      {.end = guarded([this](std::int32_t code, const std::string& text, auto...) { TW_Disabled(code, text); }),
       // A link that ends (lost, reset, closed) raises no Disabled: without this the window would
       // end as a success and give back the counts of a machine it no longer hears.
       .endedUnheard = guarded([this](MachineOperations::Ending how) {
         // Only a lost link is turned into an error; other endings without a Disabled are passed
         // over.
         if (how == MachineOperations::Ending::LinkLost)
           TW_Disabled(wire::kErrServiceLink, machineErrorText(wire::kErrServiceLink));
       })});
  // Must precede the pictures and PreparaLlistes, which measure the labels and lists at the size
  // they have after this adjustment.
  AjustaResolucio(*this);
  CentraForm(*this);
  if (DG->im) {
    showPicture(*ImgLogo, DG->im->iLogo);
    showPicture(*ImgCoins, DG->im->iMonedas);
    showPicture(*ImgNotes, DG->im->iBilletes);
  }
  // Exact values: the modes are not bit sets (3 and 6 leave every button
  // on). Set before the machine is read: the wait for its reply takes
  // clicks, which a locked button must not.
  const bool noConfiguration = Modo == 1 || Modo == 5;
  const bool noActions = Modo == 4 || Modo == 5;
  for (auto* b : {cmdInhibiciones, cmdIniciales, cmdMaximos, cmdLowLevel}) b->setEnabled(!noConfiguration);
  for (auto* b : {cmdArquear, cmdVaciados}) b->setEnabled(!noActions);
  refresh([this] { DG->RefrescaCashBox(); });
  // No closing yet, written as the currency writes its amounts.
  for (QLabel* amount : {LArqC, LArqN, LArqTot}) amount->setText(QString::fromStdString(DG->Formateja(0)));
  // Columns and icons must exist before RefrescaLlistes adds rows that use them.
  PreparaLlistes();
  RefrescaLlistes();
  RefrescaTotals();
  TradueixForm(*this);
  SetTopmost(*this, true);
}

// Events and timer are cut off before the base class unloads, so neither can act on a window being
// taken down.
void Caja::unloadEvent() {
  connections_.release();
  tmrOut->stop();
  LumoWindow::unloadEvent();
}

// Only RunTimeException is caught and shown; any other exception passes on to the caller. After a
// caught one the caller simply continues, so at loading the lists are still filled, from the
// values DG already had.
template <class Refresh>
void Caja::refresh(Refresh refreshOf) {
  try {
    refreshOf();
  } catch (const platform::errors::RunTimeException& e) {
    MostraMissatge(std::to_string(e.number()) + "-" + e.what(), 4000);
  }
}

void Caja::PreparaLlistes() {
  imgLst.Clear();
  // The order is a contract with RefrescaLlistes, which picks icons by position: the first three
  // by sem[i] + 1, the fourth for a denomination whose Inhibicions is not 0.
  if (DG->im)
    for (const Picture& picture : {DG->im->iVerd, DG->im->iTaronja, DG->im->iVermell, DG->im->iOff})
      imgLst.Add(picture);
  imgLst.UseMaskColor = true;
  for (ListView* list : {lstMonedes, lstBitllets}) {
    list->setSmallIcons(&imgLst);
    list->setColours(kWhite, kBack);
    list->clearColumnHeaders();
    // The columns shrink with the list on a small screen, so they stay
    // under their group captions and totals.
    const double scale = double(list->width()) / forms::pixelsFromTwips(kListWidth);
    // Both sides of the ratio include the scroll-bar room, so it is 1 at design size. On a list
    // shrunk to 80 % the 1580 column becomes 1264 and an 800 one 640.
    for (std::size_t c = 0; c < kColumns.size(); ++c)
      list->addColumnHeader(TextComu(kColumns[c].key, kColumns[c].header), int(std::lround(kColumns[c].width * scale)),
                            c == 0 ? ListView::Left : ListView::Right);
    list->setHideColumnHeaders(false);
    list->setBorderless(true);
  }
}

void Caja::RefrescaLlistes() {
  std::vector<std::int16_t> sem, faltes;
  DG->CalculNouSemafors(sem, faltes);
  const auto row = [&](ListView* list, std::uint8_t i, std::uint8_t valueWidth) {
    // Held in 64 bits so that the products below are too. With a value of 200, 15 pieces in stock
    // and 4 in the cash box, the row shows amounts of 3000, 800 and 3800 cents before formatting.
    const std::int64_t value = DG->Denoms(i);
    const std::int64_t stock = DG->Actuals(i), cashBox = DG->CashBox(i);
    const int icon = DG->Inhibicions(i) != 0 ? 4 : sem[i] + 1;
    list->addRow(
        {FormatejaDreta(*DG, value, valueWidth), std::to_string(DG->Inicials(i)), std::to_string(DG->Maxims(i)),
         std::to_string(stock), FormatejaDreta(*DG, value * stock, 10), std::to_string(cashBox),
         FormatejaDreta(*DG, value * cashBox, 10), FormatejaDreta(*DG, value * (stock + cashBox), 10)},
        icon);
  };
  lstMonedes->clear();
  if (!DG->Coins.empty())
    for (std::uint8_t i = 0; i < DG->NumeroMonedes(); ++i) row(lstMonedes, i, 7);
  lstBitllets->clear();
  // Coins and notes share one index range, coins first, so the notes begin at NumeroMonedes.
  // RefrescaTotals splits the kinds at the same point.
  for (std::uint8_t i = DG->NumeroMonedes(); i < DG->NumeroDenominacions(); ++i) row(lstBitllets, i, 9);
}

void Caja::RefrescaTotals() {
  std::int64_t stockCoins = 0, cashBoxCoins = 0, stockNotes = 0, cashBoxNotes = 0;
  for (std::uint8_t i = 0; i < DG->NumeroDenominacions(); ++i) {
    const bool note = i >= DG->NumeroMonedes();
    const std::int64_t value = DG->Denoms(i);
    (note ? stockNotes : stockCoins) += value * DG->Actuals(i);
    (note ? cashBoxNotes : cashBoxCoins) += value * DG->CashBox(i);
  }
  // Kept as exact cents for remainingChange, apart from the label text. With 3000 in coins and
  // 10000 in notes it is 13000, and cash boxes of 800 and 2000 bring the system total to 15800.
  changeStock_ = stockCoins + stockNotes;
  const auto show = [this](QLabel* target, std::int64_t cents) {
    target->setText(QString::fromStdString(DG->Formateja(cents)));
  };
  show(LblValCurrTotalC, stockCoins);
  show(LblValCBTotalC, cashBoxCoins);
  show(LblValTotalC, stockCoins + cashBoxCoins);
  show(LblValCurrTotalN, stockNotes);
  show(LblValCBTotalN, cashBoxNotes);
  show(LblValTotalN, stockNotes + cashBoxNotes);
  show(lblSisTotC, changeStock_);
  show(lblSisTotCB, cashBoxCoins + cashBoxNotes);
  show(lblSisTotTot, changeStock_ + cashBoxCoins + cashBoxNotes);
}

template <class SubWindow, class Before, class After>
void Caja::openSubWindow(SubWindow& window, Before beforeUnload, After after) {
  // Clicks are still taken while the machine is waited for, so a second request is dropped here
  // instead of replacing the window in progress.
  if (subWindow_) return;
  subWindow_ = &window;
  window.DG = DG;
  window.showModal();
  // The results are read after the window has hidden itself but before unload, while it still
  // holds them.
  beforeUnload();
  window.unload();
  // Kept until the lists show what it changed: the refreshes wait for the
  // machine, and neither a click nor an error may act before they are done.
  after();
  RefrescaTotals();
  RefrescaLlistes();
  subWindow_ = nullptr;
}

void Caja::openLevels(const char* mode) {
  Maximos w;
  w.swMode = mode;
  openSubWindow(
      w, [] {}, [] {});
}

void Caja::cmdArquear_Click() {
  CierreCaja w;
  openSubWindow(
      w,
      [&] {
        const std::int64_t coins = w.CaixoMonedes, notes = w.CaixoBitllets;
        // A closing that found nothing leaves the sums and the panel as they were. Otherwise
        // amounts add up over the showing: closings of 1500 and 2000 in coins leave 3500 in
        // closedCoins_.
        if (coins + notes <= 0) return;
        closedCoins_ += coins;
        closedNotes_ += notes;
        LArqC->setText(QString::fromStdString(DG->Formateja(closedCoins_)));
        LArqN->setText(QString::fromStdString(DG->Formateja(closedNotes_)));
        LArqTot->setText(QString::fromStdString(DG->Formateja(closedCoins_ + closedNotes_)));
      },
      [] {});
}

void Caja::cmdCerrar_Click() {
  // Closing by hand does not erase an error: if one is recorded and the timer has not yet closed
  // the window, the opener still gets Correcte false.
  Correcte = Errno == 0;
  hide();
}

// A code of 0 clears an earlier error and stops the timer, so a window waiting to close stays
// open. Any other code hides the window at once when nothing stands over it, or else leaves it to
// the timer.
void Caja::TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription) {
  // A closing whose emptying ends on 27 (coins not found in time) has moved
  // what it could: its wait window closes the cash boxes on it as on a
  // normal end, and the amounts it found are the closing's.
  if (ErrorCode == wire::kErrCoinNotFound && dynamic_cast<CierreCaja*>(subWindow_)) return TW_Disabled(0, "");
  Errno = std::int16_t(ErrorCode);
  ErrDes = TextError(Errno, ErrorDescription);
  if (Errno == 0) {
    Correcte = true;
    tmrOut->stop();
    return;
  }
  Correcte = false;
  if (!subWindow_ && FinestresObertes() == 0) {
    hide();
    return;
  }
  tmrOut->start(100);
}

// Closes one layer per pass. The first free tick hides the sub-window and keeps the timer running;
// openSubWindow then unloads it, redraws and clears subWindow_, and only a later tick hides this
// window. Ticks during that redraw do nothing, because the hidden sub-window is no longer the
// active modal one.
void Caja::tmrOut_Timer() {
  if (Errno == 0) {
    tmrOut->stop();
    return;
  }
  if (FinestresObertes() != 0) return;
  if (subWindow_) {
    // Closed only once nothing of its own (a wait window) stands over it;
    // the window's show then returns and forgets it.
    if (QApplication::activeModalWidget() == subWindow_) subWindow_->hide();
    return;
  }
  tmrOut->stop();
  hide();
}

}  // namespace lumo
