#include "testsupport/ForkedChild.h"

#include <grp.h>
#include <poll.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;

bool sendWord(int socket) {
  const char word = 1;
  ssize_t sent;
  do sent = send(socket, &word, 1, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == 1;
}

// A word within `timeoutMs` (-1: no limit); false at the end of the stream.
bool receiveWord(int socket, int timeoutMs) {
  pollfd waiting{socket, POLLIN, 0};
  int ready;
  do ready = poll(&waiting, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  if (ready <= 0) return false;
  char word = 0;
  ssize_t got;
  do got = recv(socket, &word, 1, 0);
  while (got < 0 && errno == EINTR);
  return got == 1;
}

int waitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

bool writeProcFile(const char* name, const std::string& text) {
  std::ofstream file(name);
  file << text;
  file.close();
  return !file.fail();
}

// A mount namespace of the child's own; without root, inside a user
// namespace where the child is root.
bool ownMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    if (unshare(CLONE_NEWUSER | CLONE_NEWNS) != 0 || !writeProcFile("/proc/self/setgroups", "deny") ||
        !writeProcFile("/proc/self/uid_map", "0 " + std::to_string(uid) + " 1") ||
        !writeProcFile("/proc/self/gid_map", "0 " + std::to_string(gid) + " 1"))
      return false;
  }
  // Mounts made here must not reach the namespace the test runs in.
  return mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0;
}

// The files of the small disk at `folder` moved to the folder it covers.
void leaveBehind(const fs::path& folder) {
  std::error_code ignored;
  const fs::path left = folder.parent_path() / ("." + folder.filename().string() + ".left");
  fs::remove_all(left, ignored);
  fs::copy(folder, left, fs::copy_options::recursive, ignored);
  umount2(folder.c_str(), MNT_DETACH);
  for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
  fs::copy(left, folder, fs::copy_options::recursive, ignored);
  fs::remove_all(left, ignored);
}

}  // namespace

int runInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) _exit(body());
  return waitForChild(child);
}

int onSmallDisks(const std::vector<fs::path>& folders, std::uint64_t bytes, const std::function<int()>& body) {
  return runInChild([&] {
    if (!ownMountNamespace()) return kChildNotSetUp;
    const std::string options = "size=" + std::to_string(bytes);
    for (const auto& folder : folders) {
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      if (mount("tw-small-disk", folder.c_str(), "tmpfs", MS_NOSUID | MS_NODEV, options.c_str()) != 0)
        return kChildNotSetUp;
    }
    const int result = body();
    for (const auto& folder : folders) leaveBehind(folder);
    return result;
  });
}

int asOrdinaryUser(const std::function<int()>& body) {
  return runInChild([&] {
    if (geteuid() == 0 && (setgroups(0, nullptr) != 0 || setgid(kNobody) != 0 || setuid(kNobody) != 0))
      return kChildNotSetUp;
    return body();
  });
}

bool SteppedChild::Link::signal() { return sendWord(socket_); }

// The test sends no word: the end of the stream ends the wait.
void SteppedChild::Link::await() { receiveWord(socket_, -1); }

SteppedChild::SteppedChild(const std::function<int(Link&)>& body) {
  int sockets[2];
  // Close-on-exec: programs the test starts meanwhile must not hold the child's word.
  if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return;
  child_ = fork();
  if (child_ == 0) {
    close(sockets[0]);
    Link link(sockets[1]);
    _exit(body(link));
  }
  close(sockets[1]);
  if (child_ < 0) {
    close(sockets[0]);
    return;
  }
  socket_ = sockets[0];
}

SteppedChild::~SteppedChild() { finish(); }

bool SteppedChild::await(int timeoutMs) { return socket_ >= 0 && receiveWord(socket_, timeoutMs); }

int SteppedChild::finish() {
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (child_ > 0) result_ = waitForChild(child_);
  child_ = -1;
  return result_;
}

}  // namespace testsupport
