#include "platform/process/Process.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <QFile>
#include <QStandardPaths>

#include <cerrno>
#include <cstring>
#include <utility>

namespace platform::process {

namespace {

StartObserver& observer() {
  static StartObserver current;
  return current;
}

// A bare name is looked for on PATH, as a shell would; a name with a folder
// is taken as it is. Done before the fork, where allocating is still safe.
std::filesystem::path resolve(const std::filesystem::path& program) {
  if (program.has_parent_path()) return program;
  const QString found = QStandardPaths::findExecutable(QFile::decodeName(program.c_str()));
  return found.isEmpty() ? program : std::filesystem::path(QFile::encodeName(found).toStdString());
}

bool readAll(int fd, void* data, std::size_t size) {
  auto* bytes = static_cast<char*>(data);
  while (size > 0) {
    const ssize_t n = ::read(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return false;
    bytes += n;
    size -= std::size_t(n);
  }
  return true;
}

void writeAll(int fd, const void* data, std::size_t size) {
  const auto* bytes = static_cast<const char*>(data);
  while (size > 0) {
    const ssize_t n = ::write(fd, bytes, size);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    bytes += n;
    size -= std::size_t(n);
  }
}

// The grandchild, in a session of its own, reparented to init when the
// intermediate child ends, so nobody has to wait for it. Between the fork and
// the exec only calls that are safe in a child of a threaded process: the
// caller may have threads.
[[noreturn]] void runGrandchild(const char* program, char* const* argv, const char* folder, int failure) {
  const int null = ::open("/dev/null", O_RDWR);
  if (null >= 0) {
    ::dup2(null, STDIN_FILENO);
    ::dup2(null, STDOUT_FILENO);
    ::dup2(null, STDERR_FILENO);
    if (null > STDERR_FILENO) ::close(null);
  }
  if (*folder == '\0' || ::chdir(folder) == 0) ::execv(program, argv);
  const int error = errno;
  writeAll(failure, &error, sizeof error);
  ::_exit(127);
}

}  // namespace

StartObserver setStartObserver(StartObserver next) { return std::exchange(observer(), std::move(next)); }

// Forked and executed by hand rather than through Qt: the program's folder and
// the arguments (file names among them) are the file system's bytes, which
// need not be UTF-8 and would not survive a round trip through QString.
Started startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments) {
  Started started;
  const std::string executable = resolve(program).string();
  const std::string folder = program.parent_path().string();
  std::vector<std::string> words{executable};
  words.insert(words.end(), arguments.begin(), arguments.end());
  std::vector<char*> argv;
  for (std::string& word : words) argv.push_back(word.data());
  argv.push_back(nullptr);

  const auto cannotStart = [&](int number) {
    started.error = "cannot start " + program.string() + ": " + std::strerror(number);
    return started;
  };
  // `pidPipe` carries the grandchild's pid from the intermediate child;
  // `failurePipe` the errno of a failed exec, or nothing: it closes on exec.
  int pidPipe[2], failurePipe[2];
  if (::pipe2(pidPipe, O_CLOEXEC) != 0) return cannotStart(errno);
  if (::pipe2(failurePipe, O_CLOEXEC) != 0) {
    const int number = errno;
    ::close(pidPipe[0]);
    ::close(pidPipe[1]);
    return cannotStart(number);
  }
  const pid_t child = ::fork();
  if (child == 0) {
    ::setsid();
    pid_t grandchild = ::fork();
    if (grandchild == 0) runGrandchild(executable.c_str(), argv.data(), folder.c_str(), failurePipe[1]);
    if (grandchild < 0) grandchild = -errno;
    writeAll(pidPipe[1], &grandchild, sizeof grandchild);
    ::_exit(0);
  }
  // Negative: the errno of the fork that failed.
  pid_t pid = child < 0 ? -errno : 0;
  ::close(pidPipe[1]);
  ::close(failurePipe[1]);
  if (child > 0) {
    while (::waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
    }
    if (!readAll(pidPipe[0], &pid, sizeof pid)) pid = -ECHILD;
  }
  int execError = 0;
  if (pid > 0 && !readAll(failurePipe[0], &execError, sizeof execError)) execError = 0;
  ::close(pidPipe[0]);
  ::close(failurePipe[0]);
  if (pid <= 0) return cannotStart(-pid);
  if (execError != 0) return cannotStart(execError);
  started.pid = pid;
  if (observer()) observer()(program, pid);
  return started;
}

}  // namespace platform::process
