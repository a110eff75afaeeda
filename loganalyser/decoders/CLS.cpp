/*
 * Turns the log of a coin machine into counters, event lists and coin stocks, and then into report
 * lines. Binary logs are scanned record by record after a first pass over the coin table, text
 * logs come through a reader callback, and both paths hand a command with its response to
 * ProcessaParella. That method sorts out timeouts and refusals and passes accepted replies on by
 * header and subcommand; buffer replies are split further into two-byte events. Parsing has to
 * come before PosParseja or PosParsejaLumo, which format the collected members.
 */
#include "loganalyser/decoders/CLS.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/ByteSearch.h"
#include "loganalyser/records/CcTalkLog.h"
#include "loganalyser/records/DeviceLog.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/ReadProgress.h"
#include "platform/codepage/Cp1252.h"

namespace logscope {

namespace {

// Record bytes count from 0 at Tipus: the header is byte 11, its data from 12.
std::string recordText(const RegistreCR& r, int byte, int count) {
  return dataText(r, byte - RegistreCR::kHeader, count);
}

// 256 x byte k + byte k + 1: a 16-bit signed value.
int32_t value16(const RegistreCR& r, int k) {
  // The high byte comes first: 0x01 0xF4 gives 500. A value with the top bit set is rejected
  // instead of turning negative.
  const int32_t v = r.at(k) << 8 | r.at(k + 1);
  if (v > 32767) throw DecodeError("16-bit value out of range");
  return v;
}

// Guards the 17-entry channel and hopper tables: 0 to 16 pass, anything else raises a DecodeError
// before it can index them.
size_t Entry(int k) {
  if (k < 0 || k > 16) throw DecodeError("coin entry or hopper out of range");
  return static_cast<size_t>(k);
}

// The ranges follow the numbers given out by systemError (1 to 20), the missing-hopper case in
// ProcessaParella (191 to 198) and acceptorError with the misrouting counts (200 to 222).
// Reordering a table therefore changes the meaning of the counts; 193, for example, is index 2 of
// kHoppers, "Missing Hopper 3".
const char* NomError(int x) {
  static const char* const kCriticalFaults[] = {
      "",
      "Hopper count mismatch",
      "Hopper denominations mismatch",
      "Main controller RAM fault",
      "Main controller stack overflow",
      "CX2 queue overflow",
      "Hopper queue overflow",
      "Critical: Control queue overflow",
      "Critical: Hopper communication failure",
      "Critical: Acceptor communication failure",
      "Critical: Acceptor is in Boot-loader mode",
      "Critical: Conveyor Motor Failed",
      "Critical: Could Not Communicate with Coin Input Tray",
      "Critical: Coin Input Tray Hardware Error",
      "Critical: Coin Input Tray: coin stuck",
      "Critical: PowerPCB communication failure",
      "Critical: PowerPCB is in Boot-loader mode",
      "Attention: Conveyor Motor Overcurrent",
      "Critical: Coin Input Tray is in Bootloader mode",
      "Critical: Main controller RTC battery missing",
      "Critical: Main controller non-volatile memory fault",
  };
  static const char* const kAcceptor[] = {
      "Missing/Jammed coin (trying to free it)",
      "Coin jammed or stuck under measurement lever",
      "Optical sensor on validator blocked by coin or dirty",
      "Optical Sensor Blocked",
      "Low Voltage",
      "High Voltage",
      "lighted position sensor",
      "lighted size optics",
      "Checksum Err RAM",
      "daughter board not connected",
      "Checksum Error Datablock",
      "Checksum Error Firmware",
      "Hardware error",
      "centrifuge motor malfunction, check cable connection",
      "transport belt motor malfunction, check cable connection",
      "transport belt missing PWM signal, check cable connection",
      "Put error",
      "Get error",
      "sorting path sensor error/blocked by jammed coin",
      "unknown Device Error",
      "Misrouted Events",
      "Misrouted: Coins unexpected",
      "Misrouted: Coins missed",
  };
  static const char* const kHoppers[] = {"Missing Hopper 1", "Missing Hopper 2", "Missing Hopper 3",
                                         "Missing Hopper 4", "Missing Hopper 5", "Missing Hopper 6",
                                         "Missing Hopper 7", "Missing Hopper 8"};
  if (x >= 1 && x <= 20) return kCriticalFaults[x];
  if (x >= 191 && x <= 198) return kHoppers[x - 191];
  if (x >= 200 && x <= 222) return kAcceptor[x - 200];
  switch (x) {
    case 252:
      return "Device reset";
    case 253:
      return "Reject Inhibited Coin";
    case 254:
      return "Unknown Error Code";
    case 255:
      return "Reject Coin";
    default:
      return "Unknown Error";
  }
}

const char* NomComanda(int i) {
  switch (i) {
    case 14:
      return "Dispense coins from hopper";
    case 26:
      return "Dispense amount";
    default:
      return "";
  }
}

// The error a fault code of the acceptor (pair 0x20, B) counts as.
int64_t SumaMonedes(const Denominations& stock) {
  // Adds up numbers of coins, not their value.
  int64_t total = 0;
  for (const Moneda& m : stock.items()) total += m.Quantitat;
  return total;
}

// The position in kCodes is the offset into the acceptor texts of NomError, so the two lists must
// keep the same order: 0x12 is at index 3 and gives 203, "Optical Sensor Blocked". The table is
// searched before the low digit is tested, so 0x25 gives 208, while the unlisted 0x35 gives 218.
int acceptorError(uint8_t b) {
  static const uint8_t kCodes[] = {0x03, 0x10, 0x11, 0x12, 0x20, 0x21, 0x22, 0x24, 0x25,
                                   0x26, 0x30, 0x31, 0x32, 0x40, 0x41, 0x42, 0x60, 0x61};
  const auto it = std::find(std::begin(kCodes), std::end(kCodes), b);
  if (it != std::end(kCodes)) return 200 + static_cast<int>(it - std::begin(kCodes));
  return (b & 0x0F) == 5 ? 218 : 219;
}

// The error a system code 256 x A + B counts as.
int systemError(int code, uint8_t b) {
  switch (code) {
    case 0x0001:
      return 1;
    case 0x0002:
      return 2;
    case 0x0010:
      return 3;
    case 0x0012:
      return 4;
    case 0x0013:
      return 20;
    case 0x0014:
      return 19;
    case 0x0020:
      return 5;
    case 0x0021:
      return 6;
    case 0x0022:
      return 7;
    case 0x0A65:
      return 9;
    case 0x0ADD:
      return 10;
    case 0x0B01:
      return 11;
    case 0x0B02:
      return 17;
    case 0x0E80:
      return 14;
    case 0x0EDD:
      return 18;
    case 0x1165:
      return 15;
    case 0x11DD:
      return 16;
    default:
      if (code >= 0x0E70 && code <= 0x0E7F) return 13;
      // Reached by codes without a case of their own: 0x0A65 has already become 9 above, whereas
      // another code ending in 0x65 falls back to the general 8.
      return b == 0x65 ? 8 : 254;
  }
}

}  // namespace

void CLS::Inicialitza() {
  ComptaComandes.fill(0);
  ComptaErrors.fill(0);
  // Each channel starts with its own number as value and the marker "CHANNEL". The report methods
  // test entry 1 for that marker to learn whether the log has supplied a coin for it.
  for (int i = 0; i <= 16; ++i) {
    ValorCanal[static_cast<size_t>(i)] = i;
    CCCanal[static_cast<size_t>(i)] = "CHANNEL";
  }
  TimeOuts = 0;
  Nacks = 0;
  FirmWare.clear();
  BytesBrossa = 0;
  MonedesInicials = {};
  MonedesAfegides = {};
  MonedesDispensades = {};
  MonedesFinals = {};
  IniciDispensa = TempsDispensa = NumDispenses = 0;
  EventsSistema.clear();
  EventsAcceptor.clear();
  EventsDispenser.clear();
  UltimEstat = 0;
}

// The counters are cleared before reading because both readers add to them. The text reader fills
// the same command_ and response_ members that LlegeixBinari uses.
void CLS::ParsejaFitxer(const std::string& fitxer) {
  Fitxer = fitxer;
  Inicialitza();
  readDeviceLog(
      fitxer, [this](const FileBytes& b) { LlegeixBinari(b); },
      ccTalkTextReader(command_, response_,
                       [this](const RegistreCR& c, const RegistreCR& r) { ProcessaParella(c, r); }));
}

namespace {

// The first position from `from` on that holds the bytes `x` `y`, or past
// the end. The log is searched for `y` sixteen bytes at a time, four
// searches to a step: most of a log holds no `y`, and a step that holds one
// is looked at byte by byte.
size_t findPair(const FileBytes& b, size_t from, uint8_t x, uint8_t y) {
  const size_t L = b.size();
  const uint8_t* d = b.data();
  // `j` is the position of the second byte and looks back one for the first. A pair split between
  // two 64-byte steps is therefore still found, and the byte before `from` is never read.
  size_t j = from + 1;
  for (; j + 64 <= L; j += 64) {
    const Bytes16 v0 = load16(d + j), v1 = load16(d + j + 16), v2 = load16(d + j + 32), v3 = load16(d + j + 48);
    if (!ByteHits::of((v0 == y) | (v1 == y) | (v2 == y) | (v3 == y)).any()) continue;
    for (size_t k = j; k < j + 64; ++k)
      if (d[k] == y && d[k - 1] == x) return k - 1;
  }
  // The last bytes, fewer than 64, are compared singly because a full step would read past the
  // end.
  for (; j < L; ++j)
    if (d[j] == y && d[j - 1] == x) return j - 1;
  return L;
}

}  // namespace

// The run of coin-table requests that starts with the first one is read
// ahead of decoding, so coins booked before the table is met get their
// real values. A record whose fixed positions lie past the end stops it.
void CLS::loadCoinTable(const FileBytes& b) {
  const size_t L = b.size();
  auto isRequest = [&](size_t s) {
    // Byte 10 is the data length, which may not be 0 here, and byte 14 is the channel, so the
    // record must reach at least that far.
    return s + 14 < L && b[s] == 'C' && b[s + 10] != 0 && b[s + 11] == 255 && b[s + 12] == 15;
  };
  // The walk over the records stops at the first request it meets. A
  // request holds the bytes 255 15 at 11 and 12, so the walk looks ahead for
  // the next position that holds a request and goes only as far as that: a
  // log without any request is not walked at all.
  size_t s = 0, next = 0;
  for (;;) {
    size_t candidate = 0;
    do {
      // The pair sits 11 bytes into a request, so the search starts at next + 11 and the candidate
      // can't lie before `next`.
      const size_t found = findPair(b, next + 11, 0xFF, 0x0F);
      if (found >= L) return;
      candidate = found - 11;
      next = candidate + 1;
    } while (!isRequest(candidate));
    while (s < candidate) {
      if (b[s] == 'C' || b[s] == 'R') {
        if (s + 10 >= L) return;
        // A record takes 12 bytes besides its data: a length byte of 3 moves the walk on by 15.
        s += b[s + 10] + 12u;
      } else {
        ++s;
      }
    }
    // Landing exactly on the candidate proves that it is a record of its own. If the walk has
    // passed it, the bytes belonged to the data of another record, and the search goes on from
    // where the walk stands.
    if (s == candidate) break;
    next = s;
  }
  while (s < L && isRequest(s)) {
    const int c = b[s + 14];
    const size_t r = s + b[s + 10] + 12u;
    // The run ends at a missing or short response, at a zero in byte 17 or at a channel beyond the
    // table; entries read up to then are kept.
    if (r + 17 >= L || b[r] != 'R' || b[r + 17] == 0 || c > 16) return;
    // The header byte 11 is the top byte of the value and adds nothing when it is 0: 0, 0x00, 0xC8
    // gives 200.
    ValorCanal[static_cast<size_t>(c)] = b[r + 11] << 16 | b[r + 12] << 8 | b[r + 13];
    CCCanal[static_cast<size_t>(c)] = platform::cp1252::toUtf8({reinterpret_cast<const char*>(b.data() + r + 14), 3});
    s = r + b[r + 10] + 12u;
  }
}

void CLS::LlegeixBinari(const FileBytes& b) {
  // This has to run first, since accepted coins and hopper values met later are looked up in the
  // table it fills.
  loadCoinTable(b);
  const size_t L = b.size();
  size_t p = 0;
  while (p < L) {
    while (p < L && b[p] != 'C') {
      if (b[p] == 'R') {  // a response without its command is skipped whole
        p = p + 10 < L ? p + b[p + 10] + 12u : L;
      } else {
        add32(BytesBrossa, 1);
        ++p;
      }
    }
    if (p >= L) return;
    // `q` is where the command ends and its response should begin. A command too short to hold its
    // length byte is treated as reaching the end of the file.
    const size_t q = p + 10 < L ? p + b[p + 10] + 12u : L;
    if (q >= L) {  // a command cut off by the end of the file
      add32(BytesBrossa, static_cast<int64_t>(q - p));
      return;
    }
    if (b[q] != 'R') {  // a command without response
      // The command is dropped without being counted, and scanning resumes at `q`, which may
      // itself be the next command.
      p = q;
      continue;
    }
    // A response cut off by the end of the file ends the reading; unlike a cut-off command it adds
    // nothing to BytesBrossa.
    if (q + 10 >= L) return;
    const size_t e = q + b[q + 10] + 12u;
    if (e > L) return;
    command_.load(b.data() + p, q - p);
    response_.load(b.data() + q, e - q);
    ReadProgress::Reached(b.data() + e);
    readAhead(b, e);
    ProcessaParella(command_, response_);
    p = e;
  }
}

void CLS::countError(int x) {
  // The index can exceed the table because it may be 190 plus a byte from the log: 66 already
  // gives 256.
  if (x > 255) throw DecodeError("error index out of range");
  add16(ComptaErrors[static_cast<size_t>(x)], 1);
}

// Equal pairs share one entry, and new pairs go to the end, so the report shows them in the order
// in which they were first met.
void CLS::countEvent(std::vector<Event>& list, uint8_t a, uint8_t b) {
  for (Event& e : list)
    if (e.A == a && e.B == b) {
      add32(e.count, 1);
      return;
    }
  list.push_back({a, b, 1});
}

void CLS::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  // Any status but 6 counts as a timeout, and the pair is looked at no further.
  if (r.Estat() != 6) {
    add16(TimeOuts, 1);
    return;
  }
  if (r.at(11) != 0) {
    const int sub = c.at(12);
    // Requests the unit refuses in normal work are no NACK.
    const bool expected =
        (c.at(11) == 255 && (sub == 7 || sub == 21 || sub == 67 || sub == 91 || sub == 111)) || sub == 33;
    // Tested before the NACK count so that a refusal of this request is booked on its hopper:
    // number 1 gives 191, "Missing Hopper 1".
    if (c.at(13) == 1 && sub == 16)
      countError(190 + c.at(14));  // the hopper is missing
    else if (!expected)
      add32(Nacks, 1);
    return;
  }
  switch (c.at(11)) {
    case 229:
      readBuffer(r, Buffer::Acceptor);
      break;
    case 241:
      FirmWare = recordText(r, 12, 35);
      break;
    case 242:
      NumSerie = recordText(r, 12, 11);
      break;
    case 255:
      processSubcommand(c, r);
      break;
    default:
      break;
  }
}

