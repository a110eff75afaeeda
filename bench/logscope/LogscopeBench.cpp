// Decoding speed of the device log decoders: a generated log of about 100 MB
// (or the size in MB given as the first argument) per device family (SSP,
// SCR and ccTalk binary logs, the service's text log) decoded by each
// decoder of the family, next to two baselines of the same file: a read
// into a fresh buffer and a warm read into a buffer already faulted in.
// Every decoder must read its log to the end: the share it decoded is shown,
// and the program fails when one stopped early.
//
//   build/bin/logscope_bench [MB] [folder]
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "bench/common/Arguments.h"
#include "loganalyser/decoders/DecoderChoice.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/ReadProgress.h"

namespace {

using Clock = std::chrono::steady_clock;

// `ccTalk`: the length byte counts the message less its header.
void record(std::string& out, char kind, int status, uint32_t tick, std::initializer_list<uint8_t> payload,
            bool ccTalk = false) {
  out += kind;
  out += static_cast<char>(status);
  const uint32_t seconds = tick / 1000;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(seconds >> (8 * i));
  for (int i = 0; i < 4; ++i) out += static_cast<char>(tick >> (8 * i));
  out += static_cast<char>(payload.size() - (ccTalk ? 1 : 0));
  out.append(payload.begin(), payload.end());
}

// A working day of a cash machine, over and over: polls with note and coin
// events, level reports, payouts, the odd time-out and error reply.
std::string generateSspLog(size_t bytes) {
  std::string log;
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 200;
    // Most polls of a working day carry no event.
    const uint64_t event = n % 512 < 16 ? n % 16 : 15;
    // A payout is asked for before the poll that reports the coins or notes
    // dispensed, so that its time is measured from the request.
    if (event == 3) {
      record(log, 'C', 0, tick - 100, {0x33, 0xF4, 1, 0, 0, 'E', 'U', 'R'});
      record(log, 'R', 3, tick - 100, {0xF0});
    }
    record(log, 'C', 0, tick, {0x07});
    switch (event) {
      case 0:
        record(log, 'R', 3, tick, {0xF0, 0xEF, 1, 0xEE, 1});
        break;
      case 1:
        record(log, 'R', 3, tick, {0xF0, 0xDB});
        break;
      case 2:
        record(log, 'R', 3, tick, {0xF0, 0xDA, 1, 0xF4, 1, 0, 0, 'E', 'U', 'R', 0xCE, 1, 0xF4, 1, 0, 0, 'E', 'U', 'R'});
        break;
      case 3:
        record(log, 'R', 3, tick, {0xF0, 0xD2, 1, 0xF4, 1, 0, 0, 'E', 'U', 'R'});
        break;
      case 4:
        record(log, 'R', 0, tick, {});
        break;
      case 5:
        record(log, 'R', 3, tick, {0xF2});
        break;
      case 6:
        record(log, 'R', 3, tick, {0xF0, 0xDF, 0x32, 0, 0, 0, 'E', 'U', 'R'});
        break;
      case 7:
        record(log, 'R', 3, tick, {0xF0, 0xEC, 0xEF, 2, 0xEE, 2, 0xEB});
        break;
      default:
        record(log, 'R', 3, tick, {0xF0});
        break;
    }
    if (n % 4096 == 0) {
      record(log, 'C', 0, tick, {0x22});
      record(log, 'R', 3, tick, {0xF0, 2, 10, 0, 0xF4, 1, 0, 0, 'E', 'U', 'R', 5, 0, 0xE8, 3, 0, 0, 'E', 'U', 'R'});
    }
  }
  return log;
}

// The SCR recycler: status polls, most of them quiet, notes stored, stacked,
// dispensed and credited, level requests.
std::string generateScrLog(size_t bytes) {
  std::string log;
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 200;
    switch (n % 256 < 8 ? n % 8 : 7) {
      case 0:
        record(log, 'C', 0, tick, {0x73, 0x15});
        record(log, 'R', 5, tick,
               {0x72, 0, 0x14, 0, 0, 0, 0, 0, 0x08, 0, 0, 'E', 'U', 'R', '0', '0', '5', '+', '0', '1'});
        break;
      case 1:
        record(log, 'C', 0, tick, {0x73, 0x15});
        record(log, 'R', 5, tick, {0x72, 0, 0, 0, 0, 0, 0, 0, 0, 0x01, 0, 'E', 'U', 'R', '0', '0', '5', '+', '0', '1'});
        break;
      case 2:
        record(log, 'C', 0, tick, {0x72, 0x13, 0, 0, 0, 1});
        record(log, 'R', 5, tick,
               {0x73, 0, 0, 0, 0, 0, 0, 0, 0, 0, 12, 0, 1, 'E', 'U', 'R', '0', '1', '0', '+', '0', '1'});
        break;
      case 3:
        record(log, 'C', 0, tick, {0x10});
        record(log, 'R', 1, tick, {});
        break;
      case 4:
        record(log, 'C', 0, tick, {0x10});
        record(log, 'R', 5, tick, {0x23, 0, 0x06, 0x41});
        break;
      default:
        record(log, 'C', 0, tick, {0x10});
        record(log, 'R', 5, tick, {0x23, 0, 0, 0});
        break;
    }
  }
  return log;
}

