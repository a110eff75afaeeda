/*
 * Keeps one notice window for the whole run and loads it afresh for each showing. showShared
 * creates it on first use, hands it the model and blocks in the modal show. The timer or
 * unloadShared ends that show by unloading the window, which stops the timer and drops the model
 * but keeps the object for next time.
 */
#include "payment/windows/FrmBezel.h"

#include <QCoreApplication>

#include <memory>

#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Topmost.h"
#include "platform/forms/Twips.h"

namespace lumo {

namespace forms = platform::forms;

int FrmBezel::timeoutMs = 40000;

namespace {
std::unique_ptr<FrmBezel>& shared() {
  static std::unique_ptr<FrmBezel> window;
  return window;
}
}  // namespace

FrmBezel& FrmBezel::Shared() {
  if (!shared()) {
    // Registered once, when the window is created.
    shared() = std::make_unique<FrmBezel>();
    setBezelCloser([] { unloadShared(); });
    // A window must go before the application does.
    qAddPostRoutine([] { shared().reset(); });
  }
  return *shared();
}

FrmBezel::FrmBezel() : LumoWindow("FrmBezel", false) {
  setWindowFlag(Qt::Tool);
  setBackColor(*this, 0x303030);
  setSizeTwips(2820, 3375);
  lblNiveles0 = new QLabel(QString::fromUtf8("¡BILLETE PENDIENTE DE SER RETIRADO!"), this);
  nameControl(lblNiveles0, "lblNiveles", 0);
  const QFont font = arial(12);
  lblNiveles0->setFont(font);
  lblNiveles0->setAlignment(Qt::AlignCenter);
  lblNiveles0->setWordWrap(true);
  setForeColor(*lblNiveles0, 0xFFFFFF);
  forms::moveInTwips(*lblNiveles0, 60, 180, 2730, 930);
  ImgBezel = new QLabel(this);
  nameControl(ImgBezel, "ImgBezel");
  ImgBezel->setScaledContents(true);
  forms::moveInTwips(*ImgBezel, 150, 1350, 2460, 1845);
  timeout = new QTimer(this);
  timeout->setSingleShot(true);
  connect(timeout, &QTimer::timeout, this, guarded([this] { unload(); }));
}

void FrmBezel::showShared(DadesGlobals& DG) {
  FrmBezel& window = Shared();
  window.DG = &DG;
  // Form_Load reads DG, so the model is set first, and showModal blocks, so loading cannot come
  // after it.
  window.Form_Load();
  window.showModal();
}

void FrmBezel::unloadShared() {
  // Tests the holder directly instead of calling Shared(), which would create a window just to
  // unload it.
  if (shared() && shared()->loaded()) shared()->unload();
}

void FrmBezel::Form_Load() {
  // Without a bezel image the label keeps the picture of an earlier showing, if there was one.
  if (DG->im && DG->im->iBezel) ImgBezel->setPixmap(QPixmap::fromImage(DG->im->iBezel->image()));
  PintaForm(*this, DG->ColorEdit, DG->BGColor, DG->InvColor);
  CentraForm(*this);
  utils_.Redondea(*this, 20);
  utils_.Shadow(*this);
  TradueixForm(*this);
  // Reads timeoutMs at each load, so a changed value applies from the next showing.
  timeout->start(timeoutMs);
  SetTopmost(*this, true);
}

void FrmBezel::unloadEvent() {
  timeout->stop();
  DG = nullptr;
}

}  // namespace lumo
