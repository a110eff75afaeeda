#include "handlink/core/Journal.h"

#include <array>
#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <string>

#include "handlink/core/CallerPath.h"
#include "handlink/core/Frame.h"
#include "handlink/core/Incoming.h"
#include "handlink/core/Messages.h"
#include "platform/debugout/DebugOut.h"

namespace handlink {

namespace {

constexpr size_t kConfirmationRoom = 100;

std::ofstream& journal() {
  static std::ofstream file;
  return file;
}

void closeJournal() {
  if (journal().is_open()) journal().close();
}

// Receives one block, appends what arrived (a short block adds only its own
// bytes) and acknowledges it once it is on disk; the block's value, or nothing
// when it did not arrive or could not be stored (then the access point gets
// no acknowledgement, and so does not take the block as delivered).
std::optional<uint32_t> receiveBlock(uint16_t payloadBudget) {
  ApFrameHeader header;
  if (ApAwaitReply(&header, 1000) != kApRecvOk) return std::nullopt;
  std::array<uint8_t, kApJournalBlock> block{};
  if (header.length() != 0 && ApRecvPayload(header, block.data(), block.size(), payloadBudget) != kApRecvOk)
    return std::nullopt;
  if (!journal()
           .write(reinterpret_cast<const char*>(block.data()), static_cast<std::streamsize>(header.length()))
           .flush()) {
    platform::debugout::write("HandLink: journal block not stored: " + std::string(std::strerror(errno)));
    return std::nullopt;
  }
  ApSendCommand(kApTagHost, kApCmdAck, 0);
  return header.value();
}

}  // namespace

int8_t ApStartEJDump(const char* windowsPath) {
  closeJournal();
  const std::optional<std::filesystem::path> path = ApCallerPath(windowsPath);
  if (!path) return -1;
  journal().open(*path, std::ios::binary | std::ios::trunc);
  if (!journal()) {
    closeJournal();
    return -1;
  }
  ApSendCommand(kApTagHost, kApCmdJournalStart, 0);
  const std::optional<uint32_t> value = receiveBlock(1000);
  if (!value) {
    closeJournal();
    return -1;
  }
  if (*value != 0) return 1;
  closeJournal();
  return 0;
}

int8_t ApGetEJData() {
  if (!journal().is_open()) return 0;
  const std::optional<uint32_t> value = receiveBlock(10000);
  if (!value) {
    closeJournal();
    return 0;
  }
  const auto progress = static_cast<uint8_t>(*value);
  if (progress == 100) {
    closeJournal();
    return 100;
  }
  return static_cast<int8_t>(progress == 0 ? 1 : progress);
}

uint8_t ApEJDownLoadOk() {
  ApSendCommand(kApTagHost, kApCmdJournalDone, 0);
  ApFrameHeader header;
  if (ApAwaitReply(&header, 1000) != kApRecvOk) return 0;
  if (header.length() == 0) return 1;
  std::array<uint8_t, kConfirmationRoom> answer{};
  return ApRecvPayload(header, answer.data(), answer.size(), 10000) == kApRecvOk ? 1 : 0;
}

}  // namespace handlink
