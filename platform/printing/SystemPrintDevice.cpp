/*
 * Draws a document with a QPainter on a QPrinter, converting between the callers' twips and the
 * printer's pixels at 1440 twips to the inch. begin() has to succeed before anything is drawn,
 * since it attaches the painter to the printer; end() detaches it and so finishes the job.
 */
#include "platform/printing/SystemPrintDevice.h"

#include <QFontMetricsF>

#include "platform/printing/PrintPicture.h"

namespace platform::printing {

namespace errors = platform::errors;
using platform::errors::runTimeError;

SystemPrintDevice::SystemPrintDevice(const std::string& deviceName) : printer_(QPrinter::HighResolution) {
  printer_.setPrinterName(QString::fromStdString(deviceName));
  printer_.setFullPage(false);
}

SystemPrintDevice::~SystemPrintDevice() {
  // Finishes a document that was begun but not ended, while the printer still exists.
  if (painter_.isActive()) painter_.end();
}

bool SystemPrintDevice::begin(RunTimeError& error) {
  if (!printer_.isValid() || !painter_.begin(&printer_)) {
    error = runTimeError(errors::kPrinterError);
    return false;
  }
  return true;
}

void SystemPrintDevice::physicalOffsets(double& left, double& top) {
  // The printer runs with its printable page's origin (not full page), so
  // the paint rectangle's corner is where the printer's reach begins.
  const QRect printable = printer_.pageLayout().paintRectPixels(printer_.resolution());
  // At 600 dots per inch a margin of 100 pixels gives 100 * 1440 / 600 = 240 twips.
  left = printable.left() * 1440.0 / printer_.resolution();
  top = printable.top() * 1440.0 / printer_.resolution();
}

QFont SystemPrintDevice::qtFont(const PrintFont& font) const {
  QFont f(QString::fromStdString(font.name));
  // Qt accepts only point sizes above zero, so anything else becomes 10.
  f.setPointSizeF(font.size > 0 ? font.size : 10);
  f.setBold(font.bold);
  return f;
}

// At 600 dots per inch, 720 twips give 300 pixels.
double SystemPrintDevice::toDevice(double twips) const { return twips * printer_.resolution() / 1440.0; }

double SystemPrintDevice::lineHeight(const PrintFont& font) {
  // Measured for the printer, because the same font has other pixel metrics at the screen's
  // resolution.
  const QFontMetricsF metrics(qtFont(font), &printer_);
  return metrics.height() * 1440.0 / printer_.resolution();
}

bool SystemPrintDevice::drawText(double x, double y, const PrintFont& font, std::string_view utf8, RunTimeError&) {
  const QFont f = qtFont(font);
  painter_.setFont(f);
  const QFontMetricsF metrics(f, &printer_);
  // Qt takes the point as the start of the baseline, while y is the top of the line, so the ascent
  // is added.
  painter_.drawText(QPointF(toDevice(x), toDevice(y) + metrics.ascent()),
                    QString::fromUtf8(utf8.data(), qsizetype(utf8.size())));
  return true;
}

bool SystemPrintDevice::drawPicture(double x, double y, const PrintPicture& picture, RunTimeError&) {
  // The image is scaled to this rectangle, so its printed size comes from its twips and not from
  // its pixel count.
  painter_.drawImage(QRectF(toDevice(x), toDevice(y), toDevice(picture.widthTwips()), toDevice(picture.heightTwips())),
                     picture.image());
  return true;
}

bool SystemPrintDevice::newPage(RunTimeError& error) {
  if (!printer_.newPage()) {
    error = runTimeError(errors::kPrinterError);
    return false;
  }
  return true;
}

bool SystemPrintDevice::end(RunTimeError& error) {
  if (!painter_.end()) {
    error = runTimeError(errors::kPrinterError);
    return false;
  }
  return true;
}

}  // namespace platform::printing
