/*
 * Feeds one PrintedLines from a work table of 40 rows and moves a manual clock by hand, so both
 * limits are met exactly. The record numbers read back in order stand for the printed rows, and
 * the count of rows left shows what each removal deleted.
 */
#include <gtest/gtest.h>

#include "kitchenprint/core/PrintedLines.h"
#include "kitchenprint/tests/PointOfSale.h"
#include "kitchenprint/tests/RecordingHost.h"
#include "testsupport/ManualClock.h"
#include "testsupport/TestEnvironment.h"

using namespace kitchenprint;
using namespace kitchenprint::testing;
using namespace std::chrono_literals;

// The printed rows leave the work table together once 32 of them have
// printed, or once the first of them printed 100 ms ago; the others stay.
TEST(PrintedLines, RowsLeaveTheWorkTableByCountOrByTime) {
  testsupport::TestEnvironment env;
  testsupport::ManualClock clock;
  PointOfSale pv(env.programFolder());
  platform::errors::RunTimeError error;
  ASSERT_TRUE(pv.transi().beginTrans(error)) << error.description;
  for (int i = 0; i < 40; ++i) pv.addLine(Line{}, true);
  ASSERT_TRUE(pv.transi().commitTrans(error)) << error.description;
  std::vector<Value> numbers;
  for (auto& row : pv.rows(pv.transi(), "SELECT * FROM TransiComancenpre ORDER BY [Nº registro]"))
    numbers.push_back(row["Nº registro"]);
  const auto left = [&] { return pv.rows(pv.transi(), "TransiComancenpre").size(); };
  RecordingHost host;
  PrintedLines printed(pv.transi(), host);

  EXPECT_FALSE(printed.due());
  // With 31 rows at 99 ms neither limit is reached, so the 32nd row alone makes the set due.
  for (int i = 0; i < 31; ++i) printed.add(numbers[i]);
  clock.advance(99ms);
  EXPECT_FALSE(printed.due());
  printed.add(numbers[31]);
  EXPECT_TRUE(printed.due());
  ASSERT_TRUE(printed.remove(error)) << error.description;
  EXPECT_EQ(left(), 8u);
  EXPECT_FALSE(printed.due());

  printed.add(numbers[32]);
  clock.advance(60ms);
  printed.add(numbers[33]);
  // The age runs from the oldest row: 60 + 39 + 1 = 100 ms, though the second row is 40 ms old by
  // then.
  clock.advance(39ms);
  EXPECT_FALSE(printed.due());
  clock.advance(1ms);
  EXPECT_TRUE(printed.due());
  // A row that has already gone is reported, yet the removal succeeds: 8 rows less this one and
  // numbers[32] leave 6.
  pv.execute(pv.transi(), "DELETE FROM TransiComancenpre WHERE [Nº registro]=?", {numbers[33]});
  ASSERT_TRUE(printed.remove(error)) << error.description;
  EXPECT_EQ(host.reports,
            std::vector<std::string>{"La línea " + numbers[33].textOr("") + " ya no estaba en la tabla de trabajo"});
  EXPECT_EQ(left(), 6u);

  printed.add(numbers[34]);
  printed.forget();  // it did not reach the printer after all
  EXPECT_TRUE(printed.empty());
  ASSERT_TRUE(printed.remove(error)) << error.description;
  EXPECT_EQ(left(), 6u);
}
