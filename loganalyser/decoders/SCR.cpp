/*
 * Follows the notes of a banknote recycler through its log and reports its identity, errors and
 * six note stocks. The binary and text readers each build command and reply pairs for
 * ProcessaParella, which sends them to the identity, level, missing note or status handling. Level
 * replies set the current stock outright, and status replies then move single notes between the
 * stocks. Flags kept from reply to reply make a lasting condition or a repeated credit count once,
 * so the pairs must be handled in log order.
 */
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

// Slots of ComptaCodis that ProcessaEstat fills itself; NomCodi supplies their text in the
// detailed report.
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

// n counts from the least significant bit, so 0x14 has bits 2 and 4 set.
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
  // "EUR", "005", "+01" gives 10 x 5 x 100 = 5000 cents. Rounding the power and then the product
  // removes the small errors of floating point before the value becomes a whole number.
  const double power = roundHalfEven(std::pow(10.0, Val(dataText(r, pos + 6, 3))));
  const double valor = roundHalfEven(power * Val(dataText(r, pos + 3, 3)) * 100.0);
  // The range test is written as a negation so that a NaN fails it too. Converting a value outside
  // the range to int32_t would be undefined behaviour.
  if (!(valor >= std::numeric_limits<int32_t>::min() && valor <= std::numeric_limits<int32_t>::max()))
    throw DecodeError("note value out of range");
  return {dataText(r, pos, 3), static_cast<int32_t>(valor), 0};
}

// Gives access to the stock's entry for this note, with a count of 0 for one not yet there. The
// returned reference is meant for changing Quantitat directly.
Moneda& BuscaNota(Denominations& stock, const Moneda& note) {
  return stock.add(note.ToString(), {note.CC, note.valor, 0});
}

// Eight bytes, each the value of one hexadecimal digit, most significant first.
int64_t LlegeixHex8(const RegistreCR& r, int pos) {
  // Bytes 0, 0, 0, 0, 0, 1, 2, 12 give 0x12C, which is 300.
  int64_t n = 0;
  for (int i = 0; i < 8; ++i) n = n * 16 + r.data(pos + i);
  return n;
}

// Copies the record of `length` bytes at `p`.
void Copia(const FileBytes& b, size_t p, size_t length, RegistreCR& r) { r.load(b.data() + p, length); }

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
  // Levels count as initial from the start, until ProcessaNivell finds the end of the first
  // listing.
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

// Walks the records by the data length at byte 10, added to the header size. Only a command
// directly followed by its reply is processed; a lone reply or an unanswered command is passed
// over whole, without counting a time-out.
void SCR::LlegeixLogBinari(const FileBytes& b) {
  const size_t L = b.size();
  size_t p = 0;
  while (p < L) {
    const uint8_t kind = b[p];
    if (kind != 'C' && kind != 'R') {
      add32(BytesBrossa, 1);
      ++p;
      continue;
    }
    // Too few bytes are left to hold a length, so the file ends in a cut-off record and reading
    // stops.
    if (p + 10 >= L) return;
    const size_t q = p + RegistreCR::kHeader + b[p + 10];
    if (kind == 'R') {  // a reply without its command
      p = q;
      continue;
    }
    // This test has to come before b[q] is read. It also covers a damaged length that points past
    // the end: moving on by one byte lets the scan find a later record.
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
    // The reply is cut off by the end of the file, so the pair is dropped.
    if (e > L) return;
    Copia(b, p, q - p, command_);
    Copia(b, q, e - q, response_);
    ReadProgress::Reached(b.data() + e);
    readAhead(b, e);
    ProcessaParella(command_, response_);
    p = e;
  }
}

// A line starting with "SCR:" announces two more, the request and the reply; other lines are
// skipped. A request or reply that cannot be converted ends the reading, keeping what was counted
// so far.
void SCR::LlegeixLogText(std::string_view text) {
  LineReader lines(text);
  std::string_view lineText, request, reply;
  std::string error;
  while (lines.read(lineText)) {
    if (lineText.substr(0, 4) != "SCR:") continue;
    if (!lines.read(request) || !lines.read(reply)) return;
    if (!ConverteixComandaSCR(request, command_, error) || !ConverteixRespostaSCR(reply, response_, error)) return;
    ProcessaParella(command_, response_);
  }
}

