#pragma once
// The printer object of a program (Printer): the selected printer of the
// system list (the default printer until the program selects another), the
// font, the print position in twips, and the document in progress. The first
// output after the start or after endDoc() begins a new document on the
// selected printer; endDoc() hands it to the spooler, and a document still in
// progress when the object goes away is handed over then.
#include <memory>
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

  double currentX() const { return x_; }
  double currentY() const { return y_; }
  void setCurrentX(double twips) { x_ = twips; }
  void setCurrentY(double twips) { y_ = twips; }

  // Prints the text at the print position in the current font and moves the
  // position to the left edge of the next line.
  bool printLine(std::string_view utf8, RunTimeError& error);
  bool newPage(RunTimeError& error);
  // Ends the document in progress, if any.
  bool endDoc(RunTimeError& error);
  bool documentInProgress() const { return device_ != nullptr; }

 private:
  bool ensureList(RunTimeError& error);
  bool select(int index, RunTimeError& error);
  bool ensureDocument(RunTimeError& error);

  bool listed_ = false;
  PrinterList list_;
  int selected_ = -1;
  PrintFont font_;
  double x_ = 0, y_ = 0;
  std::unique_ptr<PrintDevice> device_;
};

}  // namespace platform::printing
