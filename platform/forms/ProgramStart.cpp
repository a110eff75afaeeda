#include "platform/forms/ProgramStart.h"

#include <csignal>

namespace platform::forms {

void prepareProgram() { std::signal(SIGPIPE, SIG_IGN); }

}  // namespace platform::forms
