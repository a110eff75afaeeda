/*
 * Exercises TableStore against a database file of its own in each test. The fixture seeds rows
 * through the room database, calls load or save, and then compares the model or the rows read back
 * with SQL. Reading back with separate SQL keeps a mistake in save from being hidden by the same
 * mistake in load.
 */
#include <gtest/gtest.h>

#include <fstream>

#include "roomplan/core/TableStore.h"
#include "roomplan/tests/RoomDatabase.h"
#include "testsupport/TestEnvironment.h"

namespace roomplan {
namespace {

class TableStoreTest : public ::testing::Test {
 protected:
  // Members are built in this order, and it matters: the database needs the program folder, and
  // the store needs the database's file.
  testsupport::TestEnvironment world;
  testing::RoomDatabase pos{world.programFolder()};
  TableStore store{pos.file()};
  RunTimeError error;

  // One string per table, its columns joined with "|": table 1 at 200, 1200 reads "1|200|1200".
  std::vector<std::string> stored(int room) {
    return pos.rows("SELECT Mesa, CoordX, CoordY FROM Mesas WHERE [Salón]=?", {double(room)});
  }
};

TEST_F(TableStoreTest, RowsBecomeTablesInTheOrderTheyWereAdded) {
  pos.addTable(5, 2, 1000, 2000);
  pos.addTable(6, 1, 9, 9);
  pos.addTable(5, 1, 3000, 4000);
  TableModel model;
  long rows = 0;
  ASSERT_TRUE(store.load(5, model, rows, error)) << error.description;
  EXPECT_EQ(rows, 2);
  ASSERT_EQ(model.NumMesas(), 2);
  TablePoint p;
  ASSERT_TRUE(model.point(1, p, error));
  EXPECT_EQ(p.x, 1000);
  EXPECT_EQ(p.y, 2000);
  ASSERT_TRUE(model.point(2, p, error));
  EXPECT_EQ(p.x, 3000);
}

TEST_F(TableStoreTest, MoreThanSixtyRowsLoadTheFirstSixtyAndTellHowManyThereAre) {
  // One row more than the model takes, so the row count and the model's size must differ.
  for (int k = 1; k <= 61; ++k) pos.addTable(5, k, k, k);
  TableModel model;
  long rows = 0;
  ASSERT_TRUE(store.load(5, model, rows, error));
  EXPECT_EQ(rows, 61);
  EXPECT_EQ(model.NumMesas(), 60);
}

TEST_F(TableStoreTest, SavingReplacesOnlyTheRoomsRows) {
  pos.addTable(5, 1, 1, 1);
  pos.addTable(5, 2, 2, 2);
  pos.addTable(6, 1, 9, 9);
  TableModel model;
  ASSERT_TRUE(model.setNumMesas(1, error));
  ASSERT_TRUE(model.setX(1, 200.0, error));
  ASSERT_TRUE(model.setY(1, 1200.0, error));
  ASSERT_TRUE(store.save(5, model, error)) << error.description;
  EXPECT_EQ(stored(5), (std::vector<std::string>{"1|200|1200"}));
  EXPECT_EQ(stored(6), (std::vector<std::string>{"1|9|9"}));
  // A model without tables is a valid layout: saving it deletes the room's rows.
  ASSERT_TRUE(store.save(5, TableModel{}, error));
  EXPECT_TRUE(stored(5).empty());
}

TEST_F(TableStoreTest, AFailurePartWayKeepsTheStoredLayout) {
  pos.addTable(5, 1, 10, 10);
  pos.addTable(5, 2, 20, 20);
  // The trigger refuses table 3 only, so a save of four tables fails although tables 1, 2 and 4
  // are acceptable.
  pos.run("CREATE TRIGGER full BEFORE INSERT ON Mesas WHEN NEW.Mesa = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  TableModel model;
  ASSERT_TRUE(model.setNumMesas(4, error));
  for (int k = 1; k <= 4; ++k) ASSERT_TRUE(model.setX(k, 100.0 * k, error) && model.setY(k, 100.0, error));
  EXPECT_FALSE(store.save(5, model, error));
  EXPECT_EQ(stored(5), (std::vector<std::string>{"1|10|10", "2|20|20"}));
  pos.run("DROP TRIGGER full");
  ASSERT_TRUE(store.save(5, model, error)) << error.description;  // the database is usable again
  EXPECT_EQ(stored(5).size(), 4u);
}

TEST_F(TableStoreTest, AnUnreadableDatabaseFailsTheLoad) {
  // The store already exists when the file is overwritten, so the failure has to show in load.
  std::ofstream(pos.file(), std::ios::trunc) << "not a database, just text that is long enough to be a header";
  TableModel model;
  long rows = 0;
  EXPECT_FALSE(store.load(5, model, rows, error));
  EXPECT_NE(error.number, 0);
}

}  // namespace
}  // namespace roomplan
