#include "maintenance/tests/KillAtRename.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace maintenance_test {

namespace {

std::string armedFrom, armedTo;

}  // namespace

void killAtRename(const std::string& from, const std::string& to) {
  armedFrom = from;
  armedTo = to;
}

}  // namespace maintenance_test

// The C library's rename, as every rename of the tests' binary reaches it.
extern "C" int rename(const char* from, const char* to) noexcept {
  namespace fs = std::filesystem;
  using maintenance_test::armedFrom, maintenance_test::armedTo;
  if (!armedTo.empty() && fs::path(from).filename() == armedFrom && fs::path(to).filename() == armedTo)
    ::kill(::getpid(), SIGKILL);
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}
