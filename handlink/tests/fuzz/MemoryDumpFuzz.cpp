// Any records in the access point's memory: the dump runs to its end and the
// report follows every chain, loop and name without an end without reading
// past an area's table. The input fills the first records of the image, each
// with a correct check value so that the report sees them; the rest is zero.
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "handlink/core/Com.h"
#include "handlink/core/Frame.h"
#include "handlink/core/LittleEndian.h"
#include "handlink/core/MemoryDump.h"
#include "handlink/core/Messages.h"
#include "handlink/core/StdSerial.h"
#include "handlink/tests/SimAccessPoint.h"

using namespace handlink;

namespace {

_CStdSerial channel;
const uint8_t* input = nullptr;
size_t inputSize = 0;
size_t inputAt = 0;
uint32_t nextBlock = kApDumpFirstBlock;

uint8_t nextInputByte() { return inputAt < inputSize ? input[inputAt++] : 0; }

const ApDumpArea& areaOf(uint32_t block) {
  for (const ApDumpArea& area : kApDumpLayout)
    if (block < area.firstBlock + area.blocks) return area;
  std::abort();  // the dump asked for a block past the image
}

// The access point answers each request (the library waits for it between
// requests) with the block the library asks for next.
void answer() {
  std::vector<uint8_t> request(channel.TxCount());
  if (request.empty()) return;
  channel.TakeTx(request.data(), request.size());
  const ApDumpArea& area = areaOf(nextBlock);
  // Once the input is used up, the blocks come empty: their records stay
  // empty, as zero records would, at a fraction of the cost.
  std::vector<uint8_t> payload(inputAt < inputSize ? area.recordSize * area.perBlock : 0);
  for (size_t r = 0; r < payload.size() / area.recordSize; ++r) {
    uint8_t* record = payload.data() + r * area.recordSize;
    std::generate(record, record + area.recordSize - 2, nextInputByte);
    ApPut16(record + area.recordSize - 2, ApCrc16(static_cast<uint16_t>(area.recordSize - 2), 0, record));
  }
  const std::vector<uint8_t> frame = testing::buildFrame(testing::SimReply{kApCmdDump, nextBlock++, payload});
  channel.PutRx(frame.data(), frame.size());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static const std::string report = [] {
    channel.SetRingOnly(true);
    channel.OpenPort(1);
    ApSetChannel(&channel);
    ApSetIdlePoll(answer);
    return "/proc/self/fd/" + std::to_string(memfd_create("dump-report", 0));
  }();
  input = data;
  inputSize = size;
  inputAt = 0;
  nextBlock = kApDumpFirstBlock;
  channel.ClearRx();

  uint8_t progress = ApMemoryDump(report.c_str());
  for (size_t calls = 1; progress != 100 && calls <= kApDumpBlocks; ++calls) progress = ApMemoryDump("");
  if (progress != 100 || nextBlock != kApDumpFirstBlock + kApDumpBlocks) std::abort();
  return 0;
}
