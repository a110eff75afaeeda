/*
 * Answers the board's file requests from a copy in memory. fileRequested loads the copy and
 * announces its length, and SendBlock cuts blocks from it, so the length request has to come
 * first. Blocks therefore match the announced length even if the file changes on disk meanwhile.
 */
#include "ctrlmanager/core/FirmwareServer.h"

#include <algorithm>
#include <fstream>
#include <limits>

#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FileTransfer.h"
#include "wire/FrameWriter.h"

namespace ctrlmanager {

using namespace wire;

namespace {

bool holdsControlCharacter(std::string_view text) {
  return std::any_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 32 || c == 127; });
}

std::string readWhole(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  if (!in) return {};
  std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  // Block offsets are read as 32-bit numbers, so a larger file could not be addressed.
  if (in.bad() || bytes.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) return {};
  return bytes;
}

}  // namespace

std::optional<std::string> FirmwareServer::fileRequested(std::string_view path) {
  if (path.empty()) return std::nullopt;
  // Cleared first, so a refused path announces 0.
  UploadBuffer.clear();
  if (!firmwarePath_.empty() && path == firmwarePath_ && !holdsControlCharacter(path))
    UploadBuffer = readWhole(firmwarePath_);
  return encodeFrame(C_FILESIZE, {number(static_cast<std::int64_t>(UploadBuffer.size()))});
}

std::optional<std::string> FirmwareServer::SendBlock(std::string_view offsetField) const {
  const auto offset = strictInt32(offsetField);
  if (!offset) return std::nullopt;
  return fileBlock(UploadBuffer, *offset);
}

}  // namespace ctrlmanager
