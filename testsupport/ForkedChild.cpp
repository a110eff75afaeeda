/*
 * Runs test bodies in forked children that can have their own mounts, disks, user or session. Most
 * entry points go through runInChild, which hands the body's result back as the child's exit code;
 * a failed set-up gives kChildNotSetUp instead. Disks are tmpfs mounts or image files behind loop
 * devices. Their contents are copied to plain folders before the child ends, because the mounts
 * vanish with its namespace. Where a body must run as nobody on loop disks, a second fork drops
 * the rights while its parent stays root to unmount, copy and clean up.
 */
#include "testsupport/ForkedChild.h"

#include <fcntl.h>
#include <grp.h>
#include <linux/loop.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace testsupport {

namespace {

constexpr uid_t kNobody = 65534;

// The requests the body sends the drive's root side: 0 ejects, 1 + k
// inserts disk k, kReadOnlyInsert + 1 + k inserts it read-only.
constexpr char kReadOnlyInsert = 64;

bool sendWord(int socket, char word = 1) {
  ssize_t sent;
  // MSG_NOSIGNAL turns a closed far end into a plain false; SIGPIPE would kill the sender.
  do sent = send(socket, &word, 1, MSG_NOSIGNAL);
  while (sent < 0 && errno == EINTR);
  return sent == 1;
}

// A word within `timeoutMs` (-1: no limit), into `received` when given;
// false at the end of the stream.
bool receiveWord(int socket, int timeoutMs, char* received = nullptr) {
  pollfd waiting{socket, POLLIN, 0};
  int ready;
  do ready = poll(&waiting, 1, timeoutMs);
  while (ready < 0 && errno == EINTR);
  // Zero is the time-out and a negative value a failed poll; both count as no word.
  if (ready <= 0) return false;
  char word = 0;
  ssize_t got;
  do got = recv(socket, &word, 1, 0);
  while (got < 0 && errno == EINTR);
  if (got == 1 && received) *received = word;
  return got == 1;
}

// Gives the exit code, 0 to 255, or -1 for a child ended by a signal, so the two cannot be
// confused.
int waitForChild(pid_t child) {
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The order matters: once setuid has given up root, the groups could no longer be changed.
bool becomeNobody() { return setgroups(0, nullptr) == 0 && setgid(kNobody) == 0 && setuid(kNobody) == 0; }

bool writeProcFile(const char* name, const std::string& text) {
  std::ofstream file(name);
  file << text;
  // The text is buffered until the close, so the kernel's refusal of it shows only afterwards.
  file.close();
  return !file.fail();
}

// A mount namespace of the child's own; without root, inside a user
// namespace where the child is root.
bool ownMountNamespace() {
  if (unshare(CLONE_NEWNS) != 0) {
    // Read before the second unshare: inside a new user namespace without a map, both would read
    // as the overflow id.
    const uid_t uid = getuid();
    const gid_t gid = getgid();
    // The kernel accepts a gid_map from an unprivileged process only after setgroups is denied.
    // For uid 1000 the uid map is "0 1000 1": one id, 1000 outside, seen as 0 inside.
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
  // For /t/a this is /t/.a.left. The files need this stop outside the folder because the mount
  // hides the plain folder beneath it until it is gone.
  const fs::path left = folder.parent_path() / ("." + folder.filename().string() + ".left");
  fs::remove_all(left, ignored);
  fs::copy(folder, left, fs::copy_options::recursive, ignored);
  umount2(folder.c_str(), MNT_DETACH);
  // Whatever the plain folder held before the mount is removed, so that it ends up with the disk's
  // files alone.
  for (const auto& entry : fs::directory_iterator(folder, ignored)) fs::remove_all(entry.path(), ignored);
  fs::copy(left, folder, fs::copy_options::recursive, ignored);
  fs::remove_all(left, ignored);
}

// The image file behind the loop disk at `folder`.
fs::path imageOf(const fs::path& folder) { return folder.parent_path() / ("." + folder.filename().string() + ".img"); }

int notSetUp(const std::string& what) {
  std::fprintf(stderr, "cannot set up the child's disks: %s: %s\n", what.c_str(), std::strerror(errno));
  return kChildNotSetUp;
}

bool madeFileSystem(const fs::path& image, const char* type) {
  const pid_t child = fork();
  if (child < 0) return false;
  if (child == 0) {
    const int quiet = ::open("/dev/null", O_WRONLY);
    // Standard output alone is silenced; the tool's complaints still reach standard error.
    if (quiet >= 0) dup2(quiet, 1);
    // Root's usual path may be missing from the test's environment.
    for (const char* tool : {"mke2fs", "/usr/sbin/mke2fs", "/sbin/mke2fs"}) {
      const char* argv[] = {tool, "-q", "-F", "-t", type, image.c_str(), nullptr};
      // execvp returns only when it fails, so the loop goes on to the next path; 127 is left when
      // none could be started.
      execvp(tool, const_cast<char* const*>(argv));
    }
    _exit(127);
  }
  const bool made = waitForChild(child) == 0;
  // A failure here is an exit code of the tool, so errno is cleared lest notSetUp print an
  // unrelated error.
  errno = 0;
  return made;
}

// An open free loop device over `image`, set to go away when it is last
// closed or unmounted (keep it open until it is mounted); -1 when there is none.
int attachLoop(const fs::path& image, std::string& device, bool autoclear = true) {
  const int control = ::open("/dev/loop-control", O_RDWR | O_CLOEXEC);
  const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
  int attached = -1;
  // Another process may take the free device first.
  for (int attempt = 0; control >= 0 && backing >= 0 && attached < 0 && attempt < 20; ++attempt) {
    // This names a free device without reserving it. If another process binds it first,
    // LOOP_CONFIGURE fails with EBUSY and the next round asks again, for at most 20 rounds.
    const int number = ioctl(control, LOOP_CTL_GET_FREE);
    if (number < 0) break;
    device = "/dev/loop" + std::to_string(number);
    const int loop = ::open(device.c_str(), O_RDWR | O_CLOEXEC);
    if (loop < 0) break;
    loop_config config{};
    config.fd = static_cast<uint32_t>(backing);
    // Without autoclear the device stays bound after it is unmounted and closed, which DriveSlot
    // needs to use the same one again.
    config.info.lo_flags = autoclear ? LO_FLAGS_AUTOCLEAR : 0;
    if (ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
      attached = loop;
      break;
    }
    // Taken before the close, which may change errno.
    const bool taken = errno == EBUSY;
    ::close(loop);
    if (!taken) break;
  }
  // Kept across the closes so that the caller's message gives the real cause.
  const int saved = errno;
  if (backing >= 0) ::close(backing);
  if (control >= 0) ::close(control);
  errno = saved;
  return attached;
}

// Mounts `image` on `folder` through a new loop device that goes away once
// it is unmounted; false when it cannot.
bool mountImage(const fs::path& image, const fs::path& folder, const char* type) {
  std::string device;
  const int loop = attachLoop(image, device);
  if (loop < 0) return false;
  const bool mounted = mount(device.c_str(), folder.c_str(), type, MS_NOSUID | MS_NODEV, nullptr) == 0;
  ::close(loop);
  return mounted;
}

// Unmounts what is mounted on `folder`, waiting a little for a busy one.
void unmount(const fs::path& folder) {
  for (int attempt = 0; attempt < 50; ++attempt) {
    // EINVAL says that nothing is mounted there, so the work is done.
    if (umount2(folder.c_str(), 0) == 0 || errno == EINVAL) return;
    usleep(20000);
  }
  // After 50 tries 20 ms apart, about a second, the mount is detached from the folder even though
  // something still uses it.
  umount2(folder.c_str(), MNT_DETACH);
}

// The root side of inOneDrive: the disk in the drive and the loop devices
// behind it.
class DriveSlot {
 public:
  DriveSlot(fs::path drive, std::vector<fs::path> images, const char* type, LoopDevices devices)
      : drive_(std::move(drive)), images_(std::move(images)), type_(type), devices_(devices) {}
  // Unmounted first, since a mounted device is in use. A device kept for LoopDevices::Same has no
  // autoclear and must be unbound explicitly; closing it would leave the image attached.
  ~DriveSlot() {
    eject();
    if (loop_ >= 0 && devices_ == LoopDevices::Same) ioctl(loop_, LOOP_CLR_FD, 0);
    if (loop_ >= 0) ::close(loop_);
  }

  // Ejecting an empty drive succeeds too.
  bool eject() {
    if (mounted_) unmount(drive_);
    mounted_ = false;
    return true;
  }

  bool insert(size_t disk, bool readOnly) {
    // A disk number out of range leaves the present disk in place. Past this check the drive is
    // already empty, so a later failure leaves it without a disk.
    if (disk >= images_.size() || !eject()) return false;
    std::string device;
    // With LoopDevices::Same the first insert attaches a device, and later ones put another image
    // behind it.
    if (devices_ == LoopDevices::Same && loop_ >= 0) {
      if (!rebind(images_[disk])) return false;
      device = device_;
    } else {
      // The device before stays bound until this one is mounted, so that
      // this disk comes through another.
      const int loop = attachLoop(images_[disk], device, devices_ == LoopDevices::NewAtEachInsert);
      if (loop < 0) return false;
      // The previous disk is unmounted by now, so closing its autoclear device lets it go.
      if (loop_ >= 0) ::close(loop_);
      loop_ = loop;
      device_ = device;
    }
    mounted_ =
        mount(device.c_str(), drive_.c_str(), type_, MS_NOSUID | MS_NODEV | (readOnly ? MS_RDONLY : 0), nullptr) == 0;
    return mounted_;
  }

 private:
  // The same device over another image. The kernel lets the old one go
  // only once the device is closed, and may take a moment.
  bool rebind(const fs::path& image) {
    ioctl(loop_, LOOP_CLR_FD, 0);
    ::close(loop_);
    loop_ = -1;
    const int backing = ::open(image.c_str(), O_RDWR | O_CLOEXEC);
    if (backing < 0) return false;
    loop_config config{};
    config.fd = static_cast<uint32_t>(backing);
    // At most 100 tries 20 ms apart, about two seconds; an error other than EBUSY ends them early.
    // On failure loop_ stays -1, so the next insert attaches a new device.
    for (int attempt = 0; loop_ < 0 && attempt < 100; ++attempt) {
      const int loop = ::open(device_.c_str(), O_RDWR | O_CLOEXEC);
      if (loop >= 0 && ioctl(loop, LOOP_CONFIGURE, &config) == 0) {
        loop_ = loop;
        break;
      }
      const bool busy = errno == EBUSY;
      if (loop >= 0) ::close(loop);
      if (!busy) break;
      usleep(20000);
    }
    ::close(backing);
    return loop_ >= 0;
  }

  fs::path drive_;
  std::vector<fs::path> images_;
  // The pointer is kept, not the text, so the string must outlive the slot.
  const char* type_;
  LoopDevices devices_;
  int loop_ = -1;
  // The path outlives the descriptor: rebind closes the device and opens it again by this name.
  std::string device_;
  bool mounted_ = false;
};

// What the disk at `folder` holds, copied into `copy`.
void copyDisk(const fs::path& folder, const fs::path& copy) {
  std::error_code ignored;
  // Emptied first, so that a file deleted on the disk does not survive in the copy from an earlier
  // time.
  fs::remove_all(copy, ignored);
  fs::create_directories(copy, ignored);
  for (const auto& entry : fs::directory_iterator(folder, ignored))
    if (entry.path().filename() != "lost+found")
      fs::copy(entry.path(), copy / entry.path().filename(), fs::copy_options::recursive, ignored);
}

}  // namespace

// Waits without limit for the root side's answer: 1 for done, 0 for refused. A root side that has
// gone ends the stream, which also gives false.
bool OneDrive::ask(char request) {
  char done = 0;
  return sendWord(socket_, request) && receiveWord(socket_, -1, &done) && done == 1;
}

// Disks 0 to 62 are accepted. Disk 2 is sent as 3, or as 67 when read-only; the highest request,
// 64 + 62 + 1 = 127, still fits a signed char.
bool OneDrive::insert(int disk) { return disk >= 0 && disk < kReadOnlyInsert - 1 && ask(static_cast<char>(disk + 1)); }

bool OneDrive::insertReadOnly(int disk) {
  return disk >= 0 && disk < kReadOnlyInsert - 1 && ask(static_cast<char>(kReadOnlyInsert + disk + 1));
}

bool OneDrive::eject() { return ask(0); }

// Makes one image per disk, then forks: the child runs the body, and this side stays root and
// serves its insert and eject requests until the child's socket closes. Afterwards each disk's
// contents are copied to its own folder and the images are removed. The result is the body's, or
// kChildNotSetUp when the set-up fails.
int inOneDrive(const fs::path& drive, const std::vector<fs::path>& disks, std::uint64_t bytes, const char* type,
               LoopDevices devices, const std::function<int(OneDrive&)>& body, RunAs as) {
  return runInChild([&] {
    if (geteuid() != 0) return notSetUp("loop devices need root");
    if (!ownMountNamespace()) return notSetUp("a mount namespace of its own");
    std::error_code ignored;
    fs::create_directories(drive, ignored);
    // The drive's folder without a disk is a plain folder this user may write.
    if (chown(drive.c_str(), kNobody, kNobody) != 0) return notSetUp("giving " + drive.string() + " to nobody");
    std::vector<fs::path> images;
    for (const auto& disk : disks) {
      const fs::path image = imageOf(disk);
      images.push_back(image);
      std::ofstream(image, std::ios::binary | std::ios::trunc).close();
      // Gives the image its full size as a sparse file, which takes up room on the real disk only
      // as it is written.
      if (truncate(image.c_str(), static_cast<off_t>(bytes)) != 0) return notSetUp("an image of " + image.string());
      if (!madeFileSystem(image, type)) return notSetUp(std::string("mke2fs -t ") + type + " " + image.string());
      if (!mountImage(image, drive, type)) return notSetUp("mounting " + image.string() + " on " + drive.string());
      // The owner is stored in the image's own root folder, so it holds again at each later
      // insert.
      const bool given = chown(drive.c_str(), kNobody, kNobody) == 0;
      unmount(drive);
      if (!given) return notSetUp("giving the disk of " + image.string() + " to nobody");
    }
    int sockets[2];
    // Close-on-exec matters here: a program started by the body would otherwise hold the socket
    // open, and the serving loop would go on waiting after the body ended.
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0) return notSetUp("a socket pair");
    int result = kChildNotSetUp;
    {
      // The slot lives in this inner block so that its last disk is unmounted and its device
      // released before the images are mounted again below.
      DriveSlot slot(drive, images, type, devices);
      const pid_t child = fork();
      if (child == 0) {
        ::close(sockets[0]);
        OneDrive oneDrive(sockets[1]);
        // _exit runs no destructors, so the child's copy of the slot does not unmount the disk the
        // root side is managing.
        _exit(as == RunAs::Caller || becomeNobody() ? body(oneDrive) : kChildNotSetUp);
      }
      ::close(sockets[1]);
      char request = 0;
      while (child > 0 && receiveWord(sockets[0], -1, &request)) {
        const bool readOnly = request > kReadOnlyInsert;
        // Undoes the coding of OneDrive: request 67 is above 64, so it is read-only and means disk
        // 67 - 1 - 64 = 2.
        const bool done =
            request == 0 ? slot.eject()
                         : slot.insert(static_cast<size_t>(request - 1 - (readOnly ? kReadOnlyInsert : 0)), readOnly);
        if (!sendWord(sockets[0], done ? 1 : 0)) break;
      }
      ::close(sockets[0]);
      if (child > 0) result = waitForChild(child);
    }
    for (size_t k = 0; k < disks.size(); ++k) {
      // A disk that no longer mounts is skipped: its folder stays as it was and the result does
      // not change.
      if (mountImage(images[k], drive, type)) {
        copyDisk(drive, disks[k]);
        unmount(drive);
      }
      fs::remove(images[k], ignored);
    }
    return result;
  });
}

// A fork that fails and a body ended by a signal both give -1. The exit status carries only the
// low 8 bits of the body's result, so 256 would come back as 0.
int runInChild(const std::function<int()>& body) {
  const pid_t child = fork();
  if (child < 0) return -1;
  // _exit leaves out the exit handlers and the flushing of stdio buffers inherited from the test,
  // which would otherwise be written twice.
  if (child == 0) _exit(body());
  return waitForChild(child);
}

int inOwnMountNamespace(const std::function<int()>& body) {
  return runInChild([&] { return ownMountNamespace() ? body() : kChildNotSetUp; });
}

// Works without root as well, since tmpfs may be mounted inside a user namespace. The files are
// carried over once the body returns; a body that ends the process itself leaves nothing in the
// folders.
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

// Unlike onSmallDisks this needs real root, for the loop devices. The disks are mounted for the
// whole run, and asRoot, when given, sees them before the body does.
int onLoopDisks(const std::vector<fs::path>& folders, std::uint64_t bytes, const char* type,
                const std::function<int()>& body, const std::function<void()>& asRoot) {
  return runInChild([&] {
    if (geteuid() != 0) return notSetUp("loop devices need root");
    if (!ownMountNamespace()) return notSetUp("a mount namespace of its own");
    std::vector<fs::path> images;
    for (const auto& folder : folders) {
      std::error_code ignored;
      fs::create_directories(folder, ignored);
      const fs::path image = imageOf(folder);
      images.push_back(image);
      std::ofstream(image, std::ios::binary | std::ios::trunc).close();
      if (truncate(image.c_str(), static_cast<off_t>(bytes)) != 0) return notSetUp("an image of " + image.string());
      if (!madeFileSystem(image, type)) return notSetUp(std::string("mke2fs -t ") + type + " " + image.string());
      std::string device;
      const int loop = attachLoop(image, device);
      if (loop < 0) return notSetUp("a loop device over " + image.string());
      const bool mounted = mount(device.c_str(), folder.c_str(), type, MS_NOSUID | MS_NODEV, nullptr) == 0;
      ::close(loop);
      if (!mounted) return notSetUp("mounting " + device + " on " + folder.string());
      if (chown(folder.c_str(), kNobody, kNobody) != 0) return notSetUp("giving " + folder.string() + " to nobody");
    }
    if (asRoot) asRoot();
    // A further child gives up root for the body, because this process still needs it to unmount
    // and copy the disks.
    const int result = runInChild([&] { return becomeNobody() ? body() : kChildNotSetUp; });
    for (const auto& folder : folders) leaveBehind(folder);
    std::error_code ignored;
    for (const auto& image : images) fs::remove(image, ignored);
    return result;
  });
}

bool imageAsItLies(const fs::path& disk, const fs::path& image) {
  // Read through the image file, as the loop device's writes reached it.
  std::ifstream from(imageOf(disk), std::ios::binary);
  std::ofstream to(image, std::ios::binary | std::ios::trunc);
  to << from.rdbuf();
  to.close();
  // Inserting a buffer that yields no bytes fails the output stream, so an empty image gives
  // false, as a missing one does.
  return from.good() && to.good();
}

int filesOfImage(const fs::path& image, const char* type, const fs::path& into) {
  return runInChild([&] {
    if (geteuid() != 0) return notSetUp("loop devices need root");
    if (!ownMountNamespace()) return notSetUp("a mount namespace of its own");
    // For /t/x.img the mount point is /t/.x.img.mounted; it is removed once the files are copied.
    const fs::path folder = image.parent_path() / ("." + image.filename().string() + ".mounted");
    std::error_code ignored;
    fs::create_directories(folder, ignored);
    if (!mountImage(image, folder, type)) return notSetUp("mounting " + image.string());
    copyDisk(folder, into);
    unmount(folder);
    fs::remove(folder, ignored);
    return 0;
  });
}

int asOrdinaryUser(const std::function<int()>& body) {
  return runInChild([&] {
    // A caller who is not root already is an ordinary user and keeps its own id.
    if (geteuid() == 0 && !becomeNobody()) return kChildNotSetUp;
    return body();
  });
}

ProgramEnd runBounded(const std::vector<std::string>& words, const fs::path& output, std::chrono::milliseconds bound,
                      RunAs as, const fs::path& input) {
  std::vector<std::string> copies = words;
  std::vector<char*> argv;
  // The pointers lead into the copies, which must stay unchanged until execv. Building the list
  // before the fork spares the child the allocations.
  for (std::string& word : copies) argv.push_back(word.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return {};
  if (child == 0) {
    // Both files are opened with the caller's rights, before the switch to nobody, who might not
    // be allowed to.
    const int in = ::open(input.c_str(), O_RDONLY);
    const int out = ::open(output.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0 || dup2(in, STDIN_FILENO) < 0 || dup2(out, STDOUT_FILENO) < 0 || dup2(out, STDERR_FILENO) < 0)
      _exit(kChildNotSetUp);
    if (as == RunAs::OrdinaryUser && geteuid() == 0 && !becomeNobody()) _exit(kChildNotSetUp);
    // No controlling terminal, as a job of cron has none.
    if (setsid() < 0) _exit(kChildNotSetUp);
    // The first word is used as a path as it stands; PATH is not searched.
    execv(argv[0], argv.data());
    _exit(kChildNotSetUp);
  }
  // The process's descriptor becomes readable when it ends.
  const int handle = int(syscall(SYS_pidfd_open, child, 0));
  pollfd ending{handle, POLLIN, 0};
  int ready = -1;
  if (handle >= 0) {
    do ready = poll(&ending, 1, int(bound.count()));
    while (ready < 0 && errno == EINTR);
    close(handle);
  }
  ProgramEnd end;
  end.hung = ready == 0;
  // Killed after a time-out and also when the wait itself failed, so that the waitpid below cannot
  // block on a running child.
  if (ready <= 0) kill(child, SIGKILL);
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  if (ready < 0) return end;
  end.exited = WIFEXITED(status);
  // An exit with 3 gives exited true and status 3; a child killed at the bound gives exited false
  // and status 9, the number of SIGKILL.
  end.status = end.exited ? WEXITSTATUS(status) : WTERMSIG(status);
  return end;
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
  // With this copy closed the child holds the only other end, so its death ends the stream and
  // await returns false without waiting for the time-out.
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
  // Closed before the wait: a child blocked in Link::await goes on only when the stream ends, and
  // waiting first would leave both sides stuck.
  if (socket_ >= 0) close(socket_);
  socket_ = -1;
  if (child_ > 0) result_ = waitForChild(child_);
  // Marks the child as reaped, so that a second call, such as the destructor's, returns the stored
  // result.
  child_ = -1;
  return result_;
}

}  // namespace testsupport
