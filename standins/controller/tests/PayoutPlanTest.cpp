/*
 * Runs planPayout over a table of stocks and amounts and compares the whole result, so both a
 * wrong split and a missing refusal fail.
 */
#include <gtest/gtest.h>

#include "standins/controller/PayoutPlan.h"

using namespace standins::controller;

namespace {

struct PlanCase {
  const char* name;
  std::vector<StockEntry> stock;
  std::int64_t amount;
  // One count per stock entry, in the order of the stock; nullopt means that no exact payout
  // exists, while an amount of 0 gives a plan of zeros.
  std::optional<std::vector<int>> plan;
};

class PayoutPlanTest : public testing::TestWithParam<PlanCase> {};

TEST_P(PayoutPlanTest, FewestPiecesOrNothing) {
  const auto& c = GetParam();
  EXPECT_EQ(planPayout(c.stock, c.amount), c.plan);
}

// One of each makes 200 + 100 + 50 + 20 + 10 + 5 + 2 + 1 = 388, the amount of the first case.
const std::vector<StockEntry> kEuroCoins = {{1, 9}, {2, 9}, {5, 9}, {10, 9}, {20, 9}, {50, 9}, {100, 9}, {200, 9}};

INSTANTIATE_TEST_SUITE_P(
    Cases, PayoutPlanTest,
    testing::Values(PlanCase{"Greedy", kEuroCoins, 388, std::vector<int>{1, 1, 1, 1, 1, 1, 1, 1}},
                    // The greedy 50 first leaves 10 that nothing makes: three 20s do it.
                    PlanCase{"ShortDenomination", {{10, 0}, {20, 3}, {50, 1}}, 60, std::vector<int>{0, 3, 0}},
                    PlanCase{"NotesBeforeCoins", {{200, 9}, {500, 2}, {1000, 1}}, 1700, std::vector<int>{1, 1, 1}},
                    PlanCase{"SupplyLimit", {{1, 3}, {2, 0}}, 4, std::nullopt},
                    PlanCase{"NoExactChange", {{20, 5}, {50, 5}}, 30, std::nullopt},
                    PlanCase{"Zero", kEuroCoins, 0, std::vector<int>(8, 0)},
                    PlanCase{"Negative", kEuroCoins, -5, std::nullopt},
                    PlanCase{"MoreThanStock", {{200, 2}}, 600, std::nullopt}),
    [](const auto& info) { return info.param.name; });

}  // namespace
