#pragma once
// The base of every window of the port (a VB form over Qt Widgets), for the
// protocol its openers follow:
//
//   FrmCobro cobro;                 // loaded: in the collection of windows
//   cobro.Importe = 1250;           // the opener sets public members
//   cobro.showModal();              // blocks until the window is hidden
//   if (cobro.Aceptado) ...         // and reads members afterwards
//   cobro.unload();                 // out of the collection (the destructor too)
//
// Semantics, as the forms runtime had them:
// - Loading. Constructing a window loads it: it joins the loaded windows
//   (`loadedWindows`, `findWindow`) under its `Name`, the name of its design
//   (not its caption); several instances may share one. A window is found
//   by name without regard to case. Loading shows nothing.
// - `show()` (QWidget's) shows the window modeless and returns at once.
//   `showModal()` shows it application-modal and runs a nested event loop
//   until the window is hidden: by itself (`hide()` in an event handler), by
//   its opener or anybody else (a timer, another window's handler), by
//   `unload()`, or by its destruction. Hiding a window that another modal
//   window covers ends its show only once that window's show has returned:
//   nested shows return innermost first. A window hidden before its show's
//   loop starts returns at once. Minimising does not end the show. Showing
//   modally a window that is already visible raises error 400.
// - Events and timers go on being processed during the show, so sockets,
//   timers and other windows stay alive; input reaches only the modal window.
// - `unload()` first asks `queryUnload` (the window may refuse: the unload
//   is abandoned and false returned), hides the window (ending its show),
//   calls `unloadEvent`, and takes it out of the collection. The object and
//   its members stay readable until the opener destroys it. Showing an
//   unloaded window loads it again.
// - The close box (and QWidget::close()) unloads the window through the same
//   steps, with `UnloadMode::ControlMenu` (QWidget::close() from code:
//   `Code`); a refusal keeps the window open.
// - The title bar asks the window manager for every button unless
//   `setTitleButtons` says otherwise (a form's ControlBox, MinButton and
//   MaxButton). A window without a close box has no close for the window
//   system either: its close (Alt+F4, the task list) still asks
//   `queryUnload`, so the window may act on it, and never unloads it.
// - Destroying a window ends its show and takes it out of the collection
//   without asking.
// - Run-time errors never leave a window's handlers into Qt's event loop,
//   which cannot carry them: the window's own events pass through its error
//   boundary, and so does every handler that the window connects through
//   `guarded` (signals of its controls, timers, other objects). A run-time
//   error caught there ends the window's operation through `handlerFailed`,
//   which by default hides the window (its show returns to the opener).
// Windows belong to the GUI thread.
#include <QWidget>

#include <concepts>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/errors/RunTimeError.h"

class QEventLoop;

namespace platform::forms {

class Window : public QWidget {
 public:
  // Why a window is being unloaded (the UnloadMode of QueryUnload).
  enum class UnloadMode { ControlMenu = 0, Code = 1 };

  explicit Window(std::string name, QWidget* parent = nullptr);
  ~Window() override;
  Window(const Window&) = delete;
  Window& operator=(const Window&) = delete;

  const std::string& Name() const { return name_; }
  bool loaded() const { return loaded_; }
  bool shownModal() const { return loop_ != nullptr; }
  // Between the start of showModal() and the start of its loop: the show
  // handlers run (a load step among them, which may wait for a machine and
  // run events meanwhile).
  bool showingModal() const { return showing_; }

  void showModal();
  // False when queryUnload refused.
  bool unload();

  // `None`: no button and no window menu; `CloseBox`: the close box and
  // the window menu, no minimise or maximise button.
  enum class TitleButtons { None, CloseBox };
  void setTitleButtons(TitleButtons buttons);

 protected:
  // QueryUnload: return false to keep the window loaded.
  virtual bool queryUnload(UnloadMode mode);
  // Unload: the window has been hidden and leaves the collection next.
  virtual void unloadEvent();
  // A handler raised `error`: the window ends what it was doing.
  virtual void handlerFailed(const errors::RunTimeError& error);

  // `handler` inside the window's error boundary, for a connection or a
  // single-shot timer; it takes the arguments it asks for of the signal's.
  template <class Handler>
  auto guarded(Handler handler) {
    return [ this, handler = std::move(handler) ]<class... Args>(
        Args && ... args) mutable requires std::invocable<Handler&, Args...> {
      runGuarded([&] { handler(std::forward<Args>(args)...); });
    };
  }
  template <class Object, class... Params>
  auto guarded(void (Object::*slot)(Params...)) {
    return [this, slot](Params... args) { runGuarded([&] { (static_cast<Object*>(this)->*slot)(args...); }); };
  }
  void runGuarded(const std::function<void()>& handler);

  bool event(QEvent* event) override;
  void closeEvent(QCloseEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  bool unloadFor(UnloadMode mode);
  void load();

  std::string name_;
  bool loaded_ = false;
  bool closeBox_ = true;
  QEventLoop* loop_ = nullptr;
  bool showing_ = false;
};

// The loaded windows in loading order (the Forms collection).
std::vector<Window*> loadedWindows();
// The first loaded window of that name, or nullptr.
Window* findWindow(std::string_view name);

}  // namespace platform::forms
