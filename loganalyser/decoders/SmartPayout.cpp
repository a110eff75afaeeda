/*
 * Replays the command and reply pairs of a note validator with a recycler, keeping event counts
 * and amounts, note stocks and handling times, and writes a detailed and an advice report. Events
 * name notes by channel, so a channel table turns them into values; until setup or level replies
 * fill it, notes are held under provisional keys that ReassignaCanals later converts. Event order
 * matters: a credit stores the note's value, and the stacked or stored event after it uses that
 * value. Level replies set the current stock, which CalculaDesviacio compares with the booked
 * amounts. A DecodeError ends the current pair, not the reading.
 */
#include "loganalyser/decoders/SmartPayout.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/decoders/ssp/SspReport.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/RecordTime.h"

namespace logscope {

namespace {

// This is a command code, 92 in decimal, counted in the same array as the poll events.
constexpr int kEnablePayout = 0x5C;
// The slot for 0xC9 events that carry no value. It equals 0xB0, a poll event that ProcessaPoll
// steps over without counting, so the two do not mix.
constexpr int kNotesCBVal0 = 176;

// The codes are the decimal forms of those in ProcessaPoll, such as 219 for 0xDB and 235 for 0xEB.
// Names are padded to one width so the report columns line up.
const char* NomEvent(int code) {
  switch (code) {
    case 92:
      return "Enable Payout ";
    case 131:
      return "Calibration   ";
    case 176:
      return "Notes CB Val 0";
    case 177:
      return "Error Payout  ";
    case 180:
      return "Smart Emptied ";
    case 201:
      return "Note 2 CashBox";
    case 202:
    case 226:
      return "Note 2 CB RST ";
    case 203:
      return "Note 2 P PwrON";
    case 210:
      return "Payments      ";
    case 213:
      return "Jammed        ";
    case 216:
      return "Empty Specific";
    case 217:
      return "TimeOut       ";
    case 219:
      return "Note 2 Payout ";
    case 220:
      return "Incomplete Pay";
    case 225:
      return "Note bezel RST";
    case 227:
      return "CashBox Rem.  ";
    case 228:
      return "CashBox Repla.";
    case 230:
      return "Fraud Attempt ";
    case 231:
      return "CashBox Full  ";
    case 233:
      return "Unsafe jam    ";
    case 235:
      return "Stacked       ";
    case 236:
      return "Rejected      ";
    case 238:
      return "Credit        ";
    case 241:
      return "Reset         ";
    default:
      return "UnKnown       ";
  }
}

// 16-bit little-endian at message byte k.
int64_t read16(const RegistreCR& r, int k) { return r.data(k) | r.data(k + 1) << 8; }
// 24-bit big-endian at message byte k.
int64_t read24BigEndian(const RegistreCR& r, int k) { return r.data(k) << 16 | r.data(k + 1) << 8 | r.data(k + 2); }
int64_t littleEndian(const RegistreCR& r, int k) { return Llegeix32(r, RegistreCR::kHeader + k); }

}  // namespace

// A run of time-outs past the top of the count still lets the reading go on.
SmartPayout::SmartPayout(AnalysisHost& host) : SspDecoder(true), host_(host) {
  // With "S" in this setting, single handling times are also passed to the host as they are
  // measured.
  DetallTemps = host_.LlegirRegistre("Tillwarden", "LogDetailFile", "N") == "S";
  // In a constructor the virtual call reaches this class's own version, which fills the
  // provisional channel table before the first pair is read.
  Inicialitza();
}

void SmartPayout::Inicialitza() {
  identity = {};
  ComptaRespostes.fill(0);
  rejects = {};
  ComptaEvents.fill(0);
  ImportEvents.fill(0);
  CreditsDespresRebuig = 0;
  rejectPending_ = false;
  for (int i = 0; i < 25; ++i) {
    // Channel i starts with value i and the currency CANAL, so a note credited before the table is
    // known is still counted under a key of its own. ReassignaCanals relies on these exact values
    // to undo them.
    ValorCanal[static_cast<size_t>(i)] = i;
    MonedaCanal[static_cast<size_t>(i)] = "CANAL";
  }
  CanalsConeguts = false;
  NotesInicials = {};
  NotesInserides = {};
  NotesActuals = {};
  NotesCaixa = {};
  ImportInicial = 0;
  lastValue_ = 0;
  lastCurrency_.clear();
  IniciLectura = 0;
  TempsReciclador = {};
  TempsCaixa = {};
  TempsCaixa.maximumText = "0";
  TempsPagament = {};
  TempsPagament.maximumText = "0";
  IniciPagament = 0;
  noteInBezel_ = false;
  jammed_ = skipIncomplete_ = cashBoxRemoved_ = DescuadreMostrat = false;
}

// Counts without an amount, because the cases take their amounts from different places and under
// different conditions.
void SmartPayout::Compta(int code) { add16(ComptaEvents[static_cast<size_t>(code)], 1); }

// The tables have 25 places so that channels 1 to 24 index them directly. A higher number throws,
// and ProcessaParella drops the rest of the pair.
int SmartPayout::channelIndex(int channel) const {
  if (channel > 24) throw DecodeError("channel out of range");
  return channel;
}

void SmartPayout::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  try {
    if (r.Longitud() >= 1 && r.data(0) == 0xF0) {
      processCommand(c, r);
    } else {
      // A response without bytes has no code of its own: it counts at 0.
      const int index = r.Longitud() == 0 ? 0 : r.data(0) & 0x0F;
      add16(ComptaRespostes[static_cast<size_t>(index)], 1);
    }
  } catch (const DecodeError&) {
    // The rest of this pair is abandoned; the reading goes on.
  }
}

