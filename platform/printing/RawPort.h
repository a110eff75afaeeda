#pragma once
// A printer port written like a file: "LPT1", a printer share "\\host\share"
// or a file on a drive "C:\COMANDAS.TXT", resolved through the dosdevices map
// (lpt1 -> a printer device or a file, unc/host/share, c: -> a folder).
// Opening truncates an existing file. A DOS device is opened, never created:
// a link whose target is not there is a port that is not there. What is not
// there is error 53, a name that no port or file can have is error 52; what
// is there but cannot be opened or written is error 75, also a printer device
// out of paper (it refuses bytes as if it had no space), one that takes no
// data for kStallMs (an open or a write that makes no progress) and one that
// has gone away (a pipe without its reader); a file whose disk is full is
// error 61.
#include <string>
#include <string_view>

#include "platform/errors/RunTimeError.h"

namespace platform::printing {

using platform::errors::RunTimeError;

// How long a printer may take no data before it counts as off or out of paper.
inline constexpr int kStallMs = 3000;

class RawPort {
 public:
  RawPort() = default;
  ~RawPort();
  RawPort(const RawPort&) = delete;
  RawPort& operator=(const RawPort&) = delete;

  bool open(std::string_view portText, RunTimeError& error);  // 55 when one is open
  // 52 when none is open. `taken`, when given, says how many of the bytes
  // the port took, also when it failed part-way.
  bool write(std::string_view bytes, RunTimeError& error, size_t* taken = nullptr);
  bool close(RunTimeError& error);  // 52 when none is open
  bool isOpen() const { return fd_ >= 0; }

 private:
  int fd_ = -1;
  bool device_ = false;  // a printer device rather than a file
};

}  // namespace platform::printing
