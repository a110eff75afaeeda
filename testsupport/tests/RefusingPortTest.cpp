/*
 * Tries real connect and bind calls on the ports through errorOf, which gives 0 or the errno of
 * the failed call.
 */
#include "testsupport/RefusingPort.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>

namespace {

sockaddr_in loopback(std::uint16_t port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  address.sin_port = htons(port);
  return address;
}

// Whether a fresh socket can do `call` on the port, and the error if not.
template <class Call>
int errorOf(std::uint16_t port, Call call) {
  const int s = ::socket(AF_INET, SOCK_STREAM, 0);
  const int one = 1;
  ::setsockopt(s, SOL_SOCKET, SO_REUSEADDR, &one, sizeof one);  // as servers set it
  sockaddr_in address = loopback(port);
  // errno is read here, before close can change it.
  const int error = call(s, reinterpret_cast<sockaddr*>(&address)) == 0 ? 0 : errno;
  ::close(s);
  return error;
}

TEST(RefusingPort, ConnectionsAreRefusedAndNobodyElseCanListen) {
  testsupport::RefusingPort held;
  ASSERT_NE(held.port(), 0);
  const auto connect = [](int s, sockaddr* a) { return ::connect(s, a, sizeof(sockaddr_in)); };
  const auto bind = [](int s, sockaddr* a) { return ::bind(s, a, sizeof(sockaddr_in)); };
  EXPECT_EQ(errorOf(held.port(), connect), ECONNREFUSED);
  // SO_REUSEADDR on the new socket alone doesn't help: on Linux the holder would have to set it
  // too.
  EXPECT_EQ(errorOf(held.port(), bind), EADDRINUSE);
  // Two held ports are two ports.
  testsupport::RefusingPort other;
  EXPECT_NE(other.port(), held.port());
}

TEST(FreeLoopbackPorts, DistinctAndFreeToListenOn) {
  const auto ports = testsupport::freeLoopbackPorts(3);
  // An ASSERT, because the indexing below needs three elements.
  ASSERT_EQ(ports.size(), 3u);
  EXPECT_NE(ports[0], ports[1]);
  EXPECT_NE(ports[0], ports[2]);
  EXPECT_NE(ports[1], ports[2]);
  const auto bind = [](int s, sockaddr* a) { return ::bind(s, a, sizeof(sockaddr_in)); };
  // Binding works because the ports were let go before the function returned; errorOf closes its
  // own socket after each try.
  for (const auto port : ports) EXPECT_EQ(errorOf(port, bind), 0) << port;
}

}  // namespace
