// Decoding speed of the device log decoders: a generated log of about 100 MB
// (or the size in MB given as the first argument) per device family (SSP,
// SCR and ccTalk binary logs, the service's text log) decoded by each
// decoder of the family, next to the time to merely read the same file.
//
//   build/bin/logscope_bench [MB] [folder]
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "loganalyser/analyser/EleccioDecoder.h"
#include "loganalyser/records/FitxerLog.h"

namespace {

using Clock = std::chrono::steady_clock;

// `ccTalk`: the length byte counts the message less its header.
void record(std::string& out, char tipus, int estat, uint32_t tick, std::initializer_list<uint8_t> dades,
            bool ccTalk = false) {
  out += tipus;
  out += static_cast<char>(estat);
  const uint32_t segons = tick / 1000;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(segons >> (8 * i));
  for (int i = 0; i < 4; ++i) out += static_cast<char>(tick >> (8 * i));
  out += static_cast<char>(dades.size() - (ccTalk ? 1 : 0));
  out.append(dades.begin(), dades.end());
}

// A working day of a cash machine, over and over: polls with note and coin
// events, level reports, payouts, the odd time-out and error reply.
std::string generaLog(size_t bytes) {
  std::string log;
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 200;
    record(log, 'C', 0, tick, {0x07});
    // Most polls of a working day carry no event.
    switch (n % 512 < 16 ? n % 16 : 15) {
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
std::string generaLogSCR(size_t bytes) {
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
std::string generaLogCcTalk(size_t bytes) {
  std::string log;
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  uint8_t comptador = 0;
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 200;
    switch (n % 64 < 8 ? n % 8 : 7) {
      case 0:
        comptador = static_cast<uint8_t>(comptador % 250 + 2);
        record(log, 'C', 0, tick, {229}, true);
        record(log, 'R', 6, tick, {0, comptador, 0x41, 1, 0x43, 1, 0, 6, 3, 2, 0xC2, 5}, true);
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
        record(log, 'R', 6, tick, {0, comptador, 0x20, 1}, true);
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
std::string generaLogServei(size_t bytes) {
  std::string log = "08:00:00-1 SMARTTW 3.2.1\r\n08:00:00-2 DATE 15/12/2026\r\n";
  log.reserve(bytes + 512);
  uint32_t tick = 1000;
  char linia[160];
  for (uint64_t n = 0; log.size() < bytes; ++n) {
    tick += 137;
    const unsigned s = tick / 1000;
    const int prefix =
        std::snprintf(linia, sizeof linia, "%02u:%02u:%02u-%u ", s / 3600 % 24, s / 60 % 60, s % 60, tick);
    const char* missatges[] = {
        "CMD RECEIVED: C_GETSTATUS $1#",
        "CMD RESPONSE: $1|1|0|0|0#",
        "CMD RECEIVED: C_PAY $12|1500|0#",
        "RAISEEVENT STATECHANGE OLD: 1 7, NEW: 7 2",
        "RAISEEVENT WARNING (12-Low level coins)",
        "RAISEEVENT DISABLED (0,OK)",
        "CMD RESPONSE: $12|0|17|Not enough change#",
        "TOTAL HOPPER COINS: 123456",
    };
    std::snprintf(linia + prefix, sizeof linia - static_cast<size_t>(prefix), "%s\r\n", missatges[n % 8]);
    log += linia;
  }
  return log;
}

double segons(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

void mesura(const char* nom, logscope::TipusDecoder tipus, const std::string& path, double megabytes) {
  logscope::EntornMut entorn;
  logscope::Octets bytes;
  std::string error;
  const auto r0 = Clock::now();
  logscope::LlegeixFitxer(path, bytes, error);
  const auto r1 = Clock::now();
  bytes.clear();
  bytes.shrink_to_fit();
  auto decoder = logscope::CreaDecoder(tipus, entorn);
  const auto d0 = Clock::now();
  decoder->ParsejaFitxer(path);
  logscope::LliniesInforme llista;
  decoder->PosParseja(llista);
  const auto d1 = Clock::now();
  const double read = segons(r0, r1), decode = segons(d0, d1);
  std::printf("%-12s read %7.3f s %8.1f MB/s | decode %7.3f s %8.1f MB/s | %.2fx the read\n", nom, read,
              megabytes / read, decode, megabytes / decode, decode / read);
}

}  // namespace

int main(int argc, char** argv) {
  const size_t mb = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 100;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  using T = logscope::TipusDecoder;
  struct Cas {
    const char* nom;
    T tipus;
  };
  struct Familia {
    const char* forma;
    std::string (*genera)(size_t);
    std::vector<Cas> decoders;
  };
  const Familia families[] = {
      {"SSP binary", generaLog, {{"SmartPayout", T::SmartPayout}, {"SmartHopper", T::SmartHopper}, {"NV11", T::NV11}}},
      {"SCR binary", generaLogSCR, {{"SCR", T::SCR}}},
      {"ccTalk binary", generaLogCcTalk, {{"CLS", T::CLS}, {"Pelicano", T::Pelicano}}},
      {"service text", generaLogServei, {{"HLSV", T::HLSV}}},
  };
  const std::string path = (folder / ("logscope-bench-" + std::to_string(::getpid()) + ".log")).string();
  for (const Familia& f : families) {
    {
      const std::string log = f.genera(mb * 1000 * 1000);
      std::ofstream(path, std::ios::binary) << log;
    }
    const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
    std::printf("log: %.1f MB %s\n", megabytes, f.forma);
    for (const Cas& cas : f.decoders) mesura(cas.nom, cas.tipus, path, megabytes);
  }
  std::filesystem::remove(path);
  return 0;
}
