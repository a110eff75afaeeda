/*
 * Plays the access point's side of the line: run gathers bytes from the terminal's master side,
 * takeFrames cuts them into frames, and handle records each one and sends the answers that
 * buildFrame lays out. The test's thread and the reading thread share the recorded frames, the
 * stray bytes and the answer settings, all guarded by mutex_. takeFrames and buildFrame keep no
 * state of their own, so they also serve without a terminal or thread.
 */
#include "handlink/tests/SimAccessPoint.h"

#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <stdexcept>

#include "handlink/core/Frame.h"

namespace handlink::testing {

namespace {

uint16_t get16(const std::vector<uint8_t>& b, size_t at) { return static_cast<uint16_t>(b[at] | (b[at + 1] << 8)); }

uint32_t get32(const std::vector<uint8_t>& b, size_t at) {
  return get16(b, at) | (static_cast<uint32_t>(get16(b, at + 2)) << 16);
}

void put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
  for (size_t i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

}  // namespace

uint16_t SimFrame::command() const { return get16(header, 33); }
uint32_t SimFrame::value() const { return get32(header, 35); }

// A tag of six characters such as FENDRI has no ending zero, so the index bound has to stop the
// loop.
std::string SimFrame::tag() const {
  std::string tag;
  for (size_t i = 6; i < 12 && header[i]; ++i) tag += static_cast<char>(header[i]);
  return tag;
}

// The header still has the CRC bytes that arrived, so this gives the received bytes back exactly,
// even for a frame whose CRC was wrong.
std::vector<uint8_t> SimFrame::wire() const {
  std::vector<uint8_t> bytes{'|'};
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), payload.begin(), payload.end());
  return bytes;
}

// Numbers go low byte first: payload length at 29, command at 33, value at 35 and the CRC at 39.
// Header bytes not set here stay zero.
std::vector<uint8_t> buildFrame(const SimReply& reply) {
  std::vector<uint8_t> header(41, 0);
  header[3] = reply.lead3;
  std::memcpy(&header[12], reply.terminal.data(), std::min<size_t>(6, reply.terminal.size()));
  put32(header, 25, 1);
  put32(header, 29, static_cast<uint32_t>(reply.payload.size()));
  header[33] = static_cast<uint8_t>(reply.command);
  header[34] = static_cast<uint8_t>(reply.command >> 8);
  put32(header, 35, reply.value);
  uint16_t crc = ApCrc16(39, 0, header.data());
  // The CRC covers the 39 header bytes before it and runs on through the payload, with the
  // header's result as the start value. takeFrames checks it the same way.
  if (!reply.payload.empty()) crc = ApCrc16(static_cast<uint16_t>(reply.payload.size()), crc, reply.payload.data());
  header[39] = static_cast<uint8_t>(crc);
  header[40] = static_cast<uint8_t>(crc >> 8);
  if (reply.corruptHeader) header[39] ^= 0xFF;
  std::vector<uint8_t> bytes{'|'};
  bytes.insert(bytes.end(), header.begin(), header.end());
  bytes.insert(bytes.end(), reply.payload.begin(), reply.payload.end());
  // Without a payload the last byte would be the header's CRC, so an empty one is left alone.
  if (reply.corruptPayload && !reply.payload.empty()) bytes.back() ^= 0x55;
  return bytes;
}

SimAccessPoint::SimAccessPoint() {
  char name[256] = {};
  if (openpty(&master_, &slave_, name, nullptr, nullptr) != 0) throw std::runtime_error("openpty failed");
  slavePath_ = name;
  // Raw mode turns off echo, line editing and the translation of control characters, which would
  // otherwise change binary frames. The slave side stays open here, so the master does not see a
  // hang-up while the library has its port closed.
  termios raw{};
  tcgetattr(slave_, &raw);
  cfmakeraw(&raw);
  tcsetattr(slave_, TCSANOW, &raw);
  // With a non-blocking master a full line makes write return at once, and sendRaw can then wait
  // with a time limit.
  fcntl(master_, F_SETFL, fcntl(master_, F_GETFL) | O_NONBLOCK);
  setSysInfo("KEVOAP", {0x00, 0x1B, 0xC5, 0x80, 0x0A, 0xFF}, 5, 2, 'K', 0);
  // Started last, because run uses the master side and the settings made above.
  thread_ = std::thread(&SimAccessPoint::run, this);
}

