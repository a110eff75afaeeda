// charge_bench [charges [files]]: the point of sale's charge road timed end to end.
// One payment object (TWLumoV2.LumoTillwarden, called late bound as the
// point of sale calls it) connects once to the machine stand-in on
// loopback, then makes N charges of 12,50 that the stand-in's customer pays
// exactly at once (a 10 EUR note, a 2 EUR and a 50 cent coin) as soon as
// the charge is asked for. Beside each charge's time it sets what the
// library does not decide: the machine commands it sends, at the round trip
// of one command measured on the same stand-in, and the wait the client's
// event queue imposes before the end of the operation reaches the charge
// window (queued events are raised at least 50 ms after the last frame).
// What is left is the library's own cost; the goal is that it stays under
// 20 % of the total. Given a number of files, the library's folder is one
// of this run with that many files and no Lang.ini in it, so that the texts
// keep their defaults: what the folder's size costs a charge (a charge with
// 2 000 files there should cost within 2 % of one with 13).
#include <QApplication>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/Arguments.h"
#include "cashclient/TWarden.h"
#include "payment/LumoTillwarden.h"
#include "payment/LumoTillwardenDispatch.h"
#include "payment/core/LibraryFolder.h"
#include "payment/core/MachineAddress.h"
#include "platform/registry/Registry.h"
#include "standins/controller/ControllerServer.h"
#include "wire/Codes.h"

