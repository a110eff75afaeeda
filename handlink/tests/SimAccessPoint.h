#pragma once
// A simulated radio access point on a pseudo-terminal: the library opens the
// terminal's slave side as its COM port, the access point reads and answers
// frames on the master side from its own thread. By default it answers as the
// real one does (system information, acknowledgements, dump and journal
// blocks); tests replace the answer for a command, silence it, or send
// terminal messages on their own.
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace handlink::testing {

struct SimFrame {
  std::vector<uint8_t> header;  // 41 bytes
  std::vector<uint8_t> payload;
  bool crcOk = false;

  uint16_t command() const;
  uint32_t value() const;
  std::string tag() const;            // bytes 6-11 up to the first zero
  std::vector<uint8_t> wire() const;  // "|", header, payload
};

// A frame as the access point sends it.
struct SimReply {
  uint16_t command = 6;
  uint32_t value = 0;
  std::vector<uint8_t> payload;
  std::vector<uint8_t> terminal = std::vector<uint8_t>(6, 0);
  uint8_t lead3 = 0;            // header byte 3 (the B value)
  bool corruptPayload = false;  // the last payload byte changed after the CRC was made
  bool corruptHeader = false;   // a header CRC byte changed
};

std::vector<uint8_t> buildFrame(const SimReply& reply);

// Takes the whole frames off the front of `pending`; bytes before a start
// byte go to `stray`.
std::vector<SimFrame> takeFrames(std::vector<uint8_t>& pending, std::vector<uint8_t>& stray);

class SimAccessPoint {
 public:
  using Responder = std::function<std::vector<SimReply>(const SimFrame&)>;

  SimAccessPoint();
  ~SimAccessPoint();
  SimAccessPoint(const SimAccessPoint&) = delete;
  SimAccessPoint& operator=(const SimAccessPoint&) = delete;

  const std::string& devicePath() const { return slavePath_; }

  // Answer of the system-information request.
  void setSysInfo(const std::string& name, const std::vector<uint8_t>& address, uint8_t major, uint8_t minor,
                  char letter, uint8_t status);
  // Replaces the default answer for one command.
  void answer(uint16_t command, Responder responder);
  // No answer to anything.
  void setSilent(bool silent) { silent_ = silent; }

  // Writes to the line; gives up (false) when the line takes nothing for
  // two seconds, as when the library has closed its end.
  bool send(const SimReply& reply);
  bool sendRaw(const std::vector<uint8_t>& bytes);

  // Frames received so far; waitForFrames waits (bounded) until `count` came.
  std::vector<SimFrame> frames();
  bool waitForFrames(size_t count, int milliseconds = 5000);
  void clearFrames();
  // Bytes that arrived outside any frame are kept too (raw writes).
  std::vector<uint8_t> rawBytes();

  // The answers the real access point gives.
  std::vector<SimReply> defaultAnswer(const SimFrame& frame);

  // Dump blocks by number and journal blocks in order: (value, bytes). Set
  // before the library asks for them.
  void setDumpBlocks(std::function<std::vector<uint8_t>(uint32_t block)> blocks);
  void setJournal(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks);

 private:
  void run();
  void handle(const SimFrame& frame);

  int master_ = -1;
  int slave_ = -1;
  std::string slavePath_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> silent_{false};
  std::thread thread_;
  std::mutex mutex_;
  std::condition_variable arrived_;
  std::vector<SimFrame> frames_;
  std::vector<uint8_t> raw_;
  std::map<uint16_t, Responder> responders_;
  std::vector<uint8_t> sysInfo_;
  std::function<std::vector<uint8_t>(uint32_t)> dumpBlocks_;
  std::vector<std::pair<uint32_t, std::vector<uint8_t>>> journal_;
  size_t journalNext_ = 0;
};

}  // namespace handlink::testing