void CLS::processSubcommand(const RegistreCR& c, const RegistreCR& r) {
  // Byte 14 is taken as a channel or hopper number when byte 13 is 1; the cases that need such a
  // number skip the reply otherwise.
  const bool channel = c.at(13) == 1;
  const int ch = c.at(14);
  switch (c.at(12)) {
    case 7: {
      if (r.Longitud() != 2) break;
      const uint8_t s = r.at(12);
      // Repeated polls of an unchanged state count once. The limit of 32 matches the 33 entries of
      // ComptaEstats.
      if (s != UltimEstat) {
        UltimEstat = s;
        if (s > 32) throw DecodeError("state out of range");
        add32(ComptaEstats[s], 1);
      }
      // The first state 3 after a dispensing command closes its timing. A zero IniciDispensa means
      // that no command is being timed, so later polls in state 3 add nothing.
      if (IniciDispensa != 0 && s == 3) {
        add32(NumDispenses, 1);
        add32(TempsDispensa, static_cast<int64_t>(LlegeixTick(r)) - IniciDispensa);
        IniciDispensa = 0;
      }
      break;
    }
    case 8:
      readBuffer(r, Buffer::Acceptor);
      break;
    case 9:
      readBuffer(r, Buffer::Dispenser);
      break;
    case 12:
      FirmWare = recordText(r, 12, 35);
      break;
    case 14:
    case 26:
      add16(ComptaComandes[c.at(12)], 1);
      // Another dispensing command before state 3 restarts the timing from its own response.
      IniciDispensa = LlegeixTick(r);
      break;
    case 15:
      if (channel) {
        const size_t k = Entry(ch);
        ValorCanal[k] = value16(r, 12);
        CCCanal[k] = recordText(r, 14, 3);
      }
      break;
    case 16:
      if (channel) {
        const size_t h = Entry(ch);
        const int32_t v = value16(r, 12);
        // Links the hopper to the first of channels 0 to 7 with the reported value: with 50 on
        // channel 5 the hopper gets 5. Without a match the earlier link stays.
        for (uint8_t k = 0; k <= 7; ++k)
          if (ValorCanal[k] == v) {
            HopperMoneda[h] = k;
            break;
          }
      }
      break;
    case 18:
      FirmWare = recordText(r, 12, 4);
      break;
    case 21:
      if (channel) {
        Moneda m = coinEntry(HopperMoneda[Entry(ch)]);
        set16(m.Quantitat, value16(r, 12));
        const std::string mapKey = m.ToString();
        // The first level reported for a coin is kept as the initial stock. Later levels replace
        // the final stock, overriding what accepted and paid coins have added up to since.
        if (!MonedesInicials.find(mapKey)) MonedesInicials.add(mapKey, m.Dup());
        if (Moneda* final = MonedesFinals.find(mapKey))
          final->Quantitat = m.Quantitat;
        else
          MonedesFinals.add(mapKey, m);
      }
      break;
    case 25:
      readBuffer(r, Buffer::System);
      break;
    case 52:
      NumSerie = recordText(r, 12, 11);
      break;
    case 79: {
      std::string bcd;
      // Each byte holds two decimal digits, 0x12 giving "12". The hyphens before bytes 17 and 19
      // split the 18 digits into groups of 10, 4 and 4.
      for (int k = 12; k <= 20; ++k) {
        if (k == 17 || k == 19) bcd += "-";
        bcd += std::to_string(r.at(k) >> 4) + std::to_string(r.at(k) & 0x0F);
      }
      NumSerieBCD = bcd;
      break;
    }
    default:
      break;
  }
}

