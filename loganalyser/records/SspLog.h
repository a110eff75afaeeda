#pragma once
// The reading loop of the SSP-family logs (note payout, coin recycler, note
// recycler), binary or text form: every command with the response that
// follows it goes to the decoder as a pair of records.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/ReadProgress.h"
#include "loganalyser/records/RegistreCR.h"
#include "loganalyser/records/TextToRecord.h"

namespace logscope {

struct SspReading {
  int32_t BytesBrossa = 0;  // bytes skipped in a binary log looking for a command
  std::string error;        // why the reading ended early, empty when it reached the end
};

// Binary form: bytes before a command ("C") are garbage; the record after a
// command is taken at once: a response ("R") makes a pair, any other record
// replaces the command. A record cut short by the end of the file ends the
// reading. Text form: groups of one skipped line and then line pairs until
// the second line of a pair holds "Status="; a line that does not convert,
// or the end of the file inside a group, ends the reading.
//
// `request` and `reply` are the decoder's two record buffers, reused for
// every message. `pair(request, reply)` takes every pair and returns
// false to end the reading; it is a template parameter so that a reading of
// millions of pairs calls the decoder directly.
template <class Pair>
SspReading readSspLog(const std::string& fitxer, RegistreCR& request, RegistreCR& reply, Pair&& pair);

namespace ssplog {

// Copies the record at `p` (11 header bytes and `Longitud` message bytes)
// into `r`; false when it runs past the end of the data.
inline bool copyRecord(const FileBytes& b, size_t& p, RegistreCR& r) {
  if (b.size() - p < RegistreCR::kHeader) return false;
  const size_t size = RegistreCR::kHeader + b[p + 10];
  if (b.size() - p < size) return false;
  r.load(b.data() + p, size);
  p += size;
  ReadProgress::Reached(b.data() + p);
  readAhead(b, p);
  return true;
}

template <class Pair>
void readBinary(const FileBytes& b, RegistreCR& c, RegistreCR& r, Pair& pair, SspReading& out) {
  size_t p = 0;
  while (p < b.size()) {
    while (p < b.size() && b[p] != 'C') {
      add32(out.BytesBrossa, 1);
      ++p;
    }
    if (p >= b.size()) return;
    if (!copyRecord(b, p, c)) {
      out.error = "command record cut short by the end of the file";
      return;
    }
    for (;;) {
      if (p >= b.size()) return;
      if (!copyRecord(b, p, r)) {
        out.error = "record cut short by the end of the file";
        return;
      }
      if (r.Tipus() == 'R') {
        if (!pair(c, r)) return;
        break;
      }
      c = r;
    }
  }
}

template <class Pair>
void readText(std::string_view text, RegistreCR& c, RegistreCR& r, Pair& pair, SspReading& out) {
  LineReader lines(text);
  std::string_view skipped, command, response;
  while (!lines.atEnd()) {
    if (!lines.read(skipped) || !lines.read(command) || !lines.read(response)) return;
    while (response.find("Status=") == std::string_view::npos) {
      if (!lines.read(command) || !lines.read(response)) return;
    }
    if (!ConverteixComandaSSP(command, c, out.error) || !ConverteixRespostaSSP(response, r, out.error)) return;
    if (!pair(c, r)) return;
  }
}

}  // namespace ssplog

template <class Pair>
SspReading readSspLog(const std::string& fitxer, RegistreCR& request, RegistreCR& reply, Pair&& pair) {
  SspReading out;
  FileBytes bytes;
  if (!readFile(fitxer, bytes, out.error)) return out;
  try {
    if (EsBinari(bytes))
      ssplog::readBinary(bytes, request, reply, pair, out);
    else
      ssplog::readText(asText(bytes), request, reply, pair, out);
  } catch (const DecodeError& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace logscope
