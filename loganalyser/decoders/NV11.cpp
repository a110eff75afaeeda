/*
 * Turns the SSP exchanges with a note recycler into event counts, note stocks and a cash balance,
 * then writes them as a detailed or a simplified report. ProcessaParella takes one command with
 * its response, sets refusals apart and passes accepted ones on to the setup, stock, identity or
 * poll handling. The channel table built by ProcessaSetup gives poll events their money through
 * BuscaCanal, so a setup response has to come first for the values to be real amounts.
 * ProcessaPoll keeps state from one poll to the next: the last value seen, a payment under way and
 * flags for conditions to be counted once.
 */
#include "loganalyser/decoders/NV11.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/decoders/ssp/SspReport.h"
#include "loganalyser/records/NumberFormat.h"

namespace logscope {

namespace {

// ComptaRespostes uses slots 0 to 15 for the low four bits of a response code; kPay2Stack is the
// extra slot behind them, for payments whose note went to the cash box instead.
constexpr int kEnablePayout = 0x5C, kPay2Stack = 16;

// The names are padded or cut to 14 characters, so a new one should keep that width. An unlisted
// code gives an empty text, not a null pointer.
const char* NomEvent(int code) {
  switch (code) {
    case 0x02:
      return "Set Inhibits  ";
    case 0x83:
      return "Calibration   ";
    case 0xC3:
      return "Emptyed       ";
    case 0xC6:
      return "Payout Out Ser";
    case 0xC9:
      return "Note 2 CashBox";
    case 0xCA:
      return "Note Stk rst  ";
    case 0xCD:
      return "Disp Power-Up ";
    case 0xCF:
      return "Device Full   ";
    case 0xD2:
      return "Payment       ";
    case 0xD5:
      return "Jammed        ";
    case 0xDB:
      return "Note 2 Payout ";
    case 0xDD:
      return "Incomplete Pay";
    case 0xE2:
      return "Note 2 CB RST ";
    case 0xE3:
      return "CashBox Rem.  ";
    case 0xE4:
      return "CashBox Repla.";
    case 0xE6:
      return "Fraud Attempt ";
    case 0xE7:
      return "CashBox Full  ";
    case 0xE9:
      return "Unsafe jam    ";
    case 0xEB:
      return "Stacked       ";
    case 0xEC:
      return "Rejected      ";
    case 0xEE:
      return "Credit        ";
    case 0xF1:
      return "Reset         ";
    default:
      return "";
  }
}

// Bytes that follow each event code in a poll response.
int eventBytes(int code) {
  // ProcessaPoll steps by one plus this number, so a wrong length here would make it read data
  // bytes as event codes. A code that is not listed counts as having no data.
  switch (code) {
    case 0x83:
    case 0xE2:
    case 0xE6:
    case 0xEE:
    case 0xEF:
      return 1;
    case 0xC9:
    case 0xCA:
    case 0xCD:
    case 0xCE:
    case 0xD2:
    case 0xD5:
    case 0xDA:
      return 5;
    case 0xDD:
      return 6;
    default:
      return 0;
  }
}

// k is counted from the end of the header, like the index of r.data, while Llegeix32 gets a
// position that includes the header.
int64_t littleEndian(const RegistreCR& r, int k) { return Llegeix32(r, RegistreCR::kHeader + k); }

// +n notes of value v in a stock keyed by the value in decimal.
void addNotes(Denominations& stock, int32_t v, int n) { add16(stock.add(std::to_string(v), {"", v, 0}).Quantitat, n); }

}  // namespace

void NV11::Inicialitza() {
  identity = {};
  ComptaRespostes.fill(0);
  BuidatNecessari = 0;
  rejects = {};
  ComptaEvents.fill(0);
  ImportEvents.fill(0);
  CreditsDespresRebuig = 0;
  rejectPending_ = false;
  DobleDispensat = DobleNotaCaixa = 0;
  Dispensant = unsafeJam_ = false;
  NotesInicials = {};
  NotesActuals = {};
  NotesInserides = {};
  NotesDispensades = {};
  NotesCaixa = {};
  ImportInicial = 0;
}

// Adds one event and its amount under the same code. The code indexes both 256-entry tables
// directly, so it must be a single byte value; events without money pass 0 and still count.
void NV11::Compta(int code, int64_t import) {
  add32(ComptaEvents[static_cast<size_t>(code)], 1);
  add32(ImportEvents[static_cast<size_t>(code)], import);
}

// 0xF0 is the SSP code for OK, so only such responses go on to the switch. Refusals are counted by
// their low four bits, 0xF8 in slot 8, except the pair F5 04 on enabling the payout, which is
// counted apart as a unit that needs emptying.
void NV11::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  const int cmd = c.data(0);
  if (r.Longitud() == 0 || r.data(0) != 0xF0) {
    if (cmd == kEnablePayout && r.Longitud() == 2 && r.data(0) == 0xF5 && r.data(1) == 4) {
      add16(BuidatNecessari, 1);
    } else {
      // A response without bytes has no code of its own: it counts at 0.
      add16(ComptaRespostes[r.Longitud() == 0 ? 0 : r.data(0) & 0x0F], 1);
    }
    return;
  }
  switch (cmd) {
    case 0x07:
    case 0x56:
      ProcessaPoll(r);
      break;
    // The firmware text is a comma-separated history: a version is appended only when it differs
    // from the last entry. Versions 0412, 0412, 0415, 0412 give "0412,0415,0412".
    case 0x05: {
      const std::string f = ProcessaSetup(r);
      std::string& firmware = identity.FirmWare;
      if (firmware.empty())
        firmware = f;
      else if (firmware.substr(firmware.rfind(',') == std::string::npos ? 0 : firmware.rfind(',') + 1) != f)
        firmware += "," + f;
      break;
    }
    case 0x41:
      // Only the first non-empty stock reply sets the initial notes; later ones are skipped, since
      // the poll events keep NotesActuals up to date from then on. Byte 1 is the number of notes
      // and the bytes after it are their channels.
      if (NotesInicials.empty()) {
        const int n = r.data(1);
        for (int i = 1; i <= n; ++i) {
          const int32_t v = BuscaCanal(r.data(1 + i)).valor;
          addNotes(NotesInicials, v, 1);
          add32(ImportInicial, v);
          addNotes(NotesActuals, v, 1);
        }
      }
      break;
    case 0x17:
      rejects.note(r);
      break;
    case 0x4F:
      identity.builds(r);
      break;
    case 0x0C:
      identity.serial(c, r);
      break;
    case 0x21:
      identity.DataSet = dataText(r, 1, 8);
      break;
    case 0x58:
      identity.CiclesTotals = SspIdentity::cycles(r);
      break;
    case 0x02:
      add32(ComptaEvents[2], 1);
      break;
    default:
      break;
  }
}

