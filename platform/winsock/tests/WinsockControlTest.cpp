/*
 * Runs the control against a real QTcpServer on the loopback interface, within one thread. Both
 * ends need the message loop to make progress, so each wait goes through pumpUntil, which
 * processes messages until a condition holds or time runs out. The fixture's handlers count events
 * in its fields; tests that need other behaviour call setEvents again, which replaces all four
 * handlers, so an empty one there means that the event goes unrecorded.
 */
#include <gtest/gtest.h>

#include <QElapsedTimer>
#include <QTcpServer>
#include <QTcpSocket>

#include "platform/forms/Wait.h"
#include "platform/winsock/WinsockControl.h"

using namespace platform::winsock;
using platform::forms::waitForMessages;

namespace {

// Checks the condition before the first wait and once more after the last, so a condition that
// becomes true in the final 50 ms slice still counts. The result is false only when the time ran
// out with the condition still unmet.
bool pumpUntil(const std::function<bool()>& done, int ms = 3000) {
  QElapsedTimer clock;
  clock.start();
  while (!done() && clock.elapsed() < ms) waitForMessages(50);
  return done();
}

// A loopback peer and a control connected to it, recording the events.
struct Link : ::testing::Test {
  QTcpServer server;
  QTcpSocket* peer = nullptr;
  // Declared after the server and so destroyed before it. The fields below go even earlier, while
  // the handlers still refer to them; the control's destructor drops its handlers before it aborts
  // the socket.
  WinsockControl control;
  int connects = 0, closes = 0;
  std::vector<std::pair<int, std::string>> errors;
  std::vector<std::size_t> arrivals;

  void SetUp() override {
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));
    control.setEvents({[this] { ++connects; }, [this] { ++closes; },
                       [this](int n, const std::string& d) { errors.emplace_back(n, d); },
                       [this](std::size_t total) { arrivals.push_back(total); }});
  }

  void connectControl() {
    control.setRemoteHost("127.0.0.1");
    control.setRemotePort(server.serverPort());
    control.connect();
    // Waits for both ends, because the client may see the connection before the server has it
    // ready to hand out.
    ASSERT_TRUE(pumpUntil([&] { return connects == 1 && server.hasPendingConnections(); }));
    peer = server.nextPendingConnection();
    EXPECT_EQ(control.state(), sckConnected);
  }
};

}  // namespace

TEST_F(Link, ConnectSendReceiveAndOptions) {
  EXPECT_EQ(control.state(), sckClosed);
  EXPECT_FALSE(control.setOption(kLevelTcp, kTcpNoDelay, 1)) << "no socket yet";
  connectControl();
  EXPECT_TRUE(control.setOption(kLevelTcp, kTcpNoDelay, 1));
  EXPECT_TRUE(control.setOption(kLevelSocket, kKeepAlive, 1));
  EXPECT_EQ(control.option(kLevelTcp, kTcpNoDelay), 1);
  EXPECT_EQ(control.option(kLevelSocket, kKeepAlive), 1);

  EXPECT_TRUE(control.sendData("$47#"));
  ASSERT_TRUE(pumpUntil([&] { return peer->bytesAvailable() >= 4; }));
  EXPECT_EQ(peer->readAll(), "$47#");

  // The message comes in two parts, 6 bytes and then 3. Nothing is taken in between, so the buffer
  // grows to 9 and the last DataArrival reports 9; taking 4 then leaves the 5 bytes "1234#".
  peer->write("$57|12");
  ASSERT_TRUE(pumpUntil([&] { return !arrivals.empty(); }));
  peer->write("34#");
  ASSERT_TRUE(pumpUntil([&] { return control.peekData().size() == 9; }));
  EXPECT_EQ(control.peekData(), "$57|1234#");
  EXPECT_EQ(control.getData(4), "$57|");
  EXPECT_EQ(control.peekData(), "1234#");
  EXPECT_EQ(arrivals.back(), 9u);
  EXPECT_TRUE(errors.empty());
}

