/*
 * Swaps in a handler that only notes the signal, and on release puts the saved handlers back and
 * raises the noted signal, so that it acts as it would have without the hold. The noted signal is
 * all that the handler shares with the rest.
 */
#include "platform/process/EndRequest.h"

#include <signal.h>

#include <csignal>
#include <iterator>

namespace platform::process {

namespace {

constexpr int kRequests[] = {SIGTERM, SIGINT};

volatile std::sig_atomic_t requested = 0;  // the signal that came
bool holding = false;
struct sigaction before[std::size(kRequests)]{};

extern "C" void noteRequest(int signal) { requested = signal; }

}  // namespace

void holdOffEnd() {
  if (holding) return;
  struct sigaction noting {};
  noting.sa_handler = noteRequest;
  sigemptyset(&noting.sa_mask);
  noting.sa_flags = SA_RESTART;  // calls under way go on, as without the hold
  for (size_t i = 0; i < std::size(kRequests); ++i)
    if (sigaction(kRequests[i], nullptr, &before[i]) == 0 && before[i].sa_handler != SIG_IGN)
      sigaction(kRequests[i], &noting, nullptr);
  holding = true;
}

void letEndThrough() {
  if (!holding) return;
  for (size_t i = 0; i < std::size(kRequests); ++i) sigaction(kRequests[i], &before[i], nullptr);
  holding = false;
  // Raised only once the old handlers are back; before that it would merely be noted again.
  if (const int signal = requested) {
    requested = 0;
    std::raise(signal);
  }
}

bool endRequested() { return requested != 0; }

}  // namespace platform::process
