#include "standins/controller/PayoutPlan.h"

#include <limits>

namespace standins::controller {

namespace {

// One 0/1 item of the bounded search: `pieces` pieces of entry `entry`.
struct Item {
  std::size_t entry;
  int pieces;
  std::int64_t weight;
};

// Amounts beyond this are refused rather than searched: no machine holds
// that much change, and the search table grows with the amount.
constexpr std::int64_t kLargestPlannedAmount = 10'000'000;

}  // namespace

std::optional<std::vector<int>> planPayout(const std::vector<StockEntry>& stock, std::int64_t amount) {
  if (amount < 0 || amount > kLargestPlannedAmount) return std::nullopt;
  const auto size = static_cast<std::size_t>(amount);

  // Each entry's supply split into 1, 2, 4, ... pieces, so that every count
  // up to the supply is a choice of items taken at most once.
  std::vector<Item> items;
  for (std::size_t e = 0; e < stock.size(); ++e) {
    if (stock[e].value <= 0) continue;
    int left = stock[e].available;
    for (int chunk = 1; left > 0; chunk *= 2) {
      const int pieces = chunk < left ? chunk : left;
      const auto weight = std::int64_t{stock[e].value} * pieces;
      if (weight <= amount) items.push_back({e, pieces, weight});
      left -= pieces;
    }
  }

  constexpr int kUnreachable = std::numeric_limits<int>::max();
  std::vector<int> fewest(size + 1, kUnreachable);
  fewest[0] = 0;
  std::vector<std::vector<bool>> taken(items.size(), std::vector<bool>(size + 1, false));
  for (std::size_t i = 0; i < items.size(); ++i) {
    const auto w = static_cast<std::size_t>(items[i].weight);
    for (std::size_t x = size; x >= w; --x) {
      if (fewest[x - w] != kUnreachable && fewest[x - w] + items[i].pieces < fewest[x]) {
        fewest[x] = fewest[x - w] + items[i].pieces;
        taken[i][x] = true;
      }
      if (x == w) break;
    }
  }
  if (fewest[size] == kUnreachable) return std::nullopt;

  std::vector<int> plan(stock.size(), 0);
  std::size_t x = size;
  for (std::size_t i = items.size(); i-- > 0;) {
    if (!taken[i][x]) continue;
    plan[items[i].entry] += items[i].pieces;
    x -= static_cast<std::size_t>(items[i].weight);
  }
  return plan;
}

}  // namespace standins::controller
