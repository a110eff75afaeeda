/*
 * Keeps the list of loaded windows and runs modal shows as nested event loops. showModal() blocks
 * in a loop on its own stack and publishes it in loop_, which hideEvent() and the destructor quit
 * to give control back to the opener. unload() and closeEvent() share unloadFor().
 */
#include "platform/forms/Window.h"

#include <QCloseEvent>
#include <QEventLoop>
#include <QHideEvent>
#include <QPointer>

#include <algorithm>
#include <utility>

#include "platform/errors/RunTimeError.h"
#include "platform/winpath/WinPath.h"

namespace platform::forms {
namespace {

std::vector<Window*>& collection() {
  static std::vector<Window*> windows;
  return windows;
}

// Does nothing for a window no longer listed, as when the destructor follows an unload.
void leave(Window* window) {
  auto& windows = collection();
  windows.erase(std::remove(windows.begin(), windows.end(), window), windows.end());
}

constexpr int32_t kAlreadyShown = 400;

}  // namespace

Window::Window(std::string name, QWidget* parent) : QWidget(parent, Qt::Window), name_(std::move(name)) { load(); }

Window::~Window() {
  // quit() only asks the loop to end; showModal() then finds its guard pointer null and returns
  // without touching a member.
  if (loop_) loop_->quit();
  leave(this);
}

void Window::load() {
  if (loaded_) return;
  loaded_ = true;
  collection().push_back(this);
}

void Window::showModal() {
  if (isVisible())
    throw errors::RunTimeException(
        {kAlreadyShown, "El formulario ya se está mostrando; no se puede mostrar de forma modal"});
  setWindowModality(Qt::ApplicationModal);
  QPointer<Window> alive(this);
  showing_ = true;
  show();
  // The show handlers run inside show() and may destroy the window.
  if (!alive) return;
  showing_ = false;
  // A handler may also have hidden it already; loop_ was still null then, so nothing would end a
  // loop started now.
  if (!isHidden()) {
    QEventLoop loop;
    loop_ = &loop;
    // Whichever way the loop is left, an error raised through it among
    // them, no later hide or destructor may reach it once it is gone.
    struct Forget {
      Window* window;
      const QPointer<Window>& alive;
      // Declared after the loop, so it runs while the loop still exists; a destroyed window has no
      // member left to reset.
      ~Forget() {
        if (alive) window->loop_ = nullptr;
      }
    } forget{this, alive};
    loop.exec(QEventLoop::DialogExec);
    if (!alive) return;
  }
  setWindowModality(Qt::NonModal);
}

bool Window::unload() { return unloadFor(UnloadMode::Code); }

bool Window::unloadFor(UnloadMode mode) {
  if (!loaded_) return true;
  if (!queryUnload(mode)) return false;
  // Tested after queryUnload() so that a window without a close box still hears of the attempt.
  if (mode == UnloadMode::ControlMenu && !closeBox_) return false;
  // The modal loop ends only when control gets back to it, so unloadEvent() runs before
  // showModal() returns.
  hide();
  unloadEvent();
  loaded_ = false;
  leave(this);
  return true;
}

void Window::setTitleButtons(TitleButtons buttons) {
  closeBox_ = buttons == TitleButtons::CloseBox;
  // Without CustomizeWindowHint Qt and the window manager add the buttons
  // back.
  Qt::WindowFlags flags = windowFlags() & ~(Qt::WindowSystemMenuHint | Qt::WindowMinMaxButtonsHint |
                                            Qt::WindowCloseButtonHint | Qt::WindowFullscreenButtonHint);
  flags |= Qt::CustomizeWindowHint | Qt::WindowTitleHint;
  if (closeBox_) flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
  // Qt hides a visible window when its flags are set, so it must be shown again afterwards.
  setWindowFlags(flags);
}

bool Window::queryUnload(UnloadMode) { return true; }

void Window::unloadEvent() {}

void Window::handlerFailed(const errors::RunTimeError&) { hide(); }

void Window::runGuarded(const std::function<void()>& handler) {
  try {
    handler();
  } catch (const errors::RunTimeException& raised) {
    handlerFailed(raised.error());
  }
}

bool Window::event(QEvent* event) {
  // Stays true when a handler raises an error, so the failed event counts as handled.
  bool handled = true;
  runGuarded([&] { handled = QWidget::event(event); });
  return handled;
}

void Window::closeEvent(QCloseEvent* event) {
  // A spontaneous close comes from the window system; an event left unaccepted keeps the window
  // open.
  event->setAccepted(unloadFor(event->spontaneous() ? UnloadMode::ControlMenu : UnloadMode::Code));
}

void Window::showEvent(QShowEvent* event) {
  load();
  QWidget::showEvent(event);
}

void Window::hideEvent(QHideEvent* event) {
  // A minimised window is not hidden: its show goes on.
  if (loop_ && isHidden()) loop_->quit();
  QWidget::hideEvent(event);
}

// Returns a copy, so windows may load or unload while the caller walks it.
std::vector<Window*> loadedWindows() { return collection(); }

Window* findWindow(std::string_view name) {
  for (Window* window : collection())
    if (winpath::sameName(window->Name(), name)) return window;
  return nullptr;
}

}  // namespace platform::forms
