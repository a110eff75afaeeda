// Decoding speed of the device log decoders: a generated binary log of about
// 100 MB (or the size in MB given as the first argument) decoded by each
// decoder, next to the time to merely read the same file.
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

void record(std::string& out, char tipus, int estat, uint32_t tick, std::initializer_list<uint8_t> dades) {
  out += tipus;
  out += static_cast<char>(estat);
  const uint32_t segons = tick / 1000;
  for (int i = 0; i < 4; ++i) out += static_cast<char>(segons >> (8 * i));
  for (int i = 0; i < 4; ++i) out += static_cast<char>(tick >> (8 * i));
  out += static_cast<char>(dades.size());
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
      case 0: record(log, 'R', 3, tick, {0xF0, 0xEF, 1, 0xEE, 1}); break;
      case 1: record(log, 'R', 3, tick, {0xF0, 0xDB}); break;
      case 2: record(log, 'R', 3, tick, {0xF0, 0xDA, 1, 0xF4, 1, 0, 0, 'E', 'U', 'R', 0xCE, 1, 0xF4, 1, 0, 0, 'E', 'U', 'R'}); break;
      case 3: record(log, 'R', 3, tick, {0xF0, 0xD2, 1, 0xF4, 1, 0, 0, 'E', 'U', 'R'}); break;
      case 4: record(log, 'R', 0, tick, {}); break;
      case 5: record(log, 'R', 3, tick, {0xF2}); break;
      case 6: record(log, 'R', 3, tick, {0xF0, 0xDF, 0x32, 0, 0, 0, 'E', 'U', 'R'}); break;
      case 7: record(log, 'R', 3, tick, {0xF0, 0xEC, 0xEF, 2, 0xEE, 2, 0xEB}); break;
      default: record(log, 'R', 3, tick, {0xF0}); break;
    }
    if (n % 4096 == 0) {
      record(log, 'C', 0, tick, {0x22});
      record(log, 'R', 3, tick, {0xF0, 2, 10, 0, 0xF4, 1, 0, 0, 'E', 'U', 'R', 5, 0, 0xE8, 3, 0, 0, 'E', 'U', 'R'});
    }
  }
  return log;
}

double segons(Clock::time_point a, Clock::time_point b) { return std::chrono::duration<double>(b - a).count(); }

}  // namespace

int main(int argc, char** argv) {
  const size_t mb = argc > 1 ? static_cast<size_t>(std::atol(argv[1])) : 100;
  const std::filesystem::path folder = argc > 2 ? argv[2] : std::filesystem::temp_directory_path();
  const std::string path = (folder / ("logscope-bench-" + std::to_string(::getpid()) + ".bin")).string();
  {
    const std::string log = generaLog(mb * 1000 * 1000);
    std::ofstream(path, std::ios::binary) << log;
  }
  const double megabytes = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
  std::printf("log: %.1f MB binary\n", megabytes);

  logscope::EntornMut entorn;
  struct Cas { const char* nom; logscope::TipusDecoder tipus; };
  for (const Cas& cas : {Cas{"SmartPayout", logscope::TipusDecoder::SmartPayout}, Cas{"SmartHopper", logscope::TipusDecoder::SmartHopper}}) {
    logscope::Octets bytes;
    std::string error;
    const auto r0 = Clock::now();
    logscope::LlegeixFitxer(path, bytes, error);
    const auto r1 = Clock::now();
    bytes.clear();
    bytes.shrink_to_fit();
    auto decoder = logscope::CreaDecoder(cas.tipus, entorn);
    const auto d0 = Clock::now();
    decoder->ParsejaFitxer(path);
    logscope::LliniesInforme llista;
    decoder->PosParseja(llista);
    const auto d1 = Clock::now();
    const double read = segons(r0, r1), decode = segons(d0, d1);
    std::printf("%-12s read %7.3f s %8.1f MB/s | decode %7.3f s %8.1f MB/s | %.2fx the read\n", cas.nom, read, megabytes / read, decode,
                megabytes / decode, decode / read);
  }
  std::filesystem::remove(path);
  return 0;
}
