#include "payment/windows/LumoWindow.h"

#include <QEvent>
#include <QTimer>

#include "platform/forms/Twips.h"

namespace lumo {

LumoWindow::LumoWindow(std::string name, bool titled) : Window(std::move(name)), titled_(titled) {
  if (!titled_) setWindowFlag(Qt::FramelessWindowHint);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void LumoWindow::setSizeTwips(int width, int height) {
  width_ = width;
  height_ = height;
  const int innerWidth = titled_ ? width - kFrameWidthTwips : width;
  const int innerHeight = titled_ ? height - kFrameHeightTwips : height;
  setFixedSize(platform::forms::pixelsFromTwips(innerWidth), platform::forms::pixelsFromTwips(innerHeight));
}

void LumoWindow::showEvent(QShowEvent* event) {
  if (!loaded_) {
    loaded_ = true;
    loadAtFirstShow();
  }
  Window::showEvent(event);
  postActivate();
}

void LumoWindow::changeEvent(QEvent* event) {
  Window::changeEvent(event);
  if (event->type() == QEvent::ActivationChange && isActiveWindow()) postActivate();
}

// Activate comes after the show, from the event loop, as the forms runtime
// raises it: a handler that waits (a machine command, a message box) then
// runs inside the modal show instead of before it.
void LumoWindow::postActivate() {
  if (activatePending_) return;
  activatePending_ = true;
  QTimer::singleShot(0, this, guarded([this] {
                       activatePending_ = false;
                       if (isVisible()) Form_Activate();
                     }));
}

void LumoWindow::reportsIn(bool& Correcte, std::int16_t& Errno, std::string& ErrDes) {
  correcte_ = &Correcte;
  errno_ = &Errno;
  errDes_ = &ErrDes;
}

void LumoWindow::takeHandlerError(const platform::errors::RunTimeError& error) {
  if (!correcte_) return;
  *correcte_ = false;
  *errno_ = std::int16_t(error.number);
  *errDes_ = error.description;
}

void LumoWindow::handlerFailed(const platform::errors::RunTimeError& error) {
  takeHandlerError(error);
  hide();
}

}  // namespace lumo