// A buffer reply: the event counter at byte 12, then pairs, the newest
// first. Only the pairs that arrived since the last reply are taken, at
// most 20.
void CLS::readBuffer(const RegistreCR& r, Buffer which) {
  // A reference, so the assignment at the end updates the counter of the buffer being read.
  int& last = which == Buffer::Acceptor ? UltimAcceptor : which == Buffer::Dispenser ? UltimDispenser : UltimSistema;
  const int e = r.at(12);
  // The event counter is treated as running from 255 back to 1: from 250 to 3 gives 3 - 250 + 255
  // = 8 new events. An unchanged counter gives none.
  const int n = std::min(e - last + (e < last ? 255 : 0), 20);
  auto pair = [&](int i) {
    const uint8_t a = r.at(2 * i + 11), b = r.at(2 * i + 12);
    switch (which) {
      case Buffer::Acceptor:
        EventAcceptor(a, b);
        break;
      case Buffer::Dispenser:
        EventDispenser(a, b);
        break;
      case Buffer::System:
        EventSistema(a, b);
        break;
    }
  };
  // Acceptor and dispenser events are replayed oldest first; a misrouting event must be handled
  // before the follow-up that refers to it. System events are taken newest first.
  if (which == Buffer::System)
    for (int i = 1; i <= n; ++i) pair(i);
  else
    for (int i = n; i >= 1; --i) pair(i);
  last = e;
}

