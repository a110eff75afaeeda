/*
 * Gathers what the descriptor gives in partial_ and hands on each complete line, so a line split
 * across reads arrives whole.
 */
#include "platform/process/InputLines.h"

#include <unistd.h>

#include <utility>

namespace platform::process {

InputLines::InputLines(int fd, LineHandler onLine)
    : fd_(fd), onLine_(std::move(onLine)), notifier_(fd, QSocketNotifier::Read) {
  QObject::connect(&notifier_, &QSocketNotifier::activated, [this] { readAvailable(); });
}

void InputLines::readAvailable() {
  char buffer[4096];
  const auto count = ::read(fd_, buffer, sizeof buffer);
  if (count <= 0) {
    // A pipe at its end stays readable, so the notifier would go on firing.
    notifier_.setEnabled(false);
    if (!partial_.empty()) onLine_(std::exchange(partial_, {}));
    return;
  }
  partial_.append(buffer, static_cast<std::size_t>(count));
  for (auto end = partial_.find('\n'); end != std::string::npos; end = partial_.find('\n')) {
    std::string line = partial_.substr(0, end);
    // Taken out before the handler runs, so partial_ holds only what follows.
    partial_.erase(0, end + 1);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    onLine_(line);
  }
}

}  // namespace platform::process
