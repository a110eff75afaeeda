// handlink_menu_bench: how long the full menu download of a 3000-dish menu
// takes through the library's channel on a pseudo-terminal at 38400 baud, and
// how that compares with the line's own limit (3840 bytes a second for 8N1).
//
// A pseudo-terminal does not pace bytes at the set speed, so the measured time
// is the library's own cost (one port write per byte, the reply waits); the
// line limit is computed from the bytes the library wrote.
#include <chrono>
#include <cstdio>
#include <string>

#include "handlink/core/Com.h"
#include "handlink/core/Frame.h"
#include "handlink/core/MenuDatabase.h"
#include "handlink/core/MenuTransfer.h"
#include "handlink/core/StdSerial.h"
#include "handlink/tests/SimAccessPoint.h"
#include "testsupport/TestEnvironment.h"

using namespace handlink;

namespace {

std::string menuText() {
  std::string text;
  for (int d = 1; d <= 50; ++d) text += "D" + std::to_string(d) + "|Department " + std::to_string(d) + ";";
  for (int i = 1; i <= 3000; ++i) {
    text += "P" + std::to_string(i) + "|Dish number " + std::to_string(i) + "|" + std::to_string(i % 50 + 1) +
            "|12,50|13,00(2)|0|0|0|0|1|2;";
  }
  for (int c = 1; c <= 300; ++c) text += "C" + std::to_string(c) + "|Condiment " + std::to_string(c) + "|0,50|1;";
  for (int k = 1; k <= 20; ++k) text += "K" + std::to_string(k) + "|Cooking " + std::to_string(k) + ";";
  for (int o = 1; o <= 20; ++o) text += "O" + std::to_string(o) + "|Waiter " + std::to_string(o) + "|1234|1|1|0|0|0|0;";
  for (int t = 1; t <= 10; ++t) text += "t" + std::to_string(t) + "|Payment " + std::to_string(t) + "|0|1;";
  text += "%1|10,00;%2|21,00;F0|1|2|3;Y1|QN|1|1,2|1,2,3;:";
  return text;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1) {
    std::fprintf(stderr, "usage: %s\n(it takes no arguments)\n", argv[0]);
    return 2;
  }
  testsupport::TestEnvironment env;
  testing::SimAccessPoint ap;
  env.mapDevice("com1", ap.devicePath());
  _CStdSerial channel;
  ApSetChannel(&channel);
  if (!channel.OpenPort(1) || !Com_SetLine(38400, 0, 8, 1)) {
    std::fprintf(stderr, "cannot open the pseudo-terminal\n");
    return 1;
  }
  if (!ApLoadMenuText(menuText())) return 1;
  const unsigned records = ApMenu().totalRecords;

  const auto start = std::chrono::steady_clock::now();
  unsigned calls = 0;
  uint8_t progress = 0;
  while (progress != 100) {
    progress = ApSendDataBase(kApTagDefault);
    ++calls;
    if (progress == 0) {
      std::fprintf(stderr, "a packet went unanswered\n");
      return 1;
    }
  }
  const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();

  size_t bytes = 0;
  const auto frames = ap.frames();
  for (const auto& frame : frames) bytes += frame.wire().size();
  const size_t answers = frames.size() * 42;
  const double lineSeconds = static_cast<double>(bytes) / 3840.0;
  const double roundTrip = static_cast<double>(bytes + answers) / 3840.0;
  std::printf("records %u, packets %zu, calls %u\n", records, frames.size(), calls);
  std::printf("bytes written by the library %zu (acknowledgements back %zu)\n", bytes, answers);
  std::printf("measured on the pseudo-terminal: %.3f s\n", seconds);
  std::printf("line limit at 38400 baud: %.1f s outward, %.1f s with the acknowledgements\n", lineSeconds, roundTrip);
  std::printf("library's own cost: %.1f %% of the line time\n", 100.0 * seconds / lineSeconds);
  channel.ClosePort();
  ApSetChannel(nullptr);
  return 0;
}