Moneda CLS::coinEntry(int k) const { return {CCCanal[Entry(k)], ValorCanal[Entry(k)], 0}; }

void CLS::addCoins(Denominations& stock, int k, int n) {
  const Moneda m = coinEntry(k);
  // `n` may be negative, as EventDispenser takes paid coins out of the final stock this way.
  add16(stock.add(m.ToString(), m).Quantitat, n);
}

void CLS::EventAcceptor(uint8_t a, uint8_t b) {
  // The high digit is the kind of event and, for accepted coins, the low digit is the channel:
  // 0x43 is a coin on channel 3.
  const int alt = a & 0xF0;
  if (alt == 0x40) {  // coin accepted
    addCoins(MonedesFinals, a & 0x0F, 1);
    addCoins(MonedesAfegides, a & 0x0F, 1);
  } else if (a == 0x20) {
    countEvent(EventsAcceptor, a, b);
    countError(acceptorError(b));
  } else if (alt == 0xC0) {  // coin rejected
    // Each rejection is counted, but it is also listed as an event when `b` is neither 0 nor 0x80.
    if (b != 0 && b != 0x80) countEvent(EventsAcceptor, a, b);
    countError(255);
  } else if (alt == 0x80 && b == 0x81) {
    // Has to be tested before the routine 0x80 states below, which would otherwise swallow 0x81.
    countError(253);
  } else if (alt == 0x90) {  // misrouting: its follow-up tells the coins
    countError(220);
    DesviatMonedes = b;
    DesviatPendent = true;
  } else if (a == 0x10 && b == 0) {
    countError(252);
  } else if (a == 0x10 && b == 1) {
    // the acceptor's own start-up: nothing to count
  } else if (alt == 0x70) {
    // A follow-up counts once and needs a stored misrouting. With 5 stored, a 7 adds 2 to the
    // unexpected coins and a 3 adds 2 to the missed ones; a 5 changes neither.
    if (DesviatPendent) {
      DesviatPendent = false;
      if (b > DesviatMonedes)
        add16(ComptaErrors[221], b - DesviatMonedes);
      else
        add16(ComptaErrors[222], DesviatMonedes - b);
    }
  } else if ((a == 0 && b == 0) || (alt == 0x80 && (b & 0xF0) == 0x80) || (a == 0xFE && b == 0xFB)) {
    // empty slots and routine acceptor states
  } else {
    countEvent(EventsAcceptor, a, b);
  }
}