// The positions depend on the number of channels n in byte 12. With n = 4 the multiplier is in
// bytes 21 to 23, the protocol version in 24, the currency codes from 25 and the four-byte values
// from 37. Below version 6 the response is used for its firmware only and the channel table stays
// as it was.
std::string NV11::ProcessaSetup(const RegistreCR& r) {
  const std::string f = dataText(r, 2, 4);
  const int n = r.data(12);
  if (r.data(2 * n + 16) < 6) return f;
  Canals.emplace();
  // The multiplier has its most significant byte first, unlike the channel values. Bytes 0, 0, 100
  // give 100, so a channel value of 5 becomes 500.
  const int64_t m = r.data(2 * n + 13) << 16 | r.data(2 * n + 14) << 8 | r.data(2 * n + 15);
  for (int k = 1; k <= n; ++k) {
    try {
      Moneda channel{dataText(r, 2 * n + 17 + 3 * (k - 1), 3), multiply32(m, littleEndian(r, 5 * n + 17 + 4 * (k - 1))),
                     0};
      Canals->add(std::to_string(k), std::move(channel));
    } catch (const DecodeError&) {
      // A channel that cannot be built is left out; the next one is tried.
    }
  }
  return f;
}

// Channels count from 1, the items from 0. An unknown channel gets a placeholder worth its own
// number, so channel 7 without a table counts as 7. The next unknown channel overwrites
// placeholder_, so callers take valor from the reference at once and do not keep it.
const Moneda& NV11::BuscaCanal(int c) {
  if (Canals && c >= 1 && static_cast<size_t>(c) <= Canals->items().size())
    return Canals->items()[static_cast<size_t>(c - 1)];
  placeholder_ = {"CANAL", c, 0};
  if (Canals) Canals->add(std::to_string(c), placeholder_);
  return placeholder_;
}

