/*
 * Replays the command and reply pairs of a coin recycler's log, keeping counters, coin stocks and
 * amounts, then prints them as a detailed report and a simpler advice report. ProcessaParella
 * picks the reading by command byte, and poll replies go on to ProcessaPoll, which walks their
 * events. Level replies set the stocks, while events fill ImportEvents, so CalculaDesviacio can
 * set the money that came in against what left and what remains. Poll events repeat, so flags such
 * as jammed_ and fraud_ keep one incident from being counted twice until a reset event clears
 * them. Inicialitza must run before a log is read, and the report methods after it.
 */
#include "loganalyser/decoders/SmartHopper.h"

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/decoders/ssp/SspIdentity.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/RecordTime.h"

namespace logscope {

namespace {

// The names are padded to 14 characters so that the code and amount printed after them line up.
// 0x53 is a command code, not a poll event: coinsToCashBox uses that slot of the same arrays.
const char* NomEvent(int code) {
  switch (code) {
    case 0x83:
      return "Calibration   ";
    case 0xB4:
      return "Smart Emptied ";
    case 0xD2:
      return "Payments      ";
    case 0xD5:
      return "Jammed        ";
    case 0xD8:
      return "Empty Specific";
    case 0xD9:
      return "TimeOut       ";
    case 0xDC:
      return "Incomplete Pay";
    case 0xDE:
      return "Sent 2 CashBox";
    case 0xDF:
      return "Credit coin   ";
    case 0xE6:
      return "Fraud Attempt ";
    case 0xF1:
      return "Reset         ";
    case 0x53:
      return "Coin 2 CashBox";
    default:
      return "UnKnown       ";
  }
}

// Low byte first: bytes 0x2C 0x01 give 0x12C, which is 300.
int64_t read16(const RegistreCR& r, int k) { return r.data(k) | r.data(k + 1) << 8; }
// Here k counts message bytes, as in data(), while Llegeix32 is given an offset that includes the
// record header, so kHeader is added.
int64_t littleEndian(const RegistreCR& r, int k) { return Llegeix32(r, RegistreCR::kHeader + k); }

// Coins are keyed by value alone, so the four stocks can be matched with one another by the same
// key.
std::string denominationKey(int32_t valor) { return std::to_string(valor); }

// The product is widened to 64 bits before add32 takes it: 300 coins of 200 add 60000.
int32_t totalValue(const Denominations& m) {
  int32_t total = 0;
  for (const Moneda& x : m.items()) add32(total, static_cast<int64_t>(x.Quantitat) * x.valor);
  return total;
}

// A denomination missing from a stock counts as zero, which lets PosParseja combine stocks that do
// not hold the same coins.
int Quantitat(const Denominations& m, const std::string& mapKey) {
  const Moneda* x = m.find(mapKey);
  return x ? x->Quantitat : 0;
}

}  // namespace

// Puts back the state of an unread log. Zero has a meaning in several fields: CiclesTotals at 0
// still accepts a reading, and a minimum payout time of 0 means none has been taken.
void SmartHopper::Inicialitza() {
  NumSerie.clear();
  FirmWare.clear();
  VersioFirmware.clear();
  DataSet.clear();
  BuildHopper.clear();
  CiclesTotals = 0;
  ComptaRespostes.fill(0);
  ComptaEvents.fill(0);
  ImportEvents.fill(0);
  MonedesDesconegudes = 0;
  MonedesInicials = {};
  MonedesActuals = {};
  MonedesAfegides = {};
  MonedesCaixa = {};
  ImportInicial = ImportReciclador = ImportAfegit = 0;
  IniciPagament = 0;
  TempsPagament = {};
  jammed_ = fraud_ = skipIncomplete_ = paying_ = DescuadreMostrat = false;
}

// The count and the amount are kept in parallel arrays under the same code, which must lie between
// 0 and 255. Without an amount the event is counted and its sum stays as it was.
void SmartHopper::Compta(int code, int64_t import) {
  add16(ComptaEvents[static_cast<size_t>(code)], 1);
  add32(ImportEvents[static_cast<size_t>(code)], import);
}

// A reply that does not start with 0xF0 is counted by its low four bits, so 0xF5 goes to slot 5
// and is printed as 0xF5. The accepted replies are read according to the command, because the
// reply does not say which question it answers.
void SmartHopper::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  if (r.Longitud() == 0 || r.data(0) != 0xF0) {
    // A reply without bytes has no code of its own: it counts at 0.
    add16(ComptaRespostes[r.Longitud() == 0 ? 0 : r.data(0) & 0x0F], 1);
    // A refused command has no other effect: a refused payout, for instance, does not restart the
    // payment clock.
    return;
  }
  switch (c.data(0)) {
    case 0x05:
      appendIfAbsent(FirmWare, dataText(r, 2, 4));
      break;
    case 0x07:
    case 0x56:
      ProcessaPoll(r);
      break;
    case 0x0C:
      appendIfAbsent(NumSerie, serialNumber(r));
      break;
    case 0x20:
      appendIfAbsent(VersioFirmware, dataText(r, 1, r.Longitud() - 1));
      break;
    case 0x21:
      appendIfAbsent(DataSet, dataText(r, 1, 8));
      break;
    case 0x30:
      // This command gives the data set only with these two bytes after it; the reply is then read
      // just as for 0x21.
      if (c.data(1) == 0x05 && c.data(2) == 0x16) appendIfAbsent(DataSet, dataText(r, 1, 8));
      break;
    case 0x22: {
      const int n = r.data(1);
      for (int i = 0; i < n; ++i) {
        // Entries are 9 bytes long and start at byte 2: a 2-byte level, a 4-byte value and 3 bytes
        // not used here. The second entry starts at 11, with its value at 13.
        const int k = 2 + 9 * i;
        updateLevel(Llegeix32(r, RegistreCR::kHeader + k + 2), read16(r, k));
      }
      // The check waits until the loop has stored the whole reply, since a mix of new and old
      // levels would show a difference that is not there.
      checkDeviation(r, "Descuadre corregit");
      break;
    }
    case 0x33:
    case 0x46:
      // The clock starts at the command, so the time the unit takes to reply is part of the payout
      // time. The flag decides whether a later 0xD9 event carries its amount.
      paying_ = true;
      IniciPagament = LlegeixTick(c);
      break;
    case 0x44:
      paying_ = false;
      break;
    case 0x34:
      coinsSet(c);
      break;
    case 0x35: {
      const int32_t valor = Llegeix32(c, RegistreCR::kHeader + 1);
      updateLevel(valor, read16(r, 1));
      // These replies bring one denomination at a time, so the check is tied to the value 200
      // instead of running on partly refreshed stocks after each reply.
      if (valor == 200) checkDeviation(r, "Descuadre arranjat");
      break;
    }
    case 0x4F:
      BuildHopper = std::to_string(r.data(2));
      break;
    case 0x53:
      coinsToCashBox(r);
      break;
    case 0x58:
      // The first figure other than zero stands. The remainder of the length by 4 gives the
      // starting byte: a 9-byte reply is read from byte 1.
      if (CiclesTotals == 0) CiclesTotals = Llegeix32(r, RegistreCR::kHeader + r.Longitud() % 4);
      break;
    default:
      break;
  }
}

