#pragma once
// A network of the calling thread's own, with a loopback of its own, for a
// link that a firewall drops: once the loopback is pulled down no packet of
// the links on it arrives any more, and the system ends them with a socket
// error (timed out) within a few seconds, as it ends a connection whose
// peer stopped answering (an idle one through the keep-alive the client
// sets). Sockets this thread opens while it is in the network (a server's,
// a client's) live in it; other threads stay where they were, and the
// thread goes back to the network it had when the object ends. It needs
// root (CAP_SYS_ADMIN); without it `enter` says why.
#include <memory>
#include <string>

namespace testsupport {

class OwnNetwork {
 public:
  static std::unique_ptr<OwnNetwork> enter(std::string& whyNot);
  OwnNetwork(const OwnNetwork&) = delete;
  OwnNetwork& operator=(const OwnNetwork&) = delete;
  ~OwnNetwork();

  // Pulls the loopback down (every packet dropped) or brings it up again.
  bool setLoopbackUp(bool up);

 private:
  explicit OwnNetwork(int previous) : previous_(previous) {}
  int previous_ = -1;  // the network the thread came from
};

}  // namespace testsupport