void SCR::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  // Status 5 marks a usable reply here. Anything else counts as a time-out and its contents are
  // ignored.
  if (r.Estat() != 5) {
    add16(TimeOuts, 1);
    return;
  }
  // The lowest bit is masked off, so that 0x62 and 0x63 are treated as the same command.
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
          // This command opens the initial levels again, so level replies after it may add to
          // NotesInicials.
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
      // For other commands the reply decides: one of type 0x22 is a status, whatever was asked.
      if ((r.data(0) & 0xFE) == 0x22) ProcessaEstat(r);
      break;
  }
}

// Byte 3 of the command tells which identity text was asked for. The texts go through
// appendIfAbsent, so asking again adds nothing, while a changed value is listed behind the earlier
// one.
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
      int32_t total = 0;
      // Four counters of eight hexadecimal digits each are added up. The sum replaces CiclesTotals
      // instead of adding to it, as the counters are already running totals.
      for (int pos : {49, 57, 65, 73}) add32(total, LlegeixHex8(r, pos));
      CiclesTotals = total;
      break;
    }
    default:
      break;
  }
}

void SCR::ProcessaNivell(const RegistreCR& c, const RegistreCR& r) {
  // The reply repeats the index that was asked for. A different one means there is no note at that
  // index, so the listing is over and later levels no longer count as initial.
  if (r.data(12) != c.data(5)) {
    NivellsInicials = false;
    return;
  }
  const Moneda note = LlegeixNota(r, 13);
  Moneda& actual = BuscaNota(NotesActuals, note);
  // The level is set, not added, so a fresh reading corrects whatever the status replies had
  // counted up or down.
  set16(actual.Quantitat, r.data(10));
  // NotesInicials receives a duplicate, as the entry in NotesActuals goes on changing. Empty
  // levels are left out.
  if (actual.Quantitat > 0 && NivellsInicials) NotesInicials.add(actual.ToString(), actual.Dup());
}

void SCR::ProcessaFalten(const RegistreCR& r) {
  // Bytes 8 to 14 hold the missing notes of types 1 to 7. The counts of successive replies add up.
  for (int i = 1; i <= 7; ++i) add16(NotesFalten[static_cast<size_t>(i)], r.data(7 + i));
}

// Counts the moment a condition begins, not the replies that show it: the bits 0, 1, 1, 0, 1 add
// 2. The caller keeps one flag per condition.
void SCR::countEdge(bool activeBit, bool& active, int32_t& counter) {
  if (!activeBit) {
    active = false;
  } else if (!active) {
    add32(counter, 1);
    active = true;
  }
}

