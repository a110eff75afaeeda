#pragma once
// A loopback TCP port that nobody listens on, for tests of "no service
// there": the port is bound and held, never listened on, so a connection to
// it is refused at once and no other program (another test running at the
// same time included) can start listening on it while this object lives.
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testsupport {

class RefusingPort {
 public:
  RefusingPort();
  ~RefusingPort();
  RefusingPort(const RefusingPort&) = delete;
  RefusingPort& operator=(const RefusingPort&) = delete;

  std::uint16_t port() const { return port_; }

 private:
  int socket_ = -1;
  std::uint16_t port_ = 0;
};

// `count` distinct loopback ports that nobody held a moment ago, for a child
// program to listen on. They are let go before returning, so another program
// could take one first; the system hands its free ports out in turn, which
// makes that unlikely.
std::vector<std::uint16_t> freeLoopbackPorts(std::size_t count);

}  // namespace testsupport
