/*
 * Turns one decoded request, where field 0 is the command code and the arguments follow, into the
 * text of its reply. Control runs from answer through replyTo into four family switches, and the
 * first that knows the code ends the search. Money and levels live in the CashMachine passed in,
 * while network data, log files, display and clock are the desk's own copies, changed only here.
 * Firmware commands take two steps: answer hands back a path, and the caller must later call
 * afterPull with the file or with nothing. Arguments are parsed before the machine is touched, so
 * a malformed request changes nothing.
 */
#include "standins/controller/CommandDesk.h"

#include "standins/controller/MachineErrors.h"
#include "wire/Codes.h"
#include "wire/FieldValues.h"
#include "wire/FrameWriter.h"

namespace standins::controller {

using namespace wire;

namespace {

using Fields = std::vector<std::string>;

// Reads a field that the client may have left out: an index past the end gives an empty text, so
// the handlers need no size check and leave it to the parser to accept or refuse the empty text.
std::string at(const Fields& f, std::size_t i) { return i < f.size() ? f[i] : std::string(); }

// Any number other than zero counts as yes. The text goes through the lenient parser, so a flag
// never makes a command fail, unlike amounts and ids, which go through strictInt32.
bool yes(const Fields& f, std::size_t i) { return lenientNumber(at(f, i)) != 0; }

// A comma list of whole numbers; an empty text is the empty list.
std::optional<std::vector<std::int32_t>> numberList(const std::string& text) {
  // One bad piece voids the whole list, so callers get either all the numbers or nothing and must
  // tell nothing apart from the empty list. For "10,20" the first comma is at 2, giving "10";
  // start moves to 3, no further comma is found, and the rest, "20", ends the list.
  std::vector<std::int32_t> values;
  if (text.empty()) return values;
  std::size_t start = 0;
  for (;;) {
    const auto comma = text.find(',', start);
    auto value =
        strictInt32(std::string_view(text).substr(start, comma == std::string::npos ? text.npos : comma - start));
    if (!value) return std::nullopt;
    values.push_back(*value);
    if (comma == std::string::npos) return values;
    start = comma + 1;
  }
}

// The machine takes piece counts as int while the parser gives int32_t; the iterator pair converts
// element by element.
std::vector<int> toCounts(const std::vector<std::int32_t>& values) { return {values.begin(), values.end()}; }

// The inverse of numberList for numbers: 10 and 20 become "10,20", and an empty list becomes an
// empty text.
template <typename T>
std::string joined(const std::vector<T>& items) {
  std::string text;
  for (const auto& item : items) {
    if (!text.empty()) text += ',';
    // The choice has to be made at compile time, because both branches are compiled for each T
    // with a plain if, and a number cannot go through the string branch as intended.
    if constexpr (std::is_same_v<T, std::string>)
      text += item;
    else
      text += number(item);
  }
  return text;
}

std::optional<std::string> ok(int code, const Fields& results = {}) { return successReply(code, results); }

// Maps a machine result to a reply. A failure carries the error and the text that came with the
// Outcome, whereas refuse looks its text up for errors found here.
std::optional<std::string> outcome(int code, const Outcome& o) {
  return o.ok() ? ok(code) : failureReply(code, o.error, o.text);
}

}  // namespace

// The network data and log files are copied out of the configuration, so commands that change them
// leave the configuration intact, and C_RESETDATA can restore the network from it. The machine is
// held by reference and must outlive the desk.
CommandDesk::CommandDesk(CashMachine& machine)
    : machine_(machine), network_(machine.config().network), logFiles_(machine.config().logFiles) {}

// The pointer leads into the map: it stays valid until that entry is removed, as C_RESETDATA does,
// so a caller that needs the content for longer has to copy it.
const std::string* CommandDesk::logFile(const std::string& name) const {
  auto it = logFiles_.find(name);
  return it == logFiles_.end() ? nullptr : &it->second;
}

// Exactly one of the two members is set when a file is to be pulled. A firmware command without a
// path goes the ordinary way and ends in the refusal in boardReply.
DeskAnswer CommandDesk::answer(int code, const Fields& fields, const LinkFacts& facts) {
  // Firmware commands read the file from the client before they answer.
  if ((code == C_CHECKFWFILE || code == C_UPDATESMARTFW) && !at(fields, 1).empty())
    return {std::nullopt, at(fields, 1)};
  return {replyTo(code, fields, facts), std::nullopt};
}

// Each family gives nothing for a code that is not its own, and a code no
// family knows is not a command of the controller: it gets no reply.
std::optional<std::string> CommandDesk::replyTo(int code, const Fields& f, const LinkFacts& facts) {
  if (auto reply = sessionReply(code, f, facts)) return reply;
  if (auto reply = moneyReply(code, f)) return reply;
  if (auto reply = levelReply(code, f)) return reply;
  return boardReply(code, f, facts);
}

// Many codes here are acknowledged without touching the machine, since the client only needs to
// see a success. The default must stay nullopt: that is what lets replyTo try the next family.
std::optional<std::string> CommandDesk::sessionReply(int code, const Fields& f, const LinkFacts& facts) {
  CashMachine& m = machine_;
  const auto& config = m.config();
  switch (code) {
    case C_ABORTTIMER:
    case C_CLEANBULK:
    case C_ISDEVICEPRESENT:
    case C_PAUSE:
    case C_RESTART:
    case C_TESTDEVICE:
    case C_TERMINATE:
    case C_SOFTCLOSE:
    case C_SOFTSTART:
      return ok(code);
    case C_ALTERNATEOPERATION:
      return strictByte(at(f, 1)) ? ok(code) : refuse(code, kErrInvalidValue);
    case C_CLOSEALL:
      m.closeAll();
      return ok(code);
    case C_DISABLE:
      return outcome(code, m.disable(yes(f, 1)));
    case C_ENABLE:
      return outcome(code, m.enable());
    case C_RESET:
      m.reset();
      return ok(code);
    case C_STARTUP: {
      // The check comes before startUp, so a bad argument leaves the machine as it was. The
      // property fields are read after it and show the state that the start left behind.
      if (!strictByte(at(f, 1))) return refuse(code, kErrInvalidValue);
      m.startUp();
      return ok(code, m.propertyFields());
    }
    case C_STATE:
      return ok(code, {number(m.state())});
    case C_DISCARDOPERATION:
      m.discardOperation();
      return ok(code);
    case C_AUTODETECT:
      return ok(code, {config.devices});
    case C_GETFIRMWARE: {
      auto device = strictInt32(at(f, 1));
      // Ids 1 to 3 are accepted and get the same configured version and data set; 0, 4 or a text
      // that is no number is refused.
      if (!device || *device < 1 || *device > 3) return refuse(code, kErrDeviceId);
      return ok(code, {config.firmwareVersion, config.firmwareDataSet});
    }
    case C_PROTOCOLVERSION:
      return ok(code, {number(facts.protocolVersion)});
    case C_SETREFILL:
      // Refill is only acknowledged while the machine is at rest; no state changes here either
      // way.
      return m.state() == kStateAtRest ? ok(code) : refuse(code, kErrNotIdle);
    case C_SETLOGPATH:
      return ok(code);
    case C_SETLANGUAGE: {
      const auto language = strictInt32(at(f, 1));
      if (!language) return refuse(code, kErrInvalidValue);
      m.setLanguage(*language);
      return ok(code);
    }
    case C_GETDEVICES:
      return ok(code, {config.devices});
    case 73:
      return ok(code, {config.devices});
    case C_GETUNIKEID:
      return ok(code, {config.unikeId});
    default:
      return std::nullopt;
  }
}

std::optional<std::string> CommandDesk::moneyReply(int code, const Fields& f) {
  CashMachine& m = machine_;
  const auto& config = m.config();
  // Answers for the current operation only: the client names it by its number or sends 255, which
  // fits whichever operation is current. With operation 12 current, 255 and 12 get the value and
  // 11 is refused.
  auto operationValue = [&](std::int32_t value) -> std::optional<std::string> {
    auto op = strictInt32(at(f, 1));
    if (!op || (*op != 255 && *op != m.operation().number)) return refuse(code, kErrInvalidValue);
    return ok(code, {number(value)});
  };
  switch (code) {
    case C_DISCARDPAYOPERATION:
      return ok(code);
    case C_ACCEPTPENDING:
      return outcome(code, m.acceptPending());
    case C_REJECTPENDING:
      return outcome(code, m.rejectPending());
    case C_EMPTYCASHBOX: {
      auto kind = strictInt32(at(f, 1));
      if (!kind) return refuse(code, kErrDeviceId);
      // A third field selects the form for a single note box, which is valid only with kind 2.
      // With two fields the kind alone decides what is emptied.
      if (f.size() > 2) {
        auto box = strictInt32(at(f, 2));
        return box && *kind == 2 ? outcome(code, m.emptyNoteCashBox(*box)) : refuse(code, kErrDeviceId);
      }
      return outcome(code, m.emptyCashBox(*kind));
    }
    case C_EMPTYDEVICE: {
      auto kind = strictInt32(at(f, 1));
      return kind ? outcome(code, m.emptyDevice(*kind)) : refuse(code, kErrDeviceId);
    }
    case C_EMPTYDEVICESPECIFIC: {
      auto values = numberList(at(f, 1));
      auto keep = numberList(at(f, 2));
      // Both lists must parse before the machine is called. An empty field is a valid empty list
      // and is passed on as such.
      if (!values || !keep) return refuse(code, kErrInvalidValue);
      return outcome(code, m.emptyDeviceSpecific(*values, toCounts(*keep)));
    }
    case C_GETBROKENCENTS:
      return ok(code, {number(m.brokenCents(yes(f, 1)))});
    case C_GETCASHBOXVALUE: {
      std::int64_t total = 0;
      // The product is widened before it is taken: 50000 pieces of value 50000 make 2500000000,
      // which is more than 32 bits can hold.
      for (const auto& d : m.denominations()) total += std::int64_t{d.value} * d.cashBox;
      return ok(code, {number(total)});
    }
    case C_GETCOUNTERS:
      return ok(code, {number(m.coinCounter()), number(m.noteCounter())});
    case C_RESETCOUNTER: {
      auto kind = strictInt32(at(f, 1));
      return kind ? outcome(code, m.resetCounter(*kind)) : refuse(code, kErrDeviceId);
    }
    case C_PAY: {
      auto amount = strictInt32(at(f, 1));
      return amount ? outcome(code, m.pay(*amount, yes(f, 2))) : refuse(code, kErrInvalidValue);
    }
    case C_PAYSPECIFIC:
    case C_PAYSPECIFICEX: {
      auto values = numberList(at(f, 1));
      auto counts = numberList(at(f, 2));
      if (!values || !counts) return refuse(code, kErrInvalidValue);
      // Both pay codes share this path, and the fourth field is read as a flag for either of them;
      // when it is absent, the flag is read from an empty text.
      return outcome(code, m.paySpecific(*values, toCounts(*counts), yes(f, 3)));
    }
    case C_TOTALIZE: {
      auto total = strictInt32(at(f, 1));
      return total ? outcome(code, m.charge(*total, yes(f, 2))) : refuse(code, kErrInvalidValue);
    }
    case C_VALUEIN:
      // The value is worked out before operationValue checks the operation number, so openInserted
      // runs even for a request that is then refused.
      return operationValue(m.openInserted());
    case C_VALUEOUT:
      return ok(code, {number(m.operation().paidOut)});
    case C_VALUETOCASHBOX:
      return ok(code, {number(m.operation().toCashBox)});
    case C_TARGETVALUE:
      return operationValue(m.openTarget());
    case C_GETLASTIN: {
      const auto& op = m.operation();
      // With the flag set the reply lists single pieces, and the country code is repeated once per
      // piece so that both lists have equal length: three pieces give three codes. Otherwise it
      // carries one code and the sum. The leading "1" or "0" tells the client which form follows.
      if (yes(f, 2)) {
        std::vector<std::string> ccs(op.insertedPieces.size(), config.countryCode);
        return ok(code, {"1", joined(ccs), joined(op.insertedPieces)});
      }
      return ok(code, {"0", config.countryCode, number(op.inserted)});
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> CommandDesk::levelReply(int code, const Fields& f) {
  CashMachine& m = machine_;
  const auto& config = m.config();
  // Only the commands whose first argument is a country code use this. For the others field 1 is a
  // value list or an id, and the result is ignored.
  const bool mainCountry = at(f, 1) == config.countryCode;

  // Per-denomination reads and writes over a list of values.
  auto levelsOf = [&](const std::string& list, auto read) -> std::optional<std::string> {
    auto values = numberList(list);
    if (!values) return refuse(code, kErrInvalidValue);
    std::vector<std::int32_t> levels;
    for (auto value : *values) {
      const Denomination* d = m.find(value);
      if (!d) return refuse(code, kErrInvalidValue);
      levels.push_back(read(*d));
    }
    return ok(code, {joined(levels)});
  };
  // Checks everything in a first pass and writes in a second, so the change applies to all values
  // or to none. With bounds 0 to kMaxPieces, values "10,20" and levels "5,-1" are refused and the
  // level of 10 stays as it was. If a value is listed twice, the later level wins.
  auto setLevels = [&](const std::string& list, const std::string& newLevels, int lowest, int highest,
                       auto write) -> std::optional<std::string> {
    auto values = numberList(list);
    auto levels = numberList(newLevels);
    if (!values || !levels) return refuse(code, kErrInvalidValue);
    if (values->size() != levels->size()) return refuse(code, kErrListLengths);
    for (std::size_t k = 0; k < values->size(); ++k)
      if (!m.find((*values)[k]) || (*levels)[k] < lowest || (*levels)[k] > highest)
        return refuse(code, kErrInvalidValue);
    for (std::size_t k = 0; k < values->size(); ++k) write(*m.find((*values)[k]), (*levels)[k]);
    return ok(code);
  };

  switch (code) {
    case C_SETINITIALLEVEL:
    case C_LOADCONFIG:
    case C_SAVECONFIG:
      return ok(code);
    case C_CHECKLEVELS: {
      bool low = false, hopperFull = false;
      for (const auto& d : m.denominations()) {
        // Only denominations that can be paid out count for the alarms; a low stock of any other
        // does not matter.
        if (d.acceptState != kAcceptAndPay) continue;
        // Coins share one threshold, a machine property, while each note has its own.
        const int alarm = d.coin ? m.property(P_CoinsLowLevel) : d.lowLevel;
        // The low alarm needs a level below the threshold, so 10 pieces with a threshold of 10 are
        // not low. The hopper alarm fires at the maximum itself, so 80 of 80 is full, and a
        // maximum of 0 switches it off for that coin.
        low = low || d.level < alarm;
        hopperFull = hopperFull || (d.coin && d.maxLevel > 0 && d.level >= d.maxLevel);
      }
      return ok(code, {flag(low), flag(hopperFull), number(m.cashBoxState(true)), number(m.cashBoxState(false))});
    }
    case C_GETLOWLEVELNOTES:
      return levelsOf(at(f, 1), [](const Denomination& d) { return d.lowLevel; });
    case C_FORCECOINLEVEL: {
      auto value = strictInt32(at(f, 1));
      auto level = strictInt32(at(f, 2));
      if (!value || !level) return refuse(code, kErrInvalidValue);
      return outcome(code, m.forceCoinLevel(*value, *level, yes(f, 3)));
    }
    case C_GETCASHBOXLEVEL: {
      std::vector<std::string> ccs;
      std::vector<std::int32_t> values, levels;
      for (const auto& d : m.denominations()) {
        // The code is repeated for each denomination, so the three lists run in parallel and
        // position k describes the same one in each.
        ccs.push_back(config.countryCode);
        values.push_back(d.value);
        levels.push_back(d.cashBox);
      }
      return ok(code, {joined(ccs), joined(values), joined(levels)});
    }
    case C_GETCURRENTLEVEL:
      return levelsOf(at(f, 1), [](const Denomination& d) { return d.level; });
    case C_GETINHIBITSTATE:
      if (!mainCountry) return refuse(code, kErrCountryCode);
      return levelsOf(at(f, 2), [](const Denomination& d) { return d.acceptState; });
    case C_GETMAXLEVEL:
      return levelsOf(at(f, 1), [](const Denomination& d) { return d.maxLevel; });
    case C_SETLOWLEVELNOTES:
      return setLevels(at(f, 1), at(f, 2), 0, kMaxPieces, [](Denomination& d, int v) { d.lowLevel = v; });
    case C_SETMAXLEVEL:
      return setLevels(at(f, 1), at(f, 2), 0, kMaxPieces, [](Denomination& d, int v) { d.maxLevel = v; });
    case C_SETINHIBITSTATE: {
      if (!mainCountry) return refuse(code, kErrCountryCode);
      // Only coins can go straight to the cash box: a note asked to be
      // accepted without paying out is refused, and nothing changes.
      auto values = numberList(at(f, 2));
      auto states = numberList(at(f, 3));
      // Lists that do not parse or differ in length are left to setLevels below, which picks the
      // error for them. The loop therefore stops at the shorter list.
      if (values && states)
        for (std::size_t k = 0; k < values->size() && k < states->size(); ++k)
          if (const Denomination* d = m.find((*values)[k]); d && !d->coin && (*states)[k] == kAcceptOnly)
            return refuse(code, kErrInvalidValue);
      // The accept states are checked as a range from kAcceptAndPay to kInhibited, so the order of
      // those constants matters here.
      return setLevels(at(f, 2), at(f, 3), kAcceptAndPay, kInhibited,
                       [](Denomination& d, int v) { d.acceptState = v; });
    }
    case C_GETCOUNTRYCODES:
      return ok(code, {config.countryCode, joined(config.otherCountryCodes)});
    case C_SETPROPERTY: {
      auto id = strictInt32(at(f, 1));
      auto value = strictInt32(at(f, 2));
      if (!id || !value) return refuse(code, kErrInvalidValue);
      return outcome(code, m.setProperty(*id, *value));
    }
    case C_SETCCCHANGE: {
      auto change = strictInt32(at(f, 2));
      // The country is judged before the amount, so a request with both wrong gets the country
      // error.
      if (!mainCountry) return refuse(code, kErrCountryCode);
      if (!change || *change < 0) return refuse(code, kErrInvalidValue);
      ccChange_[at(f, 1)] = *change;
      return ok(code);
    }
    case C_GETCCCHANGE:
      if (!mainCountry) return refuse(code, kErrCountryCode);
      // The lookup creates a missing entry with 0, so a country whose change was never set answers
      // 0.
      return ok(code, {number(ccChange_[at(f, 1)])});
    case C_GETCCDENOMINATIONS: {
      if (!mainCountry) return refuse(code, kErrCountryCode);
      std::vector<std::int32_t> coins, notes;
      // The conditional yields a reference to one of the two vectors, so each value lands in
      // exactly one list, in the machine's order.
      for (const auto& d : m.denominations()) (d.coin ? coins : notes).push_back(d.value);
      return ok(code, {joined(coins), joined(notes)});
    }
    case C_GETLASTLEVELS: {
      std::vector<std::int32_t> values, levels;
      for (const auto& d : m.denominations()) {
        values.push_back(d.value);
        levels.push_back(d.level);
      }
      std::vector<std::string> ccs(values.size(), config.countryCode);
      // The country codes come last here, whereas C_GETCASHBOXLEVEL puts them first; the client
      // decodes by position.
      return ok(code, {joined(values), joined(levels), joined(ccs)});
    }
    case C_GETCCDET:
      if (!mainCountry) return refuse(code, kErrCountryCode);
      return ok(code, {number(config.decimals), number(config.multiplier)});
    default:
      return std::nullopt;
  }
}

std::optional<std::string> CommandDesk::boardReply(int code, const Fields& f, const LinkFacts& facts) {
  switch (code) {
    case C_DISPLAY:
      // The three texts replace the earlier ones as a whole, and a missing field becomes an empty
      // text.
      display_ = {at(f, 1), at(f, 2), at(f, 3)};
      return ok(code);
    case C_CHECKFWFILE:
    case C_UPDATESMARTFW:
      // Reached only when the request names no file, since answer takes the others aside before
      // the families are asked.
      return refuse(code, kErrInvalidValue);
    case C_SETDISPLAYTEXT:
      return strictByte(at(f, 1)) ? ok(code) : refuse(code, kErrInvalidValue);
    case C_SETDATETIME: {
      // Drops the code in field 0, so the request must hold at least that field. Exactly six
      // numbers must follow, and the stored clock is replaced only after all of them parse; they
      // are kept as the client's text.
      Fields parts(f.begin() + 1, f.end());
      if (parts.size() != 6) return refuse(code, kErrInvalidValue);
      for (const auto& part : parts)
        if (!strictInt32(part)) return refuse(code, kErrInvalidValue);
      dateTime_ = parts;
      return ok(code);
    }
    case C_GETNETWORK: {
      Fields results{network_.hostName,    network_.dhcp,          network_.ip,
                     network_.gateway,     network_.mask,          network_.dns1,
                     network_.dns2,        number(facts.hostPort), number(facts.officePort),
                     number(facts.seed),   network_.identity,      network_.firmwareVersion,
                     network_.deviceNumber};
      // Cuts the last two of the 13 results, the firmware version and the device number, for a
      // board that does not report them. They must therefore stay at the end of the list.
      if (!network_.reportsVersion) results.resize(11);
      return ok(code, results);
    }
    case C_SETNETWORK: {
      // Fields 1 to 11 are read by index without at, so this size check has to come first. Fields
      // 8 to 10 are skipped and the identity is taken from field 11.
      if (f.size() < 12) return refuse(code, kErrInvalidValue);
      // The ports and the seed of a board take effect at its next start;
      // the stand-in keeps listening where it was started.
      network_.hostName = f[1];
      network_.dhcp = f[2];
      network_.ip = f[3];
      network_.gateway = f[4];
      network_.mask = f[5];
      network_.dns1 = f[6];
      network_.dns2 = f[7];
      network_.identity = f[11];
      return ok(code);
    }
    case C_GETLOGFILES: {
      std::vector<std::string> names;
      // The map keeps its keys sorted, so the names come in alphabetical order, not in the order
      // they were set.
      for (const auto& [name, content] : logFiles_) names.push_back(name);
      return ok(code, {joined(names)});
    }
    case C_RESETDATA: {
      auto mask = strictInt32(at(f, 1));
      if (!mask || *mask < 1 || *mask > 7) return refuse(code, kErrInvalidValue);
      // The mask is read bit by bit: 1 clears the logs, 4 restores the configured network, and 5
      // does both. A mask without either bit, such as 2, is acknowledged and changes nothing here.
      if (*mask & 1) logFiles_.clear();
      if (*mask & 4) network_ = machine_.config().network;
      return ok(code);
    }
    default:
      return std::nullopt;
  }
}

std::optional<std::string> CommandDesk::refuse(int code, int error) const {
  return failureReply(code, error, machine_.errorText(error));
}

std::optional<std::string> CommandDesk::afterPull(int code, const Fields& fields,
                                                  const std::optional<std::string>& file) {
  // No file means that the pull failed or timed out, and the client still gets a reply.
  if (!file) return refuse(code, kErrInvalidValue);
  const auto& config = machine_.config();
  // The check reports the configured firmware data and does not look into the file. Any other code
  // that gets here is treated as an install, so only the two firmware codes may be passed.
  if (code == C_CHECKFWFILE)
    return ok(code, {number(config.firmwareDeviceKind), config.firmwareVersion, config.firmwareDataSet});
  installed_ = {at(fields, 1), *file};
  return ok(code);
}

}  // namespace standins::controller
