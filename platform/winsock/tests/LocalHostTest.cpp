/*
 * Checks the table parser on fixed text and then isListening against real sockets of this process.
 * The fixed tables cover rows that a live system cannot be relied on to show, and the live tests
 * confirm that the system's own tables read the same way. Ports for real listeners are chosen by
 * the system, so no fixed port has to be free.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/forms/Wait.h"
#include "platform/winsock/LocalHost.h"

using namespace platform::winsock;

TEST(LocalHost, ListenersInTheSystemTable) {
  // Port 8001 is 1F41; state 0A listens, 01 is an established connection.
  const std::string table =
      "  sl  local_address rem_address   st tx_queue rx_queue tr tm->when retrnsmt   uid\n"
      "   0: 00000000:1F41 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0\n"
      "   1: 0100007F:9C40 00000000:0000 0A 00000000:00000000 00:00000000 00000000     0\n"
      "   2: 0100007F:1F42 0100007F:C350 01 00000000:00000000 00:00000000 00000000     0\n";
  const std::string table6 =
      "  sl  local_address                         remote_address                        st\n"
      "   0: 00000000000000000000000001000000:1F43 00000000000000000000000000000000:0000 0A\n";
  struct Case {
    const std::string* table;
    int port;
    bool listening;
  };
  // 9C40 is 40000. Port 8002 has a row (1F42) but in state 01, and 8003 (1F43) is only in the IPv6
  // table. 8001 + 65536 would match 8001 if the port were cut to 16 bits.
  const Case cases[] = {
      {&table, 8001, true},  {&table, 40000, true}, {&table, 8002, false},         {&table, 8003, false},
      {&table6, 8003, true}, {&table, 0, false},    {&table, 8001 + 65536, false},
  };
  for (const auto& c : cases) EXPECT_EQ(tableHasListener(*c.table, c.port), c.listening) << c.port;
}

TEST(LocalHost, RealListenersIPv4AndIPv6) {
  QTcpServer any, six;
  ASSERT_TRUE(any.listen(QHostAddress::Any, 0));
  EXPECT_TRUE(isListening(any.serverPort()));
  // Conditional, because a machine may have no IPv6 loopback to listen on.
  if (six.listen(QHostAddress::LocalHostIPv6, 0)) {
    EXPECT_TRUE(isListening(six.serverPort()));
  }

  QTcpSocket client;
  client.connectToHost(QHostAddress::LocalHost, any.serverPort());
  ASSERT_TRUE(client.waitForConnected(3000));
  EXPECT_FALSE(isListening(client.localPort())) << "an outgoing connection does not listen";
  // Read before close(), since serverPort() returns 0 once the server no longer listens.
  const auto port = any.serverPort();
  any.close();
  EXPECT_FALSE(isListening(port));
}

TEST(LocalHost, NameAndAddresses) {
  EXPECT_FALSE(computerName().empty());
  const auto addresses = localAddresses();
  EXPECT_NE(std::find(addresses.begin(), addresses.end(), "127.0.0.1"), addresses.end());
}