// Walks the events packed one after another behind the 0xF0 byte. Each case sets how many bytes
// follow its code, and that length must be right even for events that are not counted, or amount
// bytes would be taken for event codes. A code without a case moves on by one byte.
void SmartHopper::ProcessaPoll(const RegistreCR& r) {
  const int fi = r.Longitud();
  int k = 1;
  while (k < fi) {
    const int code = r.data(k);
    int payload = 0;
    switch (code) {
      case 0x83:
        payload = 1;
        // The flag is shared with 0xD5: once either event has been counted, neither counts again
        // until 0xF1 clears it.
        if (!jammed_) {
          jammed_ = true;
          Compta(code);
        }
        break;
      case 0xB3:
      case 0xD7:
      case 0xDA:
        // Nothing is counted for these three; the length is needed to reach the next event.
        payload = 8;
        break;
      case 0xB4:
        payload = 8;
        Compta(code, littleEndian(r, k + 2));
        break;
      case 0xD2: {
        payload = 8;
        const int64_t valor = littleEndian(r, k + 2);
        if (valor > 0) Compta(code, valor);
        // The time is taken whatever the amount, so TempsPagament.notes can be higher than the
        // count of 0xD2.
        payout(r);
        break;
      }
      case 0xD5:
        payload = 8;
        if (!jammed_) {
          jammed_ = true;
          // The jam's amount is booked here, and CalculaDesviacio subtracts both 0xD5 and 0xDC.
          // Skipping the next 0xDC keeps the same payout from being subtracted twice.
          skipIncomplete_ = true;
          Compta(code, littleEndian(r, k + 2));
        }
        break;
      case 0xD8: {
        payload = 8;
        const int64_t valor = littleEndian(r, k + 2);
        if (valor > 0) Compta(code, valor);
        break;
      }
      case 0xD9:
        payload = 8;
        // Outside a payout the event is counted with no amount, which leaves the deviation
        // untouched.
        Compta(code, paying_ ? littleEndian(r, k + 2) : 0);
        break;
      case 0xDC: {
        payload = 12;
        if (skipIncomplete_) {
          skipIncomplete_ = false;
          break;
        }
        const int64_t paid = littleEndian(r, k + 2), requested = littleEndian(r, k + 6);
        // Counts when something is still owed, but books what was paid, as that money has left the
        // recycler: 1500 paid of 2000 adds 1500. When both figures are equal nothing is counted.
        if (requested - paid > 0) Compta(code, paid);
        break;
      }
      case 0xDE: {
        payload = 8;
        const int64_t valor = littleEndian(r, k + 2);
        // Amounts from 32767 up are counted as an event but add nothing to the sum: 32766 is added
        // in full, 40000 adds 0.
        if (valor > 0) Compta(code, valor < 32767 ? valor : 0);
        break;
      }
      case 0xDF: {
        payload = 7;
        // Here the value follows the code directly, at k + 1, while the 8-byte events have one
        // more byte before it.
        const int64_t valor = littleEndian(r, k + 1);
        const std::string mapKey = denominationKey(static_cast<int32_t>(valor));
        const Moneda fresh{"", static_cast<int32_t>(valor), 0};
        // The coin enters both the added and the current stock. A coin of 200 raises both sides of
        // the deviation by 200, so it stays as it was.
        add16(MonedesAfegides.add(mapKey, fresh).Quantitat, 1);
        add16(MonedesActuals.add(mapKey, fresh).Quantitat, 1);
        ImportAfegit = totalValue(MonedesAfegides);
        Compta(code, valor);
        break;
      }
      case 0xE6:
        payload = 8;
        if (!fraud_) {
          fraud_ = true;
          // As with a jam, the amount is booked now and the incomplete payout that follows is
          // passed over once.
          skipIncomplete_ = true;
          Compta(code, littleEndian(r, k + 2));
        }
        break;
      case 0xF1:
        Compta(code);
        // A reset ends the current incident, so the next jam or fraud attempt counts as a new one.
        jammed_ = false;
        fraud_ = false;
        break;
      default:
        break;
    }
    // One byte for the code plus its payload: a coin credit at k = 1 has 7 more bytes, so the next
    // event is at 9.
    k += 1 + payload;
  }
}

