#pragma once
// Test bodies that need the system to look otherwise than it does to the
// test: run in a forked child on small file systems of their own, or
// without the privileges of root. The body runs plain code (no windows, no
// test assertions, which a child cannot report) and returns a small number;
// the test asserts on that number and on the files the child left.
#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace testsupport {

// A child that could not be set up as asked; bodies return less.
inline constexpr int kChildNotSetUp = 125;

// Runs `body` in a forked child; its result, or -1 when the child did not end normally.
int runInChild(const std::function<int()>& body);

// Runs `body` in a child where each folder is a file system of `bytes`
// bytes of its own (a tmpfs in the child's own mount namespace, so nothing
// outside the child sees it; a user namespace makes it work without root).
// Whatever the body leaves on a small disk is in its folder afterwards.
int onSmallDisks(const std::vector<std::filesystem::path>& folders, std::uint64_t bytes,
                 const std::function<int()>& body);

// Runs `body` in a child with a mount namespace of its own (inside a user
// namespace where the child is root, without root): what it mounts there
// (a folder bound over /media or /etc/fstab) reaches nothing outside it.
int inOwnMountNamespace(const std::function<int()>& body);

// Runs `body` in a child as user nobody where each folder is a real disk:
// a file system of `type` ("ext2", "ext4") made by mke2fs on an image of
// `bytes` bytes beside the folder, mounted on it through a loop device in
// the child's own mount namespace, its root owned by nobody. It needs root,
// mke2fs and loop devices; a child that lacks one says which on standard
// error and returns kChildNotSetUp. As with onSmallDisks, what the body
// leaves on a disk is in its folder afterwards. `asRoot`, when given, runs
// before the body as root on the mounted disks: what another user left there.
int onLoopDisks(const std::vector<std::filesystem::path>& folders, std::uint64_t bytes, const char* type,
                const std::function<int()>& body, const std::function<void()>& asRoot = {});

// The disk at `disk` (a folder of onLoopDisks, or a disk of inOneDrive, the
// one in the drive) copied byte for byte into the file `image` as it lies on
// its device this moment, neither unmounted nor synced: what a stick pulled
// out now, or a disk after a power cut now, holds. What the system still
// keeps in memory alone is not in it. False when its image cannot be read.
bool imageAsItLies(const std::filesystem::path& disk, const std::filesystem::path& image);

// The files of the disk image `image`, a file system of `type`, copied into
// the folder `into`, as the disk shows them mounted again after a pull or a
// power cut (its journal replayed). It needs root and loop devices, and
// returns 0, or kChildNotSetUp saying why as onLoopDisks does.
int filesOfImage(const std::filesystem::path& image, const char* type, const std::filesystem::path& into);

// Who runs a body or a program: the caller (root, when the test runs as
// root), or an ordinary user (nobody, when the test runs as root).
enum class RunAs { Caller, OrdinaryUser };

// How the disks of one drive reach it: every disk through the same loop
// device (one device number for every disk, as a floppy drive gives), or
// each insert through another device than the one before (the number a disk
// had may come back with another disk).
enum class LoopDevices { Same, NewAtEachInsert };

// The drive of inOneDrive, as the body sees it: root swaps its disk on request.
class OneDrive {
 public:
  // Disk `disk` (from 0) mounted on the drive's folder, once whatever was
  // there is unmounted; false when that could not be done.
  bool insert(int disk);
  // The same, mounted read-only (a stick with its lock switch on).
  bool insertReadOnly(int disk);
  // Nothing mounted on the drive's folder: a plain folder of the system disk.
  bool eject();

 private:
  friend int inOneDrive(const std::filesystem::path&, const std::vector<std::filesystem::path>&, std::uint64_t,
                        const char*, LoopDevices, const std::function<int(OneDrive&)>&, RunAs);
  explicit OneDrive(int socket) : socket_(socket) {}
  bool ask(char request);
  int socket_;
};

// Runs `body` in a child as user nobody (as root with RunAs::Caller, as a
// job of root's cron runs) with `drive` as a removable drive whose disks are
// swapped in it by unmount and mount, as a person swaps sticks in one port:
// disk k a file system of `type` made by mke2fs on an image of `bytes` bytes
// beside `disks[k]`, all made alike, the root of each owned by nobody.
// Nothing is mounted on `drive` at the start. Afterwards `disks[k]` holds a
// copy of what disk k holds. It needs what onLoopDisks needs, and says so in
// the same way.
int inOneDrive(const std::filesystem::path& drive, const std::vector<std::filesystem::path>& disks, std::uint64_t bytes,
               const char* type, LoopDevices devices, const std::function<int(OneDrive&)>& body,
               RunAs as = RunAs::OrdinaryUser);

// Runs `body` in a child as a user other than root (nobody, when the test
// runs as root): permissions hold for it. The files it must reach have to
// be open to that user.
int asOrdinaryUser(const std::function<int()>& body);

// How a program started by runBounded ended.
struct ProgramEnd {
  bool hung = false;    // still running at the bound, and killed then
  bool exited = false;  // ended by itself with exit status `status`; else by the signal `status`
  int status = -1;      // -1: it could not be watched, and was killed at once
};

// Runs the program `words[0]` with the arguments after it as cron starts a
// job: no controlling terminal, standard input from the file `input` (a
// job's "< script"), standard output and error into the file `output`, as
// the caller or as an ordinary user (nobody, when the test runs as root). A
// program still running after `bound` is killed, so that a hang fails the
// test instead of stopping the suite. A child that cannot be set up (or
// exec) ends with kChildNotSetUp.
ProgramEnd runBounded(const std::vector<std::string>& words, const std::filesystem::path& output,
                      std::chrono::milliseconds bound, RunAs as = RunAs::Caller,
                      const std::filesystem::path& input = "/dev/null");

// A body that runs in a forked child beside the test (another program
// holding a file, a lock, a transaction), in step with it: the child tells
// the test when it is ready, by a byte over a socket, and waits until the
// test ends it, so the test holds the child's timing without sleeps.
class SteppedChild {
 public:
  // The child's side of the socket.
  class Link {
   public:
    // Tells the test; false once it has gone.
    bool signal();
    // Waits until the test ends the child (finish()) or has gone.
    void await();

   private:
    friend class SteppedChild;
    explicit Link(int socket) : socket_(socket) {}
    int socket_;
  };

  explicit SteppedChild(const std::function<int(Link&)>& body);
  // Ends the child as finish() does.
  ~SteppedChild();
  SteppedChild(const SteppedChild&) = delete;
  SteppedChild& operator=(const SteppedChild&) = delete;

  // Waits up to `timeoutMs` for the child's word; false when it ended or the time ran out.
  bool await(int timeoutMs = 20000);
  // Closes the socket, which ends the child's await(), and waits for the
  // child to end: its result, or -1 when it did not end normally.
  int finish();

 private:
  pid_t child_ = -1;
  int socket_ = -1;
  int result_ = -1;
};

}  // namespace testsupport