SimAccessPoint::~SimAccessPoint() {
  stop_ = true;
  // The thread must have ended before the descriptors it polls are closed. An idle run sees stop_
  // within about 10 ms; one that is sending finishes that first.
  thread_.join();
  close(master_);
  close(slave_);
}

void SimAccessPoint::setSysInfo(const std::string& name, const std::vector<uint8_t>& address, uint8_t major,
                                uint8_t minor, char letter, uint8_t status) {
  // Sixteen bytes: name in 0-5, address in 6-11, then the two version numbers, letter and status.
  // Shorter names and addresses are filled up with zeros, longer ones cut.
  std::vector<uint8_t> info(16, 0);
  std::memcpy(info.data(), name.data(), std::min<size_t>(6, name.size()));
  std::memcpy(&info[6], address.data(), std::min<size_t>(6, address.size()));
  info[12] = major;
  info[13] = minor;
  info[14] = static_cast<uint8_t>(letter);
  info[15] = status;
  std::lock_guard lock(mutex_);
  sysInfo_ = info;
}

void SimAccessPoint::answer(uint16_t command, Responder responder) {
  std::lock_guard lock(mutex_);
  // Storing an empty responder brings the default answer back, since handle tests it before the
  // call.
  responders_[command] = std::move(responder);
}

void SimAccessPoint::setDumpBlocks(std::function<std::vector<uint8_t>(uint32_t)> blocks) {
  std::lock_guard lock(mutex_);
  // defaultAnswer calls this function while it holds mutex_, so it must not call methods of this
  // object that lock it.
  dumpBlocks_ = std::move(blocks);
}

void SimAccessPoint::setJournal(std::vector<std::pair<uint32_t, std::vector<uint8_t>>> blocks) {
  std::lock_guard lock(mutex_);
  journal_ = std::move(blocks);
  journalNext_ = 0;
}

bool SimAccessPoint::send(const SimReply& reply) { return sendRaw(buildFrame(reply)); }

bool SimAccessPoint::sendRaw(const std::vector<uint8_t>& bytes) {
  size_t done = 0;
  while (done < bytes.size()) {
    // write may take just part of the bytes, so done moves on by what was taken and the rest is
    // tried again.
    const ssize_t put = write(master_, bytes.data() + done, bytes.size() - done);
    if (put > 0) {
      done += static_cast<size_t>(put);
      continue;
    }
    pollfd out{master_, POLLOUT, 0};
    if (poll(&out, 1, 2000) <= 0) return false;
  }
  return true;
}

std::vector<SimFrame> SimAccessPoint::frames() {
  std::lock_guard lock(mutex_);
  return frames_;
}

bool SimAccessPoint::waitForFrames(size_t count, int milliseconds) {
  std::unique_lock lock(mutex_);
  // Counts the frames since the last clearFrames, and returns at once when enough are already
  // there.
  return arrived_.wait_for(lock, std::chrono::milliseconds(milliseconds), [&] { return frames_.size() >= count; });
}

void SimAccessPoint::clearFrames() {
  std::lock_guard lock(mutex_);
  frames_.clear();
  raw_.clear();
}

std::vector<uint8_t> SimAccessPoint::rawBytes() {
  std::lock_guard lock(mutex_);
  return raw_;
}