// Reached with accepted replies alone, so a refused command is seen just as an error count.
void SmartPayout::processCommand(const RegistreCR& c, const RegistreCR& r) {
  switch (c.data(0)) {
    case 0x07:
    case 0x56:
      ProcessaPoll(r);
      break;
    case 0x05:
      ProcessaSetup(r);
      break;
    case 0x22:
      processLevels(r);
      break;
    case 0x35:
      ProcessaNivell(c, r);
      break;
    case 0x17:
      rejects.note(r);
      break;
    case kEnablePayout:
      Compta(92);
      break;
    case 0x4F:
      identity.builds(r);
      break;
    case 0x0C:
      identity.serial(c, r);
      break;
    case 0x33:
    case 0x46:
      // The payout clock starts at the tick of the reply. ProcessaPoll moves it forward after each
      // note is taken, so that later notes of the same payout get their own times.
      IniciPagament = LlegeixTick(r);
      break;
    case 0x58:
      // The first answer stands: later ones in the same log are not read.
      if (identity.CiclesTotals == 0) identity.CiclesTotals = SspIdentity::cycles(r);
      break;
    case 0x21:
      identity.DataSet = dataText(r, 1, 8);
      break;
    case 0x30:
      if (c.data(1) == 0x05 && c.data(2) == 0x16) identity.DataSet = dataText(r, 1, 8);
      break;
    default:
      break;
  }
}

// Offsets depend on the number of channels n at byte 12. With n = 4 the multiplier is at 21, the
// version at 24, the currencies at 25 and the 4-byte values at 37. The first table stands; later
// replies just refresh the firmware, since the stocks are already keyed by the real values.
void SmartPayout::ProcessaSetup(const RegistreCR& r) {
  const std::string firmware = dataText(r, 2, 4);
  if (!CanalsConeguts) {
    const int n = r.data(12);
    const int64_t multiplier = read24BigEndian(r, 13 + 2 * n);
    const int version = r.data(16 + 2 * n);
    for (int i = 1; i <= n; ++i) {
      // More than 24 channels throws here, before the table is marked as known, so a later reply
      // can still fill it.
      const size_t ch = static_cast<size_t>(channelIndex(i));
      if (version == 4) {
        // In this version the channels share one currency, and the value is a product of three
        // figures: a channel byte of 5 with factors 100 and 1 gives 500. The multipliers are
        // big-endian, unlike the values in polls.
        ValorCanal[ch] = multiply32(multiply32(multiplier, r.data(12 + i)), read24BigEndian(r, 9));
        MonedaCanal[ch] = dataText(r, 6, 3);
      } else {
        // In other versions a channel has its own currency and full value, the values coming after
        // the whole block of currencies.
        MonedaCanal[ch] = dataText(r, 17 + 2 * n + 3 * (i - 1), 3);
        ValorCanal[ch] = multiply32(multiplier, littleEndian(r, 17 + 5 * n + 4 * (i - 1)));
      }
    }
    identity.FirmWare = firmware;
    // Must follow the loop, because it moves stocks to the keys built from the filled table.
    ReassignaCanals();
    return;
  }
  identity.FirmWare = firmware;
}

