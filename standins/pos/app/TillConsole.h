#pragma once
// The till's console: till commands (core/TillCommand.h) from standard
// input or a script, one operation at a time and in order. While an
// operation's window is open, the operator's lines that follow it (press,
// wait) go on running, so that a script can work the library's window as a
// person would; the next operation waits until the open one has ended.
//
//   AddChange               opens the add-change window
//   wait 1500               meanwhile the customer inserts money (a press
//                           right after an operation may come before its
//                           window is open)
//   press Aceptar Importe   the operator keeps it: the window closes
//   GetLevels TWL_Current   runs once AddChange has returned
#include <QObject>

#include <deque>
#include <functional>
#include <string>

namespace standins::pos {

class PosWindow;

class TillConsole : public QObject {
 public:
  using Complaint = std::function<void(const std::string&)>;
  TillConsole(PosWindow& till, Complaint complaint);

  // Queues a line; it runs from the event loop unless a wait or an open
  // operation holds the lines before it. Blank lines and lines starting with "#" are
  // skipped; a line that says nothing sensible is told to `complaint`.
  void feed(const std::string& line);
  bool idle() const { return lines_.empty() && !running_ && !held_; }

 private:
  void pump();
  void schedulePump();
  // Clicks the control from the event loop; false, told, when there is none.
  bool press(const std::string& control);

  PosWindow& till_;
  Complaint complaint_;
  std::deque<std::string> lines_;
  bool running_ = false;  // an operation's call has not returned yet
  bool held_ = false;     // a wait runs
  bool pumpDue_ = false;
};

}  // namespace standins::pos
