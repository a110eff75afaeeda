#pragma once
// A loopback TCP port that nobody listens on, for tests of "no service
// there": the port is bound and held, never listened on, so a connection to
// it is refused at once and no other program (another test running at the
// same time included) can start listening on it while this object lives.
#include <cstdint>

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

}  // namespace testsupport