// Walks the events of one poll. It starts at byte 0, where 0xF0 has no case and is stepped over.
// The payload must be right even for events that are not counted, or the walk loses its place.
// Signs of a payout in progress and of a note in the bezel are gathered on the way and compared
// with the previous poll at the end.
void SmartPayout::ProcessaPoll(const RegistreCR& r) {
  bool dispensing = false, bezel = false;
  const int fi = r.Longitud();
  int k = 0;
  // Adds up a list of amounts and returns the payload length. Entries take 7 bytes, a 4-byte value
  // and a 3-byte currency: with two of them the values are at k + 2 and k + 9, and the payload is
  // 15.
  auto sumValues = [&](int64_t& s) {
    const int n = r.data(k + 1);
    s = 0;
    for (int i = 0; i < n; ++i) s += littleEndian(r, k + 2 + 7 * i);
    return 1 + 7 * n;
  };
  while (k < fi) {
    const int code = r.data(k);
    int payload = 0;
    switch (code) {
      case 0x83:
        Compta(code);
        payload = 1;
        break;
      case 0xB0:
        payload = 7;
        break;
      case 0xB1:
        Compta(code);
        add32(ImportEvents[code], littleEndian(r, k + 2));
        payload = 9;
        break;
      case 0xB3:
        payload = 1 + 7 * r.data(k + 1);
        break;
      case 0xB4: {
        payload = 1 + 7 * r.data(k + 1);
        int64_t recyclers = 0;
        // The amount comes from the stock as it stands, so it has to be summed before the loop
        // below sets the counts to zero.
        for (const Moneda& m : NotesActuals.items()) recyclers += static_cast<int64_t>(m.Quantitat) * m.valor;
        Compta(code);
        add32(ImportEvents[code], recyclers);
        for (Moneda& m : NotesActuals.items()) m.Quantitat = 0;
        break;
      }
      case 0xC9: {
        payload = 7;
        const int64_t valor = littleEndian(r, k + 1);
        // An event without a value is counted in a slot of its own and does not touch the cash box
        // stock, as there is no denomination to file it under.
        if (valor <= 0) {
          Compta(kNotesCBVal0);
        } else {
          Compta(code);
          add32(ImportEvents[code], valor);
          const std::string cc = dataText(r, k + 5, 3);
          add16(
              NotesCaixa.add(noteKey(cc, static_cast<int32_t>(valor)), {cc, static_cast<int32_t>(valor), 0}).Quantitat,
              1);
        }
        break;
      }
      case 0xCA: {
        payload = 7;
        const int64_t valor = littleEndian(r, k + 1);
        if (valor > 0) {
          Compta(code);
          add32(ImportEvents[code], valor);
        }
        break;
      }
      case 0xCB:
        payload = 7;
        Compta(code);
        add32(ImportEvents[code], littleEndian(r, k + 1));
        break;
      case 0xCE:
        payload = 7;
        bezel = true;
        break;
      case 0xD2:
      case 0xD8:
      case 0xD9: {
        int64_t s = 0;
        payload = sumValues(s);
        // A list that sums to zero is not counted, so polls without an amount leave no trace in
        // the report.
        if (s > 0) {
          Compta(code);
          add32(ImportEvents[code], s);
        }
        break;
      }
      case 0xD5:
        // Set before countJam, which returns early for a repeated jam; the walk needs the length
        // in both cases.
        payload = 1 + 7 * r.data(k + 1);
        countJam(r, k);
        break;
      case 0xD7:
        payload = 1 + 7 * r.data(k + 1);
        break;
      case 0xDA:
        payload = 1 + 7 * r.data(k + 1);
        dispensing = true;
        break;
      case 0xDB:
        // The event has no bytes after its code, so the note is the one remembered from the last
        // credit.
        noteAccepted(r, true);
        break;
      case 0xDC:
        payload = 12;
        // The incomplete payout that follows a counted jam is passed over once.
        if (skipIncomplete_) {
          skipIncomplete_ = false;
        } else {
          Compta(code);
          add32(ImportEvents[code], littleEndian(r, k + 2));
        }
        break;
      case 0xE1:
      case 0xE2:
        payload = 1;
        Compta(code);
        add32(ImportEvents[code], ValorCanal[static_cast<size_t>(channelIndex(r.data(k + 1)))]);
        break;
      case 0xE3:
        // Repeated polls report the box as missing, so it counts once until 0xE4 or a reset clears
        // the flag.
        if (!cashBoxRemoved_) {
          Compta(code);
          cashBoxRemoved_ = true;
        }
        break;
      case 0xE4:
        Compta(code);
        cashBoxRemoved_ = false;
        break;
      case 0xE6:
      case 0xEE: {
        payload = 1;
        const size_t ch = static_cast<size_t>(channelIndex(r.data(k + 1)));
        Compta(code);
        // Kept for the 0xDB or 0xEB event that tells where the note went, possibly in a later
        // poll.
        lastValue_ = ValorCanal[ch];
        lastCurrency_ = MonedaCanal[ch];
        add32(ImportEvents[code], lastValue_);
        // Counts notes accepted after a rejection. Several rejections in a row followed by one
        // credit count as one, since the flag is cleared here.
        if (code == 0xEE && rejectPending_) {
          rejectPending_ = false;
          add32(CreditsDespresRebuig, 1);
        }
        break;
      }
      case 0xE7:
      case 0xE9:
        Compta(code);
        break;
      case 0xEB:
        noteAccepted(r, false);
        break;
      case 0xEC:
        Compta(code);
        rejectPending_ = true;
        // The rejected note's reading time is dropped, so the next note starts its own.
        IniciLectura = 0;
        break;
      case 0xEF:
        payload = 1;
        // Called for its range check alone: a channel above 24 ends this poll before the clock is
        // started.
        channelIndex(r.data(k + 1));
        // The event repeats while a note is being read, so the first one sets the clock and the
        // others leave it alone.
        if (IniciLectura == 0) IniciLectura = LlegeixTick(r);
        break;
      case 0xF1:
        Compta(code);
        jammed_ = false;
        cashBoxRemoved_ = false;
        IniciLectura = 0;
        break;
      default:
        break;
    }
    k += 1 + payload;
  }
  // Times a note from the start of the payout, or from the removal of the note before it, until it
  // shows in the bezel. With a start at 1000 and a note at 1300 the time is 300; if it is taken at
  // 1400 and the next appears at 1650, that one gets 250.
  if (dispensing) {
    if (bezel && !noteInBezel_) {
      int32_t e = 0;
      add32(e, static_cast<int64_t>(LlegeixTick(r)) - IniciPagament);
      if (DetallTemps) host_.AfegeixTemps("P", e);
      add32(TempsPagament.notes, 1);
      add32(TempsPagament.total, e);
      if (e > TempsPagament.maximum) {
        TempsPagament.maximum = e;
        TempsPagament.maximumText = FormataTemps(r);
      }
    } else if (!bezel && noteInBezel_) {
      IniciPagament = LlegeixTick(r);
    }
  }
  // Kept outside a payout as well, so the next comparison is with the poll just before it. A poll
  // cut short by a DecodeError leaves it as it was.
  noteInBezel_ = bezel;
}

