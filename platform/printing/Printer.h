#pragma once
// The printer object of a program (Printer): the selected printer of the
// system list (the default printer until the program selects another), the
// font, the print position in twips, and the document in progress. The first
// output after the start or after endDoc() begins a new document on the
// selected printer; endDoc() hands it to the spooler, and a document still in
// progress when the object goes away is handed over then. Positions are in
// twips unless the program sets a scale of its own.
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "platform/printing/PrintDevice.h"
#include "platform/printing/PrinterList.h"

namespace platform::printing {

class Printer {
 public:
  Printer();
  ~Printer();
  Printer(const Printer&) = delete;
  Printer& operator=(const Printer&) = delete;

  // Selects every printer of the list whose device name equals `deviceName`
  // exactly, so the last of them stays selected; without a match the
  // selection does not change. Selecting the selected printer keeps its
  // document; selecting another ends it first.
  bool selectByName(std::string_view deviceName, RunTimeError& error);
  // The printer at position `numImpre` (from 0); outside the list is error 9.
  bool selectByNumber(int numImpre, RunTimeError& error);
  // The device name of the selected printer (the default one before any selection).
  bool deviceName(std::string& out, RunTimeError& error);

  const PrintFont& font() const { return font_; }
  void setFontName(std::string name) { font_.name = std::move(name); }
  void setFontSize(double points) { font_.size = points; }
  void setFontBold(bool bold) { font_.bold = bold; }

  // The fonts of the selected printer: their count, and a name by index
  // from 0 (outside the list is error 9; a printer that does not answer, 482).
  bool fontCount(int& count, RunTimeError& error);
  bool fontName(int index, std::string& name, RunTimeError& error);

  // A scale of the program's own (a user scale mode): one unit across is
  // `unitWidth` twips, one unit down `unitHeight` twips. It stays for every
  // later document.
  void setScale(double unitWidth, double unitHeight);

  // The selected printer's physical offsets (the margins of the paper it
  // cannot print on), in scale units.
  bool physicalOffsets(double& left, double& top, RunTimeError& error);
  // The coordinates of the printable page's top left corner (ScaleLeft,
  // ScaleTop), in scale units: (0, 0) until set. Moving it moves the origin
  // of every position, also outside the printable page; it stays for every
  // later document.
  void setOrigin(double left, double top);

  // The print position, in scale units.
  double currentX() const { return x_; }
  double currentY() const { return y_; }
  void setCurrentX(double x) { x_ = x; }
  void setCurrentY(double y) { y_ = y; }

  // Prints the text at the print position in the current font and moves the
  // position to the left edge of the printable page on the next line.
  bool printLine(std::string_view utf8, RunTimeError& error);
  // Paints the picture at its natural size with its top left corner at
  // (x, y); the print position does not move.
  bool drawPicture(double x, double y, const PrintPicture& picture, RunTimeError& error);
  bool newPage(RunTimeError& error);
  // Ends the document in progress, if any.
  bool endDoc(RunTimeError& error);
  bool documentInProgress() const { return device_ != nullptr; }

 private:
  bool ensureList(RunTimeError& error);
  bool select(int index, RunTimeError& error);
  bool ensureDocument(RunTimeError& error);
  bool ensureFonts(RunTimeError& error);

  bool listed_ = false;
  PrinterList list_;
  int selected_ = -1;
  PrintFont font_;
  std::optional<PrinterFonts> fonts_;  // of the selected printer, read when first asked
  double unitWidth_ = 1, unitHeight_ = 1;
  double originX_ = 0, originY_ = 0;
  double x_ = 0, y_ = 0;
  std::unique_ptr<PrintDevice> device_;
};

}  // namespace platform::printing