void CLS::EventDispenser(uint8_t a, uint8_t b) {
  if (a == 0 && b == 0) return;
  // A payout has a low digit of 0 and a coin count above 0; other pairs are just listed. The pair
  // 0x30, 4 means that hopper 3 paid four coins.
  if ((a & 0x0F) != 0 || b == 0) {
    countEvent(EventsDispenser, a, b);
    return;
  }
  const int k = HopperMoneda[static_cast<size_t>(a >> 4)];  // b coins paid by hopper a >> 4
  addCoins(MonedesFinals, k, -b);
  addCoins(MonedesDispensades, k, b);
}

void CLS::EventSistema(uint8_t a, uint8_t b) {
  // Codes from 0x80 up are listed as events, apart from the pairs named here; lower ones become
  // error counts, with 0x0A and 0x65 joined to 0x0A65.
  if (a >= 0x80) {
    const bool ignored = (a == 0x89 && (b == 1 || b == 2)) || (a == 0x8E && (b == 0x6E || b == 0x6D)) ||
                         (a == 0x8B && b == 3) || ((a & 0xF0) == 0x80 && (b == 0x64 || b == 0x69));
    if (b == 0 || !ignored) countEvent(EventsSistema, a, b);
    return;
  }
  if (a == 0 && b == 0) return;
  countError(systemError(a << 8 | b, b));
}