// Files the last credited note in the recycler or the cash box and closes its acceptance time. A
// credit of 500 adds 500 to the deviation; it is balanced by 500 more in the current stock, or by
// the 500 booked on 0xEB.
void SmartPayout::noteAccepted(const RegistreCR& r, bool recycler) {
  const int code = recycler ? 0xDB : 0xEB;
  Compta(code);
  add32(ImportEvents[static_cast<size_t>(code)], lastValue_);
  const std::string mapKey = noteKey(lastCurrency_, lastValue_);
  const Moneda fresh{lastCurrency_, lastValue_, 0};
  if (recycler) {
    add16(NotesInserides.add(mapKey, fresh).Quantitat, 1);
    add16(NotesActuals.add(mapKey, fresh).Quantitat, 1);
  } else {
    add16(NotesCaixa.add(mapKey, fresh).Quantitat, 1);
  }
  int32_t e = 0;
  add32(e, static_cast<int64_t>(LlegeixTick(r)) - IniciLectura);
  Temps& t = recycler ? TempsReciclador : TempsCaixa;
  // At the top of the count the pair is abandoned before the time is added, so total and notes
  // stay in step for the average.
  if (t.notes == 32767) throw DecodeError("16-bit count overflow");
  ++t.notes;
  add32(t.total, e);
  if (DetallTemps) host_.AfegeixTemps(recycler ? "R" : "CB", e);
  if (e > t.maximum) {
    t.maximum = e;
    if (recycler) {
      // The stock was raised above, so the count kept with the slowest note includes that note.
      int16_t inRecycler = 0;
      for (const Moneda& m : NotesActuals.items()) add16(inRecycler, m.Quantitat);
      t.notesAtMaximum = inRecycler;
    }
    t.maximumText = FormataTemps(r);
  }
  // Zero lets the next 0xEF start the clock for a new note.
  IniciLectura = 0;
}

