// A library the tests preload into a program of the build (LD_PRELOAD) to
// stop it right after one step of its file work, the way a crash, a
// shutdown or a power cut would find it there. SQLite reaches the files
// through the C library, so the program and its database engine run as
// built.
//
// TW_STOP_AT: "unlink:<name>" or "sync:<name>" (fsync or fdatasync), where
// <name> is the file's name without its folder, and "*<n>" after it for the
// n-th such step (the first one without it). The stop comes once the step
// has returned.
// TW_STOP_BY: "KILL", "TERM" or "INT", the signal the program then sends
// itself (one it holds off lets it go on), or "copy:<folder>": the files of
// the stepping file's folder, as the disk has them at that moment (the
// shared memory index aside, which a power cut takes with it), are copied
// into <folder>, and the program is killed.
#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>

namespace {

namespace fs = std::filesystem;

int steps = 0;  // of the kind named, so far

void copyFolder(const fs::path& from, const fs::path& to) {
  std::error_code ec;
  fs::create_directories(to, ec);
  for (const auto& entry : fs::directory_iterator(from, ec))
    if (entry.is_regular_file(ec) && !entry.path().native().ends_with("-shm"))
      fs::copy_file(entry.path(), to / entry.path().filename(), fs::copy_options::overwrite_existing, ec);
}

void afterStep(std::string_view step, const fs::path& file) {
  const char* at = std::getenv("TW_STOP_AT");
  const char* by = std::getenv("TW_STOP_BY");
  if (!at || !by) return;
  const std::string_view wanted(at);
  const size_t star = wanted.find('*');
  if (wanted.substr(0, star) != std::string(step) + ":" + file.filename().string() ||
      ++steps != (star == std::string_view::npos ? 1 : std::atoi(at + star + 1)))
    return;
  const std::string_view how(by);
  if (how.starts_with("copy:")) {
    copyFolder(file.parent_path(), std::string(how.substr(5)));
    ::raise(SIGKILL);
  }
  ::raise(how == "TERM" ? SIGTERM : how == "INT" ? SIGINT : SIGKILL);
}

fs::path fileOf(int fd) {
  std::error_code ec;
  return fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
}

template <typename F>
F next(const char* name) {
  return reinterpret_cast<F>(::dlsym(RTLD_NEXT, name));
}

}  // namespace

extern "C" {

int unlink(const char* path) {
  static const auto real = next<int (*)(const char*)>("unlink");
  const int result = real(path);
  if (result == 0) afterStep("unlink", path);
  return result;
}

int fsync(int fd) {
  static const auto real = next<int (*)(int)>("fsync");
  const int result = real(fd);
  if (result == 0) afterStep("sync", fileOf(fd));
  return result;
}

int fdatasync(int fd) {
  static const auto real = next<int (*)(int)>("fdatasync");
  const int result = real(fd);
  if (result == 0) afterStep("sync", fileOf(fd));
  return result;
}
}