// The values are the eight euro coins in cents. Channels 8 to 16 keep what they had.
void CLS::MonedesPerDefecte() {
  static const int32_t kValues[] = {1, 2, 5, 10, 20, 50, 100, 200};
  for (size_t i = 0; i < 8; ++i) {
    CCCanal[i] = "EUR";
    ValorCanal[i] = kValues[i];
  }
}

void CLS::identity(ReportList& ctrl) const {
  if (!NumSerie.empty() || !NumSerieBCD.empty()) {
    // The text serial number is preferred when the BCD one is missing or its first group, ten
    // digits long, is all zeros.
    const bool text = !NumSerie.empty() && (NumSerieBCD.empty() || NumSerieBCD.rfind("0000000000", 0) == 0);
    EscriuLinia(ctrl, "Serial Number " + (text ? NumSerie : NumSerieBCD));
  }
  if (!FirmWare.empty()) EscriuLinia(ctrl, "FirmWare " + FirmWare);
}

void CLS::Comandes(ReportList& ctrl) const {
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
  const int64_t accepted = SumaMonedes(MonedesAfegides), dispensed = SumaMonedes(MonedesDispensades);
  if (accepted > 0) EscriuLinia(ctrl, "LOG Total coins accepted " + std::to_string(accepted));
  if (dispensed > 0) EscriuLinia(ctrl, "LOG Total coins dispensed " + std::to_string(dispensed));
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
  EscriuLinia(ctrl, "Comandes...");
  // processSubcommand counts commands 14 and 26, so those are the lines that can appear here.
  for (int i = 1; i <= 255; ++i)
    if (ComptaComandes[static_cast<size_t>(i)] > 0)
      writeCountLine(ctrl, ComptaComandes[static_cast<size_t>(i)], 4, std::string(" ") + NomComanda(i));
}

