#pragma once
// Small device logs written by the tests from the record layouts, the
// environment a decoder sees, and the golden report files.
#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <map>
#include <string>
#include <vector>

#include "loganalyser/analyser/AnalysisHost.h"
#include "loganalyser/analyser/IAnalizer.h"

namespace logscope::fixtures {

using Bytes = std::vector<uint8_t>;

// Little-endian 32-bit value and three-letter codes inside message bytes.
Bytes LE32(int64_t v);
Bytes LE16(int v);
Bytes Text(const std::string& s);
Bytes operator+(Bytes a, const Bytes& b);

// A binary log: records appended one after the other.
class BinaryLog {
 public:
  // ccTalk records (CLS, bulk coin validator): `Longitud` counts the bytes
  // after the header, the first message byte.
  explicit BinaryLog(bool ccTalk = false) : ccTalk_(ccTalk) {}
  // A command record ('C'), `tick` in ms, seconds = tick / 1000.
  BinaryLog& C(int64_t tick, const Bytes& payload);
  // A response record ('R') with its outcome.
  BinaryLog& R(int64_t tick, const Bytes& payload, int status = 3);
  // An exchange: command and answered response.
  BinaryLog& CR(int64_t tick, const Bytes& request, const Bytes& reply, int status = 3);
  BinaryLog& Raw(const std::string& bytes);
  const std::string& bytes() const { return b_; }

 private:
  BinaryLog& record(char kind, int status, int64_t tick, const Bytes& payload);
  bool ccTalk_;
  std::string b_;
};

// A line of the SSP text form: "hh:mm:ss-tick 0x.. 0x.." with the outcome
// after "Status=" for a response.
std::string sspLine(int64_t tick, const Bytes& payload, int status = -1);

// What a decoder asked of the program.
class RecordingHost : public AnalysisHost {
 public:
  bool pro = false;
  std::map<std::string, std::string> registry;
  std::vector<std::string> messages, editors, times;

  bool ModoPro() const override { return pro; }
  std::string LlegirRegistre(std::string_view key, std::string_view name, std::string_view def) override;
  void showMessage(std::string_view text) override { messages.emplace_back(text); }
  void openEditor(const std::string& path) override { editors.push_back(path); }
  void AfegeixTemps(std::string_view kind, int32_t value) override {
    times.push_back(std::string(kind) + ":" + std::to_string(value));
  }
};

// Both reports of one file, joined by line feeds.
std::string reportOf(IAnalizer& decoder, const std::string& path, bool full);

// Compares `text` with the golden file `name`; TW_UPDATE_GOLDEN=1 writes it
// instead.
void compareWithGolden(const std::string& name, const std::string& text);

}  // namespace logscope::fixtures