// Books a jam once, until a reset clears jammed_. The notes listed in the event are taken out of
// the current stock one by one, and their sum becomes the amount of 0xD5.
void SmartPayout::countJam(const RegistreCR& r, int k) {
  if (jammed_) return;
  jammed_ = true;
  skipIncomplete_ = true;
  const int n = r.data(k + 1);
  int64_t total = 0;
  for (int i = 0; i < n; ++i) {
    const int64_t valor = littleEndian(r, k + 2 + 7 * i);
    if (valor > 0) {
      // Uses find, not add, so a note of a denomination that is not in stock does not create an
      // entry with a negative count.
      if (Moneda* m = NotesActuals.find(noteKey(dataText(r, k + 6 + 7 * i, 3), static_cast<int32_t>(valor))))
        add16(m->Quantitat, -1);
    }
    total += valor;
  }
  Compta(0xD5);
  add32(ImportEvents[0xD5], total);
}

// The first level of a denomination fixes its initial stock and adds to ImportInicial; later
// levels replace just the current count. The key includes the currency, so equal values in two
// currencies stay apart.
void SmartPayout::updateLevel(const std::string& cc, int32_t valor, int64_t level) {
  const std::string mapKey = noteKey(cc, valor);
  if (!NotesInicials.find(mapKey)) {
    Moneda m{cc, valor, 0};
    set16(m.Quantitat, level);
    add32(ImportInicial, multiply32(level, valor));
    NotesInicials.add(mapKey, m);
  }
  set16(NotesActuals.add(mapKey, {cc, valor, 0}).Quantitat, level);
}

void SmartPayout::processLevels(const RegistreCR& r) {
  // Read once before the loop, so that all entries of this reply are treated alike.
  const bool known = CanalsConeguts;
  const int n = r.data(1);
  for (int i = 1; i <= n; ++i) {
    const int k = 2 + 9 * (i - 1);
    const int64_t level = read16(r, k);
    const int32_t valor = Llegeix32(r, RegistreCR::kHeader + k + 2);
    const std::string cc = dataText(r, k + 6, 3);
    if (!known) {
      // When no setup reply has come yet, the position in the list serves as the channel number:
      // the third entry describes channel 3.
      const size_t ch = static_cast<size_t>(channelIndex(i));
      ValorCanal[ch] = valor;
      MonedaCanal[ch] = cc;
    }
    updateLevel(cc, valor, level);
  }
  if (!known) ReassignaCanals();
  checkDeviation(r, true);
}

// The command names the denomination, with the value at byte 1 and the currency at 5, and the
// reply holds the level. As one denomination comes at a time, the deviation is checked when the
// value is 50000, not after each reply.
void SmartPayout::ProcessaNivell(const RegistreCR& c, const RegistreCR& r) {
  const int32_t valor = Llegeix32(c, RegistreCR::kHeader + 1);
  updateLevel(dataText(c, 5, 3), valor, read16(r, 1));
  if (valor == 50000) checkDeviation(r, false);
}

