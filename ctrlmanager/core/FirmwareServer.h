#pragma once
// The PC's side when the board fetches the firmware file being installed:
// the board may ask for that one file only, named exactly as the PC sent
// it in 55 and 56; each block request is answered from memory.
#include <optional>
#include <string>
#include <string_view>

namespace ctrlmanager {

class FirmwareServer {
 public:
  // The file the user chose with "Select Firmware".
  void setFirmwarePath(std::string path) { firmwarePath_ = std::move(path); }
  const std::string& FirmwarePath() const { return firmwarePath_; }

  // "$80|<length>#" for the board's 116: the file's length, or 0 for any
  // other path and for a file that cannot be read. Nothing for an empty path.
  std::optional<std::string> fileRequested(std::string_view path);

  // The block for the board's 117: "z" and at most 1024 bytes from the
  // offset. Nothing for an offset that is no number or lies past the end.
  std::optional<std::string> SendBlock(std::string_view offsetField) const;

  std::size_t size() const { return UploadBuffer.size(); }

 private:
  std::string firmwarePath_;
  std::string UploadBuffer;
};

}  // namespace ctrlmanager
