/*
 * Reads files whole and replaces them through a temp file that is written, synced and renamed over
 * the target. The sync helpers report failure through errno, which replaceFile() turns into its
 * message, so errno has to survive their own cleanup calls.
 */
#include "platform/winpath/WholeFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <sstream>

namespace fs = std::filesystem;

namespace platform::winpath {

bool readWholeFile(const fs::path& file, std::string& bytes, std::string& error) {
  std::ifstream in(file, std::ios::binary);
  std::ostringstream text;
  // An empty file sets the fail bit on text, not on in, so it still counts as read.
  if (in) text << in.rdbuf();
  if (!in || in.bad()) {
    error = "cannot read " + file.string() + ": " + std::strerror(errno);
    return false;
  }
  bytes = text.str();
  return true;
}

bool replaceFile(const fs::path& file, std::string_view bytes, std::string& error) {
  std::error_code ec;
  fs::path target = file;
  // A rename onto the link would replace the link itself, so its target is used. A relative target
  // counts from the link's folder.
  if (fs::is_symlink(file, ec)) {
    target = fs::read_symlink(file, ec);
    if (target.is_relative()) target = file.parent_path() / target;
  }
  const auto fail = [&](const char* what, int number) {
    error = std::string(what) + " " + target.string() + ": " + std::strerror(number);
    return false;
  };
  struct stat existing {};
  // mkstemp() creates the file for its owner alone, so the old permission bits are applied
  // afterwards.
  const mode_t mode = ::stat(target.c_str(), &existing) == 0 ? existing.st_mode & 07777 : 0644;

  // Beside the target, because a rename cannot cross file systems.
  std::string temp = target.string() + ".XXXXXX";
  const int fd = ::mkstemp(temp.data());
  if (fd < 0) return fail("cannot write beside", errno);
  ::fchmod(fd, mode);
  int problem = 0;
  // A short write goes on from where it stopped and an interrupted one is repeated; a write of 0
  // bytes becomes EIO, so the loop cannot spin.
  for (size_t written = 0; written < bytes.size() && !problem;) {
    const ssize_t n = ::write(fd, bytes.data() + written, bytes.size() - written);
    if (n > 0)
      written += static_cast<size_t>(n);
    else if (n == 0)
      problem = EIO;
    else if (errno != EINTR)
      problem = errno;
  }
  // The bytes must be on the device before the rename gives them the final name.
  if (!problem && ::fsync(fd) != 0) problem = errno;
  if (::close(fd) != 0 && !problem) problem = errno;
  if (!problem && !renameSynced(temp, target)) problem = errno;
  if (problem) {
    ::unlink(temp.c_str());
    return fail("cannot write", problem);
  }
  return true;
}

namespace {

// fsync of what `path` names, opened with `flags`.
bool syncPath(const fs::path& path, int flags) {
  const int fd = ::open(path.c_str(), flags | O_CLOEXEC);
  if (fd < 0) return false;
  const bool synced = ::fsync(fd) == 0 || errno == EINVAL;
  // close() may change errno, and callers need the one from fsync().
  const int saved = errno;
  ::close(fd);
  errno = saved;
  return synced;
}

fs::path folderOf(const fs::path& file) { return file.has_parent_path() ? file.parent_path() : fs::path("."); }

}  // namespace

bool syncFolder(const fs::path& folder) { return syncPath(folder, O_RDONLY | O_DIRECTORY); }

bool syncFileAndFolder(const fs::path& file) { return syncPath(file, O_RDONLY) && syncFolder(folderOf(file)); }

bool renameSynced(const fs::path& from, const fs::path& to) {
  if (std::rename(from.c_str(), to.c_str()) != 0) return false;
  std::error_code ignored;
  // If the comparison fails it gives false, and both folders are synced.
  const bool sameFolder = fs::equivalent(folderOf(from), folderOf(to), ignored);
  return syncFolder(folderOf(to)) && (sameFolder || syncFolder(folderOf(from)));
}

}  // namespace platform::winpath
