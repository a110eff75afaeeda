// The keep-change search: the worked cases of a blind closing by value.
#include <gtest/gtest.h>

#include "payment/core/PreparaBuidat.h"

namespace lumo {
namespace {

// Each row gives a stock, the amount to keep and the outcome expected of selectKeepChange. In the
// worked example the stock is 3 x 10 + 2 x 50 = 130 and 70 is to stay, so 60 moves as one 50 and
// one 10, leaving "2,0,1".
TEST(PreparaBuidat, ChoosesThePiecesToMove) {
  struct Case {
    const char* what;
    // Three parallel lists: values in cents, piece counts, and whether each denomination may be
    // moved. A barred one still counts in the total: 30 + 80 + 100 = 210, and keeping 110 moves
    // just the two 50s.
    ChangeStock stock;
    std::int32_t keep;
    // The counts listed are those that stay, not those that move.
    KeepChange result;
  } cases[] = {
      {"worked example", {{10, 20, 50}, {3, 0, 2}, {true, true, true}}, 70, {true, "10,20,50", "2,0,1"}},
      {"keep everything", {{10, 20, 50}, {3, 0, 2}, {true, true, true}}, 130, {}},
      {"keep more than there is", {{10, 20, 50}, {3, 0, 2}, {true, true, true}}, 500, {}},
      {"nothing accepted", {{10, 20}, {3, 4}, {false, false}}, 0, {}},
      {"no exact set for 95 or 96", {{5, 50}, {1, 3}, {true, true}}, 60, {}},
      {"target rounds down to 0", {{10, 50}, {1, 1}, {true, true}}, 55, {true, "10,50", "1,1"}},
      {"an excluded denomination keeps its pieces",
       {{10, 20, 50}, {3, 4, 2}, {true, false, true}},
       110,
       {true, "10,20,50", "3,4,0"}},
      {"keep 0 empties everything", {{10, 20}, {3, 4}, {true, true}}, 0, {true, "10,20", "0,0"}},
      {"keep 1 cent keeps the smallest piece", {{10, 20}, {3, 4}, {true, true}}, 1, {true, "10,20", "1,0"}},
      {"largest first, greatest count first",
       {{1, 2, 5}, {10, 10, 10}, {true, true, true}},
       50,
       {true, "1,2,5", "10,10,4"}},
      {"backtracks from the largest", {{10, 20, 50}, {0, 3, 2}, {true, true, true}}, 100, {true, "10,20,50", "0,0,2"}},
      {"a remainder below the smallest piece stays", {{20, 50}, {3, 1}, {true, true}}, 50, {true, "20,50", "3,0"}},
  };
  // A row with {} also requires both texts to match a default KeepChange, so a failed search must
  // leave no partial answer.
  for (const auto& c : cases) {
    const KeepChange got = selectKeepChange(c.stock, c.keep);
    EXPECT_EQ(got.found, c.result.found) << c.what;
    EXPECT_EQ(got.denoms, c.result.denoms) << c.what;
    EXPECT_EQ(got.keep, c.result.keep) << c.what;
  }
}

TEST(PreparaBuidat, ALargeStockWithoutASolutionEndsAtOnce) {
  // One 10-cent coin and many pieces worth multiples of 25: 100.20 can never
  // be made, and the plain search would try every mix of counts.
  const ChangeStock stock{{10, 25, 50, 100, 200, 500, 1000},
                          {1, 1000, 1000, 1000, 1000, 100, 100},
                          {true, true, true, true, true, true, true}};
  // The total comes to 525010, so 10020 must move. Without the 10-cent coin that leaves 20 over a
  // multiple of 25, with it 10, hence no mix fits.
  const std::int32_t total = 10 + 25000 + 50000 + 100000 + 200000 + 50000 + 100000;
  EXPECT_FALSE(selectKeepChange(stock, total - 10020).found);
}

}  // namespace
}  // namespace lumo
