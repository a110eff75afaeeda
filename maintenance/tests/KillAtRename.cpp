#include "maintenance/tests/KillAtRename.h"

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>

namespace maintenance_test {

namespace {

std::string armedFrom, armedTo, armedUnlink;
int renamesToTheKill = 0;  // 0: not armed by number
std::function<void()> beforeTheKill;

}  // namespace

void killAtRename(const std::string& from, const std::string& to) {
  armedFrom = from;
  armedTo = to;
}

void killAtRename(int n, std::function<void()> first) {
  renamesToTheKill = n;
  beforeTheKill = std::move(first);
}

void killAtUnlink(const std::string& name) { armedUnlink = name; }

}  // namespace maintenance_test

// The C library's rename, as every rename of the tests' binary reaches it.
extern "C" int rename(const char* from, const char* to) noexcept {
  namespace fs = std::filesystem;
  using maintenance_test::armedFrom, maintenance_test::armedTo, maintenance_test::renamesToTheKill;
  if ((!armedTo.empty() && fs::path(from).filename() == armedFrom && fs::path(to).filename() == armedTo) ||
      (renamesToTheKill > 0 && --renamesToTheKill == 0)) {
    if (maintenance_test::beforeTheKill) maintenance_test::beforeTheKill();
    ::kill(::getpid(), SIGKILL);
  }
  return ::renameat(AT_FDCWD, from, AT_FDCWD, to);
}

// The C library's unlink, as every unlink of the tests' binary reaches it.
extern "C" int unlink(const char* path) noexcept {
  using maintenance_test::armedUnlink;
  const int result = ::unlinkat(AT_FDCWD, path, 0);
  if (!armedUnlink.empty() && std::filesystem::path(path).filename() == armedUnlink) ::kill(::getpid(), SIGKILL);
  return result;
}
