/*
 * Shows one log file as a list of report lines and lays out its controls by hand in twips.
 * Opening, dropping a file and changing the mode all end in AnalizarFichero, which decodes the
 * file afresh and writes one of two reports. The mode is shared by the windows through
 * ClsLogscope, and each remembers the mode it last showed so that it can catch up when activated.
 */
#include "loganalyser/app/FrmLogscope.h"

#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFrame>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMimeData>

#include "loganalyser/app/ClsLogscope.h"
#include "loganalyser/app/ListBoxReport.h"
#include "loganalyser/app/ReportPrinting.h"
#include "loganalyser/decoders/DecoderChoice.h"
#include "platform/alphabutton/AlphaButton.h"
#include "platform/debugout/DebugOut.h"
#include "platform/desktop/DroppedFiles.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"

namespace logscope {

namespace {

using platform::forms::moveInTwips;
using platform::forms::pixelsFromTwips;
using platform::forms::twipsFromPixels;

const QColor kGreen(145, 207, 77);

QFont makeFont(const char* family, double points, bool bold, bool italic) {
  QFont f(family);
  // Sizes such as 9.75 points need the fractional setter.
  f.setPointSizeF(points);
  f.setBold(bold);
  f.setItalic(italic);
  return f;
}

double twipsTop(const QWidget& w) { return twipsFromPixels(w.y()); }
double twipsHeight(const QWidget& w) { return twipsFromPixels(w.height()); }
// The bottom of a control: its top and its height.
double BordeInferior(const QWidget& w) { return twipsTop(w) + twipsHeight(w); }

}  // namespace

FrmLogscope::FrmLogscope(ClsLogscope& logscope) : Window("frmLogscope"), Logscope(logscope) {
  // ClsLogscope owns the window and shows it again after closing, so Qt must not delete it on
  // close.
  setAttribute(Qt::WA_DeleteOnClose, false);
  resize(pixelsFromTwips(12210), pixelsFromTwips(7890));
  setAutoFillBackground(true);
  QPalette colours = palette();
  colours.setColor(QPalette::Window, QColor(73, 75, 79));
  setPalette(colours);
  setAcceptDrops(true);

  BordeForm_ = new QFrame(this);
  BordeForm_->setFrameShape(QFrame::Box);
  // The frame covers the whole window and would otherwise take mouse events meant for the window
  // beneath.
  BordeForm_->setAttribute(Qt::WA_TransparentForMouseEvents);

  lbTipo_ = new QLabel("<Tipo de Fichero>", this);
  lbTipo_->setTextFormat(Qt::PlainText);
  lbTipo_->setFont(makeFont("Arial", 12, true, false));
  lbTipo_->setStyleSheet(QString("color: %1; background: transparent;").arg(kGreen.name()));
  moveInTwips(*lbTipo_, 240, 240, 0, 0);
  lbTipo_->adjustSize();

  List_ = new QListWidget(this);
  List_->setFont(makeFont("Courier New", 12, false, false));
  List_->setSelectionMode(QAbstractItemView::ExtendedSelection);
  List_->setStyleSheet("QListWidget { background: rgb(224, 224, 224); }");
  // Key presses go to the control that has the focus, so the list and the button are both filtered
  // for the mode key.
  List_->installEventFilter(this);

  lbFichero_ = new QLabel("<Nombre del fichero>", this);
  lbFichero_->setTextFormat(Qt::PlainText);
  lbFichero_->setFont(makeFont("Arial", 9.75, false, true));
  lbFichero_->setWordWrap(true);
  lbFichero_->setStyleSheet(QString("color: %1; background: transparent;").arg(kGreen.name()));

  btnPrint_ = new platform::alphabutton::AlphaButton(this);
  btnPrint_->setText("Imprimir");
  btnPrint_->setFont(makeFont("Arial", 9.75, true, false));
  btnPrint_->setFaceColor(QColor(51, 51, 51));
  btnPrint_->setTextColor(Qt::white);
  btnPrint_->setBorderColor(QColor(64, 64, 64));
  btnPrint_->setBorderWidth(1);
  btnPrint_->setPressEffect(true);
  btnPrint_->setHoverEffect(true);
  btnPrint_->resize(pixelsFromTwips(1695), pixelsFromTwips(435));
  btnPrint_->installEventFilter(this);
  connect(btnPrint_, &QAbstractButton::clicked, this, &FrmLogscope::printList);

  ActualizaTitulo();
}

// Recording the mode here is what stops changeEvent from analysing again at each activation.
void FrmLogscope::ActualizaTitulo() {
  setWindowTitle(QString::fromStdString("Vestrano - Analizador LOGs [" + Fichero + "]"));
  ModoMostrado = Logscope.ModoPro;
  btnPrint_->setVisible(Logscope.ModoPro);
  Recoloca();
}

// Places the controls from the current size. A step whose result would be negative is skipped, so
// a very small window keeps the former place of that control.
void FrmLogscope::Recoloca() {
  if (isMinimized()) return;
  const double formWidth = twipsFromPixels(width()), formHeight = twipsFromPixels(height());
  BordeForm_->setGeometry(0, 0, width(), height());
  const double printWidth = twipsFromPixels(btnPrint_->width());
  // At the starting width the button's left edge is 12210 - 1695 - 240 = 10275 twips, before
  // rounding to pixels.
  if (formWidth - printWidth - 240 >= 0)
    moveInTwips(*btnPrint_, formWidth - printWidth - 240, 120, printWidth, twipsHeight(*btnPrint_));
  const double belowKind = BordeInferior(*lbTipo_);
  // The list begins 120 below the kind and ends 360 above the window's bottom, which leaves that
  // strip for the file name.
  if (formWidth - 480 >= 0 && formHeight - belowKind - 480 >= 0)
    moveInTwips(*List_, 240, belowKind + 120, formWidth - 480, formHeight - belowKind - 480);
  lbTipo_->move(List_->x(), pixelsFromTwips(240));
  // The width must be fixed first, because adjustSize derives the height of the wrapped path from
  // it.
  lbFichero_->setFixedWidth(List_->width() > 0 ? List_->width() : 1);
  lbFichero_->adjustSize();
  lbFichero_->move(List_->x(), List_->y() + List_->height());
}

// The mode change passes Fichero itself as the path, and assigning it to itself changes nothing.
// An empty path just clears the list.
void FrmLogscope::AnalizarFichero(const std::string& path) {
  Fichero = path;
  ActualizaTitulo();
  lbFichero_->setText(QString::fromStdString(path));
  // The layout in ActualizaTitulo still measured the old path; the new one may wrap to another
  // number of lines.
  Recoloca();
  List_->clear();
  if (path.empty()) return;
  const DecoderChoice choice = chooseDecoder(path);
  // Without a decoder the kind is still shown and the list stays empty.
  if (choice.kind == DecoderKind::NoDecoder) {
    lbTipo_->setText(choice.lbTipo);
    lbTipo_->adjustSize();
    return;
  }
  std::unique_ptr<IAnalizer> decoder = createDecoder(choice.kind, Logscope.host());
  lbTipo_->setText(choice.lbTipo);
  lbTipo_->adjustSize();
  if (decoder) {
    ListBoxReport list(*List_);
    decoder->ParsejaFitxer(path);
    if (Logscope.ModoPro)
      decoder->PosParseja(list);
    else
      decoder->PosParsejaLumo(list);
  }
  // Each appended line became the current one, so the selection goes back to the top for reading.
  if (List_->count() > 0) List_->setCurrentRow(0, QItemSelectionModel::ClearAndSelect);
}

void FrmLogscope::resizeEvent(QResizeEvent* event) {
  Window::resizeEvent(event);
  Recoloca();
}

void FrmLogscope::changeEvent(QEvent* event) {
  Window::changeEvent(event);
  // A window catches up with a mode toggled in another window when it is next used.
  if (event->type() == QEvent::ActivationChange && isActiveWindow() && ModoMostrado != Logscope.ModoPro) {
    ActualizaTitulo();
    AnalizarFichero(Fichero);
  }
}

bool FrmLogscope::modeKey(QKeyEvent* event) {
  // Other flags, such as the keypad's, are masked out before the exact comparison; Meta held as
  // well makes it fail.
  const auto modifiers =
      event->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
  if (event->key() != Qt::Key_F12 || modifiers != (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier))
    return false;
  Logscope.ModoPro = !Logscope.ModoPro;
  ActualizaTitulo();
  AnalizarFichero(Fichero);
  return true;
}

// The window sees key presses before its controls.
bool FrmLogscope::eventFilter(QObject* watched, QEvent* event) {
  // Returning true ends the key press here, so it does not go on to keyPressEvent and switch the
  // mode back.
  if (event->type() == QEvent::KeyPress && modeKey(static_cast<QKeyEvent*>(event))) return true;
  return Window::eventFilter(watched, event);
}

void FrmLogscope::keyPressEvent(QKeyEvent* event) {
  if (!modeKey(event)) Window::keyPressEvent(event);
}

void FrmLogscope::dragEnterEvent(QDragEnterEvent* event) {
  if (event->mimeData()->hasUrls()) event->acceptProposedAction();
}

// The first file replaces the one shown here and the others go to windows of their own. The entry
// in Ventanas keeps its old path, so asking for that path brings this window back to it.
void FrmLogscope::dropEvent(QDropEvent* event) {
  const std::vector<std::string> files = platform::desktop::droppedFiles(*event->mimeData());
  if (files.empty()) return;
  event->acceptProposedAction();
  List_->clear();
  AnalizarFichero(files.front());
  for (size_t i = 1; i < files.size(); ++i) Logscope.ShowLogscope(files[i]);
}

// The lines come from the list as displayed; the log is not read again.
void FrmLogscope::printList() {
  PrintedReport report;
  report.path = lbFichero_->text().toStdString();
  report.pathFont = lbFichero_->font().family().toStdString();
  report.listFont = List_->font().family().toStdString();
  for (int i = 0; i < List_->count(); ++i) report.lines.push_back(List_->item(i)->text().toStdString());
  std::string error;
  // The modal dialog keeps the window from input while it is up.
  const bool ok = printReport(this, Logscope.printer(), report, error);
  // A false result with no error text ends without a message.
  if (!ok && !error.empty()) platform::forms::msgBox(error, platform::forms::vbOKOnly | platform::forms::vbExclamation);
}

}  // namespace logscope
