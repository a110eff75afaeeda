#pragma once
// One document on one printer: what the printer object draws reaches a
// device through this interface. Positions and heights are in twips from the
// top left corner of the printable page.
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace platform::printing {

class PrintPicture;

using platform::errors::RunTimeError;

struct PrintFont {
  std::string name = "Arial";
  double size = 10;  // points
  bool bold = false;
  bool operator==(const PrintFont&) const = default;
};

class PrintDevice {
 public:
  virtual ~PrintDevice() = default;
  virtual bool begin(RunTimeError& error) = 0;
  // The distance from the paper's left and top edges to the printable page,
  // in twips: what the printer cannot reach.
  virtual void physicalOffsets(double& left, double& top) = 0;
  virtual double lineHeight(const PrintFont& font) = 0;
  virtual bool drawText(double x, double y, const PrintFont& font, std::string_view utf8, RunTimeError& error) = 0;
  // The picture at its natural size, its top left corner at (x, y).
  virtual bool drawPicture(double x, double y, const PrintPicture& picture, RunTimeError& error) = 0;
  virtual bool newPage(RunTimeError& error) = 0;
  // Hands the document to the spooler (or the file).
  virtual bool end(RunTimeError& error) = 0;
};

}  // namespace platform::printing
