#pragma once
// The file printer: records what is drawn, one document after the other, in a
// text file (UTF-8), so tests can read what a program printed:
//
//   document <device name>
//   font <name>|<size>|<bold 0/1>      (before the first text, and when it changes)
//   text <x> <y>|<text>
//   picture <x> <y> <width> <height>|<file name>   (twips)
//   page                               (a new page)
//   end
//
// Positions are from the printable page's top left corner, which lies a
// quarter of an inch from the paper's left edge and a sixth of an inch below
// its top edge (the physical offsets of an office laser printer); a position
// left of or above it comes out negative. A line is font size x 23 twips high
// (1.15 lines per em).
#include <filesystem>
#include <string>

#include "platform/printing/PrintDevice.h"

namespace platform::printing {

class RecordingPrintDevice : public PrintDevice {
 public:
  static constexpr double kPhysicalOffsetLeft = 360, kPhysicalOffsetTop = 240;  // twips

  RecordingPrintDevice(std::filesystem::path file, std::string deviceName);
  bool begin(RunTimeError& error) override;
  void physicalOffsets(double& left, double& top) override;
  double lineHeight(const PrintFont& font) override;
  bool drawText(double x, double y, const PrintFont& font, std::string_view utf8, RunTimeError& error) override;
  bool drawPicture(double x, double y, const PrintPicture& picture, RunTimeError& error) override;
  bool newPage(RunTimeError& error) override;
  bool end(RunTimeError& error) override;

 private:
  std::filesystem::path file_;
  std::string deviceName_;
  std::string record_;
  PrintFont font_;
  bool fontWritten_ = false;
};

}  // namespace platform::printing
