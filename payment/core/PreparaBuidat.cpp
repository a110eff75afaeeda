/*
 * Works out which pieces leave the change stock so that about `keep` stays. The data model's
 * levels are copied into a ChangeStock, the amount to move is derived from it, and Search chooses
 * the pieces; what remains per denomination becomes the result. The three stock vectors share one
 * index and must be equally long.
 */
#include "payment/core/PreparaBuidat.h"

#include <algorithm>
#include <set>
#include <utility>

#include "payment/core/CommaList.h"
#include "payment/core/DadesGlobals.h"

namespace lumo {

namespace {

class Search {
 public:
  explicit Search(const ChangeStock& stock) : stock_(stock), seleccio_(stock.denoms.size(), 0) {}

  bool CercaCombinacio(std::ptrdiff_t index, std::int64_t amount) {
    const std::size_t i = std::size_t(index);
    if (ValorDisponible(index) < amount || failed_.count({index, amount})) {
      seleccio_[i] = 0;
      return false;
    }
    const std::int64_t d = stock_.denoms[i];
    std::int64_t c = stock_.accepted[i] && d > 0 ? std::min<std::int64_t>(stock_.actuals[i], amount / d) : 0;
    c = std::max<std::int64_t>(c, 0);
    // The lower entries need no clearing: a search that fails leaves zeros behind it.
    if (c * d == amount) {
      seleccio_[i] = std::int16_t(c);
      return true;
    }
    if (index == 0) {
      // A remainder below the smallest denomination's value is accepted.
      if (amount - c * d < d) {
        seleccio_[0] = std::int16_t(c);
        return true;
      }
      seleccio_[0] = 0;
      return false;
    }
    // With no 10s, three 20s and one 50, an amount of 60 first tries the 50; the 10 left over
    // cannot be made, so n drops to 0 and three 20s are found.
    for (std::int64_t n = c; n >= 0; --n) {
      if (CercaCombinacio(index - 1, amount - n * d)) {
        seleccio_[i] = std::int16_t(n);
        return true;
      }
    }
    seleccio_[i] = 0;
    // Different counts of larger pieces can leave the same remainder. The failure depends on the
    // stock alone, so it also holds for the second search.
    failed_.insert({index, amount});
    return false;
  }

  const std::vector<std::int16_t>& seleccio() const { return seleccio_; }

 private:
  std::int64_t ValorDisponible(std::ptrdiff_t index) const {
    std::int64_t sum = 0;
    for (std::ptrdiff_t j = index; j >= 0; --j)
      if (stock_.accepted[std::size_t(j)])
        sum += std::int64_t(stock_.actuals[std::size_t(j)]) * stock_.denoms[std::size_t(j)];
    return sum;
  }

  const ChangeStock& stock_;
  std::vector<std::int16_t> seleccio_;
  std::set<std::pair<std::ptrdiff_t, std::int64_t>> failed_;
};

}  // namespace

KeepChange selectKeepChange(const ChangeStock& stock, std::int32_t keep) {
  const std::size_t count = stock.denoms.size();
  std::int64_t total = 0;
  // Pieces of denominations that are not accepted count as well: they cannot be moved, but they
  // are part of what stays.
  for (std::size_t i = 0; i < count; ++i) total += std::int64_t(stock.actuals[i]) * stock.denoms[i];
  if (count == 0 || total <= keep) return {};
  std::int64_t target = total - keep;
  std::int64_t smallest = 0;
  // The first usable entry is the smallest only because the denominations come in ascending order.
  for (std::size_t i = 0; i < count && !smallest; ++i)
    if (stock.accepted[i] && stock.actuals[i] > 0 && stock.denoms[i] > 0) smallest = stock.denoms[i];
  if (!smallest) return {};
  // With 285 to move and 10 as the smallest usable piece, 280 is looked for and the 5 stays in the
  // stock.
  target -= target % smallest;

  Search search(stock);
  const std::ptrdiff_t last = std::ptrdiff_t(count) - 1;
  if (!search.CercaCombinacio(last, target) && !search.CercaCombinacio(last, target + 1)) return {};
  std::vector<std::string> denoms, keeps;
  for (std::size_t i = 0; i < count; ++i) {
    denoms.push_back(std::to_string(stock.denoms[i]));
    // In the stock of 0, 3 and 1 pieces above, moving three 20s gives the keep list "0,0,1".
    keeps.push_back(std::to_string(stock.actuals[i] - search.seleccio()[i]));
  }
  return {true, joinList(denoms), joinList(keeps)};
}

KeepChange PreparaBuidat(DadesGlobals& DG, std::int32_t keep) {
  // The levels are refreshed first, as the selection subtracts from these counts.
  DG.RefrescaActuals();
  ChangeStock stock;
  for (std::uint8_t i = 0; i < DG.NumeroDenominacions(); ++i) {
    stock.denoms.push_back(DG.Denoms(i));
    stock.actuals.push_back(DG.Actuals(i));
    stock.accepted.push_back(DG.Inhibicions(i) == 0);
  }
  return selectKeepChange(stock, keep);
}

}  // namespace lumo
