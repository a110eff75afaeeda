/*
 * Fetches one board file as a state machine that the caller drives. RequestFile leads to
 * AwaitingSize and sizeAnnounced to Receiving, where each WriteBlock stores bytes and asks for the
 * next offset until received_ reaches size_. When a call gives no frame, state() tells whether the
 * file is complete, has failed, or the call came in the wrong state. An announced length of 0
 * still asks for one block, and the empty answer completes the file.
 */
#include "ctrlmanager/core/DownloadSession.h"

#include <algorithm>
#include <system_error>

#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"

namespace ctrlmanager {

using namespace wire;

bool isPlainFileName(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find_first_of("/\\:") == name.npos;
}

DownloadSession::~DownloadSession() {
  if (running()) abandon("the download was stopped");
}

std::optional<std::string> DownloadSession::RequestFile(const std::filesystem::path& folder, const std::string& name) {
  DownloadFile.reset();
  name_ = name;
  error_.clear();
  size_ = received_ = 0;
  cutShort_ = false;
  if (!isPlainFileName(name)) {
    // Set directly and not through fail(), which would delete path_; that may still name the file
    // of an earlier request.
    state_ = Failed;
    error_ = "not a plain file name";
    return std::nullopt;
  }
  auto frame = encodeFrame(C_GETFILE, {name});
  if (!frame) {
    state_ = Failed;
    error_ = "not a plain file name";
    return std::nullopt;
  }
  path_ = folder / name;
  state_ = AwaitingSize;
  return frame;
}

std::optional<std::string> DownloadSession::sizeAnnounced(std::string_view field) {
  if (state_ != AwaitingSize) return std::nullopt;
  const auto size = strictInt32(field);
  if (!size || *size < 0) {
    fail("the board announced no length");
    return std::nullopt;
  }
  size_ = *size;
  received_ = 0;
  state_ = Receiving;
  return encodeFrame(C_GETFILEBLOCK, {"0"});
}

std::size_t DownloadSession::blockBytes() const {
  // With 3000 bytes announced and 2048 received, the next block brings 952.
  return std::min<std::size_t>(kMaxBlockBytes, static_cast<std::size_t>(std::max(0, size_ - received_)));
}

std::optional<std::string> DownloadSession::WriteBlock(std::string_view bytes) {
  if (state_ != Receiving) return std::nullopt;
  if (!DownloadFile) {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
    DownloadFile = std::make_unique<std::ofstream>(path_, std::ios::binary | std::ios::trunc);
    if (!*DownloadFile) {
      fail("it cannot be written");
      return std::nullopt;
    }
  }
  if (bytes.empty() && received_ < size_) {
    // Asking again would bring "z" alone again.
    fail("the board sent no more than " + number(received_) + " of its " + number(size_) + " bytes");
    return std::nullopt;
  }
  const auto missing = static_cast<std::size_t>(size_ - received_);
  // A short block ends only after a silence longer than a stall: if the
  // board's bytes then still run past the file's end, what came after that
  // silence was the rest of the short block, and the file is not the board's.
  if (bytes.size() > missing && cutShort_) {
    fail("the board's blocks do not add up");
    return std::nullopt;
  }
  // Has to come before received_ grows, since blockBytes() is worked out from it.
  if (bytes.size() < blockBytes()) cutShort_ = true;
  // Cuts off padding: of 1024 bytes with 952 missing, the last 72 are dropped.
  bytes = bytes.substr(0, missing);
  DownloadFile->write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!*DownloadFile) {
    fail("it cannot be written");
    return std::nullopt;
  }
  received_ += static_cast<std::int32_t>(bytes.size());
  if (received_ < size_) return encodeFrame(C_GETFILEBLOCK, {number(received_)});
  DownloadFile->close();
  // Closing flushes the stream, so a full disk may show only now; Complete has to wait for this
  // result.
  const bool written = !DownloadFile->fail();
  DownloadFile.reset();
  if (!written) {
    fail("it cannot be written");
    return std::nullopt;
  }
  state_ = Complete;
  return std::nullopt;
}

void DownloadSession::abandon(const std::string& reason) {
  if (running()) fail(reason);
}

void DownloadSession::fail(const std::string& reason) {
  state_ = Failed;
  error_ = reason;
  // The stream is closed before the removal, as Windows does not delete a file held open this way.
  DownloadFile.reset();
  std::error_code ignored;
  std::filesystem::remove(path_, ignored);
}

}  // namespace ctrlmanager
