/*
 * Builds a fixed window filled by one wrapped label and places it on the primary screen.
 */
#include "printtools/app/PreparingWindow.h"

#include <QGuiApplication>
#include <QScreen>
#include <QVBoxLayout>

namespace printtools {

namespace {
constexpr int kWidth = 480, kHeight = 160;  // pixels
}

PreparingWindow::PreparingWindow() : Window("frmPrinterScan"), label_(new QLabel(this)) {
  setWindowFlags(Qt::Tool | Qt::MSWindowsFixedSizeDialogHint);
  setWindowTitle("PrinterScan");
  setFixedSize(kWidth, kHeight);
  setAutoFillBackground(true);
  QPalette white = palette();
  white.setColor(QPalette::Window, Qt::white);
  setPalette(white);

  QFont font("Arial Black");
  font.setPointSizeF(21.75);
  font.setBold(true);
  label_->setFont(font);
  label_->setText("Preparando lista de impresoras disponibles en el sistema");
  label_->setAlignment(Qt::AlignCenter);
  label_->setWordWrap(true);
  auto* layout = new QVBoxLayout(this);
  layout->addWidget(label_);

  // The available area leaves out the taskbar. Subtracting the window's own centre gives its top
  // left corner: in an area 1920 pixels wide from 0, x is 959 - 239 = 720.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

}  // namespace printtools