// Walks the response event by event. In F0 EE 03 E8 the F0 has no data and matches no case, EE
// takes one data byte, channel 3, and the walk ends on E8. The caller has checked that there is at
// least one byte, which the read of the last one needs.
void NV11::ProcessaPoll(const RegistreCR& r) {
  const int fi = r.Longitud();
  const int last = r.data(fi - 1);
  for (int k = 0; k < fi; k += 1 + eventBytes(r.data(k))) {
    const int code = r.data(k);
    // d is the distance from the event code to its channel byte: 1 for events that start with the
    // channel, 2 for those with one byte before it.
    auto valor = [&](int d) { return BuscaCanal(r.data(k + d)).valor; };
    switch (code) {
      case 0x83:
      case 0xC6:
      case 0xCF:
      case 0xE7:
        Compta(code, 0);
        break;
      case 0xC3:
        // The event brings no amount, so the value of the notes held according to NotesActuals is
        // taken.
        Compta(code, ImportReciclador());
        break;
      case 0xC9:
        // The move is booked only when the response ends in 0xE8; otherwise it goes to the double
        // count and the stocks stay untouched. If a payment was under way, the note did not reach
        // the customer and is also counted as Pay2Stack.
        if (last == 0xE8) {
          const int32_t v = valor(2);
          addNotes(NotesActuals, v, -1);
          addNotes(NotesCaixa, v, 1);
          if (v >= 1) Compta(code, v);
          if (Dispensant) {
            Dispensant = false;
            add16(ComptaRespostes[kPay2Stack], 1);
          }
        } else {
          add32(DobleNotaCaixa, 1);
        }
        break;
      case 0xCA: {
        const int32_t v = valor(2);
        addNotes(NotesActuals, v, -1);
        addNotes(NotesCaixa, v, 1);
        if (v >= 1) Compta(code, v);
        break;
      }
      case 0xCD:
        Compta(code, valor(2));
        break;
      case 0xD2:
        if (last == 0xE8) {
          const int32_t v = valor(2);
          addNotes(NotesDispensades, v, 1);
          addNotes(NotesActuals, v, -1);
          if (v >= 1) Compta(code, v);
        } else {
          add32(DobleDispensat, 1);
        }
        Dispensant = false;
        break;
      case 0xD5:
        // A zero channel means a jam without a known note: it is counted, but adds no amount and
        // leaves UltimValor alone.
        if (r.data(k + 2) != 0) {
          UltimValor = valor(2);
          add32(ImportEvents[code], UltimValor);
        }
        add32(ComptaEvents[code], 1);
        break;
      case 0xDA:
        Dispensant = true;
        break;
      case 0xDB:
        // This event has no data bytes. Its value is the one left in UltimValor by an earlier
        // event, normally the credit, so the credit has to be handled first.
        Compta(code, UltimValor);
        addNotes(NotesInserides, UltimValor, 1);
        addNotes(NotesActuals, UltimValor, 1);
        break;
      case 0xDD:
      case 0xE2:
        Compta(code, valor(1));
        break;
      case 0xE3:
        // The flag makes a removal reported in several polls count once, until the box is replaced
        // or the unit resets.
        if (!cashBoxRemoved_) {
          Compta(code, 0);
          cashBoxRemoved_ = true;
        }
        break;
      case 0xE4:
        Compta(code, 0);
        cashBoxRemoved_ = false;
        break;
      case 0xE6:
      case 0xEE:
        UltimValor = valor(1);
        Compta(code, UltimValor);
        // Counts a credit that follows a rejection. Several rejections before it still give one:
        // EC, EC, EE adds 1.
        if (code == 0xEE && rejectPending_) {
          rejectPending_ = false;
          add16(CreditsDespresRebuig, 1);
        }
        break;
      case 0xE9:
        if (!unsafeJam_) {
          Compta(code, 0);
          unsafeJam_ = true;
        }
        break;
      case 0xEB:
        Compta(code, UltimValor);
        addNotes(NotesCaixa, UltimValor, 1);
        addNotes(NotesInserides, UltimValor, 1);
        break;
      case 0xEC:
        Compta(code, 0);
        rejectPending_ = true;
        break;
      case 0xF1:
        Compta(code, 0);
        unsafeJam_ = cashBoxRemoved_ = false;
        break;
      default:
        break;
    }
  }
}

int64_t NV11::ImportReciclador() const {
  int64_t total = 0;
  // The count is widened before multiplying so that the product cannot overflow 32 bits. A
  // negative count lowers the total.
  for (const Moneda& m : NotesActuals.items()) total += static_cast<int64_t>(m.Quantitat) * m.valor;
  return total;
}

