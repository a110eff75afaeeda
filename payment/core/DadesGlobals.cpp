/*
 * Keeps a copy of the machine's denominations and levels in parallel vectors that share one index,
 * coins first. Inicialitzar sizes the vectors and has to run before the refreshes, which ask TW
 * for comma lists and store each entry at its denomination's index. Current levels, low levels and
 * accept states feed CalculaLlindars, whose thresholds CalculNouSemafors turns into lights.
 * Targets and the time-out are also written to the registry, through a RegisterHelp opened for
 * each access.
 */
#include "payment/core/DadesGlobals.h"

#include <algorithm>
#include <charconv>

#include "cashclient/TWardenInterface.h"
#include "payment/core/AmountFormat.h"
#include "payment/core/CommaList.h"
#include "payment/core/IconsManager.h"
#include "payment/core/RegisterHelp.h"
#include "platform/automation/AutomationError.h"
#include "platform/basic/Conversions.h"

namespace lumo {

namespace automation = platform::automation;

namespace {

constexpr std::int32_t kDefaultTiempoAbort = 45;
// The error of a collection that is given a key twice.
constexpr std::int32_t kDuplicateKey = 457;

// The whole text must be a number; blanks are not trimmed, so " 5" gives nothing and OrdenaLlista
// then returns its list unsorted.
std::optional<double> numericValue(const std::string& text) {
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

// Backs the getters: an index past the end reads 0 instead of failing.
template <typename T>
T at(const std::vector<T>& values, std::size_t i) {
  return i < values.size() ? values[i] : T{};
}

// Used for machine replies, where a missing entry must stop the refresh instead of passing as 0.
const std::string& entry(const std::vector<std::string>& entries, std::size_t i) {
  if (i >= entries.size()) throw automation::AutomationError(automation::errors::kSubscriptOutOfRange);
  return entries[i];
}

}  // namespace

std::string OrdenaLlista(const std::string& llista) {
  if (llista.empty()) return {};
  std::vector<std::string> entries = splitList(llista);
  std::vector<double> values;
  for (const auto& e : entries) {
    const auto value = numericValue(e);
    if (!value) return llista;
    values.push_back(*value);
  }
  std::size_t n = entries.size() - 1;
  // The largest value of each pass settles at the end, so n shrinks by one. Numbers and texts are
  // swapped together, which keeps each entry's spelling; the strict comparison leaves equal values
  // in their order. "10,2,5" becomes "2,5,10".
  for (std::size_t pass = 1; pass < entries.size(); ++pass, --n)
    for (std::size_t j = 1; j <= n; ++j)
      if (values[j] < values[j - 1]) std::swap(values[j], values[j - 1]), std::swap(entries[j], entries[j - 1]);
  return joinList(entries);
}

DadesGlobals::DadesGlobals() : im(std::make_shared<IconsManager>()) {}
DadesGlobals::~DadesGlobals() = default;

void DadesGlobals::Inicialitzar() {
  std::string main, others;
  TW->GetCountryCodes(main, others);
  MainCC = main;
  // Set before the call, so 100 and 2 stand if it leaves them untouched.
  CCDetMul = 100;
  CCDetDec = 2;
  TW->GetCCDetails(MainCC, CCDetMul, CCDetDec);
  std::string coins, notes;
  TW->GetCCDenominations(MainCC, coins, notes);
  Coins = OrdenaLlista(coins);
  Notes = OrdenaLlista(notes);
  // The comma goes in only between two non-empty lists; a stray one would become an empty
  // denomination in splitList.
  CoinsNotes = !Coins.empty() && !Notes.empty() ? Coins + "," + Notes : Coins + Notes;

  const auto all = splitList(CoinsNotes);
  // At most 255 denominations: their count is a Byte.
  if (all.empty() || all.size() > 255) throw automation::AutomationError(automation::errors::kOverflow);
  const std::size_t count = all.size();
  numeroMonedes_ = splitList(Coins).size();
  // All vectors get the same length here, which lets the loops below index them with one another's
  // positions.
  denoms_.assign(count, 0);
  inicials_.assign(count, 0);
  maxims_.assign(count, 0);
  actuals_.assign(count, 0);
  lowNotes_.assign(count, 0);
  cashBox_.assign(count, 0);
  inhibicions_.assign(count, 0);
  keys_.clear();
  for (std::size_t i = 0; i < count; ++i) {
    // The prefix keeps a coin and a note of the same value apart. The key holds the text the
    // machine sent, and RefrescaCashBox looks its replies up by that text.
    const std::string key = (isCoin(i) ? "C" : "N") + all[i];
    if (!keys_.emplace(key, i).second)
      throw automation::AutomationError(kDuplicateKey, "Esta clave ya está asociada a un elemento de esta colección");
  }
  // An entry that is not a whole number of 32 bits keeps denomination 0 and so adds nothing to any
  // value.
  for (std::size_t i = 0; i < count; ++i)
    if (const auto value = wholeNumber(all[i]); value && *value >= INT32_MIN && *value <= INT32_MAX)
      denoms_[i] = std::int32_t(*value);

  RegisterHelp settings;
  if (settings.OpenKey(kLumoKey)) {
    // Needs denoms_ filled, since the registry values are named by it. setInicials writes each
    // level straight back, so one that was absent is stored as 0.
    for (std::size_t i = 0; i < count; ++i)
      setInicials(std::uint8_t(i), checkedInt16(settings.ReadValueDW(std::to_string(denoms_[i]), 0)));
    tiempoAbort_ = settings.ReadValueDW("TempsAbort", kDefaultTiempoAbort);
    settings.CloseKey();
  } else {
    tiempoAbort_ = kDefaultTiempoAbort;
  }

  CoinCashBoxDetect = true;
  RegisterHelp base;
  if (base.OpenKey("")) {
    if (base.ReadValueSTR("ForceCoinCashBox", "0") == "1") CoinCashBoxDetect = false;
    base.CloseKey();
  }

  // The levels need the vectors sized above, and the pictures are chosen by MainCC and the
  // denominations, so both come last.
  CarregaTot();
  im->Inicialitzar(*this);
}

std::int16_t DadesGlobals::Inicials(std::uint8_t i) const { return at(inicials_, i); }

void DadesGlobals::setInicials(std::uint8_t i, std::int16_t vNewValue) {
  // Checked first because denoms_ is indexed below without a bound.
  if (!valid(i)) return;
  inicials_[i] = vNewValue;
  RegisterHelp settings;
  if (settings.OpenKey(kLumoKey)) settings.WriteValueDW(std::to_string(denoms_[i]), vNewValue);
}

std::int32_t DadesGlobals::Denoms(std::int16_t i) const { return i < 0 ? 0 : at(denoms_, std::size_t(i)); }
std::uint8_t DadesGlobals::NumeroDenominacions() const { return std::uint8_t(denoms_.size()); }
std::uint8_t DadesGlobals::NumeroMonedes() const { return std::uint8_t(numeroMonedes_); }

// The order matters: CalculaLlindars leaves out inhibited coins, so the accept states come first.
// It runs after the minima with the levels held until then, and again once the current levels are
// in.
void DadesGlobals::CarregaTot() {
  RefrescaInhibicions();
  RefrescaMaxims();
  RefrescaMinims();
  RefrescaActuals();
  RefrescaCashBox();
}

void DadesGlobals::RefrescaMaxims() {
  std::fill(maxims_.begin(), maxims_.end(), 0);
  std::string levels;
  if (!TW->GetMaxLevel(CoinsNotes, levels)) return;
  const auto entries = splitList(levels);
  for (std::size_t i = 0; i < maxims_.size(); ++i) maxims_[i] = toInt16(entry(entries, i));
}

void DadesGlobals::RefrescaMinims() {
  lowCoin_ = TW->CoinsLowLevel();
  std::string levels;
  if (TW->GetLowLevelNotes(Notes, levels)) {
    const auto entries = splitList(levels);
    for (std::size_t j = 0; j < entries.size(); ++j) {
      // The reply covers notes only, so its first entry belongs just after the coins: with 8
      // coins, entry 0 goes to index 8. The coins share lowCoin_ instead.
      const std::size_t i = numeroMonedes_ + j;
      if (i >= lowNotes_.size()) throw automation::AutomationError(automation::errors::kSubscriptOutOfRange);
      lowNotes_[i] = toInt16(entries[j]);
    }
  }
  CalculaLlindars();
}

void DadesGlobals::RefrescaActuals() {
  std::string levels;
  if (!TW->GetCurrentLevel(CoinsNotes, levels)) return;
  const auto entries = splitList(levels);
  for (std::size_t i = 0; i < actuals_.size(); ++i) actuals_[i] = toInt16(entry(entries, i));
  CalculaLlindars();
}

void DadesGlobals::refreshAfterMoneyMoved() {
  levelsUnread_ = false;
  // The cash box is read also when the levels cannot be.
  for (const auto refresh : {&DadesGlobals::RefrescaActuals, &DadesGlobals::RefrescaCashBox}) {
    try {
      (this->*refresh)();
    } catch (const platform::errors::RunTimeException&) {
      levelsUnread_ = true;
    }
  }
}

void DadesGlobals::RefrescaInhibicions() {
  std::string states;
  if (!TW->GetInhibitState(MainCC, CoinsNotes, states)) return;
  const auto entries = splitList(states);
  for (std::size_t i = 0; i < inhibicions_.size(); ++i) inhibicions_[i] = toByte(entry(entries, i));
}

void DadesGlobals::RefrescaCashBox() {
  std::fill(cashBox_.begin(), cashBox_.end(), 0);
  std::string codes, values, counts;
  bool read = false;
  try {
    read = TW->GetCashBoxLevel(codes, values, counts);
  } catch (const automation::AutomationError&) {
    // A reply field that does not fit: the statement is skipped like any other here.
  }
  cashBoxRead_ = read;
  cashBoxReadThrough_ = TW->eventsReadBeforeReply();
  if (read) {
    const auto codeList = splitList(codes), valueList = splitList(values), countList = splitList(counts);
    // The three lists run in parallel and the shortest ends the walk.
    for (std::size_t k = 0; k < codeList.size() && k < valueList.size() && k < countList.size(); ++k) {
      if (codeList[k] != MainCC) continue;
      // A value that exists as both coin and note is counted as the coin. Unknown values and
      // counts that are not whole numbers are skipped.
      auto found = keys_.find("C" + valueList[k]);
      if (found == keys_.end()) found = keys_.find("N" + valueList[k]);
      const auto count = wholeNumber(countList[k]);
      if (found == keys_.end() || !count) continue;
      const std::int64_t sum = std::int64_t(cashBox_[found->second]) + *count;
      // Repeated values add up. A sum beyond 16 bits is not stored: 32000 plus 1000 leaves 32000.
      if (sum >= INT16_MIN && sum <= INT16_MAX) cashBox_[found->second] = std::int16_t(sum);
    }
  }
  std::int64_t coins = 0, notes = 0;
  for (std::size_t i = 0; i < cashBox_.size(); ++i) {
    // Negative counts are kept in the model but must not lower the value of the box.
    if (cashBox_[i] <= 0) continue;
    (isCoin(i) ? coins : notes) += std::int64_t(cashBox_[i]) * denoms_[i];
  }
  // Cleared before the checks, so an overflow that throws cannot leave the amounts of an earlier
  // read beside the new counts.
  importCaixoMonedes_ = 0;
  importCaixoBitllets_ = 0;
  importCaixoMonedes_ = checkedInt32(coins);
  importCaixoBitllets_ = checkedInt32(notes);
}

std::uint8_t DadesGlobals::Inhibicions(std::uint8_t i) const { return at(inhibicions_, i); }

void DadesGlobals::setInhibicions(std::uint8_t i, std::uint8_t vNewValue) {
  if (valid(i)) inhibicions_[i] = vNewValue;
}

std::int16_t DadesGlobals::Actuals(std::uint8_t i) const { return at(actuals_, i); }
std::int16_t DadesGlobals::CashBox(std::uint8_t i) const { return at(cashBox_, i); }
std::int16_t DadesGlobals::Maxims(std::uint8_t i) const { return at(maxims_, i); }
std::int16_t DadesGlobals::LowNotes(std::uint8_t i) const { return at(lowNotes_, i); }

std::int32_t DadesGlobals::ImportCanvi() const {
  std::int64_t sum = 0;
  // Each partial sum is checked, so the 64-bit addition itself cannot overflow.
  for (std::size_t i = 0; i < denoms_.size(); ++i) sum = checkedInt32(sum + std::int64_t(actuals_[i]) * denoms_[i]);
  return std::int32_t(sum);
}

// Derives both coin thresholds from the number of pieces in coins with accept state 0. 600 pieces
// give low 30 and critical 20, and a lowCoin_ of 40 raises low to 40. Both are stored only after
// every check has passed, so a throw leaves the former pair in place.
void DadesGlobals::CalculaLlindars() {
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < numeroMonedes_; ++i)
    if (inhibicions_[i] == 0) sum += actuals_[i];
  const std::int32_t s = checkedInt32(sum);
  std::int16_t low = checkedInt16(s / 20);
  if (lowCoin_ > low) low = lowCoin_;
  const std::int16_t critical = checkedInt16(s / 30);
  lowThreshold_ = low;
  critical_ = critical;
}

void DadesGlobals::CalculNouSemafors(std::vector<std::int16_t>& Sem, std::vector<std::int16_t>& Faltes) const {
  const std::size_t count = denoms_.size();
  Sem.assign(count, 0);
  Faltes.assign(count, 0);
  for (std::size_t i = 0; i < count; ++i) {
    Faltes[i] = checkedInt16(std::max<std::int32_t>(0, std::int32_t(inicials_[i]) - actuals_[i]));
    // Any state other than 0 shows green with nothing missing, whatever the levels are.
    if (inhibicions_[i] != 0) {
      Sem[i] = 0;
      Faltes[i] = 0;
      continue;
    }
    if (isCoin(i)) {
      const auto middle = std::int64_t(platform::basic::roundHalfEven((double(inicials_[i]) + lowThreshold_) / 2.0));
      // Green starts halfway between threshold and target, but at least 10 pieces above the
      // threshold, so the orange band does not vanish. Target 100 and threshold 30 give 65: 29
      // pieces are red, 50 orange, 65 green. Target 20 would give 25, so 40 is used.
      const std::int64_t target = std::max<std::int64_t>(middle, std::int64_t(lowThreshold_) + 10);
      Sem[i] = actuals_[i] < lowThreshold_ ? 2 : actuals_[i] >= target ? 0 : 1;
    } else {
      // Notes use their own low level, and green needs the full target: with low 5 and target 20,
      // 4 is red, 12 orange and 20 green.
      Sem[i] = actuals_[i] < lowNotes_[i] ? 2 : actuals_[i] >= inicials_[i] ? 0 : 1;
    }
  }
}

std::string DadesGlobals::Formateja(std::int64_t impo) const {
  return formatAmount(impo, CCDetMul, CCDetDec, localeSeparators());
}

void DadesGlobals::setTiempoAbort(std::int32_t vNewValue) {
  // Set before the registry is tried, so the new time-out holds for this object even if the key
  // does not open.
  tiempoAbort_ = vNewValue;
  RegisterHelp settings;
  if (settings.OpenKey(kLumoKey)) settings.WriteValueDW("TempsAbort", vNewValue);
}

std::int32_t DadesGlobals::LastZValue() const {
  RegisterHelp settings;
  // A key that does not open reads the same as a value that was not stored: 0.
  return settings.OpenKey(kLumoKey) ? settings.ReadValueDW("LastZValue", 0) : 0;
}

void DadesGlobals::setLastZValue(std::int32_t vNewValue) {
  RegisterHelp settings;
  if (settings.OpenKey(kLumoKey)) settings.WriteValueDW("LastZValue", vNewValue);
}

}  // namespace lumo