// The coins of a stock in the order of the coin table; the walk stops at the
// first entry of value 0.
void CLS::LlistaMonedes(ReportList& ctrl, const Denominations& stock, bool all) const {
  // Coins are matched by value alone. With `all` set, entries with a count of zero or below are
  // listed too.
  for (size_t i = 0; i <= 16 && ValorCanal[i] != 0; ++i)
    for (const Moneda& m : stock.items())
      if (m.valor == ValorCanal[i] && (all || m.Quantitat > 0))
        EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(m.Quantitat, 4) + FormataImport(m.valor, 7) + " " + m.CC);
}

void CLS::writeCoinSections(ReportList& ctrl) const {
  EscriuLinia(ctrl, "Initial Coins...");
  LlistaMonedes(ctrl, MonedesInicials, false);
  EscriuLinia(ctrl, "Coins added ...");
  LlistaMonedes(ctrl, MonedesAfegides, false);
  EscriuLinia(ctrl, "Dispensed Coins...");
  LlistaMonedes(ctrl, MonedesDispensades, false);
  EscriuLinia(ctrl, "Final Coins...");
  LlistaMonedes(ctrl, MonedesFinals, true);
}

void CLS::PosParseja(ReportList& ctrl) {
  if (CCCanal[1] == "CHANNEL") MonedesPerDefecte();
  ctrl.Clear();
  identity(ctrl);
  // The test also keeps the division from meeting a zero. Both divisions drop the remainder: 7500
  // over 2 dispenses gives 7, then 3.
  if (NumDispenses > 0)
    EscriuLinia(ctrl, "Time Average Dispensing " + std::to_string(TempsDispensa / 1000 / NumDispenses) + "(" +
                          std::to_string(NumDispenses) + ")");
  Comandes(ctrl);
  EscriuLinia(ctrl, "");
  EscriuLinia(ctrl, "Errors...");
  if (TimeOuts > 0) writeCountLine(ctrl, TimeOuts, 4, " Comunication TimeOut.");
  if (Nacks > 0) writeCountLine(ctrl, Nacks, 4, " NACK.");
  if (ComptaEstats[14] > 0) writeCountLine(ctrl, ComptaEstats[14], 4, " State Error.");
  if (ComptaEstats[22] > 0) writeCountLine(ctrl, ComptaEstats[22], 4, " State Power Down.");
  auto error = [&](int x) {
    if (ComptaErrors[static_cast<size_t>(x)] > 0)
      writeCountLine(ctrl, ComptaErrors[static_cast<size_t>(x)], 4, std::string(" ") + NomError(x));
  };
  // 252, 253 and 255 are left out here because they follow under their own "Events..." heading.
  for (int x = 1; x <= 251; ++x) error(x);
  error(254);
  if (ComptaErrors[255] + ComptaErrors[253] + ComptaErrors[252] > 0) {
    EscriuLinia(ctrl, "Events...");
    for (int x : {255, 253, 252}) error(x);
  }
  const std::pair<const char*, const std::vector<Event>*> lists[] = {
      {"Sys Events", &EventsSistema}, {"Acceptor Events", &EventsAcceptor}, {"Dispenser Events", &EventsDispenser}};
  for (const auto& [title, events] : lists) {
    if (events->empty()) continue;
    EscriuLinia(ctrl, title);
    for (const Event& e : *events) {
      char hex[8];
      std::snprintf(hex, sizeof hex, "0x%02X%02X", e.A, e.B);
      EscriuLinia(ctrl, std::string(1, TAB) + hex + TAB + TAB + FormataNum(e.count, 4));
    }
  }
  writeCoinSections(ctrl);
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

void CLS::PosParsejaLumo(ReportList& ctrl) {
  if (CCCanal[1] == "CHANNEL") MonedesPerDefecte();
  ctrl.Clear();
  identity(ctrl);
  Comandes(ctrl);
  EscriuLinia(ctrl, "");
  if (ComptaEstats[14] > 0) writeCountLine(ctrl, ComptaEstats[14], 4, " State Error.");
  if (ComptaEstats[22] > 0) writeCountLine(ctrl, ComptaEstats[22], 4, " State Power Down.");
  // Unlike in PosParseja, this range takes in 252 to 255 as well.
  for (int x = 1; x <= 255; ++x)
    if (ComptaErrors[static_cast<size_t>(x)] > 0)
      writeCountLine(ctrl, ComptaErrors[static_cast<size_t>(x)], 4, std::string(" ") + NomError(x));
  EscriuLinia(ctrl, "Events...");
  if (TimeOuts > 0)
    writeCountLine(
        ctrl, TimeOuts, 4, " Comunication TimeOut.",
        {"Not necessarily a problem.", "Can happen when software is running and Tillwarden is powered off."});
  const int64_t added = SumaMonedes(MonedesAfegides);
  const int16_t rejected = ComptaErrors[255];
  // The cleaning hint needs more than 5 rejections per 100 added coins: 6 of 100 brings it, 5 of
  // 100 does not.
  if (added > 0 && rejected * 100.0 / static_cast<double>(added) > 5)
    writeCountLine(ctrl, rejected, 4, " Coins Rejected.", {"Try cleaning."});
  writeCoinSections(ctrl);
}

}  // namespace logscope
