/*
 * Builds a document as lines of text in memory and writes them out together when it ends. begin()
 * starts the text, the drawing calls append to it, and end() closes it and appends the whole to
 * the file. Documents already in the file are kept, and one that never reaches end() leaves
 * nothing there.
 */
#include "platform/printing/RecordingPrintDevice.h"

#include <cmath>
#include <cstdio>
#include <fstream>

#include "platform/printing/PrintPicture.h"

namespace platform::printing {

namespace errors = platform::errors;

RecordingPrintDevice::RecordingPrintDevice(std::filesystem::path file, std::string deviceName)
    : file_(std::move(file)), deviceName_(std::move(deviceName)) {}

bool RecordingPrintDevice::begin(RunTimeError&) {
  record_ = "document " + deviceName_ + "\n";
  return true;
}

void RecordingPrintDevice::physicalOffsets(double& left, double& top) {
  left = kPhysicalOffsetLeft;
  top = kPhysicalOffsetTop;
}

// Rounded to whole twips: size 10 gives 230, size 8.25 gives 189.75 and so 190.
double RecordingPrintDevice::lineHeight(const PrintFont& font) { return std::round(font.size * 23); }

bool RecordingPrintDevice::drawText(double x, double y, const PrintFont& font, std::string_view utf8, RunTimeError&) {
  // The flag forces a font line before the first text even if its font equals the initial font_. A
  // new page does not reset it.
  if (!fontWritten_ || !(font == font_)) {
    char size[32];
    std::snprintf(size, sizeof size, "%g", font.size);
    record_ += "font " + font.name + "|" + size + "|" + (font.bold ? "1" : "0") + "\n";
    font_ = font;
    fontWritten_ = true;
  }
  record_ +=
      "text " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) + "|" + std::string(utf8) + "\n";
  return true;
}

bool RecordingPrintDevice::drawPicture(double x, double y, const PrintPicture& picture, RunTimeError&) {
  record_ += "picture " + std::to_string(std::lround(x)) + " " + std::to_string(std::lround(y)) + " " +
             std::to_string(std::lround(picture.widthTwips())) + " " +
             std::to_string(std::lround(picture.heightTwips())) + "|" + picture.name() + "\n";
  return true;
}

bool RecordingPrintDevice::newPage(RunTimeError&) {
  record_ += "page\n";
  return true;
}

bool RecordingPrintDevice::end(RunTimeError& error) {
  record_ += "end\n";
  std::ofstream out(file_, std::ios::binary | std::ios::app);
  out << record_;
  // Closed before the check so that a failure while flushing the buffered text is seen too.
  out.close();
  if (!out) {
    error = platform::errors::runTimeError(errors::kPrinterError);
    return false;
  }
  return true;
}

}  // namespace platform::printing
