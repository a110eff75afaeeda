#pragma once
// The refund window: the amount to give back and the amount given back so
// far while the machine pays money back, over the add-change or change
// window. Opened only through MostraDevolver (register makeDevolver with
// setDevolverFactory); it closes itself on the machine's end of the
// operation (or when the link to the machine closes), waiting for a bezel
// notice or message box over it, and the operator can give up at the
// inactivity question, which makes its Correcte false.
#include <QLabel>
#include <QTimer>

#include <array>
#include <memory>

#include "payment/windows/EventBindings.h"
#include "payment/windows/ModIntegra.h"

namespace tw {
class _TWarden;
}

namespace lumo {

class Devolver : public DevolverWindow {
 public:
  explicit Devolver(DadesGlobals& model);

  DadesGlobals* DG;
  bool Correcte() const override { return correcte_; }
  void setTotalCaption(const std::string& caption) override;

  std::array<QLabel*, 2> Label2;
  QLabel* LTotal;
  QLabel* LPagado;
  QTimer* tmr;
  QTimer* TmrOut;

 protected:
  void showEvent(QShowEvent* event) override;
  void unloadEvent() override;

 private:
  void load();
  // The machine ended the pay-out: close once no bezel notice or box is over
  // the window.
  void operationOver();
  void ReiniciaTemps();
  void countdownTick();
  void closeTick();

  tw::_TWarden* TW = nullptr;
  bool correcte_ = false;
  std::int16_t SegonsRestants = 0;
  bool loadRun_ = false;
  EventBindings connections_;
};

std::unique_ptr<DevolverWindow> makeDevolver(DadesGlobals& DG);

}  // namespace lumo