// Money that came in or was there at the start, less what was stacked, moved to the cash box or
// paid out, less what is still held. Starting with 1000, a stored credit of 500 and a payment of
// 500 give 500 + 1000 - 500 - 1000 = 0. The first cast keeps the whole sum in 64 bits.
int64_t NV11::CalculaDesviacio() const {
  const auto& ie = ImportEvents;
  return static_cast<int64_t>(ie[0xEE]) + ImportInicial - ie[0xEB] - ie[0xC9] - ie[0xD2] - ie[0xCA] -
         ImportReciclador();
}

void NV11::Notes(ReportList& ctrl, const char* title, const Denominations& notes) const {
  EscriuLinia(ctrl, title);
  // Only zero counts are left out. A negative one is shown, as it tells that more notes left the
  // stock than were known to be in it.
  for (const Moneda& m : notes.items())
    if (m.Quantitat != 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 8) + "€");
}

void NV11::PosParseja(ReportList& ctrl) {
  ctrl.Clear();
  identity.writeReport(ctrl, "NV9");
  EscriuLinia(ctrl, "Errors...");
  if (TimeOuts > 0) EscriuLinia(ctrl, std::string(1, TAB) + "TimeOuts " + FormataNum(TimeOuts, 4));
  if (BuidatNecessari != 0) writeCountLine(ctrl, BuidatNecessari, 5, " Empty needed");
  rejects.writeReport(ctrl, 5);
  // An OK never reaches these counters, so a line for 0xF0 stands for responses without bytes or
  // with another code ending in 0.
  for (int k = 0; k < 16; ++k)
    if (ComptaRespostes[static_cast<size_t>(k)] > 0)
      writeCountLine(ctrl, ComptaRespostes[static_cast<size_t>(k)], 5, " (0xF" + Hex(k) + ")");
  if (ComptaRespostes[kPay2Stack] > 0) writeCountLine(ctrl, ComptaRespostes[kPay2Stack], 5, " (Pay2Stack)");
  if (DobleDispensat > 0) writeCountLine(ctrl, DobleDispensat, 4, " Double Dispensed");
  if (DobleNotaCaixa > 0) writeCountLine(ctrl, DobleNotaCaixa, 4, " Double Note CB");
  writeEvents(ctrl, ComptaEvents, ImportEvents, NomEvent, {5, 9}, CreditsDespresRebuig);
  Notes(ctrl, "Initial Notes...", NotesInicials);
  Notes(ctrl, "Final Notes...", NotesActuals);
  Notes(ctrl, "Notes inserted...", NotesInserides);
  Notes(ctrl, "Notes dispensed...", NotesDispensades);
  Notes(ctrl, "Notes to CashBox...", NotesCaixa);
  EscriuLinia(ctrl, " ");
  EscriuLinia(ctrl, std::string(1, TAB) + "Deviation " + FormataImport(CalculaDesviacio(), 9));
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

void NV11::PosParsejaLumo(ReportList& ctrl) {
  if (!identity.FirmWare.empty()) {
    EscriuLinia(ctrl, "FirmWare " + identity.FirmWare + ", Dataset " + identity.DataSet);
    EscriuLinia(ctrl, " ");
  }
  EscriuLinia(ctrl, "Messages...");
  if (TimeOuts > 0)
    writeCountLine(ctrl, TimeOuts, 4, " comunication fails.",
                   {"It can happen when software is running and Tillwarden is powered off."});
  // The credit events serve as the number of accepted notes against which the rejections are
  // weighed.
  adviseOnRejects(ctrl, rejects.asked, CreditsDespresRebuig, ComptaEvents[0xEE], 15);
  if (BuidatNecessari != 0)
    writeCountLine(ctrl, BuidatNecessari, 5, " Empty needed. Unit should be emptyed",
                   {"pressing red button 10 seconds.", "(located on recycler)"});
  EscriuLinia(ctrl, "Events...");
  adviseOnJams(ctrl, ComptaEvents);
  if (ComptaEvents[0xCF] > 0)
    writeCountLine(ctrl, ComptaEvents[0xCF], 4, " Device Full.", {"CashBox full.", "Empty CashBox."});
  Notes(ctrl, "Initial Notes...", NotesInicials);
  Notes(ctrl, "Final Notes...", NotesActuals);
  Notes(ctrl, "Notes to CashBox...", NotesCaixa);
}

}  // namespace logscope
