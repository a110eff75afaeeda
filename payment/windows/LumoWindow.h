#pragma once
// The base of the payment library's windows: a modal window of
// platform/forms whose size is kept in twips as the designs give it (the
// whole window, frame and title bar included) and whose Activate handler
// runs once its modal show has started and again each time it becomes the
// active window (after a message box over it closes, for instance).
//
// A run-time error raised inside one of its handlers ends the window's
// operation: the outputs it reports in (reportsIn) say False with the
// error's number and text, and the window hides, so that its opener returns
// that error.
//
// Controls are named as in their design: `nameControl(widget, "Bot", 7)`
// gives the widget the Name "Bot" and the Index 7 of a control array; the
// window translation (FormTexts.h) looks them up by these.
#include <QWidget>

#include <cstdint>
#include <string>

#include "platform/forms/Controls.h"
#include "platform/forms/Window.h"

namespace lumo {

// What a title bar and a fixed single border take from a window, in twips.
inline constexpr int kFrameWidthTwips = 90;
inline constexpr int kFrameHeightTwips = 420;

class LumoWindow : public platform::forms::Window {
 public:
  // `titled`: a window with a title bar and a fixed single border (the
  // message box, the error and parameters windows); otherwise borderless.
  LumoWindow(std::string name, bool titled);

  int Width() const { return width_; }
  int Height() const { return height_; }
  // Sets the window's size in twips (the frame's share is taken off the
  // drawing area of a titled window).
  void setSizeTwips(int width, int height);

 protected:
  // Runs once, at the first show: the opener sets the public members after
  // construction, so the window's load step waits for them.
  virtual void loadAtFirstShow() {}
  // Runs inside the modal show, after the window is on the screen.
  virtual void Form_Activate() {}

  void showEvent(QShowEvent* event) override;
  void changeEvent(QEvent* event) override;

  // The window's result members, which a handler's error sets.
  void reportsIn(bool& Correcte, std::int16_t& Errno, std::string& ErrDes);
  void handlerFailed(const platform::errors::RunTimeError& error) override;
  // Sets the result members from a handler's error.
  void takeHandlerError(const platform::errors::RunTimeError& error);

 private:
  void postActivate();

  bool titled_;
  int width_ = 0;
  int height_ = 0;
  bool activatePending_ = false;
  bool loaded_ = false;
  bool* correcte_ = nullptr;
  std::int16_t* errno_ = nullptr;
  std::string* errDes_ = nullptr;
};

using platform::forms::controlIndex;
using platform::forms::controlName;
using platform::forms::nameControl;

}  // namespace lumo
