// The table layout window and the table mover: loading a room's tables over
// its picture, placing by pointer, the automatic layout, removing the last
// table, moving one, and saving to Mesas; checked in the model, on the
// surface's pixels and in the rows left in Mesas.
#include <QImage>

#include <cstdlib>

#include "platform/winpath/WinPath.h"
#include "roomplan/app/AMUSALON.h"
#include "roomplan/app/MoverMesa.h"
#include "roomplan/core/TableStore.h"
#include "roomplan/tests/app/DesignerFixture.h"

namespace roomplan::testing {
namespace {

using platform::forms::vbOK;

// The colour by which the tests tell a table picture from the white floor and the black wall.
const QRgb kWood = qRgb(0xA0, 0x60, 0x30);

// Each test gets a fresh picture for room 5. Rows and files are prepared first, then open() loads
// them into the window, and the helpers read the result from the model, the surface, the labels
// and the database.
class TableLayoutTest : public DesignerFixture {
 protected:
  TableLayoutTest() {
    // The room picture: one wall along the top.
    QImage room(1001, 585, QImage::Format_RGB32);
    room.fill(Qt::white);
    for (int x = 0; x < 1001; ++x) room.setPixel(x, 3, qRgb(0, 0, 0));
    room.save(QString::fromStdString(picture("05").string()), "BMP");
  }
  // A second call replaces the window with a new one that loads from the database again. A failed
  // ASSERT here leaves only this helper, and the calling test goes on.
  void open() {
    layout = std::make_unique<AMUSALON>();
    ASSERT_TRUE(layout->load());
    layout->show();
  }
  // Whether table pictures cover the point of a table's top-left corner.
  bool tableDrawnAt(double x, double y) {
    // Places are in twips, 15 to a pixel, and the sample is taken 28 pixels right and 43 down from
    // the corner, inside the table picture. For (1000, 2000) it is pixel (66 + 28, 133 + 43) =
    // (94, 176).
    return layout->SALON->image().pixel(int(x / 15) + 28, int(y / 15) + 43) == kWood;
  }
  // The area is given in twips: 15015 by 8775 is the whole surface of 1001 by 585 pixels. The
  // result counts pixels, not tables.
  int tablesDrawn() { return countColour(layout->SALON->image(), kWood, 0, 0, 15015, 8775); }
  // A failed read is reported as a test failure, and the caller still gets a default point.
  TablePoint table(int k) {
    TablePoint p;
    RunTimeError error;
    EXPECT_TRUE(layout->model().point(k, p, error));
    return p;
  }
  QPoint labelPlace(int k) { return layout->label(k)->pos(); }
  std::vector<std::string> stored() {
    return pos.rows("SELECT [Salón], Mesa, CoordX, CoordY FROM Mesas WHERE [Salón]=5");
  }
  // Goes the way of the user, through the text field and the button. A count that is refused
  // brings up a box, so its answer has to be queued before this call.
  void create(const char* count) {
    layout->TOTALMESAS->setText(count);
    QTest::mouseClick(layout->Command5, Qt::LeftButton);
  }