// Measures from the tick stored by the payout command to this reply and doubles the difference: a
// start at 1000 and an event at 1450 store 900. The subtraction is done in 64 bits before add32
// narrows it.
void SmartHopper::payout(const RegistreCR& r) {
  int32_t e = 0;
  add32(e, 2 * (static_cast<int64_t>(LlegeixTick(r)) - IniciPagament));
  add32(TempsPagament.total, e);
  add32(TempsPagament.notes, 1);
  if (e > TempsPagament.maximum) {
    TempsPagament.maximum = e;
    TempsPagament.maximumText = FormataTemps(r);
  }
  // Zero stands for no minimum yet, so the first payout sets it; times of 900 and then 700 leave
  // 700.
  if (TempsPagament.minimum == 0 || e < TempsPagament.minimum) {
    TempsPagament.minimum = e;
    TempsPagament.minimumText = FormataTemps(r);
  }
}

// The first level seen for a denomination also becomes its initial stock; later ones replace the
// current stock alone. With value 200, a first level of 50 adds 10000 to ImportInicial, and a
// later 45 just sets the current count to 45.
void SmartHopper::updateLevel(int32_t valor, int64_t level) {
  const std::string mapKey = denominationKey(valor);
  if (!MonedesInicials.find(mapKey)) {
    Moneda m{"", valor, 0};
    set16(m.Quantitat, level);
    add32(ImportInicial, multiply32(level, valor));
    MonedesInicials.add(mapKey, m);
  }
  set16(MonedesActuals.add(mapKey, {"", valor, 0}).Quantitat, level);
}

