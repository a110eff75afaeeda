#include "loganalyser/decoders/SCR.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/DeviceLog.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/ReadProgress.h"
#include "loganalyser/records/TextToRecord.h"

namespace logscope {

namespace {

constexpr int kPowerUp = 251, kBillPathOpen = 252, kNoteMissing = 253;

const char* NomCodi(int code) {
  switch (code) {
    case kPowerUp:
      return "PowerUp";
    case kBillPathOpen:
      return "Bill Path Opened";
    case kNoteMissing:
      return "Missing Note Report";
    default:
      return "";
  }
}

bool bit(uint8_t byte, int n) { return (byte >> n & 1) != 0; }

// Reply bytes first to first + count - 1 as text, up to the first 0 byte.
std::string textUpToZero(const RegistreCR& r, int first, int count) {
  int n = 0;
  while (n < count && r.data(first + n) != 0) ++n;
  return dataText(r, first, n);
}

// A denomination in 9 bytes: currency code, base value, exponent ("+01").
// The value in cents is 10^exponent (rounded) x base x 100.
Moneda LlegeixNota(const RegistreCR& r, int pos) {
  const double potencia = roundHalfEven(std::pow(10.0, Val(dataText(r, pos + 6, 3))));
  const double valor = roundHalfEven(potencia * Val(dataText(r, pos + 3, 3)) * 100.0);
  if (!(valor >= std::numeric_limits<int32_t>::min() && valor <= std::numeric_limits<int32_t>::max()))
    throw DecodeError("note value out of range");
  return {dataText(r, pos, 3), static_cast<int32_t>(valor), 0};
}

Moneda& BuscaNota(Denominations& stock, const Moneda& nota) {
  return stock.add(nota.ToString(), {nota.CC, nota.valor, 0});
}

// Eight bytes, each the value of one hexadecimal digit, most significant first.
int64_t LlegeixHex8(const RegistreCR& r, int pos) {
  int64_t n = 0;
  for (int i = 0; i < 8; ++i) n = n * 16 + r.data(pos + i);
  return n;
}

// Copies the record of `mida` bytes at `p`.
void Copia(const FileBytes& b, size_t p, size_t mida, RegistreCR& r) { r.load(b.data() + p, mida); }

}  // namespace

void SCR::Inicialitza() {
  Dispositiu.clear();
  NumSerie.clear();
  FirmWare.clear();
  DataBlock.clear();
  CiclesTotals = 0;
  TimeOuts = 0;
  NotesRebutjades = Encallaments = Fallades = 0;
  jammed_ = failed_ = billPathOpen_ = poweredUp_ = false;
  ComptaCodis.fill(0);
  NotesFalten.fill(0);
  BytesBrossa = 0;
  NivellsInicials = true;
  CreditComptat = false;
  NotesInicials = {};
  NotesReciclades = {};
  NotesApilades = {};
  NotesDispensades = {};
  NotesActuals = {};
  NotesAcreditades = {};
}

void SCR::ParsejaFitxer(const std::string& fitxer) {
  Fitxer = fitxer;
  Inicialitza();
  readDeviceLog(
      fitxer, [this](const FileBytes& b) { LlegeixLogBinari(b); }, [this](std::string_view t) { LlegeixLogText(t); });
}

void SCR::LlegeixLogBinari(const FileBytes& b) {
  const size_t L = b.size();
  size_t p = 0;
  while (p < L) {
    const uint8_t tipus = b[p];
    if (tipus != 'C' && tipus != 'R') {
      add32(BytesBrossa, 1);
      ++p;
      continue;
    }
    if (p + 10 >= L) return;
    const size_t q = p + RegistreCR::kHeader + b[p + 10];
    if (tipus == 'R') {  // a reply without its command
      p = q;
      continue;
    }
    if (q >= L) {  // nothing follows the command: its bytes are scanned one by one
      add32(BytesBrossa, 1);
      ++p;
      continue;
    }
    if (b[q] != 'R') {  // a command without reply
      p = q;
      continue;
    }
    if (q + 10 >= L) return;
    const size_t e = q + RegistreCR::kHeader + b[q + 10];
    if (e > L) return;
    Copia(b, p, q - p, command_);
    Copia(b, q, e - q, response_);
    ReadProgress::Reached(b.data() + e);
    ProcessaParella(command_, response_);
    p = e;
  }
}

void SCR::LlegeixLogText(std::string_view text) {
  LineReader linies(text);
  std::string_view linia, comanda, resposta;
  std::string error;
  while (linies.read(linia)) {
    if (linia.substr(0, 4) != "SCR:") continue;
    if (!linies.read(comanda) || !linies.read(resposta)) return;
    if (!ConverteixComandaSCR(comanda, command_, error) || !ConverteixRespostaSCR(resposta, response_, error)) return;
    ProcessaParella(command_, response_);
  }
}

void SCR::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  if (r.Estat() != 5) {
    add16(TimeOuts, 1);
    return;
  }
  switch (c.data(0) & 0xFE) {
    case 0x62:
      ProcessaIdentitat(c, r);
      break;
    case 0x72:
      switch (c.data(1)) {
        case 0x13:
          ProcessaNivell(c, r);
          break;
        case 0x02:
          NivellsInicials = true;
          break;
        case 0x15:
          ProcessaEstat(r);
          break;
        case 0x1A:
          ProcessaFalten(r);
          break;
        default:
          break;
      }
      break;
    default:
      if ((r.data(0) & 0xFE) == 0x22) ProcessaEstat(r);
      break;
  }
}

