/*
 * Builds device logs as bytes or text for the decoder tests, runs a decoder over a file and
 * compares its report with a golden file. BinaryLog's C, R and CR all go through record, which
 * appends to one string, so records lie in call order. reportOf has the decoder parse first and
 * then fill a fresh list with one of its two reports.
 */
#include "LogFixtures.h"

#include <gtest/gtest.h>

#include <cstdio>

#include "testsupport/GoldenFile.h"

namespace logscope::fixtures {

Bytes LE32(int64_t v) {
  // The cast keeps the low 32 bits, so a larger tick wraps instead of failing.
  const auto u = static_cast<uint32_t>(v);
  return {uint8_t(u), uint8_t(u >> 8), uint8_t(u >> 16), uint8_t(u >> 24)};
}
Bytes LE16(int v) { return {uint8_t(v), uint8_t(v >> 8)}; }
Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }
Bytes operator+(Bytes a, const Bytes& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

// The header takes 11 bytes: kind, status, seconds, tick and length; a tick of 2500 stores 2 and
// 2500.
BinaryLog& BinaryLog::record(char kind, int status, int64_t tick, const Bytes& payload) {
  b_ += kind;
  b_ += static_cast<char>(status);
  for (uint8_t x : LE32(tick / 1000)) b_ += static_cast<char>(x);
  for (uint8_t x : LE32(tick)) b_ += static_cast<char>(x);
  // A ccTalk payload of 4 bytes stores 3; an empty one stores 0, as the subtraction would
  // otherwise wrap to 255.
  b_ += static_cast<char>(payload.size() - (ccTalk_ && !payload.empty() ? 1 : 0));
  b_.append(payload.begin(), payload.end());
  return *this;
}
BinaryLog& BinaryLog::C(int64_t tick, const Bytes& payload) { return record('C', 0, tick, payload); }
BinaryLog& BinaryLog::R(int64_t tick, const Bytes& payload, int status) { return record('R', status, tick, payload); }
BinaryLog& BinaryLog::CR(int64_t tick, const Bytes& request, const Bytes& reply, int status) {
  return C(tick, request).R(tick, reply, status);
}
BinaryLog& BinaryLog::Raw(const std::string& bytes) {
  b_ += bytes;
  return *this;
}

std::string sspLine(int64_t tick, const Bytes& payload, int status) {
  char times[48];
  const int64_t s = tick / 1000;
  std::snprintf(times, sizeof times, "%02lld:%02lld:%02lld-%lld", static_cast<long long>(s / 3600),
                static_cast<long long>(s / 60 % 60), static_cast<long long>(s % 60), static_cast<long long>(tick));
  std::string line = times;
  for (uint8_t b : payload) {
    char hex[8];
    std::snprintf(hex, sizeof hex, " 0x%02X", b);
    line += hex;
  }
  // Commands pass the default -1 and get no outcome; 0 is a real status and is written.
  if (status >= 0) line += " Status=" + std::to_string(status);
  return line;
}

std::string RecordingHost::LlegirRegistre(std::string_view, std::string_view name, std::string_view def) {
  const auto it = registry.find(std::string(name));
  return it == registry.end() ? std::string(def) : it->second;
}

std::string reportOf(IAnalizer& decoder, const std::string& path, bool full) {
  decoder.ParsejaFitxer(path);
  MemoryReport list;
  if (full)
    decoder.PosParseja(list);
  else
    decoder.PosParsejaLumo(list);
  std::string text;
  for (const auto& l : list.lines) text += l + "\n";
  return text;
}

void compareWithGolden(const std::string& name, const std::string& text) {
  EXPECT_TRUE(testsupport::matchesGoldenFile(std::filesystem::path(LOGSCOPE_GOLDEN_DIR) / name, text));
}

}  // namespace logscope::fixtures
