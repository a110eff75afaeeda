/*
 * Binds sockets to loopback ports without listening on them, to hold one port for an object's life
 * or to pick several distinct ones.
 */
#include "testsupport/RefusingPort.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <list>
#include <stdexcept>
#include <string>

namespace testsupport {

RefusingPort::RefusingPort() {
  socket_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0: the system hands out a port nobody holds.
  if (socket_ < 0 || ::bind(socket_, reinterpret_cast<sockaddr*>(&address), length) != 0 ||
      ::getsockname(socket_, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    // Taken before close, which may overwrite errno.
    const std::string reason = std::strerror(errno);
    if (socket_ >= 0) ::close(socket_);
    throw std::runtime_error("cannot hold a loopback port: " + reason);
  }
  // getsockname has replaced the 0 in `address` with the chosen port, in network byte order.
  port_ = ntohs(address.sin_port);
}

RefusingPort::~RefusingPort() { ::close(socket_); }

std::vector<std::uint16_t> freeLoopbackPorts(std::size_t count) {
  // All held at once, so that they differ.
  std::list<RefusingPort> held(count);
  // A list builds its elements in place, which a class that can't be copied or moved needs;
  // returning closes their sockets.
  std::vector<std::uint16_t> ports;
  for (const auto& port : held) ports.push_back(port.port());
  return ports;
}

}  // namespace testsupport