void SCR::ProcessaIdentitat(const RegistreCR& c, const RegistreCR& r) {
  switch (c.data(3)) {
    case 4:
      appendIfAbsent(Dispositiu, textUpToZero(r, 1, 20));
      break;
    case 5:
      appendIfAbsent(NumSerie, textUpToZero(r, 1, 20));
      break;
    case 7:
      appendIfAbsent(FirmWare, dataText(r, 1, 9));
      break;
    case 9:
      appendIfAbsent(DataBlock, textUpToZero(r, 1, 9));
      break;
    case 10: {
      int32_t suma = 0;
      for (int pos : {49, 57, 65, 73}) add32(suma, LlegeixHex8(r, pos));
      CiclesTotals = suma;
      break;
    }
    default:
      break;
  }
}

void SCR::ProcessaNivell(const RegistreCR& c, const RegistreCR& r) {
  if (r.data(12) != c.data(5)) {
    NivellsInicials = false;
    return;
  }
  const Moneda nota = LlegeixNota(r, 13);
  Moneda& actual = BuscaNota(NotesActuals, nota);
  set16(actual.Quantitat, r.data(10));
  if (actual.Quantitat > 0 && NivellsInicials) NotesInicials.add(actual.ToString(), actual.Dup());
}

void SCR::ProcessaFalten(const RegistreCR& r) {
  for (int i = 1; i <= 7; ++i) add16(NotesFalten[static_cast<size_t>(i)], r.data(7 + i));
}

void SCR::countEdge(bool bitActiu, bool& actiu, int32_t& comptador) {
  if (!bitActiu) {
    actiu = false;
  } else if (!actiu) {
    add32(comptador, 1);
    actiu = true;
  }
}

void SCR::ProcessaEstat(const RegistreCR& r) {
  switch (r.data(0) & 0xFE) {
    case 0x72: {
      const uint8_t b2 = r.data(2), b8 = r.data(8), b9 = r.data(9);
      if (bit(b9, 0)) {
        const Moneda nota = LlegeixNota(r, 11);
        add16(BuscaNota(NotesActuals, nota).Quantitat, -1);
        add16(BuscaNota(NotesDispensades, nota).Quantitat, 1);
      }
      if (bit(b2, 4)) {
        const Moneda nota = LlegeixNota(r, 11);
        if (bit(b8, 3)) {
          add16(BuscaNota(NotesActuals, nota).Quantitat, 1);
          add16(BuscaNota(NotesReciclades, nota).Quantitat, 1);
        } else {
          add16(BuscaNota(NotesApilades, nota).Quantitat, 1);
        }
        CreditComptat = false;
      }
      if (bit(b2, 2) && !CreditComptat) {
        add16(BuscaNota(NotesAcreditades, LlegeixNota(r, 11)).Quantitat, 1);
        CreditComptat = true;
      }
      if (bit(b9, 3)) add16(ComptaCodis[kNoteMissing], 1);
      break;
    }
    case 0x22: {
      const uint8_t b2 = r.data(2), b3 = r.data(3);
      if (bit(b2, 1)) add32(NotesRebutjades, 1);
      countEdge(bit(b2, 2), jammed_, Encallaments);
      countEdge(bit(b3, 2), failed_, Fallades);
      if (bit(b3, 6)) {
        billPathOpen_ = true;
      } else if (billPathOpen_) {
        billPathOpen_ = false;
        add16(ComptaCodis[kBillPathOpen], 1);
      }
      if (!bit(b3, 0)) {
        poweredUp_ = false;
      } else if (!poweredUp_) {
        add16(ComptaCodis[kPowerUp], 1);
        poweredUp_ = true;
      }
      break;
    }
    default:
      break;
  }
}

