#pragma once
// A program's standard input read line by line from the event loop, so that
// its console takes commands while its windows and sockets go on working.
// A CR before the line end is dropped; at the end of the input the last
// unterminated line is handed on too, and nothing more is read.
#include <QSocketNotifier>

#include <functional>
#include <string>

namespace platform::process {

class InputLines {
 public:
  using LineHandler = std::function<void(const std::string&)>;

  InputLines(int fd, LineHandler onLine);

 private:
  void readAvailable();

  int fd_;
  LineHandler onLine_;
  QSocketNotifier notifier_;
  std::string partial_;
};

}  // namespace platform::process