// Reads the level and value from the command, since they are what the host told the unit. A level
// above zero is added to the current count, so 30 and a command of 20 give 50, while a level of
// zero empties the denomination and leaves the added coins alone.
void SmartHopper::coinsSet(const RegistreCR& c) {
  const int64_t level = read16(c, 1);
  const int32_t valor = Llegeix32(c, RegistreCR::kHeader + 3);
  const std::string mapKey = denominationKey(valor);
  if (level > 0) add16(MonedesAfegides.add(mapKey, {"", valor, 0}).Quantitat, level);
  Moneda& actual = MonedesActuals.add(mapKey, {"", valor, 0});
  if (level == 0)
    actual.Quantitat = 0;
  else
    add16(actual.Quantitat, level);
  ImportAfegit = totalValue(MonedesAfegides);
  ImportReciclador = totalValue(MonedesActuals);
}

// Moves the coins reported by the unit from the current stock to the cash box. Ten coins of 200
// add 2000 to ImportEvents[0x53] and take 2000 from the stock, so the deviation does not change.
void SmartHopper::coinsToCashBox(const RegistreCR& r) {
  const int n = r.data(1);
  for (int i = 0; i < n; ++i) {
    const int k = 2 + 9 * i;
    const int64_t count = read16(r, k);
    // Keeps empty denominations out of MonedesCaixa, which writeCashBoxCoins prints without
    // testing the count.
    if (count <= 0) continue;
    const int32_t valor = Llegeix32(r, RegistreCR::kHeader + k + 2);
    const std::string mapKey = denominationKey(valor);
    add16(MonedesCaixa.add(mapKey, {"", valor, 0}).Quantitat, count);
    add32(ImportEvents[0x53], multiply32(count, valor));
    add16(MonedesActuals.add(mapKey, {"", valor, 0}).Quantitat, -count);
  }
  // The count of unknown coins follows the last entry: with three entries it is read at byte 29.
  const int32_t unknown = Llegeix32(r, RegistreCR::kHeader + 2 + 9 * n);
  if (unknown > 0) add32(MonedesDesconegudes, unknown);
  // One event per command, however many denominations it lists. The amounts were already added in
  // the loop, so Compta is not used.
  add16(ComptaEvents[0x53], 1);
}

// Initial plus added money, less what went out, less what the stock holds now. With 10000 initial,
// 200 added, 1500 paid and 8700 left the result is 0; with 8500 left it is 200, so a positive
// figure means coins are missing. Sums are in 64 bits.
int64_t SmartHopper::CalculaDesviacio() {
  int64_t recycler = 0;
  for (const Moneda& m : MonedesActuals.items()) recycler += static_cast<int64_t>(m.Quantitat) * m.valor;
  const auto& ie = ImportEvents;
  return static_cast<int64_t>(ImportInicial) + ImportAfegit -
         (static_cast<int64_t>(ie[0xD2]) + ie[0x53] + ie[0xD9] + ie[0xD5] + ie[0xDC] + ie[0xE6]) - recycler;
}