// A ccTalk log serving both the CLS recycler and the bulk validator: credit
// and event buffers, state requests, dispensing, coin ids.
std::string generateCcTalkLog(size_t bytes) {
  std::string log;
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  uint8_t counter = 0;
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 200;
    // Coins are few next to the polls: the 16-bit counts of a day's log
    // hold them.
    switch (n % 8192 < 8 ? n % 8 : 7) {
      case 0:
        counter = static_cast<uint8_t>(counter % 250 + 2);
        record(log, 'C', 0, tick, {229}, true);
        record(log, 'R', 6, tick, {0, counter, 3, 1, 5, 1, 0, 6, 3, 2, 0x0C, 5}, true);
        break;
      case 1:
        record(log, 'C', 0, tick, {255, 14, 1, 2}, true);
        record(log, 'R', 6, tick, {0}, true);
        break;
      case 2:
        record(log, 'C', 0, tick, {255, 7}, true);
        record(log, 'R', 6, tick, {0, uint8_t(n % 3 + 2), 0}, true);
        break;
      case 3:
        record(log, 'C', 0, tick, {184, 3}, true);
        record(log, 'R', 6, tick, {0, 'E', 'U', '0', '1', '0', 'A'}, true);
        break;
      case 4:
        record(log, 'C', 0, tick, {255, 9}, true);
        record(log, 'R', 6, tick, {0, counter, 0x20, 1}, true);
        break;
      case 5:
        record(log, 'C', 0, tick, {254}, true);
        record(log, 'R', 0, tick, {0}, true);
        break;
      default:
        record(log, 'C', 0, tick, {255, 7}, true);
        record(log, 'R', 6, tick, {0, 2, 0}, true);
        break;
    }
  }
  return log;
}

// The controller service's own text log: commands received and answered,
// events with operations timed between them, warnings and counters.
std::string generateServiceLog(size_t bytes) {
  std::string log = "08:00:00-1 SMARTTW 3.2.1\r\n08:00:00-2 DATE 15/12/2026\r\n";
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  char lineText[160];
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 137;
    const unsigned s = tick / 1000;
    const int prefix =
        std::snprintf(lineText, sizeof lineText, "%02u:%02u:%02u-%u ", s / 3600 % 24, s / 60 % 60, s % 60, tick);
    const char* messages[] = {
        "CMD RECEIVED: C_GETSTATUS $1#",
        "CMD RESPONSE: $1|1|0|0|0#",
        "CMD RECEIVED: C_PAY $12|1500|0#",
        "RAISEEVENT STATECHANGE OLD: 1 7, NEW: 7 2",
        "RAISEEVENT WARNING (12-Low level coins)",
        "RAISEEVENT DISABLED (0,OK)",
        "CMD RESPONSE: $12|0|17|Not enough change#",
        "TOTAL HOPPER COINS: 123456",
    };
    std::snprintf(lineText + prefix, sizeof lineText - static_cast<size_t>(prefix), "%s\r\n", messages[n % 8]);
    log += lineText;
  }
  return log;
}

