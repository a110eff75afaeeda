#pragma once
// Choosing the pieces of a payout: the exact amount in the smallest number of
// pieces that the stock holds. Greedy choice is not enough once a
// denomination runs short (60 from one 50 and three 20 is 20+20+20), so the
// plan is an exact search over the stock.
#include <cstdint>
#include <optional>
#include <vector>

namespace standins::controller {

struct StockEntry {
  std::int32_t value = 0;  // cents
  int available = 0;       // pieces that may be paid out
};

// Pieces per entry, in the order of `stock`; nothing when the stock cannot
// make the exact amount. An amount of 0 is the empty plan.
std::optional<std::vector<int>> planPayout(const std::vector<StockEntry>& stock, std::int64_t amount);

}  // namespace standins::controller
