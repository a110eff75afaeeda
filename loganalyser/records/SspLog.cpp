/*
 * Loads a whole SSP log into memory, picks the binary or the text loop with EsBinari and hands
 * command and response pairs to the callback. Both loops refill the caller's two records, and a
 * DecodeError from a loop or the callback ends the reading with its text in `error`.
 */
#include "loganalyser/records/SspLog.h"

#include <cstring>
#include <vector>

#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/ReadProgress.h"
#include "loganalyser/records/TextToRecord.h"

namespace logscope {

namespace {

// Copies the record at `p` (11 header bytes and `Longitud` message bytes)
// into `r`; false when it runs past the end of the data.
bool copyRecord(const FileBytes& b, size_t& p, RegistreCR& r) {
  // Must come before b[p + 10] is read. The subtraction needs p <= b.size(), or it would wrap.
  if (b.size() - p < RegistreCR::kHeader) return false;
  // The length is one byte, so a record has at most 11 + 255 = 266 bytes and fits the 301-byte
  // buffer.
  const size_t mida = RegistreCR::kHeader + b[p + 10];
  if (b.size() - p < mida) return false;
  std::memcpy(r.bytes.data(), b.data() + p, mida);
  p += mida;
  ReadProgress::Reached(b.data() + p);
  return true;
}

void readBinary(const FileBytes& b, RegistreCR& c, RegistreCR& r, const SspPair& parella, SspReading& out) {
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
        if (!parella(c, r)) return;
        break;
      }
      // For C, C, R the second command is the one paired. No garbage is skipped in this loop:
      // whatever follows a record is read as another.
      c = r;
    }
  }
}

void readText(std::string_view text, RegistreCR& c, RegistreCR& r, const SspPair& parella, SspReading& out) {
  LineReader linies(text);
  std::string_view ignorada, comanda, resposta;
  while (!linies.atEnd()) {
    if (!linies.read(ignorada) || !linies.read(comanda) || !linies.read(resposta)) return;
    while (resposta.find("Status=") == std::string_view::npos) {
      // The command is read again together with its response, so the two always come from the same
      // line pair.
      if (!linies.read(comanda) || !linies.read(resposta)) return;
    }
    if (!ConverteixComandaSSP(comanda, c, out.error) || !ConverteixRespostaSSP(resposta, r, out.error)) return;
    if (!parella(c, r)) return;
  }
}

}  // namespace

SspReading readSspLog(const std::string& fitxer, RegistreCR& comanda, RegistreCR& resposta, const SspPair& parella) {
  SspReading out;
  FileBytes bytes;
  if (!readFile(fitxer, bytes, out.error)) return out;
  try {
    if (EsBinari(bytes))
      readBinary(bytes, comanda, resposta, parella, out);
    else
      readText(asText(bytes), comanda, resposta, parella, out);
  } catch (const DecodeError& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace logscope