double seconds(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

// The two baselines of one file: a read into a fresh buffer (the decoders'
// own way of reading, page faults included), and a warm read into a buffer
// that is already faulted in, the file in the page cache: the lower bound.
struct Baselines {
  double fresh = 0;
  double warm = 0;
};

bool readInto(int fd, logscope::FileBytes& buffer) {
  size_t done = 0;
  while (done < buffer.size()) {
    const ssize_t n = ::pread(fd, buffer.data() + done, buffer.size() - done, static_cast<off_t>(done));
    if (n <= 0) return false;
    done += static_cast<size_t>(n);
  }
  return true;
}

std::optional<Baselines> baselines(const std::string& path) {
  Baselines b;
  logscope::FileBytes bytes;
  std::string error;
  const auto f0 = Clock::now();
  if (!logscope::readFile(path, bytes, error)) {
    std::fprintf(stderr, "logscope_bench: %s\n", error.c_str());
    return std::nullopt;
  }
  b.fresh = seconds(f0, Clock::now());
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0 || !readInto(fd, bytes)) {
    std::fprintf(stderr, "logscope_bench: cannot read %s again\n", path.c_str());
    if (fd >= 0) ::close(fd);
    return std::nullopt;
  }
  b.warm = 1e9;
  for (int run = 0; run < 3; ++run) {
    const auto w0 = Clock::now();
    readInto(fd, bytes);
    b.warm = std::min(b.warm, seconds(w0, Clock::now()));
  }
  ::close(fd);
  return b;
}

// Decodes the file and writes the full report; false when the decoder did not
// read the log to its end.
bool measure(const char* name, logscope::DecoderKind kind, const std::string& path, double megabytes,
             const Baselines& base) {
  logscope::SilentHost host;
  auto decoder = logscope::createDecoder(kind, host);
  const auto d0 = Clock::now();
  decoder->ParsejaFitxer(path);
  const double share = logscope::ReadProgress::Share();
  logscope::MemoryReport report;
  decoder->PosParseja(report);
  const double decode = seconds(d0, Clock::now());
  std::printf("%-12s decoded %5.1f%% | %7.3f s %8.1f MB/s | %6.2fx the fresh read | %6.2fx the warm read\n", name,
              share * 100, decode, megabytes / decode, decode / base.fresh, decode / base.warm);
  if (share < 1.0) std::fprintf(stderr, "logscope_bench: %s stopped at %.1f%% of its log\n", name, share * 100);
  return share >= 1.0;
}

// Writes the log whole; false (with the reason) when the folder takes it not
// or not all of it, so that nothing is timed on an empty or cut log.
bool writeLog(const std::string& path, const std::string& log) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  if (out) out.write(log.data(), static_cast<std::streamsize>(log.size()));
  out.close();
  std::error_code error;
  if (!out || std::filesystem::file_size(path, error) != log.size()) {
    std::fprintf(stderr, "logscope_bench: cannot write %zu bytes to %s: %s\n", log.size(), path.c_str(),
                 std::strerror(errno));
    std::filesystem::remove(path, error);
    return false;
  }
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<long> mb = argc < 2 ? 100 : bench::wholeNumber(argv[1], 1, 100000);
  if (!mb || argc > 3) {
    std::fprintf(stderr,
                 "usage: logscope_bench [MB] [folder]\n(MB: the size of each log, a whole number from 1, "
                 "100 when left out; folder: where the logs are written, the temporary folder when left out)\n");
    return 2;
  }
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  using T = logscope::DecoderKind;
  struct Case {
    const char* name;
    T kind;
  };
  struct Family {
    const char* form;
    std::string (*generate)(size_t);
    std::vector<Case> decoders;
  };
  const Family families[] = {
      {"SSP binary",
       generateSspLog,
       {{"SmartPayout", T::SmartPayout}, {"SmartHopper", T::SmartHopper}, {"NV11", T::NV11}}},
      {"SCR binary", generateScrLog, {{"SCR", T::SCR}}},
      {"ccTalk binary", generateCcTalkLog, {{"CLS", T::CLS}, {"Pelicano", T::Pelicano}}},
      {"service text", generateServiceLog, {{"HLSV", T::HLSV}}},
  };
  const std::string path = (folder / ("logscope-bench-" + std::to_string(::getpid()) + ".log")).string();
  bool whole = true;
  for (const Family& f : families) {
    if (!writeLog(path, f.generate(static_cast<size_t>(*mb) * 1000 * 1000))) return 1;
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    const std::optional<Baselines> base = baselines(path);
    if (!base) {
      std::filesystem::remove(path);
      return 1;
    }
    std::printf("log: %.1f MB %s | fresh read %.3f s (%.1f MB/s) | warm read %.3f s (%.1f MB/s)\n", megabytes, f.form,
                base->fresh, megabytes / base->fresh, base->warm, megabytes / base->warm);
    for (const Case& c : f.decoders) whole = measure(c.name, c.kind, path, megabytes, *base) && whole;
  }
  std::filesystem::remove(path);
  return whole ? 0 : 1;
}
