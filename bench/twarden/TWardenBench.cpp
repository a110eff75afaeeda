// twarden_bench [rounds]: the time of one command's round trip through a
// TWarden object (GetCounters: frame out, the stand-in's machine answers,
// the reply decoded inside the pumping wait) against a bare QTcpSocket
// ping-pong of the same bytes on the same loopback, in the same run and
// thread. Prints both medians and their ratio.
#include <QCoreApplication>
#include <QTcpServer>
#include <QTcpSocket>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <optional>
#include <vector>

#include "bench/common/Arguments.h"
#include "cashclient/TWarden.h"
#include "standins/controller/ControllerServer.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr int kPerRound = 500;
constexpr int kWarmUp = 200;
constexpr std::int32_t kSeed = 2345678;

double microseconds(Clock::duration d) { return std::chrono::duration<double, std::micro>(d).count(); }

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

// A peer that answers every "$24#" with the stand-in's reply, and a client
// that waits in the event loop for it.
class PingPong {
 public:
  bool open() {
    if (!server_.listen(QHostAddress::LocalHost, 0)) return false;
    QObject::connect(&server_, &QTcpServer::newConnection, [this] {
      peer_ = server_.nextPendingConnection();
      peer_->setSocketOption(QAbstractSocket::LowDelayOption, 1);
      QObject::connect(peer_, &QTcpSocket::readyRead, [this] {
        peer_->readAll();
        peer_->write("$24|1|0|0#");
        peer_->flush();
      });
    });
    client_.connectToHost(QHostAddress::LocalHost, server_.serverPort());
    if (!client_.waitForConnected(2000)) return false;
    client_.setSocketOption(QAbstractSocket::LowDelayOption, 1);
    while (peer_ == nullptr) QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return true;
  }
  bool roundTrip() {
    client_.write("$24#");
    client_.flush();
    QByteArray reply;
    while (!reply.endsWith('#')) {
      // As the engine's wait does: block for the next event, then take
      // whatever else is pending.
      QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
      QCoreApplication::processEvents();
      reply += client_.readAll();
      if (client_.state() != QAbstractSocket::ConnectedState) return false;
    }
    return true;
  }

 private:
  QTcpServer server_;
  QTcpSocket client_;
  QTcpSocket* peer_ = nullptr;
};

}  // namespace

int main(int argc, char** argv) {
  const std::optional<long> rounds = argc == 1   ? 10
                                     : argc == 2 ? bench::wholeNumber(argv[1], 1, 1000000)
                                                 : std::nullopt;
  if (!rounds) {
    std::fprintf(stderr,
                 "usage: twarden_bench [rounds]\n(rounds: a whole number from 1 to 1000000, 10 when left out)\n");
    return 2;
  }
  QCoreApplication app(argc, argv);

  standins::controller::ControllerServer standIn;
  standIn.setSeed(kSeed);
  if (!standIn.listen()) {
    std::fprintf(stderr, "twarden_bench: the stand-in cannot listen\n");
    return 1;
  }
  tw::TWarden warden;
  if (!warden.Connect("127.0.0.1", standIn.hostPort(), standIn.officePort(), tw::HostMachine, kSeed)) {
    std::fprintf(stderr, "twarden_bench: Connect failed: %s\n", warden.ErrorDescription().c_str());
    return 1;
  }
  PingPong raw;
  if (!raw.open()) {
    std::fprintf(stderr, "twarden_bench: the bare sockets did not connect\n");
    return 1;
  }

  std::int32_t coins = 0, notes = 0;
  auto command = [&] { return warden.GetCounters(coins, notes); };
  auto bare = [&] { return raw.roundTrip(); };
  for (int i = 0; i < kWarmUp; ++i)
    if (!command() || !bare()) return 1;

  // Rounds alternate, so that both see the same state of the machine.
  std::vector<double> viaTWarden, viaSockets;
  auto measure = [](auto& run, std::vector<double>& samples) {
    for (int i = 0; i < kPerRound; ++i) {
      const auto start = Clock::now();
      if (!run()) return false;
      samples.push_back(microseconds(Clock::now() - start));
    }
    return true;
  };
  for (long round = 0; round < *rounds; ++round)
    if (!measure(command, viaTWarden) || !measure(bare, viaSockets)) {
      std::fprintf(stderr, "twarden_bench: a round trip failed: %s\n", warden.ErrorDescription().c_str());
      return 1;
    }

  const double t = median(viaTWarden), s = median(viaSockets);
  std::printf("round trips per kind   %zu\n", viaTWarden.size());
  std::printf("TWarden GetCounters    median %8.1f us\n", t);
  std::printf("bare QTcpSocket        median %8.1f us\n", s);
  std::printf("ratio                  %8.2f (goal below 2)\n", t / s);
  warden.Disconnect();
  return 0;
}