TEST_F(Link, PeerCloseRaisesCloseAfterTheLastBytesOwnCloseRaisesNothing) {
  connectControl();
  std::string seenAtClose;
  control.setEvents({{},
                     [&] {
                       ++closes;
                       // Copies the buffer at the moment of Close, which shows that the last bytes
                       // were already there and not added afterwards.
                       seenAtClose = std::string(control.peekData());
                     },
                     {},
                     {}});
  peer->write("$9|1#");
  peer->disconnectFromHost();
  ASSERT_TRUE(pumpUntil([&] { return closes == 1; }));
  EXPECT_EQ(seenAtClose, "$9|1#");
  EXPECT_EQ(control.state(), sckClosing);
  control.close();
  EXPECT_EQ(control.state(), sckClosed);

  connectControl();
  control.close();
  // The condition is never met, so this simply processes messages for 100 ms and gives a wrongly
  // raised Close time to show up.
  pumpUntil([] { return false; }, 100);
  EXPECT_EQ(closes, 1) << "our own close is no Close event";
  EXPECT_EQ(control.state(), sckClosed);
}

TEST_F(Link, RefusedConnectionRaisesError) {
  // The port is noted before the server closes; with nothing listening there any more, the
  // loopback connection is refused and maps to 10061.
  const auto port = server.serverPort();
  server.close();
  control.setRemoteHost("127.0.0.1");
  control.setRemotePort(port);
  control.connect();
  ASSERT_TRUE(pumpUntil([&] { return !errors.empty(); }));
  EXPECT_EQ(errors.front().first, 10061);
  EXPECT_EQ(errors.front().second, "Connection is forcefully rejected");
  EXPECT_EQ(control.state(), sckError);
  EXPECT_EQ(connects + closes, 0);
  EXPECT_FALSE(control.sendData("$47#"));
  control.close();
  EXPECT_EQ(control.state(), sckClosed);
}

// Qt does not notify again while a data handler runs; a handler that waits
// still gets the bytes that arrive meanwhile.
TEST_F(Link, AHandlerThatWaitsStillReceives) {
  connectControl();
  std::vector<std::string> seen;
  bool waited = false;
  // The first call takes "A", has the peer send "B" and waits. Inside that wait deliverPendingData
  // raises the event again, so this handler runs nested, takes "B" and returns at the waited
  // check; two entries in seen then end the wait. Without that check the nested call would start a
  // wait of its own.
  control.setEvents({{}, {}, {}, [&](std::size_t) {
                       seen.emplace_back(control.getData(control.peekData().size()));
                       if (waited) return;
                       waited = true;
                       peer->write("B");
                       pumpUntil([&] {
                         control.deliverPendingData();
                         return seen.size() == 2;
                       });
                     }});
  peer->write("A");
  ASSERT_TRUE(pumpUntil([&] { return waited; }));
  EXPECT_EQ(seen, (std::vector<std::string>{"A", "B"}));
}

// A handler that waits can see the link closed under it (the host ended
// it meanwhile); its next read finds nothing and reads no closed socket.
TEST_F(Link, AHandlerThatWaitsAcrossACloseReadsNothing) {
  connectControl();
  // Static because Qt takes the message handler as a plain function pointer, so the lambda cannot
  // capture a local. Being static it outlives the test, hence the clear.
  static std::vector<std::string> warnings;
  warnings.clear();
  const QtMessageHandler previous = qInstallMessageHandler(
      [](QtMsgType, const QMessageLogContext&, const QString& m) { warnings.push_back(m.toStdString()); });
  peer->write("A");
  ASSERT_TRUE(pumpUntil([&] { return !arrivals.empty(); }));
  control.close();
  control.deliverPendingData();
  // Puts the former handler back before the checks, so that later Qt messages no longer land in
  // the list.
  qInstallMessageHandler(previous);
  EXPECT_EQ(arrivals.size(), 1u);
  EXPECT_EQ(control.peekData(), "");
  EXPECT_EQ(warnings, std::vector<std::string>{});
}
