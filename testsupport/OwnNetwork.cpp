/*
 * Moves the calling thread into a new network namespace, shortens the TCP time-outs there and
 * brings up its loopback. The descriptor of the former namespace is the way back: the object holds
 * it and returns the thread on destruction. Namespaces belong to threads, so the object has to be
 * destroyed on the thread that entered.
 */
#include "testsupport/OwnNetwork.h"

#include <fcntl.h>
#include <net/if.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace testsupport {

namespace {

bool writeSetting(const char* path, const char* value) {
  std::ofstream file(path);
  file << value;
  // The flush makes the write happen now, so that a value the kernel refuses is noticed.
  return static_cast<bool>(file.flush());
}

}  // namespace

std::unique_ptr<OwnNetwork> OwnNetwork::enter(std::string& whyNot) {
  const int previous = ::open("/proc/thread-self/ns/net", O_RDONLY | O_CLOEXEC);
  if (previous < 0) {
    whyNot = std::string("the thread's network: ") + std::strerror(errno);
    return nullptr;
  }
  if (::unshare(CLONE_NEWNET) != 0) {
    whyNot = std::string("a network of its own (root): ") + std::strerror(errno);
    ::close(previous);
    return nullptr;
  }
  // From here the object owns `previous`, so the early returns below also take the thread back.
  std::unique_ptr<OwnNetwork> network(new OwnNetwork(previous));
  // A peer that stopped answering is given up after a few seconds instead
  // of hours, whether the link is idle (keep-alive) or has bytes on their
  // way (retransmission); these settings are the new network's own.
  if (!writeSetting("/proc/sys/net/ipv4/tcp_keepalive_time", "1") ||
      !writeSetting("/proc/sys/net/ipv4/tcp_keepalive_intvl", "1") ||
      !writeSetting("/proc/sys/net/ipv4/tcp_keepalive_probes", "1") ||
      !writeSetting("/proc/sys/net/ipv4/tcp_retries2", "3")) {
    whyNot = "the time-out settings of the new network";
    return nullptr;
  }
  if (!network->setLoopbackUp(true)) {
    whyNot = std::string("the new network's loopback: ") + std::strerror(errno);
    return nullptr;
  }
  return network;
}

OwnNetwork::~OwnNetwork() {
  if (previous_ < 0) return;
  ::setns(previous_, CLONE_NEWNET);
  ::close(previous_);
}

bool OwnNetwork::setLoopbackUp(bool up) {
  // The socket belongs to the network its thread is in, and so decides whose loopback is changed;
  // call this from a thread inside the new network.
  const int control = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
  if (control < 0) return false;
  ifreq request{};
  std::strncpy(request.ifr_name, "lo", IFNAMSIZ - 1);
  // Reads the present flags first, because setting them replaces the whole set and just IFF_UP
  // should change.
  bool done = ::ioctl(control, SIOCGIFFLAGS, &request) == 0;
  if (done) {
    if (up)
      request.ifr_flags = static_cast<short>(request.ifr_flags | IFF_UP);
    else
      request.ifr_flags = static_cast<short>(request.ifr_flags & ~IFF_UP);
    done = ::ioctl(control, SIOCSIFFLAGS, &request) == 0;
  }
  ::close(control);
  return done;
}

}  // namespace testsupport