// Reports changes of state, not each check: one message when a deviation appears and one when it
// returns to zero. A deviation that goes from 200 to 400 stays silent.
void SmartHopper::checkDeviation(const RegistreCR& r, const char* correctedText) {
  if (!host_.ModoPro()) return;
  const int64_t d = CalculaDesviacio();
  if (d != 0 && !DescuadreMostrat) {
    DescuadreMostrat = true;
    host_.showMessage("Descuadre detectat a \r\n" + FormataTemps(r) + "\r\nDescuadre : " + std::to_string(d));
  } else if (d == 0 && DescuadreMostrat) {
    DescuadreMostrat = false;
    host_.showMessage(correctedText);
  }
}

// Writes the fields the log supplied and skips the rest. The version from command 0x20 is
// preferred to the shorter one from 0x05.
void SmartHopper::identity(ReportList& ctrl) const {
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Serial Number " + NumSerie);
  std::string firmware;
  if (!VersioFirmware.empty())
    firmware = "FirmWare " + VersioFirmware;
  else if (!FirmWare.empty())
    firmware = "FirmWare " + FirmWare;
  // One operand has to be a std::string, because two plain character pointers cannot be joined
  // with +.
  if (!DataSet.empty()) firmware += (firmware.empty() ? "" : " ") + std::string("DataSet ") + DataSet;
  if (!firmware.empty()) EscriuLinia(ctrl, firmware);
  if (!BuildHopper.empty()) EscriuLinia(ctrl, "Hardware revision " + BuildHopper);
  if (CiclesTotals > 0) EscriuLinia(ctrl, "Total Coin Cycles " + std::to_string(CiclesTotals));
  // The blank line depends on the whole list: PosParseja clears it first, but in PosParsejaLumo
  // lines written earlier by the caller count too.
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
}

// Without the all flag, denominations at zero or below are left out.
void SmartHopper::LlistaMonedes(ReportList& ctrl, const char* title, const Denominations& coins, bool all) {
  EscriuLinia(ctrl, title);
  for (const Moneda& m : coins.items())
    if (all || m.Quantitat > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 6) + "€");
}

void SmartHopper::writeCashBoxCoins(ReportList& ctrl) const {
  EscriuLinia(ctrl, "Coins to CashBox...");
  for (const Moneda& m : MonedesCaixa.items())
    EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 6) +
                          "€ = " + FormataImport(static_cast<int64_t>(m.valor) * m.Quantitat, 8) + " €");
  if (MonedesDesconegudes > 0)
    EscriuLinia(ctrl, std::string(1, TAB) + "Unknow coins on cashbox " + std::to_string(MonedesDesconegudes));
}

// The average payout time in hundredths of a second.
std::string SmartHopper::averageLine() const {
  // Both callers ask for this line after testing that 0xD2 was counted, and that same branch of
  // ProcessaPoll feeds the times.
  return std::string(1, TAB) + "Avg" + TAB + secondsField(average(TempsPagament.total, TempsPagament.notes), 8) + "s";
}

