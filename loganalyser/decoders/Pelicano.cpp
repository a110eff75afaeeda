/*
 * Reads the ccTalk log of a coin validator, binary or text, and counts accepted coins, diverted
 * coins, error codes and time-outs for two reports. Both readers deliver command and response
 * pairs to ProcessaParella, which picks the handling by the command's ccTalk header. Credit polls
 * go through BufferEvents, which uses the event counter kept from the previous poll to pass on
 * only new events. Coin identifications fill the channel table that the detailed report uses to
 * put a value and currency beside each count.
 */
#include "loganalyser/decoders/Pelicano.h"

#include <algorithm>
#include <cctype>
#include <cstring>

#include "loganalyser/decoders/ReportFields.h"
#include "loganalyser/decoders/ReportLines.h"
#include "loganalyser/records/CcTalkLog.h"
#include "loganalyser/records/DeviceLog.h"
#include "loganalyser/records/LogFile.h"
#include "loganalyser/records/Moneda.h"
#include "loganalyser/records/NumberFormat.h"
#include "loganalyser/records/ReadProgress.h"

namespace logscope {

namespace {

// Codes 117 and 119 share one name; the detailed report lists them on separate lines, while the
// simplified one adds them up. A code without a case still gets a text, so its count is not lost
// from the report.
const char* NomError(int code) {
  switch (code) {
    case 1:
      return "Reject Coin";
    case 2:
      return "Inhibited Coin";
    case 5:
      return "Validation TimeOut";
    case 6:
      return "Credit Sensor TimeOut";
    case 8:
      return "2nd Close Coin Error";
    case 10:
      return "Credit Sensor Not Ready";
    case 14:
      return "Credit Sensor Blocked";
    case 29:
      return "Accept Gate Open Not Closed";
    case 30:
      return "Accept Gate Closed Not Open";
    case 117:
    case 119:
      return "Diskmotor Overcurrent";
    case 118:
      return "Disk Stalled";
    case 120:
      return "External Light";
    case 121:
      return "Validation Sensor Blocked";
    case 254:
      return "Coin Return Mechanism";
    case 255:
      return "Unspecified Alarm Code";
    default:
      return "Error Desconegut";
  }
}

struct CoinCode {
  const char* id;
  const char* cc;
  int32_t valor;
};
// Values are in hundredths, so EU200A is 2.00 and DK1K0B is 10.00. The whole six-character id has
// to match, including its last letter.
const CoinCode kCoins[] = {
    {"EU001A", "EUR", 1},    {"EU002A", "EUR", 2},    {"EU005A", "EUR", 5},   {"EU010A", "EUR", 10},
    {"EU020A", "EUR", 20},   {"EU050A", "EUR", 50},   {"EU100A", "EUR", 100}, {"EU200A", "EUR", 200},
    {"DK050A", "DKK", 50},   {"DK100B", "DKK", 100},  {"DK200A", "DKK", 200}, {"DK500B", "DKK", 500},
    {"DK1K0B", "DKK", 1000}, {"DK2K0A", "DKK", 2000},
};

// The serial number's bytes form one number, least significant byte first,
// shown as "00101" + its leading digits + "/00" + two digits + "/00" + the
// last two. A number of fewer than four digits is padded with zeros in
// front; bytes past the eighth do not fit the number and are left out.
std::string LlegeixSerie(const RegistreCR& r) {
  // The loop starts at the highest byte, so the byte at 12 ends up lowest. Bytes 0x39 0x30 give
  // 12345, shown as "001011/0023/0045"; a reply without data gives 0 and so "00101/0000/0000".
  uint64_t n = 0;
  for (int k = std::min<int>(r.Longitud(), 8); k >= 1; --k) n = n << 8 | r.at(11 + k);
  std::string q = std::to_string(n);
  if (q.size() < 4) q.insert(0, 4 - q.size(), '0');
  const size_t l = q.size();
  return "00101" + q.substr(0, l - 4) + "/00" + q.substr(l - 4, 2) + "/00" + q.substr(l - 2);
}

}  // namespace

void Pelicano::Inicialitza() {
  ComptaErrors.fill(0);
  Acceptades.fill(0);
  for (int i = 0; i <= 16; ++i) {
    // Until the coin table is read, a channel is worth its own number under the code CHANNEL.
    // PosParseja looks for that code in channel 1 to tell that no table was seen, so the text must
    // be the same in both places.
    ValorCanal[static_cast<size_t>(i)] = i;
    CCCanal[static_cast<size_t>(i)] = "CHANNEL";
  }
  Rebutjades = TimeOuts = 0;
  FirmWare.clear();
  BytesBrossa = 0;
}

void Pelicano::ParsejaFitxer(const std::string& fitxer) {
  Fitxer = fitxer;
  Inicialitza();
  readDeviceLog(
      fitxer, [this](const FileBytes& b) { LlegeixBinari(b); },
      ccTalkTextReader(command_, response_,
                       [this](const RegistreCR& c, const RegistreCR& r) { ProcessaParella(c, r); }));
}

// A record holds its data length at byte 10 and is 12 bytes longer than that, so a length of 3
// makes a record of 15 bytes. A record cut off by the end of the file ends the reading, and a last
// command without a response is dropped without counting a time-out.
void Pelicano::LlegeixBinari(const FileBytes& b) {
  const size_t L = b.size();
  // Copies the record at `p` and moves past it; false when it runs past the end.
  auto copy = [&](size_t& p, RegistreCR& r) {
    // The length byte must lie inside the file before it is read. The next check then compares
    // with the bytes left, so the load cannot run past the end.
    if (p + 10 >= L) return false;
    const size_t length = b[p + 10] + 12u;
    if (length > L - p) return false;
    r.load(b.data() + p, length);
    p += length;
    ReadProgress::Reached(b.data() + p);
    readAhead(b, p);
    return true;
  };
  size_t p = 0;
  while (p < L) {
    while (p < L && b[p] != 'C') {  // a response met here is counted byte by byte
      add32(BytesBrossa, 1);
      ++p;
    }
    if (p >= L || !copy(p, command_)) return;
    // Looks for the response to the command just read. Another record type takes the command's
    // place and the earlier command counts as a time-out: C, C, R gives one time-out and one pair.
    for (;;) {
      if (!copy(p, response_)) return;
      if (response_.Tipus() == 'R') break;
      command_ = response_;  // a command without response
      add16(TimeOuts, 1);
    }
    ProcessaParella(command_, response_);
  }
}

void Pelicano::ProcessaParella(const RegistreCR& c, const RegistreCR& r) {
  // A response with any status other than 6 counts as a time-out and its bytes are not looked at.
  if (r.Estat() != 6) {
    add16(TimeOuts, 1);
    return;
  }
  // Byte 11 is the ccTalk header: 229 reads the buffered credits, 241 the software revision, 242
  // the serial number and 184 a coin id.
  switch (c.at(11)) {
    case 229:
      BufferEvents(r);
      break;
    case 241:
      FirmWare = dataText(r, 1, r.Longitud());
      break;
    case 242:
      NumSerie = LlegeixSerie(r);
      break;
    case 184:
      LlegeixCanal(c, r);
      break;
    default:
      break;
  }
}

// The credit buffer: the event counter at byte 12, then up to five pairs,
// the newest first.
void Pelicano::BufferEvents(const RegistreCR& r) {
  const int e = r.at(12);
  // The counter runs from 1 to 255 and then back to 1, passing over 0, hence 255 rather than 256.
  // From 254 to 2 gives 2 - 254 + 255 = 3 new events. The buffer holds five, so when more happened
  // between two polls the older ones cannot be counted.
  const int n = std::min(e - UltimEvent + (e < UltimEvent ? 255 : 0), 5);
  for (int i = 1; i <= n; ++i) ProcessaEvent(r.at(2 * i + 11), r.at(2 * i + 12));
  UltimEvent = e;
}

// In a pair, a zero first byte makes the second an error code. Otherwise the first is the coin
// channel and the second the path the coin took: path 1 counts as accepted, another one as
// validated but sent away.
void Pelicano::ProcessaEvent(uint8_t a, uint8_t b) {
  if (a == 0) {
    add16(ComptaErrors[b], 1);
  } else if (b == 1) {
    // Acceptades ends at slot 16, so a higher channel must stop here before it is used as an
    // index.
    if (a > 16) throw DecodeError("coin channel out of range");
    add16(Acceptades[a], 1);
  } else {
    add16(Rebutjades, 1);
  }
}

void Pelicano::LlegeixCanal(const RegistreCR& c, const RegistreCR& r) {
  const int channel = c.at(12);
  // The channel asked for is in the command, the id in the response. A channel outside the table
  // is ignored, and an id that is not in kCoins leaves the channel's default value.
  if (channel > 16) return;
  std::string id = dataText(r, 1, 6);
  // The ids in kCoins are in capitals. The unsigned parameter matters because toupper is undefined
  // for negative char values.
  std::transform(id.begin(), id.end(), id.begin(),
                 [](unsigned char ch) { return static_cast<char>(std::toupper(ch)); });
  for (const CoinCode& m : kCoins)
    if (id == m.id) {
      ValorCanal[static_cast<size_t>(channel)] = m.valor;
      CCCanal[static_cast<size_t>(channel)] = m.cc;
      return;
    }
}

void Pelicano::identity(ReportList& ctrl) const {
  if (!NumSerie.empty()) EscriuLinia(ctrl, "Serial Number " + NumSerie);
  if (!FirmWare.empty()) EscriuLinia(ctrl, "FirmWare " + FirmWare);
  // The blank line separates the identity from the events, so it is left out when the list is
  // still empty.
  if (ctrl.ListCount() > 0) EscriuLinia(ctrl, " ");
  EscriuLinia(ctrl, "Events...");
}

void Pelicano::PosParseja(ReportList& ctrl) {
  // Without a coin id for channel 1, channels 1 to 8 are taken as the euro coins from 1 cent to 2
  // euros, so channel 3 becomes 0.05 EUR. Channels 9 to 16 keep what they had.
  if (CCCanal[1] == "CHANNEL") {
    static const int32_t kValues[] = {1, 2, 5, 10, 20, 50, 100, 200};
    for (size_t i = 1; i <= 8; ++i) {
      CCCanal[i] = "EUR";
      ValorCanal[i] = kValues[i - 1];
    }
  }
  ctrl.Clear();
  identity(ctrl);
  if (TimeOuts > 0) writeCountLine(ctrl, TimeOuts, 4, " Comunication TimeOut.");
  for (int code = 1; code <= 255; ++code)
    if (ComptaErrors[static_cast<size_t>(code)] > 0)
      writeCountLine(ctrl, ComptaErrors[static_cast<size_t>(code)], 4,
                     std::string(" ") + NomError(code) + " (" + std::to_string(code) + ")");
  if (Rebutjades > 0) EscriuLinia(ctrl, "Coins validated and rejected " + std::to_string(Rebutjades));
  EscriuLinia(ctrl, "Coins...");
  int64_t s = 0;
  for (size_t i = 0; i <= 16; ++i) {
    s += Acceptades[i];
    if (i >= 1 && Acceptades[i] > 0)
      EscriuLinia(ctrl, std::string(1, TAB) + FormataNum(Acceptades[i], 4) + FormataImport(ValorCanal[i], 7) + " " +
                            CCCanal[i]);
  }
  EscriuLinia(ctrl, "      ======");
  EscriuLinia(ctrl, "Total" + FormataNum(s, 7));
  if (BytesBrossa > 0) EscriuLinia(ctrl, "Garbage Bytes " + std::to_string(BytesBrossa));
}

void Pelicano::PosParsejaLumo(ReportList& ctrl) {
  int64_t s = 0;
  // The coins of channels 0 to 10 are the base for the two percentages below and for the total at
  // the end.
  for (size_t i = 0; i <= 10; ++i) s += Acceptades[i];
  const int64_t d = int64_t{ComptaErrors[119]} + ComptaErrors[117], r = ComptaErrors[1];
  identity(ctrl);
  if (TimeOuts > 0)
    writeCountLine(
        ctrl, TimeOuts, 4, " Comunication TimeOut.",
        {"Not necessarily a problem.", "Can happen when software is running and Tillwarden is powered off."});
  // Without coins any overcurrent or rejection tells; with coins, their share.
  const bool disc = s <= 0 ? d > 0 : d * 100.0 / static_cast<double>(s) > 10;
  // With 200 coins, 10 rejections are exactly 5 % and give no advice, while 11 are 5.5 % and do.
  // The test for s comes first so that there is no division by zero.
  const bool reject = s <= 0 ? r > 0 : r * 100.0 / static_cast<double>(s) > 5;
  if (disc) writeCountLine(ctrl, d, 4, " Diskmotor Overcurrent.", {"Do not enter more than 30 coins at once."});
  if (reject) writeCountLine(ctrl, r, 4, " Coins Rejected.", {"Try cleaning."});
  if (ComptaErrors[29] > 0)
    writeCountLine(ctrl, ComptaErrors[29], 4, " Accept Gate Open Not Closed.",
                   {"Unknown coins accepted, if this occurs frequently, please call support."});
  if (ComptaErrors[30] > 0)
    writeCountLine(ctrl, ComptaErrors[30], 4, " Accept Gate Closed Not Open.",
                   {"Valid coins were rejected, if this occurs frequently, please call support."});
  // Sensor time-outs and blockages are mentioned from the sixth on, while the gate errors above
  // are shown from the first.
  if (ComptaErrors[6] > 5)
    writeCountLine(ctrl, ComptaErrors[6], 4, " Credit sensor timeout.",
                   {"Accepted coins takes too long time to reach Recycler.", "Please verify the path is clean."});
  if (ComptaErrors[14] > 5)
    writeCountLine(ctrl, ComptaErrors[14], 4, " Credit sensor Blocked.",
                   {"Accepted coin exit sensor blocked.", "Please verify the path is clean."});
  EscriuLinia(ctrl, "Rejected Coins...");
  writeCountLine(ctrl, r, 4, "");
  EscriuLinia(ctrl, "Accepted Coins...");
  // The labels follow the channel number, not ValorCanal, so this list takes channels 1 to 8 to be
  // the euro coins in rising order. Zero counts are printed too.
  static const char* const kEuros[] = {" 0,01€", " 0,02€", " 0,05€", " 0,10€", " 0,20€", " 0,50€", " 1,00€", " 2,00€"};
  for (size_t k = 1; k <= 8; ++k) writeCountLine(ctrl, Acceptades[k], 4, kEuros[k - 1]);
  EscriuLinia(ctrl, "      ======");
  EscriuLinia(ctrl, "Total" + FormataNum(s, 7));
}

}  // namespace logscope