void SCR::writeHeader(ReportList& ctrl) const {
  if (!Dispositiu.empty()) EscriuLinia(ctrl, "Device " + Dispositiu);
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Serial Number " + NumSerie);
  if (!FirmWare.empty()) EscriuLinia(ctrl, "FirmWare " + FirmWare);
  if (!DataBlock.empty()) EscriuLinia(ctrl, "DataBlock " + DataBlock);
  if (CiclesTotals > 0) EscriuLinia(ctrl, "Total Note Cycles " + std::to_string(CiclesTotals));
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
  EscriuLinia(ctrl, "Events...");
  if (NotesRebutjades > 0) {
    int64_t acreditades = 0;
    for (const Moneda& m : NotesAcreditades.items()) acreditades += m.Quantitat;
    const std::string rebutjades = std::string(1, TAB) + FormataNum(NotesRebutjades, 4);
    if (acreditades <= 0)
      EscriuLinia(ctrl, rebutjades + " Notes rejected.");
    else
      EscriuLinia(ctrl, rebutjades + " Notes rejected (" +
                            std::to_string(NotesRebutjades * int64_t{100} / acreditades) + "%) of " +
                            std::to_string(acreditades) + ".");
  }
}

void SCR::Errors(ReportList& ctrl, bool simplificat) const {
  bool primer = true;
  auto linia = [&](int64_t count, const std::string& text, std::initializer_list<const char*> consells = {}) {
    if (count <= 0) return;
    if (primer) {
      EscriuLinia(ctrl, " ");
      EscriuLinia(ctrl, "Errors...");
      primer = false;
    }
    writeCountLine(ctrl, count, 4, text, consells);
  };
  linia(Encallaments, " Jammed.");
  linia(Fallades, " Failures.");
  if (simplificat) {
    linia(TimeOuts, " Comunication TimeOut.",
          {"Not necessarily a problem.", "Can happen when software is running and Tillwarden is powered off."});
    return;
  }
  linia(TimeOuts, " Comunication TimeOut.");
  for (int i = 1; i <= 7; ++i)
    linia(NotesFalten[static_cast<size_t>(i)], " Type " + std::to_string(i) + " Notes missing");
  for (int code = 1; code <= 255; ++code)
    linia(ComptaCodis[static_cast<size_t>(code)], std::string(" ") + NomCodi(code));
}

void SCR::writeSections(ReportList& ctrl, bool ambCodi) const {
  const std::pair<const char*, const Denominations*> seccions[] = {
      {"Initial Notes...", &NotesInicials}, {"Recicled Notes...", &NotesReciclades},
      {"Stacked Notes...", &NotesApilades}, {"Dispensed Notes...", &NotesDispensades},
      {"Final Notes...", &NotesActuals},    {"Credited Notes...", &NotesAcreditades},
  };
  for (const auto& [titol, notes] : seccions) {
    EscriuLinia(ctrl, titol);
    for (const Moneda& m : notes->items())
      if (m.Quantitat > 0)
        EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 7) +
                              (ambCodi ? " " + m.CC : ""));
  }
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

void SCR::PosParseja(ReportList& ctrl) {
  ctrl.Clear();
  writeHeader(ctrl);
  Errors(ctrl, false);
  EscriuLinia(ctrl, " ");
  writeSections(ctrl, true);
}

void SCR::PosParsejaLumo(ReportList& ctrl) {
  ctrl.Clear();
  writeHeader(ctrl);
  Errors(ctrl, true);
  EscriuLinia(ctrl, "");
  writeSections(ctrl, false);
}

}  // namespace logscope
