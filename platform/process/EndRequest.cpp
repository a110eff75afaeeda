#include "platform/process/EndRequest.h"

#include <signal.h>

#include <csignal>

namespace platform::process {

namespace {

volatile std::sig_atomic_t requested = 0;
bool holding = false;
struct sigaction before {};

extern "C" void noteRequest(int) { requested = 1; }

}  // namespace

void holdOffEnd() {
  if (holding || sigaction(SIGTERM, nullptr, &before) != 0 || before.sa_handler == SIG_IGN) return;
  struct sigaction noting {};
  noting.sa_handler = noteRequest;
  sigemptyset(&noting.sa_mask);
  noting.sa_flags = SA_RESTART;  // calls under way go on, as without the hold
  holding = sigaction(SIGTERM, &noting, nullptr) == 0;
}

void letEndThrough() {
  if (!holding) return;
  sigaction(SIGTERM, &before, nullptr);
  holding = false;
  if (requested) {
    requested = 0;
    std::raise(SIGTERM);
  }
}

bool endRequested() { return requested != 0; }

}  // namespace platform::process
