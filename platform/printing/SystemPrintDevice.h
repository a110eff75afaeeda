/*
 * Pairs a QPrinter with the one QPainter that draws on it for the length of a document. Callers
 * pass positions and sizes in twips; the private helpers turn these into device pixels and the
 * font into a Qt font.
 */
#pragma once
// A document on a printer of the system (CUPS underneath), drawn with Qt.
#include <QPainter>
#include <QPrinter>

#include <memory>
#include <string>

#include "platform/printing/PrintDevice.h"

namespace platform::printing {

class SystemPrintDevice : public PrintDevice {
 public:
  explicit SystemPrintDevice(const std::string& deviceName);
  ~SystemPrintDevice() override;
  bool begin(RunTimeError& error) override;
  void physicalOffsets(double& left, double& top) override;
  double lineHeight(const PrintFont& font) override;
  bool drawText(double x, double y, const PrintFont& font, std::string_view utf8, RunTimeError& error) override;
  bool drawPicture(double x, double y, const PrintPicture& picture, RunTimeError& error) override;
  bool newPage(RunTimeError& error) override;
  bool end(RunTimeError& error) override;

 private:
  QFont qtFont(const PrintFont& font) const;
  double toDevice(double twips) const;

  // Declared before the painter so that it outlives it: members are destroyed in reverse order.
  QPrinter printer_;
  QPainter painter_;
};

}  // namespace platform::printing
