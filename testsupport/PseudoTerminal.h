#pragma once
// A pseudo-terminal for serial-port tests: the program under test opens the
// slave side (map it as dosdevices/com<N>), the test reads the master side.
#include <chrono>
#include <string>

namespace testsupport {

class PseudoTerminal {
 public:
  PseudoTerminal();
  ~PseudoTerminal();
  PseudoTerminal(const PseudoTerminal&) = delete;
  PseudoTerminal& operator=(const PseudoTerminal&) = delete;

  const std::string& slavePath() const { return slave_; }
  // Reads what has arrived, waiting until `count` bytes are there or nothing
  // more comes for `quiet`.
  std::string read(size_t count, std::chrono::milliseconds quiet = std::chrono::milliseconds(2000));

 private:
  int master_ = -1;
  int keepOpen_ = -1;  // a slave descriptor of our own, so the master never sees a hang-up
  std::string slave_;
};

}  // namespace testsupport