// Moves notes counted under provisional keys to their real denomination and corrects the credited
// amount. Two credits on channel 3 were booked as 2 × 3 = 6; if the channel turns out to be worth
// 2000, the sum becomes 6 - 6 + 4000 = 4000.
void SmartPayout::ReassignaCanals() {
  for (int i = 1; i <= 24; ++i) {
    const std::string provisional = noteKey("CANAL", i);
    const std::string real = noteKey(MonedaCanal[static_cast<size_t>(i)], ValorCanal[static_cast<size_t>(i)]);
    // A channel the device did not fill keeps its provisional key: nothing to move.
    if (real == provisional) continue;
    for (Denominations* stock : {&NotesInserides, &NotesActuals}) {
      const Moneda* p = stock->find(provisional);
      if (!p) continue;
      // Copied before add and remove change the stock, because p points into it.
      const int16_t q = p->Quantitat;
      add16(stock->add(real, {MonedaCanal[static_cast<size_t>(i)], ValorCanal[static_cast<size_t>(i)], 0}).Quantitat,
            q);
      // The amount is corrected with the inserted notes alone; doing it for both stocks would
      // apply the change twice.
      if (stock == &NotesInserides)
        ImportEvents[0xEE] =
            static_cast<int32_t>(static_cast<int64_t>(ImportEvents[0xEE]) - static_cast<int64_t>(i) * q +
                                 static_cast<int64_t>(ValorCanal[static_cast<size_t>(i)]) * q);
      stock->remove(provisional);
    }
  }
  CanalsConeguts = true;
}

// Initial stock plus credits, less what left or went to the cash box, less the current stock. With
// 10000 initial, a 500 note stored and 2000 paid out, a stock of 8500 gives 0. A positive result
// means the recycler holds less than it should.
int64_t SmartPayout::CalculaDesviacio() {
  int64_t recycler = 0;
  for (const Moneda& m : NotesActuals.items()) recycler += static_cast<int64_t>(m.Quantitat) * m.valor;
  const auto& ie = ImportEvents;
  return static_cast<int64_t>(ImportInicial) + ie[0xEE] + ie[0xE6] - ie[0xEB] - ie[0xC9] - ie[0xD2] - ie[0xB1] -
         ie[0xDC] - recycler;
}

// Speaks when a deviation appears or goes away, not while it lasts. The log is opened in the
// editor for a single-level reading alone, and the corrected message is shown after a full one;
// the flag changes in both cases.
void SmartPayout::checkDeviation(const RegistreCR& r, bool allLevels) {
  const int64_t d = CalculaDesviacio();
  if (!host_.ModoPro()) return;
  if (d != 0 && !DescuadreMostrat) {
    DescuadreMostrat = true;
    if (!allLevels) host_.openEditor(Fitxer);
    host_.showMessage("Descuadre detectat a \n" + FormataTemps(r) + "\nDescuadre : " + std::to_string(d));
  } else if (d == 0 && DescuadreMostrat) {
    DescuadreMostrat = false;
    if (allLevels) host_.showMessage("Descuadre corregit");
  }
}

void SmartPayout::writeTimes(ReportList& ctrl, const char* title, const Temps& t, bool withNotes) const {
  // Without notes there is no average to divide, so the whole section is left out.
  if (t.notes == 0) return;
  EscriuLinia(ctrl, title);
  EscriuLinia(ctrl, std::string(1, TAB) + "Avg" + TAB + secondsField(average(t.total, t.notes), 8) + "s (" +
                        std::to_string(t.notes) + ")");
  EscriuLinia(ctrl, std::string(1, TAB) + "Max" + TAB + secondsField(t.maximum, 8));
  // The recycler's times are the ones for which noteAccepted records this number, so the other
  // sections leave it out.
  if (withNotes) EscriuLinia(ctrl, std::string(2, TAB) + "Notes in recycler: " + std::to_string(t.notesAtMaximum));
  EscriuLinia(ctrl, std::string(2, TAB) + "Time: " + t.maximumText);
}

// Skips counts of exactly zero, so a negative count still shows in the report.
void SmartPayout::Notes(ReportList& ctrl, const char* title, const Denominations& notes, int width, bool withCode) {
  EscriuLinia(ctrl, title);
  for (const Moneda& m : notes.items()) {
    if (m.Quantitat == 0) continue;
    EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, width) +
                          (withCode ? " " + m.CC : std::string("€")));
  }
}

