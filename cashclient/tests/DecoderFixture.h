/*
 * Runs a FrameDecoder without a socket. A call to arrive appends bytes to the fake host's buffer
 * and then calls DataArrival, which reads from that buffer. The effects can be read afterwards as
 * event lines in raiser.raised, in the host's lists and counters, and in the shared EngineState.
 */
#pragma once
// The decoder over a received buffer and recorders of what it does.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "cashclient/core/EngineState.h"
#include "cashclient/core/EventRaiser.h"
#include "cashclient/core/FrameDecoder.h"

namespace tw::testing {

// Every raised event as one line of text: "Name(arg,arg,...)".
class RecordingRaiser : public EventRaiser {
 public:
  std::vector<std::string> raised;

  // Numbers are written in decimal, the 8-bit ones too: std::to_string promotes a std::uint8_t to
  // int, so 65 gives "65" and not "A".
  void raiseDisabled(std::int32_t e, const std::string& d, std::int32_t c, std::int32_t t, std::uint8_t s,
                     std::uint8_t o) override {
    add("Disabled", {std::to_string(e), d, std::to_string(c), std::to_string(t), std::to_string(s), std::to_string(o)});
  }
  void raiseWarning(std::int32_t c, const std::string& d) override { add("Warning", {std::to_string(c), d}); }
  void raiseLowLevel(const std::string& v, const std::string& l) override { add("LowLevel", {v, l}); }
  void raiseProtectedValueNote(std::int32_t v, std::int32_t p, std::int32_t t, std::uint8_t o) override {
    add("ProtectedValueNote", {std::to_string(v), std::to_string(p), std::to_string(t), std::to_string(o)});
  }
  void raiseValueIN(std::int32_t c, std::int32_t t, std::uint8_t o) override { value("ValueIN", c, t, o); }
  void raiseValueOUT(std::int32_t c, std::int32_t t, std::uint8_t o) override { value("ValueOUT", c, t, o); }
  void raiseValueToCashBox(std::int32_t c, std::int32_t t, std::uint8_t o) override {
    value("ValueToCashBox", c, t, o);
  }
  void raiseProcessInterrupted(std::uint8_t s, std::int32_t v, std::int32_t t, std::uint8_t o) override {
    add("ProcessInterrupted", {std::to_string(s), std::to_string(v), std::to_string(t), std::to_string(o)});
  }
  void raiseMaxCoinsWarning(const std::string& v, const std::string& n) override { add("MaxCoinsWarning", {v, n}); }
  void raiseStateChange(std::uint8_t c, std::uint8_t o) override {
    add("StateChange", {std::to_string(c), std::to_string(o)});
  }
  void raisePropertiesChangedRemotely() override { add("PropertiesChangedRemotely", {}); }
  void raiseNoteHeldInBezel(bool p) override { add("NoteHeldInBezel", {p ? "True" : "False"}); }
  void raiseBarCodeRead(const std::string& c) override { add("BarCodeRead", {c}); }
  void raiseBarCodeStored(const std::string& c) override { add("BarCodeStored", {c}); }

 private:
  void value(const char* name, std::int32_t c, std::int32_t t, std::uint8_t o) {
    add(name, {std::to_string(c), std::to_string(t), std::to_string(o)});
  }
  // Arguments are joined by commas without quoting, so MaxCoinsWarning with "500,1000" and "3,4"
  // becomes MaxCoinsWarning(500,1000,3,4).
  void add(const std::string& name, const std::vector<std::string>& args) {
    std::string line = name + "(";
    for (std::size_t i = 0; i < args.size(); ++i) line += (i ? "," : "") + args[i];
    raised.push_back(line + ")");
  }
};

// Records what the decoder asks for. No call changes isConnected, not even closeSocket, so a test
// sets it itself.
class FakeHost : public DecoderHost {
 public:
  // Bytes not consumed stay here between arrivals, so a test can deliver a frame in parts.
  std::string buffer;
  bool isConnected = true;
  std::vector<std::string> sent;
  int closes = 0;
  std::vector<std::int32_t> errors;
  int arms = 0;
  std::map<std::string, std::string> files;  // what loadRequestedFile hands out

  // The view points into buffer. Both consume and a later arrive change that string, so the view
  // must not be used after either.
  std::string_view received() const override { return buffer; }
  void consume(std::size_t count) override { buffer.erase(0, count); }
  bool connected() const override { return isConnected; }
  void send(std::string_view bytes) override { sent.emplace_back(bytes); }
  void closeSocket() override { ++closes; }
  void assignError(std::int32_t code) override { errors.push_back(code); }
  // Only paths entered in files succeed; for others bytes is left untouched.
  bool loadRequestedFile(const std::string& path, std::string& bytes) override {
    const auto f = files.find(path);
    if (f == files.end()) return false;
    bytes = f->second;
    return true;
  }
  // No timer is started here; the count shows how often one was asked for.
  void armEventTimer() override { ++arms; }
};

struct DecoderTest : ::testing::Test {
  EngineState st;
  FakeHost host;
  RecordingRaiser raiser;
  // Declared last because members are built in order and the decoder is given references to the
  // three above.
  FrameDecoder decoder{st, host, raiser};

  void arrive(const std::string& bytes) {
    host.buffer += bytes;
    decoder.DataArrival();
  }
};

}  // namespace tw::testing