void SCR::ProcessaEstat(const RegistreCR& r) {
  switch (r.data(0) & 0xFE) {
    case 0x72: {
      const uint8_t b2 = r.data(2), b8 = r.data(8), b9 = r.data(9);
      // A dispensed note leaves the current stock. This reply type has one note field, at byte 11,
      // which the three events below share.
      if (bit(b9, 0)) {
        const Moneda note = LlegeixNota(r, 11);
        add16(BuscaNota(NotesActuals, note).Quantitat, -1);
        add16(BuscaNota(NotesDispensades, note).Quantitat, 1);
      }
      if (bit(b2, 4)) {
        const Moneda note = LlegeixNota(r, 11);
        // This bit tells where the accepted note went: into the recycler, where it adds to the
        // current stock, or to the stacker, where it can no longer be paid out.
        if (bit(b8, 3)) {
          add16(BuscaNota(NotesActuals, note).Quantitat, 1);
          add16(BuscaNota(NotesReciclades, note).Quantitat, 1);
        } else {
          add16(BuscaNota(NotesApilades, note).Quantitat, 1);
        }
        // The note has reached its place, so the next credit belongs to another one. This must
        // stay ahead of the credit test: a reply with both bits clears the flag first and then
        // counts its credit.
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
      // Counted on each reply that has the bit, unlike the jams and failures below.
      if (bit(b2, 1)) add32(NotesRebutjades, 1);
      countEdge(bit(b2, 2), jammed_, Encallaments);
      countEdge(bit(b3, 2), failed_, Fallades);
      // An opened path is counted when it closes again, so one still open at the end of the log
      // does not appear.
      if (bit(b3, 6)) {
        billPathOpen_ = true;
      } else if (billPathOpen_) {
        billPathOpen_ = false;
        add16(ComptaCodis[kBillPathOpen], 1);
      }
      // Counted once when the bit appears, and again only after a reply without it.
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
    int64_t credited = 0;
    for (const Moneda& m : NotesAcreditades.items()) credited += m.Quantitat;
    const std::string rejected = std::string(1, TAB) + FormataNum(NotesRebutjades, 4);
    // The percentage compares rejections with credited notes, not with all attempts, and the
    // division drops the fraction: 7 rejected and 90 credited give 700 / 90 = 7 %. Without credits
    // it is left out, which also avoids dividing by zero.
    if (credited <= 0)
      EscriuLinia(ctrl, rejected + " Notes rejected.");
    else
      EscriuLinia(ctrl, rejected + " Notes rejected (" + std::to_string(NotesRebutjades * int64_t{100} / credited) +
                            "%) of " + std::to_string(credited) + ".");
  }
}

// The heading is written with the first count above zero, so a log without errors has no such
// section. The simplified form stops after the time-outs and leaves out the missing notes and the
// codes.
void SCR::Errors(ReportList& ctrl, bool simplified) const {
  bool first = true;
  auto lineText = [&](int64_t count, const std::string& text, std::initializer_list<const char*> advice = {}) {
    if (count <= 0) return;
    if (first) {
      EscriuLinia(ctrl, " ");
      EscriuLinia(ctrl, "Errors...");
      first = false;
    }
    writeCountLine(ctrl, count, 4, text, advice);
  };
  lineText(Encallaments, " Jammed.");
  lineText(Fallades, " Failures.");
  if (simplified) {
    lineText(TimeOuts, " Comunication TimeOut.",
             {"Not necessarily a problem.", "Can happen when software is running and Tillwarden is powered off."});
    return;
  }
  lineText(TimeOuts, " Comunication TimeOut.");
  for (int i = 1; i <= 7; ++i)
    lineText(NotesFalten[static_cast<size_t>(i)], " Type " + std::to_string(i) + " Notes missing");
  for (int code = 1; code <= 255; ++code)
    lineText(ComptaCodis[static_cast<size_t>(code)], std::string(" ") + NomCodi(code));
}

void SCR::writeSections(ReportList& ctrl, bool withCode) const {
  // The stocks are listed in this order and each title appears even when nothing follows it. Only
  // counts above zero are printed, so a current stock that fell below zero, after more notes were
  // dispensed than were known, does not show.
  const std::pair<const char*, const Denominations*> sections[] = {
      {"Initial Notes...", &NotesInicials}, {"Recicled Notes...", &NotesReciclades},
      {"Stacked Notes...", &NotesApilades}, {"Dispensed Notes...", &NotesDispensades},
      {"Final Notes...", &NotesActuals},    {"Credited Notes...", &NotesAcreditades},
  };
  for (const auto& [title, notes] : sections) {
    EscriuLinia(ctrl, title);
    for (const Moneda& m : notes->items())
      if (m.Quantitat > 0)
        EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 7) +
                              (withCode ? " " + m.CC : ""));
  }
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

void SCR::PosParseja(ReportList& ctrl) {
  // The list must be empty before writeHeader, which looks at its length to decide on the blank
  // line after the identity.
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
  // Without the currency code, equal values of two currencies look the same in this report.
  writeSections(ctrl, false);
}

}  // namespace logscope
