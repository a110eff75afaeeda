/*
 * Keeps the state of a printing program: the selected printer, its fonts, the open document and
 * the current position. Each is obtained on first need: the printer list gives the selection, the
 * selection gives the device, and the first output starts the document. That document stays open
 * until `endDoc`, a change of printer or destruction. Positions are kept in the caller's units and
 * turned into twips only on the way to the device.
 */
#include "platform/printing/Printer.h"

#include "platform/printing/PrintPicture.h"

namespace platform::printing {

namespace errors = platform::errors;
using platform::errors::runTimeError;

Printer::Printer() = default;

Printer::~Printer() {
  RunTimeError ignored;  // nobody is left to tell at the end of the program
  endDoc(ignored);
}

// `listed_` is set only on success, so a failed listing is tried again by the next call.
bool Printer::ensureList(RunTimeError& error) {
  if (listed_) return true;
  if (!systemPrinters(list_, error)) return false;
  listed_ = true;
  selected_ = list_.defaultIndex;
  return true;
}

// Selecting the current printer again keeps its open document. Another one ends the document
// first, and the cached fonts go because they belong to the old printer.
bool Printer::select(int index, RunTimeError& error) {
  if (index == selected_) return true;
  if (!endDoc(error)) return false;
  selected_ = index;
  fonts_.reset();
  return true;
}

// An unknown name is no error: the selection stays and the result is true. If a name occurs twice,
// the last one wins.
bool Printer::selectByName(std::string_view deviceName, RunTimeError& error) {
  if (!ensureList(error)) return false;
  int match = -1;
  for (size_t i = 0; i < list_.deviceNames.size(); ++i)
    if (list_.deviceNames[i] == deviceName) match = int(i);
  return match < 0 || select(match, error);
}

bool Printer::selectByNumber(int numImpre, RunTimeError& error) {
  if (!ensureList(error)) return false;
  if (numImpre < 0 || numImpre >= int(list_.deviceNames.size())) {
    error = runTimeError(errors::kSubscriptOutOfRange);
    return false;
  }
  return select(numImpre, error);
}

bool Printer::deviceName(std::string& out, RunTimeError& error) {
  if (!ensureList(error)) return false;
  // A negative index means that no printer is selected.
  if (selected_ < 0) {
    error = runTimeError(errors::kPrinterError);
    error.description += " (no hay ninguna impresora instalada)";
    return false;
  }
  out = list_.deviceNames[size_t(selected_)];
  return true;
}

bool Printer::ensureDocument(RunTimeError& error) {
  if (device_) return true;
  std::string name;
  if (!deviceName(name, error)) return false;
  auto device = openPrintDevice(name);
  if (!device->begin(error)) return false;
  // Stored only after `begin` succeeds, so a failed start leaves no document open and the next
  // output tries again.
  device_ = std::move(device);
  return true;
}

bool Printer::ensureFonts(RunTimeError& error) {
  if (fonts_) return true;
  std::string name;
  PrinterFonts fonts;
  if (!deviceName(name, error) || !printerFonts(name, fonts, error)) return false;
  fonts_ = std::move(fonts);
  return true;
}

bool Printer::fontCount(int& count, RunTimeError& error) {
  if (!ensureFonts(error)) return false;
  count = int(fonts_->names.size());
  return true;
}

bool Printer::fontName(int index, std::string& name, RunTimeError& error) {
  if (!ensureFonts(error)) return false;
  if (index < 0 || index >= int(fonts_->names.size())) {
    error = runTimeError(errors::kSubscriptOutOfRange);
    return false;
  }
  // This index is within the range and counted by `fontCount`, yet asking for its name reports a
  // printer error.
  if (index == fonts_->failingIndex) {
    error = runTimeError(errors::kPrinterError);
    return false;
  }
  name = fonts_->names[size_t(index)];
  return true;
}

// Sizes are in twips per unit and must not be zero, since offsets and line heights are divided by
// them. With a width of 20, x = 3 lies 60 twips from an origin at 0.
void Printer::setScale(double unitWidth, double unitHeight) {
  unitWidth_ = unitWidth;
  unitHeight_ = unitHeight;
}

// With no document open, a temporary device answers, so asking does not start one.
bool Printer::physicalOffsets(double& left, double& top, RunTimeError& error) {
  std::unique_ptr<PrintDevice> asked;
  if (!device_) {
    std::string name;
    if (!deviceName(name, error)) return false;
    asked = openPrintDevice(name);
  }
  (device_ ? device_ : asked)->physicalOffsets(left, top);
  left /= unitWidth_;
  top /= unitHeight_;
  return true;
}

// Leaves the current position where it is; the next line end, new page or `endDoc` returns to the
// new origin.
void Printer::setOrigin(double left, double top) {
  originX_ = left;
  originY_ = top;
}

bool Printer::printLine(std::string_view utf8, RunTimeError& error) {
  if (!ensureDocument(error)) return false;
  if (!device_->drawText((x_ - originX_) * unitWidth_, (y_ - originY_) * unitHeight_, font_, utf8, error)) return false;
  x_ = originX_;
  // A line height of 240 twips with units of 20 moves y down by 12. A failed draw returns earlier
  // and leaves the position alone.
  y_ += device_->lineHeight(font_) / unitHeight_;
  return true;
}

bool Printer::drawPicture(double x, double y, const PrintPicture& picture, RunTimeError& error) {
  return ensureDocument(error) &&
         device_->drawPicture((x - originX_) * unitWidth_, (y - originY_) * unitHeight_, picture, error);
}

bool Printer::newPage(RunTimeError& error) {
  if (!ensureDocument(error) || !device_->newPage(error)) return false;
  x_ = originX_;
  y_ = originY_;
  return true;
}

// The device is moved out before `end` runs, so even a failed end closes the document and later
// output starts a new one. The position goes back to the origin even if nothing was open.
bool Printer::endDoc(RunTimeError& error) {
  x_ = originX_;
  y_ = originY_;
  if (!device_) return true;
  auto device = std::move(device_);
  return device->end(error);
}

}  // namespace platform::printing
