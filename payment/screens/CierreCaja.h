#pragma once
// The cash-box closing window: "Por Niveles" brings every denomination of
// the change stock back to its initial level, "Por Importe" keeps the
// amount typed in `txtImport` and sends the rest to the cash boxes. The
// wait window FondoEspera does the machine work; this window hands its
// results on as exact cents:
//
//   CierreCaja w;  w.DG = &dg;  w.showModal();
//   coins += w.CaixoMonedes;  notes += w.CaixoBitllets;  w.unload();
//
// The amount is shown in the locale's currency format and read back
// tolerantly (symbol, group separators or plain digits). The amount of the
// last closing by amount is kept in DG.LastZValue and offered next time. A
// text that is no amount does nothing; a negative amount is refused with a
// message.
#include <QLineEdit>
#include <QPushButton>

#include <cstdint>
#include <optional>
#include <string>

#include "payment/windows/Controls.h"
#include "payment/windows/EventBindings.h"
#include "payment/windows/LumoWindow.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class DadesGlobals;
class FondoEspera;

class CierreCaja : public LumoWindow {
 public:
  CierreCaja();

  DadesGlobals* DG = nullptr;
  bool Correcte = false;
  std::int16_t Errno = 0;
  std::string ErrDes;
  std::int32_t CaixoMonedes = 0;  // cents
  std::int32_t CaixoBitllets = 0;

  // The controls, for the tests that drive the window.
  QPushButton* cmdNiveles;
  QLabel* lblRecaudacion;
  QLineEdit* txtImport;
  QPushButton* cmdImporte;
  QPushButton* cmdCerrar;

  // The text read as an amount of the locale's currency, in cents;
  // nothing when it is none.
  std::optional<std::int32_t> amountOf(const QString& text) const;

 protected:
  void loadAtFirstShow() override { Form_Load(); }
  void unloadEvent() override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void Form_Load();
  QString currencyText(std::int32_t cents) const;
  void cmdNiveles_Click();
  void cmdImporte_Click();
  // Shows the wait window in `mode` and takes its cash-box values.
  void close(std::int32_t mode, std::int32_t keep);
  void TW_Disabled(std::int32_t ErrorCode, const std::string& ErrorDescription);

  tw::_TWarden* TW = nullptr;
  FondoEspera* espera_ = nullptr;
  EventBindings connections_;
};

}  // namespace lumo