std::vector<SimReply> SimAccessPoint::defaultAnswer(const SimFrame& frame) {
  std::lock_guard lock(mutex_);
  switch (frame.command()) {
    case 128:
      return {SimReply{128, 0, sysInfo_}};
    case 129:
    case 130:
    case 131:
    case 133:
    case 135:
    case 136:
    case 137:
      return {SimReply{6, 0, {}}};
    case 132:
      if (!dumpBlocks_) return {};
      return {SimReply{132, frame.value(), dumpBlocks_(frame.value())}};
    case 134:
      // A request starts the journal over, and the code after the switch sends the first block.
      // With two blocks, the request gets block 0, the first acknowledgement block 1 and the
      // second one nothing.
      journalNext_ = 0;
      break;
    case 6:
      // The host's acknowledgement of a journal block asks for the next one.
      if (frame.tag() != "FENDRI" || journalNext_ == 0) return {};
      break;
    default:
      return {};
  }
  if (journalNext_ >= journal_.size()) return {};
  const auto& [value, block] = journal_[journalNext_++];
  return {SimReply{134, value, block}};
}

void SimAccessPoint::handle(const SimFrame& frame) {
  Responder responder;
  {
    // The frame is recorded before it is answered, so a test that has seen the answer also finds
    // the frame. The responder is copied and later called without the lock, which lets it use
    // frames or defaultAnswer itself.
    std::lock_guard lock(mutex_);
    frames_.push_back(frame);
    auto it = responders_.find(frame.command());
    if (it != responders_.end()) responder = it->second;
  }
  arrived_.notify_all();
  if (silent_) return;
  const std::vector<SimReply> replies = responder ? responder(frame) : defaultAnswer(frame);
  for (const SimReply& reply : replies) send(reply);
}

// A frame's end comes from its length field, so a bar inside a payload does not split it. A frame
// that is not complete stays in pending for the next call, and a wrong CRC only clears crcOk.
std::vector<SimFrame> takeFrames(std::vector<uint8_t>& pending, std::vector<uint8_t>& stray) {
  std::vector<SimFrame> frames;
  for (;;) {
    const auto start = std::find(pending.begin(), pending.end(), uint8_t{'|'});
    stray.insert(stray.end(), pending.begin(), start);
    pending.erase(pending.begin(), start);
    if (pending.size() < 42) break;
    // Header offsets count from after the start byte, hence the 1.
    const uint32_t length = get32(pending, 1 + 29);
    if (pending.size() < 42 + length) break;
    SimFrame frame;
    frame.header.assign(pending.begin() + 1, pending.begin() + 42);
    frame.payload.assign(pending.begin() + 42, pending.begin() + 42 + length);
    uint16_t crc = ApCrc16(39, 0, frame.header.data());
    if (length) crc = ApCrc16(static_cast<uint16_t>(length), crc, frame.payload.data());
    frame.crcOk = crc == get16(frame.header, 39);
    pending.erase(pending.begin(), pending.begin() + 42 + length);
    frames.push_back(std::move(frame));
  }
  return frames;
}

void SimAccessPoint::run() {
  // Kept across reads, because one frame may arrive in several pieces.
  std::vector<uint8_t> pending;
  while (!stop_) {
    pollfd in{master_, POLLIN, 0};
    // The short timeout lets the loop look at stop_ when nothing arrives.
    if (poll(&in, 1, 10) <= 0) continue;
    uint8_t buffer[4096];
    const ssize_t got = read(master_, buffer, sizeof buffer);
    if (got <= 0) continue;
    pending.insert(pending.end(), buffer, buffer + got);
    std::vector<uint8_t> stray;
    const std::vector<SimFrame> frames = takeFrames(pending, stray);
    // Stored before the frames of the same read are handled, so a test woken by such a frame
    // already finds these bytes.
    if (!stray.empty()) {
      std::lock_guard lock(mutex_);
      raw_.insert(raw_.end(), stray.begin(), stray.end());
    }
    for (const SimFrame& frame : frames) handle(frame);
  }
}

}  // namespace handlink::testing