// Clears the list, then writes identity, errors, events, times, stocks and deviation. The
// deviation is worked out afresh from the final state, so it appears even when checkDeviation
// showed no message.
void SmartPayout::PosParseja(ReportList& ctrl) {
  ctrl.Clear();
  identity.writeReport(ctrl, "NV200");
  EscriuLinia(ctrl, "Errors...");
  if (TimeOuts > 0) EscriuLinia(ctrl, std::string(1, TAB) + "TimeOuts " + FormataNum(TimeOuts, 4));
  rejects.writeReport(ctrl, 4);
  for (int i = 0; i < 16; ++i)
    if (ComptaRespostes[static_cast<size_t>(i)] > 0)
      EscriuLinia(
          ctrl, std::string(1, TAB) + FormataNum(ComptaRespostes[static_cast<size_t>(i)], 4) + " (0xF" + Hex(i) + ")");
  writeEvents(ctrl, ComptaEvents, ImportEvents, NomEvent, {4, 10}, CreditsDespresRebuig);
  writeTimes(ctrl, "Accept to recycler Times...", TempsReciclador, true);
  writeTimes(ctrl, "Accept to CashBox Times...", TempsCaixa, false);
  writeTimes(ctrl, "Pay note Times...", TempsPagament, false);
  Notes(ctrl, "Initial Notes...", NotesInicials, 10, true);
  Notes(ctrl, "Final Notes...", NotesActuals, 10, true);
  Notes(ctrl, "Inserted Notes...", NotesInserides, 10, true);
  Notes(ctrl, "Notes in CashBox...", NotesCaixa, 10, true);
  EscriuLinia(ctrl, " ");
  EscriuLinia(ctrl, std::string(1, TAB) + "Deviation " + FormataImport(CalculaDesviacio(), 9));
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

// Adds to the list without clearing it, and turns the counts into advice. The stocks are printed
// narrower and with a euro sign in place of the currency code.
void SmartPayout::PosParsejaLumo(ReportList& ctrl) {
  identity.writeReport(ctrl, "NV200");
  EscriuLinia(ctrl, "Messages...");
  if (TimeOuts > 0)
    writeCountLine(ctrl, TimeOuts, 4, " comunication fails.",
                   {"It can happen when software is running and Tillwarden is powered off."});
  adviseOnRejects(ctrl, rejects.asked, CreditsDespresRebuig, ComptaEvents[0xEE], 10);
  EscriuLinia(ctrl, "Events...");
  adviseOnJams(ctrl, ComptaEvents);
  if (ComptaEvents[0xDC] > 0)
    writeCountLine(
        ctrl, ComptaEvents[0xDC], 4, " Incomplete payout.",
        {"The payment has finished unsuccesfully.", "Usually Tillwarden recovers by itself and pays the missed amount.",
         "If the problem persists call support."});
  if (ComptaEvents[0xE6] > 0)
    writeCountLine(
        ctrl, ComptaEvents[0xE6], 4, " Fraud attempt.",
        {"The device has detected a fraud attempt.", "Usually it is just a note that takes to long to reach recycler.",
         "If the problem persists call support."});
  // Gives the number of notes and the average; the slowest note is left to the detailed report.
  if (TempsReciclador.notes > 0) {
    EscriuLinia(ctrl, "Acceptation time to recycler...");
    EscriuLinia(ctrl, std::string(1, TAB) + "Total notes to recycler: " + std::to_string(TempsReciclador.notes));
    EscriuLinia(ctrl, std::string(1, TAB) + "Avg" + TAB +
                          secondsField(average(TempsReciclador.total, TempsReciclador.notes), 8) + "s");
  }
  if (TempsCaixa.notes > 0) {
    EscriuLinia(ctrl, "Acceptation time to CashBox...");
    EscriuLinia(ctrl, std::string(1, TAB) + "Total notes to cashbox: " + std::to_string(TempsCaixa.notes));
    EscriuLinia(ctrl,
                std::string(1, TAB) + "Avg" + TAB + secondsField(average(TempsCaixa.total, TempsCaixa.notes), 8) + "s");
  }
  writeTimes(ctrl, "Pay note Times...", TempsPagament, false);
  Notes(ctrl, "Initial Notes...", NotesInicials, 8, false);
  Notes(ctrl, "Inserted Notes...", NotesInserides, 8, false);
  Notes(ctrl, "Final Notes...", NotesActuals, 8, false);
  Notes(ctrl, "Notes in CashBox...", NotesCaixa, 8, false);
}

}  // namespace logscope