  std::unique_ptr<AMUSALON> layout;
};

TEST_F(TableLayoutTest, TablesLoadInTheOrderTheRowsWereAdded) {
  // The row with Mesa 2 goes in first and so becomes table 1 of the model: the order of the rows
  // decides, not their number. The row of room 6 must not appear at all.
  pos.addTable(5, 2, 1000, 2000);
  pos.addTable(5, 1, 3000, 4000);
  pos.addTable(6, 1, 6000, 6000);
  open();
  EXPECT_EQ(layout->NUMSALON->text(), "05");
  ASSERT_EQ(layout->model().NumMesas(), 2);
  EXPECT_EQ(table(1).x, 1000);
  EXPECT_EQ(table(1).y, 2000);
  // A label sits 290 twips right of its table's corner and 1300 below it, and the pixel is rounded
  // to the nearest: (3290, 5300) twips for table 2 give (219, 353).
  EXPECT_EQ(labelPlace(1), QPoint(86, 220));  // (1290, 3300) twips
  EXPECT_EQ(labelPlace(2), QPoint(219, 353));
  EXPECT_TRUE(layout->label(1)->isVisible());
  EXPECT_FALSE(layout->label(3)->isVisible());
  EXPECT_TRUE(tableDrawnAt(1000, 2000));
  EXPECT_TRUE(tableDrawnAt(3000, 4000));
  EXPECT_FALSE(tableDrawnAt(6000, 6000));
  EXPECT_EQ(layout->SALON->image().pixel(500, 3), kBlack);  // over the room picture
  snapshot(*layout, "AMUSALON");
  // Saving right away stores the same places numbered in that order.
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  // The place that came in as Mesa 2 is now stored as Mesa 1.
  EXPECT_EQ(stored(), (std::vector<std::string>{"5|1|1000|2000", "5|2|3000|4000"}));
  EXPECT_EQ(layout->status->text(), kSavedStatus);
}

TEST_F(TableLayoutTest, ARoomWithoutAPictureGetsOneWithItsName) {
  std::filesystem::remove(picture("05"));
  pos.addTable(5, 1, 1000, 2000);
  open();
  EXPECT_EQ(layout->model().NumMesas(), 1);
  // The table is in the model but not yet on the surface, since this first view shows just the new
  // picture with the name.
  EXPECT_EQ(tablesDrawn(), 0);
  EXPECT_FALSE(layout->label(1)->isVisible());
  const QImage saved(QString::fromStdString(picture("05").string()), "BMP");
  ASSERT_FALSE(saved.isNull());
  EXPECT_GT(countColour(saved, kBlack, 0, 0, 4500, 500), 20);  // "      Terraza" at the top left
  EXPECT_EQ(countColour(saved, kBlack, 0, 0, 450, 500), 0);    // after six blanks
  EXPECT_EQ(countColour(saved, kBlack, 0, 1000, 15015, 8775), 0);
  QTest::mouseClick(layout->Command3, Qt::LeftButton);  // the redraw paints the table, without its label
  EXPECT_TRUE(tableDrawnAt(1000, 2000));
  EXPECT_FALSE(layout->label(1)->isVisible());
}

TEST_F(TableLayoutTest, TheRoomPictureShowsInAFolderWhoseNameIsNotUtf8) {
  pos.addTable(5, 1, 1000, 2000);
  // The same point-of-sale folder under a Windows-1252 name; the test world
  // puts its own program folder back at the end.
  const auto folder = world.root() / std::string("Sal\xf3n");
  // The copy is made after the row was added, so that the database in the new folder holds it too.
  // The byte F3 is "ó" in Windows-1252 but no valid UTF-8 on its own, so a path taken through
  // UTF-8 would miss the folder.
  std::filesystem::copy(world.programFolder(), folder, std::filesystem::copy_options::recursive);
  // Has to be set before open(), which finds the database and the picture through this variable.
  setenv(platform::winpath::kProgramFolderVariable, folder.c_str(), 1);
  open();
  EXPECT_EQ(layout->SALON->image().pixel(500, 3), kBlack);  // the wall of the room picture
  EXPECT_TRUE(tableDrawnAt(1000, 2000));
}

TEST_F(TableLayoutTest, AutomaticLayoutPlacesTheTablesInRowsOfFifteen) {
  open();
  struct Case {
    const char* count;
    int tables;
    int k;
    double x, y;
  };
  // Columns are 970 twips apart and rows 1900. Table 15 ends the first row at 200 + 14 * 970 =
  // 13780, table 16 starts the second at 1200 + 1900 = 3100, and table 60 ends the fourth at 1200
  // + 3 * 1900 = 6900.
  const Case cases[] = {{"16", 16, 15, 13780, 1200}, {"16", 16, 16, 200, 3100}, {"60", 60, 60, 13780, 6900}};
  for (const auto& c : cases) {
    create(c.count);
    EXPECT_EQ(layout->model().NumMesas(), c.tables);
    EXPECT_EQ(table(c.k).x, c.x);
    EXPECT_EQ(table(c.k).y, c.y);
    EXPECT_TRUE(tableDrawnAt(c.x, c.y));
    EXPECT_TRUE(layout->label(c.k)->isVisible());
  }
  // 8200 / 15 is 546.67, which rounds up to 547.
  EXPECT_EQ(labelPlace(60), QPoint(938, 547));  // (14070, 8200) twips
  snapshot(*layout, "AMUSALON_60");
  // Going down from 60 to 10 shows whether anything of the larger layout stays behind: a label, a
  // picture on the surface or a place in the model.
  create("10");
  EXPECT_EQ(layout->model().NumMesas(), 10);
  EXPECT_FALSE(layout->label(11)->isVisible());
  EXPECT_FALSE(tableDrawnAt(200, 3100));
  EXPECT_EQ(table(11).x, 0);  // the old places are cleared
}

TEST_F(TableLayoutTest, AutomaticLayoutRefusesWhatIsNoNumberOfTables) {
  open();
  // This layout of three tables has to survive every refusal below.
  create("3");
  struct Case {
    const char* count;
    const char* message;
  };
  // Numbers outside 1 to 60 and entries that are no number get different messages; an empty field
  // counts as no number.
  const Case cases[] = {{"0", kAutoLayoutOutOfRange},
                        {"61", kAutoLayoutOutOfRange},
                        {"-5", kAutoLayoutOutOfRange},
                        {"", kAutoLayoutNotNumber},
                        {"abc", kAutoLayoutNotNumber}};
  for (const auto& c : cases) {
    answer({vbOK});
    create(c.count);
    EXPECT_EQ(boxes().back().prompt, c.message) << c.count;
    EXPECT_EQ(boxes().back().style, platform::forms::vbOKOnly);
    EXPECT_EQ(layout->model().NumMesas(), 3);
    // The third table of the layout is still drawn, at 200 + 2 * 970 = 2140.
    EXPECT_TRUE(tableDrawnAt(2140, 1200));
  }
}

TEST_F(TableLayoutTest, APressPlacesTheNextTableAtThePointerUpToSixty) {
  open();
  movePointer(*layout->SALON, QPoint(83, 10));
  // Pixels times 15: 83 gives 1245 and 10 gives 150.
  EXPECT_EQ(layout->COORDENADAX->text(), "1245");
  EXPECT_EQ(layout->COORDENADAY->text(), "150");
  QTest::mouseClick(layout->SALON, Qt::LeftButton, {}, QPoint(83, 10));
  ASSERT_EQ(layout->model().NumMesas(), 1);
  EXPECT_EQ(table(1).x, 1245);
  EXPECT_EQ(labelPlace(1), QPoint(102, 97));  // (1535, 1450) twips
  EXPECT_TRUE(tableDrawnAt(1245, 150));
  // A click on a number label places nothing.
  QTest::mouseClick(layout->label(1), Qt::LeftButton, {}, QPoint(5, 5));
  EXPECT_EQ(layout->model().NumMesas(), 1);

  // 59 tables leave one place free, so the next press fills the model and the one after it has to
  // be refused.
  create("59");
  movePointer(*layout->SALON, QPoint(900, 500));
  QTest::mouseClick(layout->SALON, Qt::LeftButton, {}, QPoint(900, 500));
  EXPECT_EQ(layout->model().NumMesas(), 60);
  EXPECT_TRUE(layout->label(60)->isVisible());
  // Counted before the refused press, so that a table painted without being added to the model
  // would show as extra pixels.
  const int drawn = tablesDrawn();
  answer({vbOK});
  movePointer(*layout->SALON, QPoint(450, 300));
  QTest::mouseClick(layout->SALON, Qt::LeftButton, {}, QPoint(450, 300));
  EXPECT_EQ(boxes().back().prompt, kTooManyTables);
  EXPECT_EQ(boxes().back().title, kTooManyTablesTitle);
  EXPECT_EQ(layout->model().NumMesas(), 60);
  EXPECT_EQ(tablesDrawn(), drawn);
}

TEST_F(TableLayoutTest, RemovingTheLastTablesThenSaving) {
  pos.addTable(5, 1, 9000, 5000);
  open();
  create("2");
  // One click more than there are tables: the third finds the model empty and must leave it at
  // zero.
  for (int i = 0; i < 3; ++i) QTest::mouseClick(layout->Command2, Qt::LeftButton);
  EXPECT_EQ(layout->model().NumMesas(), 0);
  EXPECT_EQ(tablesDrawn(), 0);
  EXPECT_FALSE(layout->label(1)->isVisible());
  // A row of another room, there to show that saving an empty layout deletes the rows of room 5
  // and no others.
  pos.addTable(6, 1, 1, 1);
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  EXPECT_TRUE(stored().empty());
  EXPECT_EQ(pos.rows("SELECT Mesa FROM Mesas").size(), 1u);  // room 6
}

TEST_F(TableLayoutTest, LeavingWithoutSavingKeepsTheStoredLayout) {
  pos.addTable(5, 1, 9000, 5000);
  open();
  // The layout on screen now differs from the stored one, so a save on leaving would be seen in
  // the rows.
  create("4");
  QTest::mouseClick(layout->Command4, Qt::LeftButton);
  EXPECT_FALSE(layout->isVisible());
  EXPECT_EQ(stored(), std::vector<std::string>{"5|1|9000|5000"});
}

TEST_F(TableLayoutTest, ALayoutThatCouldNotBeReadIsNeverSavedOverTheStoredOne) {
  // One row more than the model holds. The first sixty are loaded and shown, but saving them would
  // drop the sixty-first.
  for (int k = 1; k <= 61; ++k) pos.addTable(5, k, 100 * k, 1200);
  answer({vbOK});
  open();
  EXPECT_EQ(boxes().back().prompt, kTooManyRowsMessage);
  EXPECT_EQ(layout->model().NumMesas(), 60);
  // The save is refused with a box as well, which needs its own answer.
  answer({vbOK});
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  EXPECT_EQ(stored().size(), 61u);

  // With the table renamed the load fails outright, and the window opens with no tables.
  pos.run("ALTER TABLE Mesas RENAME TO Otra");
  answer({vbOK});
  open();
  // Only the start of the prompt is compared; rfind from position 0 gives 0 exactly when the text
  // begins with the message.
  EXPECT_EQ(boxes().back().prompt.rfind(kLoadFailedMessage, 0), 0u);
  EXPECT_EQ(layout->model().NumMesas(), 0);
  // The table is back before the save, so the database would accept the write. What keeps the 61
  // rows is that the window remembers its failed load.
  pos.run("ALTER TABLE Otra RENAME TO Mesas");
  answer({vbOK});
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  EXPECT_EQ(stored().size(), 61u);
  EXPECT_TRUE(layout->status->text().isEmpty());
}

TEST_F(TableLayoutTest, ASaveThatFailsPartWayKeepsTheStoredLayoutAndSaysSo) {
  pos.addTable(5, 1, 9000, 5000);
  open();
  create("4");
  // The trigger stops the insert of the third of four tables, in the middle of the save. The old
  // row is still there afterwards only if the deletion and the inserts stand or fall together.
  pos.run("CREATE TRIGGER full BEFORE INSERT ON Mesas WHEN NEW.Mesa = 3 BEGIN SELECT RAISE(ABORT, 'disk full'); END");
  answer({vbOK});
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  EXPECT_EQ(boxes().back().prompt.rfind(kSaveFailedMessage, 0), 0u);
  EXPECT_EQ(stored(), std::vector<std::string>{"5|1|9000|5000"});
  // The line that reports a saved layout must not appear after a failure.
  EXPECT_TRUE(layout->status->text().isEmpty());
}

class TableMoverTest : public TableLayoutTest {
 protected:
  // Opens the mover and runs `act` on it while it is open.
  void withMover(std::function<void(MoverMesa&)> act) {
    // Set before the click, which returns only when the modal mover is closed. So `act` has to
    // close it itself, as the tests do with Command4.
    whenShown<MoverMesa>(std::move(act));
    QTest::mouseClick(layout->btnMover, Qt::LeftButton);
  }
  // The entry as a whole, as pasted or typed over the selection.
  static void type(MoverMesa& mover, const char* text) { mover.NumeroMesa->setText(text); }
};

TEST_F(TableMoverTest, WithoutTablesTheMoverDoesNotOpen) {
  open();
  QTest::mouseClick(layout->btnMover, Qt::LeftButton);  // would fail the test if a window stayed modal
  EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

TEST_F(TableMoverTest, TheEntryNamesATableOrGoesBackToZero) {
  open();
  create("12");
  withMover([&](MoverMesa& mover) {
    EXPECT_EQ(mover.NumeroMesa->text(), "0");
    struct Case {
      const char* typed;
      const char* entry;
      const char* x;
    };
    // With twelve tables, 13 is one too many. A refused entry is replaced by 0 and the coordinates
    // go blank, while "01" stays as typed and still names table 1. Table 12 stands at 200 + 11 *
    // 970 = 10870.
    const Case cases[] = {{"01", "01", "200"}, {"13", "0", ""}, {"abc", "0", ""},
                          {"", "0", ""},       {"-5", "0", ""}, {"12", "12", "10870"}};
    for (const auto& c : cases) {
      type(mover, c.typed);
      EXPECT_EQ(mover.NumeroMesa->text(), c.entry) << c.typed;
      EXPECT_EQ(mover.COORDENADAX->text(), c.x) << c.typed;
    }
    snapshot(mover, "MoverMesa");
    QTest::mouseClick(mover.Command4, Qt::LeftButton);
  });
}

TEST_F(TableMoverTest, ArrowsMoveTheTableWithItsLabelWithinTheLimits) {
  // Both tables start one step of 100 from the last place allowed, so in each direction the first
  // press succeeds and the second is refused.
  pos.addTable(5, 1, 140, 111);
  pos.addTable(5, 2, 14034, 7094);
  open();
  withMover([&](MoverMesa& mover) {
    type(mover, "1");
    QTest::mouseClick(mover.btnIzda, Qt::LeftButton);    // 140 -> 40
    QTest::mouseClick(mover.btnIzda, Qt::LeftButton);    // refused
    QTest::mouseClick(mover.btnArriba, Qt::LeftButton);  // 111 -> 11
    QTest::mouseClick(mover.btnArriba, Qt::LeftButton);  // refused
    EXPECT_EQ(mover.COORDENADAX->text(), "40");
    EXPECT_EQ(mover.COORDENADAY->text(), "11");
    type(mover, "2");
    QTest::mouseClick(mover.btnDcha, Qt::LeftButton);   // 14034 -> 14134
    QTest::mouseClick(mover.btnDcha, Qt::LeftButton);   // refused
    QTest::mouseClick(mover.btnAbajo, Qt::LeftButton);  // 7094 -> 7194
    QTest::mouseClick(mover.btnAbajo, Qt::LeftButton);  // refused
    QTest::mouseClick(mover.Command4, Qt::LeftButton);
  });
  EXPECT_EQ(table(1).x, 40);
  EXPECT_EQ(table(1).y, 11);
  EXPECT_EQ(table(2).x, 14134);
  EXPECT_EQ(table(2).y, 7194);
  // The label keeps its distance from the moved table: 40 + 290 = 330 and 11 + 1300 = 1311, which
  // are 22 and 87 pixels.
  EXPECT_EQ(labelPlace(1), QPoint(22, 87));  // (330, 1311) twips
  EXPECT_TRUE(tableDrawnAt(40, 11));
  EXPECT_TRUE(tableDrawnAt(14134, 7194));
  // Moving a table redraws the surface, and the wall must come back with it.
  EXPECT_EQ(layout->SALON->image().pixel(500, 3), kBlack);  // the room picture under them
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  EXPECT_EQ(stored(), (std::vector<std::string>{"5|1|40|11", "5|2|14134|7194"}));
}

TEST_F(TableMoverTest, NumberZeroMovesRowZeroOnly) {
  pos.addTable(5, 1, 1000, 2000);
  open();
  withMover([&](MoverMesa& mover) {
    // Nothing has been typed, so the entry is still 0 and the arrows act on row 0 of the model,
    // which is no table of the room.
    QTest::mouseClick(mover.btnArriba, Qt::LeftButton);  // refused: -100
    EXPECT_EQ(mover.COORDENADAY->text(), "0");
    QTest::mouseClick(mover.btnDcha, Qt::LeftButton);
    EXPECT_EQ(mover.COORDENADAX->text(), "100");
    QTest::mouseClick(mover.Command4, Qt::LeftButton);
  });
  EXPECT_EQ(table(1).x, 1000);
  EXPECT_TRUE(tableDrawnAt(1000, 2000));
  QTest::mouseClick(layout->Command1, Qt::LeftButton);
  // Row 0 has moved to 100 but isn't written; saving starts at table 1.
  EXPECT_EQ(stored(), std::vector<std::string>{"5|1|1000|2000"});
}

// "Distribución guardada" speaks of the layout on screen: the first change
// after the save takes it away, since "Salir" would now drop that change.
TEST_F(TableMoverTest, TheSavedLineGoesWithTheFirstChange) {
  struct Case {
    const char* change;
    std::function<void()> act;
    bool changes;
  };
  // The lambdas reach the window through the fixture's member, so each acts on the window opened
  // in its own round, not on one that existed when this list was built.
  const Case cases[] = {
      {"a table placed",
       [&] {
         movePointer(*layout->SALON, QPoint(400, 300));
         QTest::mouseClick(layout->SALON, Qt::LeftButton, {}, QPoint(400, 300));
       },
       true},
      {"a table moved",
       [&] {
         withMover([](MoverMesa& mover) {
           type(mover, "1");
           QTest::mouseClick(mover.btnDcha, Qt::LeftButton);
           QTest::mouseClick(mover.Command4, Qt::LeftButton);
         });
       },
       true},
      {"the last table removed", [&] { QTest::mouseClick(layout->Command2, Qt::LeftButton); }, true},
      {"a new automatic layout", [&] { create("2"); }, true},
      {"a redraw", [&] { QTest::mouseClick(layout->Command3, Qt::LeftButton); }, false},
  };
  pos.addTable(5, 1, 1000, 2000);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.change);
    // The changes of the round before were not saved, so the new window again starts with the one
    // stored table, which the moving and removing cases need.
    open();
    QTest::mouseClick(layout->Command1, Qt::LeftButton);
    ASSERT_EQ(layout->status->text(), kSavedStatus);
    c.act();
    EXPECT_EQ(layout->status->text().toStdString(), c.changes ? "" : kSavedStatus);
  }
}

}  // namespace
}  // namespace roomplan::testing