void SmartHopper::PosParseja(ReportList& ctrl) {
  ctrl.Clear();
  identity(ctrl);
  EscriuLinia(ctrl, "Errors...");
  for (int i = 0; i < 16; ++i)
    if (ComptaRespostes[static_cast<size_t>(i)] > 0)
      EscriuLinia(
          ctrl, std::string(1, TAB) + FormataNum(ComptaRespostes[static_cast<size_t>(i)], 4) + " (0xF" + Hex(i) + ")");
  if (TimeOuts > 0) EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(TimeOuts, 4) + " (Time Out)");
  EscriuLinia(ctrl, "Events...");
  // Starts at 1 because slot 0 holds no event: a zero byte in a poll has no case and is passed
  // over.
  for (int code = 1; code <= 255; ++code)
    if (ComptaEvents[static_cast<size_t>(code)] > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(ComptaEvents[static_cast<size_t>(code)], 4) + " " +
                            NomEvent(code) + "(0x" + Hex(code) + ")" +
                            FormataImport(ImportEvents[static_cast<size_t>(code)], 9));
  if (ComptaEvents[0xD2] > 0) {
    EscriuLinia(ctrl, "Payment Times...");
    EscriuLinia(ctrl, averageLine() + " (" + std::to_string(TempsPagament.notes) + ")");
    EscriuLinia(ctrl, std::string(1, TAB) + "Max" + TAB + secondsField(TempsPagament.maximum, 8) + TAB +
                          TempsPagament.maximumText);
    EscriuLinia(ctrl, std::string(1, TAB) + "Min" + TAB + secondsField(TempsPagament.minimum, 8) + TAB +
                          TempsPagament.minimumText);
  }
  LlistaMonedes(ctrl, "Initial Coins...", MonedesInicials, false);
  LlistaMonedes(ctrl, "Final Coins...", MonedesActuals, false);
  LlistaMonedes(ctrl, "Added Coins...", MonedesAfegides, false);
  EscriuLinia(ctrl, "Dispensed Coins...");
  for (const Moneda& m : MonedesActuals.items()) {
    const std::string mapKey = denominationKey(m.valor);
    // Worked out from the stocks, not from payout events: 50 initial plus 10 added, less 45 left
    // and 5 in the cash box, gives 10 dispensed.
    const int dispensed = Quantitat(MonedesInicials, mapKey) + Quantitat(MonedesAfegides, mapKey) - m.Quantitat -
                          Quantitat(MonedesCaixa, mapKey);
    if (dispensed > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(dispensed, 4) + FormataImport(m.valor, 6) + "€");
  }
  writeCashBoxCoins(ctrl);
  EscriuLinia(ctrl, std::string(1, TAB) + "Deviation " + FormataImport(CalculaDesviacio(), 9));
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes  " + std::to_string(BytesBrossa));
}

// Adds to the list without clearing it, and turns five of the event codes into advice. The
// deviation is left to the detailed report.
void SmartHopper::PosParsejaLumo(ReportList& ctrl) {
  identity(ctrl);
  EscriuLinia(ctrl, "Messages...");
  if (TimeOuts > 0)
    writeCountLine(ctrl, TimeOuts, 4, " comunication fails.",
                   {"It can happen when software is running and Tillwarden is powered off."});
  EscriuLinia(ctrl, "Events...");
  if (ComptaEvents[0xD5] > 0)
    writeCountLine(ctrl, ComptaEvents[0xD5], 4, " Jammed.",
                   {"Coins recicler jammed.", "Try power off/on. Sometimes the unit recovers by itself.",
                    "Remove the unit and unjam it."});
  if (ComptaEvents[0xD9] > 0)
    writeCountLine(ctrl, ComptaEvents[0xD9], 4, " TimeOut.",
                   {"Fail to found coins.", "Usually it is caused by an unbalanced coins level. Balance them",
                    "It can be a sensor malfunction. Call support if the problem persists."});
  if (ComptaEvents[0xDC] > 0)
    writeCountLine(
        ctrl, ComptaEvents[0xDC], 4, " Incomplete payout.",
        {"The payment has finished unsuccesfully.", "Usually Tillwarden recovers by itself and pays the missed amount.",
         "If the problem persists, call support."});
  if (ComptaEvents[0xE6] > 0)
    writeCountLine(ctrl, ComptaEvents[0xE6], 4, " Fraud attempt.",
                   {"The device has detected a fraud attempt.",
                    "Usually it is a coin or a little dust covering a light sensor located at the exit door.",
                    "If the problem persists, call support."});
  if (ComptaEvents[0x83] > 0)
    writeCountLine(ctrl, ComptaEvents[0x83], 4, " Calibration Fail.",
                   {"The device has detected a Calibration Fail.",
                    "Usually it is a coin or a little dust covering a light sensor located at the exit door.",
                    "If the problem persists, call support."});
  if (ComptaEvents[0xD2] > 0) {
    EscriuLinia(ctrl, "Payment Times...");
    EscriuLinia(ctrl, std::string(1, TAB) + "Number of payments: " + std::to_string(TempsPagament.notes));
    EscriuLinia(ctrl, averageLine());
  }
  // Denominations at zero are shown here too, unlike in PosParseja.
  LlistaMonedes(ctrl, "Initial Coins...", MonedesInicials, true);
  LlistaMonedes(ctrl, "Final Coins...", MonedesActuals, true);
  writeCashBoxCoins(ctrl);
}

}  // namespace logscope
