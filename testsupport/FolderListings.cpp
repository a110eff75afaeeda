#include "testsupport/FolderListings.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace testsupport {

FolderListings::FolderListings(const std::filesystem::path& folder) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {
  if (fd_ >= 0) watch_ = inotify_add_watch(fd_, folder.c_str(), IN_OPEN | IN_ACCESS | IN_ONLYDIR);
}

FolderListings::~FolderListings() {
  if (fd_ >= 0) ::close(fd_);
}

int FolderListings::taken() {
  int listed = 0;
  alignas(inotify_event) char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(fd_, buffer, sizeof buffer);
    if (got <= 0) return listed;  // EAGAIN: every queued event is read
    for (ssize_t at = 0; at < got;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      // An event with a name is a file's in the folder. The kernel merges
      // the reads of one opening (and of two in a row), so an opening
      // followed by a read is one listing.
      if (event->len != 0) continue;
      if (event->mask & IN_OPEN) opened_ = true;
      if ((event->mask & IN_ACCESS) && opened_) {
        ++listed;
        opened_ = false;
      }
    }
  }
}

}  // namespace testsupport
