/*
 * Hands each debug line to the installed sink or, without one, to stderr if the environment
 * variable allows it. The variable is looked up at each such write.
 */
#include "platform/debugout/DebugOut.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

namespace platform::debugout {
namespace {

std::mutex& guard() {
  static std::mutex m;
  return m;
}

Sink& installedSink() {
  static Sink sink;
  return sink;
}

bool enabled() {
  const char* value = std::getenv(kEnableVariable);
  return value && std::strcmp(value, "1") == 0;
}

}  // namespace

void write(std::string_view line) {
  // One lock around the sink and stderr keeps lines of different threads whole.
  std::lock_guard lock(guard());
  if (const Sink& sink = installedSink()) {
    // The sink runs with the lock held, so it must not call write or setSink: the mutex is not
    // recursive.
    sink(line);
    return;
  }
  if (!enabled()) return;
  std::fwrite(line.data(), 1, line.size(), stderr);
  if (line.empty() || line.back() != '\n') std::fputc('\n', stderr);
  std::fflush(stderr);
}

void setSink(Sink sink) {
  std::lock_guard lock(guard());
  installedSink() = std::move(sink);
}

}  // namespace platform::debugout