namespace {

using Clock = std::chrono::steady_clock;
namespace fs = std::filesystem;
namespace pa = platform::automation;

constexpr std::int32_t kSeed = 2345678;
constexpr std::int32_t kAmount = 1250;
constexpr int kProbeRounds = 500;

double ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double median(std::vector<double> samples) {
  std::sort(samples.begin(), samples.end());
  return samples[samples.size() / 2];
}

double sum(const std::vector<double>& samples) {
  double total = 0;
  for (double s : samples) total += s;
  return total;
}

// What the customer inserts to pay `amount` exactly: the largest pieces
// first (coins or notes the machine accepts).
std::vector<std::pair<std::int32_t, bool>> exactPayment(const standins::controller::CashMachine& machine,
                                                        std::int32_t amount) {
  std::vector<std::pair<std::int32_t, bool>> pieces;
  auto denominations = machine.denominations();
  std::sort(denominations.begin(), denominations.end(), [](auto& a, auto& b) { return a.value > b.value; });
  for (const auto& d : denominations)
    while (amount >= d.value) {
      pieces.emplace_back(d.value, d.coin);
      amount -= d.value;
    }
  return pieces;
}

// The median round trip of one command through a client of its own on the
// same stand-in, in ms; nothing when it cannot connect.
std::optional<double> commandRoundTrip(standins::controller::ControllerServer& standIn) {
  tw::TWarden probe;
  if (!probe.Connect("127.0.0.1", standIn.hostPort(), standIn.officePort(), tw::HostMachine, kSeed))
    return std::nullopt;
  std::vector<double> samples;
  std::int32_t coins = 0, notes = 0;
  for (int i = 0; i < kProbeRounds; ++i) {
    const auto start = Clock::now();
    if (!probe.GetCounters(coins, notes)) return std::nullopt;
    samples.push_back(ms(Clock::now() - start));
  }
  probe.Disconnect();
  return median(samples);
}

int fail(const std::string& why) {
  std::fprintf(stderr, "charge_bench: %s\n", why.c_str());
  return 1;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<long> charges = argc == 1   ? 50
                                      : argc <= 3 ? bench::wholeNumber(argv[1], 1, 100000)
                                                  : std::nullopt;
  const std::optional<long> files = argc == 3 ? bench::wholeNumber(argv[2], 0, 100000) : std::optional<long>(-1);
  if (!charges || !files) {
    std::fprintf(stderr,
                 "usage: charge_bench [charges [files]]\n(charges: a whole number from 1 to 100000, 50 when left "
                 "out; files: in the library's folder, a whole number from 0 to 100000, its own folder when left "
                 "out)\n");
    return 2;
  }
  // The windows of the road are opened for real, on no display.
  if (std::getenv("QT_QPA_PLATFORM") == nullptr) setenv("QT_QPA_PLATFORM", "offscreen", 1);
  QApplication app(argc, argv);
  // The figures with a decimal point, whatever the regional settings.
  std::setlocale(LC_NUMERIC, "C");

  // Machine settings of this run only; a message box, which nobody would
  // answer, ends the run.
  QTemporaryDir settings;
  const std::string folder = settings.path().toStdString();
  setenv("TW_REGISTRY_FILE", (folder + "/registry.ini").c_str(), 1);
  setenv("TW_DOSDEVICES", (folder + "/dosdevices").c_str(), 1);
  std::fclose(std::fopen((folder + "/answers").c_str(), "w"));
  setenv("TW_MESSAGEBOX_ANSWERS", (folder + "/answers").c_str(), 1);
  platform::registry::Value seed;
  seed.type = platform::registry::Type::DWord;
  seed.dword = kSeed;
  if (platform::registry::setValue("SOFTWARE\\Tillwarden\\TWLumo", "SecuritySeed", seed) !=
      platform::registry::kSuccess)
    return fail("cannot write the machine settings in " + folder);

  if (*files >= 0) {
    const fs::path library = fs::path(folder) / "library";
    fs::create_directories(library);
    for (long i = 0; i < *files; ++i) std::fclose(std::fopen((library / ("file" + std::to_string(i))).c_str(), "w"));
    lumo::setLibraryFolder(library);
  }

  standins::controller::ControllerServer standIn;
  standIn.setSeed(kSeed);
  if (!standIn.listen()) return fail("the stand-in cannot listen");
  lumo::servicePorts() = {standIn.hostPort(), standIn.officePort()};

  const auto roundTrip = commandRoundTrip(standIn);
  if (!roundTrip) return fail("the command probe did not connect");

  // The customer pays as soon as the charge is asked for.
  const auto payment = exactPayment(standIn.machine(), kAmount);
  QObject::connect(&standIn, &standins::controller::ControllerServer::frameReceived, [&](const QString& body) {
    if (!body.startsWith(QString::number(wire::C_TOTALIZE) + "|") || body.section('|', 1, 1).toInt() == 0) return;
    standIn.timeline().after(0, &standIn, [&] {
      for (const auto& [value, coin] : payment) standIn.machine().insert(value, coin);
    });
  });
  // When the machine pushed the end of the operation, and when the client
  // raised it to the charge window.
  Clock::time_point endPushed, endRaised;
  QObject::connect(&standIn, &standins::controller::ControllerServer::eventPushed, [&](const QString& frame) {
    if (frame.startsWith("$" + QString::number(wire::E_DISABLED) + "|")) endPushed = Clock::now();
  });

  auto till = std::make_shared<lumo::LumoTillwarden>();
  QObject::connect(&till->machine(), &tw::_TWarden::Disabled, [&] { endRaised = Clock::now(); });
  const auto object = lumo::makeLumoTillwardenDispatch(till);
  pa::Variant result;
  pa::ErrorInfo error;
  std::vector<pa::Variant> none;
  if (!object->call("Connect", none, result, error) || !result.toBoolean())
    return fail("Connect failed: " + till->ErrorDescription() + error.description);

  std::vector<double> total, commands, held, own, sent;
  for (long i = 0; i < *charges; ++i) {
    const std::size_t before = standIn.received().size();
    std::vector<pa::Variant> args{kAmount, std::int32_t(0), std::int32_t(0)};
    const auto start = Clock::now();
    const bool called = object->call("Charge", args, result, error);
    const auto end = Clock::now();
    if (!called || !result.toBoolean() || args[1].toLong() != kAmount)
      return fail("charge " + std::to_string(i + 1) + " failed: " + std::to_string(till->ErrorCode()) + " " +
                  till->ErrorDescription() + error.description);
    sent.push_back(double(standIn.received().size() - before));
    total.push_back(ms(end - start));
    commands.push_back(sent.back() * *roundTrip);
    held.push_back(ms(endRaised - endPushed));
    own.push_back(total.back() - commands.back() - held.back());
    // The takings leave the machine between charges, outside the timing, so
    // that no cash box fills up over a long run.
    for (const auto& d : standIn.machine().denominations()) standIn.machine().find(d.value, d.coin)->cashBox = 0;
  }
  object->call("Disconnect", none, result, error);

  const double share = 100 * sum(own) / sum(total);
  std::printf("charges of 12,50 paid exactly      %ld, after one connect\n", *charges);
  if (*files >= 0) std::printf("files in the library's folder      %ld, no Lang.ini\n", *files);
  std::printf("charge road, end to end            median %8.2f ms   total %9.1f ms\n", median(total), sum(total));
  std::printf("machine commands per charge        %.0f (median), one round trip %.3f ms\n", median(sent), *roundTrip);
  std::printf("  their round trips                median %8.2f ms   total %9.1f ms\n", median(commands), sum(commands));
  std::printf("event queue before the end         median %8.2f ms   total %9.1f ms\n", median(held), sum(held));
  std::printf("library's own cost                 median %8.2f ms   total %9.1f ms\n", median(own), sum(own));
  std::printf("library's share of the total       %8.1f %% (goal below 20 %%)\n", share);
  return 0;
}
