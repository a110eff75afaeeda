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
bool copiaRegistre(const Octets& b, size_t& p, RegistreCR& r) {
  if (b.size() - p < RegistreCR::kCapcalera) return false;
  const size_t mida = RegistreCR::kCapcalera + b[p + 10];
  if (b.size() - p < mida) return false;
  std::memcpy(r.bytes.data(), b.data() + p, mida);
  p += mida;
  ReadProgress::Reached(b.data() + p);
  return true;
}

void llegeixBinari(const Octets& b, RegistreCR& c, RegistreCR& r, const ParellaSSP& parella, LecturaSSP& out) {
  size_t p = 0;
  while (p < b.size()) {
    while (p < b.size() && b[p] != 'C') {
      Suma32(out.BytesBrossa, 1);
      ++p;
    }
    if (p >= b.size()) return;
    if (!copiaRegistre(b, p, c)) {
      out.error = "command record cut short by the end of the file";
      return;
    }
    for (;;) {
      if (p >= b.size()) return;
      if (!copiaRegistre(b, p, r)) {
        out.error = "record cut short by the end of the file";
        return;
      }
      if (r.Tipus() == 'R') {
        if (!parella(c, r)) return;
        break;
      }
      c = r;
    }
  }
}

void llegeixText(std::string_view text, RegistreCR& c, RegistreCR& r, const ParellaSSP& parella, LecturaSSP& out) {
  LectorLinies linies(text);
  std::string_view ignorada, comanda, resposta;
  while (!linies.EOF_()) {
    if (!linies.Llegeix(ignorada) || !linies.Llegeix(comanda) || !linies.Llegeix(resposta)) return;
    while (resposta.find("Status=") == std::string_view::npos) {
      if (!linies.Llegeix(comanda) || !linies.Llegeix(resposta)) return;
    }
    if (!ConverteixComandaSSP(comanda, c, out.error) || !ConverteixRespostaSSP(resposta, r, out.error)) return;
    if (!parella(c, r)) return;
  }
}

}  // namespace

LecturaSSP LlegeixLogSSP(const std::string& fitxer, RegistreCR& comanda, RegistreCR& resposta,
                         const ParellaSSP& parella) {
  LecturaSSP out;
  Octets bytes;
  if (!LlegeixFitxer(fitxer, bytes, out.error)) return out;
  try {
    if (EsBinari(bytes))
      llegeixBinari(bytes, comanda, resposta, parella, out);
    else
      llegeixText(ComText(bytes), comanda, resposta, parella, out);
  } catch (const ErrorLectura& e) {
    out.error = e.what();
  }
  return out;
}

}  // namespace logscope
