/*
 * Runs the drawing store against a real database in a temporary program folder and checks the rows
 * it leaves in Salones_Def. The rows are mostly put in through the database helper, not the store,
 * so that reading and writing are tested apart. A drawn object is found by room and key together,
 * and the same key may exist in several rooms. Store calls return false and fill the shared error
 * when they fail; a key that matches no row is not a failure.
 */
#include <gtest/gtest.h>

#include "roomplan/core/DrawingStore.h"
#include "roomplan/core/ObjectKey.h"
#include "roomplan/tests/RoomDatabase.h"
#include "testsupport/TestEnvironment.h"

namespace roomplan {
namespace {

using platform::jet::Value;

class DrawingStoreTest : public ::testing::Test {
 protected:
  // The order of these members matters: the database is made in the folder of `world`, and the
  // store opens the file of `pos`.
  testsupport::TestEnvironment world;
  testing::RoomDatabase pos{world.programFolder()};
  DrawingStore store{pos.file()};
  RunTimeError error;

  // The two steps of naming a new object: ask for the greatest key of the room and kind, then
  // count one up from it.
  std::optional<std::string> next(int room, const char* kind) {
    std::optional<std::string> greatest;
    EXPECT_TRUE(store.greatestKey(room, kind, greatest, error)) << error.description;
    return nextObjectKey(kind, greatest);
  }
};

TEST_F(DrawingStoreTest, KeysCountOnlyTheRoomAndKindAndSkipFreedNumbers) {
  pos.addLine(5, "LINEA_001", 0, 0, 1, 1);
  pos.addLine(5, "LINEA_002", 0, 0, 1, 1);
  pos.addLine(5, "LINEA_003", 0, 0, 1, 1);
  pos.addLine(6, "LINEA_009", 0, 0, 1, 1);
  pos.addRectangle(5, "RECTANGULO_004", 0, 0, 1, 1);
  // The gap at 002 isn't filled, since 003 is still the greatest. The 009 of room 6 and the
  // rectangle's 004 don't count for the lines of room 5.
  ASSERT_TRUE(store.deleteObject(5, "LINEA_002", error)) << error.description;
  EXPECT_EQ(next(5, kLinea), "LINEA_004");
  EXPECT_EQ(next(5, kTexto), "TEXTO_001");
  EXPECT_EQ(next(5, kRectangulo), "RECTANGULO_005");
  EXPECT_EQ(next(7, kLinea), "LINEA_001");
}

TEST_F(DrawingStoreTest, ShapesAndTextsGoInWithTheirColumns) {
  ASSERT_TRUE(store.addShape(5, kLinea, "LINEA_001", 1500, 1500, 4500, 1500, 0x0000FF, error));
  ASSERT_TRUE(store.addText(5, "TEXTO_001", 300, 600, 0xC00000, " Barra ", {"Liberation Serif", 14, true}, error));
  // Colours are stored as plain numbers, 0xC00000 as 12582912. The line leaves its text and font
  // columns empty, the text gets 0 for its second point, and bold is stored as -1.
  EXPECT_EQ(pos.rows("SELECT [Salón], Tipo, Objeto, X1, Y1, X2, Y2, COLOR, Texto, Fuente, TamFuente, Negrita, "
                     "Cursiva, Subrayado FROM Salones_Def ORDER BY Objeto"),
            (std::vector<std::string>{"5|LINEA|LINEA_001|1500|1500|4500|1500|255||||0|0|0",
                                      "5|TEXTO|TEXTO_001|300|600|0|0|12582912| Barra |Liberation Serif|14|-1|0|0"}));
}

TEST_F(DrawingStoreTest, RowsThatCannotBeDrawnAreSetApartAndTheRestIsRead) {
  pos.addLine(5, "LINEA_001", 10, 20, 30, 40, 255);
  // This line lacks Y2, and the text below has no wording, so neither can be drawn. They must not
  // make the whole read fail.
  pos.run(
      "INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1, X2, COLOR) VALUES (5, 'LINEA', 'LINEA_002', 1, 2, "
      "3, 0)");
  pos.run("INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1) VALUES (5, 'TEXTO', 'TEXTO_001', 1, 2)");
  pos.run("INSERT INTO Salones_Def ([Salón], Tipo, Objeto) VALUES (5, 'CIRCULO', 'CIRCULO_001')");
  pos.addRectangle(5, "RECTANGULO_001", 100, 200, 300, 400, 0x8000);
  RoomDrawing drawing;
  ASSERT_TRUE(store.readRoom(5, drawing, error)) << error.description;
  ASSERT_EQ(drawing.objects.size(), 3u);
  EXPECT_EQ(drawing.objects[0].key, "LINEA_001");
  EXPECT_EQ(drawing.objects[1].kind, "CIRCULO");  // drawn as nothing, not an unusable row
  EXPECT_EQ(drawing.objects[2].key, "RECTANGULO_001");
  EXPECT_EQ(drawing.objects[2].color, 0x8000u);
  EXPECT_EQ(drawing.unusableKeys, (std::vector<std::string>{"LINEA_002", "TEXTO_001"}));
}

TEST_F(DrawingStoreTest, ListFindDeleteAndMoveActOnTheRoomsRowOnly) {
  pos.addRectangle(5, "RECTANGULO_001", 100, 200, 300, 400);
  pos.addLine(5, "LINEA_001", 0, 10, 20, 30);
  pos.addLine(6, "LINEA_001", 1, 1, 1, 1);
  std::vector<std::string> keys;
  ASSERT_TRUE(store.listKeys(5, keys, error));
  EXPECT_EQ(keys, (std::vector<std::string>{"LINEA_001", "RECTANGULO_001"}));

  bool found = false;
  // A move sets the coordinates of one axis to the given values; it doesn't add to them.
  ASSERT_TRUE(store.moveObject(5, "LINEA_001", Axis::Y, 35, 55, found, error));
  EXPECT_TRUE(found);
  // Without a second value X2 keeps its 20, while X1 becomes 25.
  ASSERT_TRUE(store.moveObject(5, "LINEA_001", Axis::X, 25, std::nullopt, found, error));
  EXPECT_EQ(pos.rows("SELECT X1, Y1, X2, Y2 FROM Salones_Def WHERE Objeto='LINEA_001' ORDER BY [Salón]"),
            (std::vector<std::string>{"25|35|20|55", "1|1|1|1"}));
  // A key that isn't there is a successful call with `found` set to false.
  ASSERT_TRUE(store.moveObject(5, "LINEA_404", Axis::X, 1, 1, found, error));
  EXPECT_FALSE(found);

  std::optional<DrawnObject> object;
  ASSERT_TRUE(store.findObject(5, "RECTANGULO_001", object, error));
  ASSERT_TRUE(object);
  EXPECT_EQ(object->x2, 300);
  ASSERT_TRUE(store.deleteObject(5, "LINEA_001", error));
  EXPECT_EQ(pos.rows("SELECT [Salón], Objeto FROM Salones_Def ORDER BY [Salón], Objeto"),
            (std::vector<std::string>{"5|RECTANGULO_001", "6|LINEA_001"}));
  ASSERT_TRUE(store.deleteRoom(5, error));
  EXPECT_EQ(pos.rows("SELECT [Salón], Objeto FROM Salones_Def"), (std::vector<std::string>{"6|LINEA_001"}));
}

TEST_F(DrawingStoreTest, AKeyIsAValueNeverSql) {
  pos.addLine(5, "LINEA_001", 0, 0, 1, 1);
  // Pasted into the statement, this text would make the condition true for every row. Passed as a
  // value it matches no key, and deleting nothing counts as success.
  ASSERT_TRUE(store.deleteObject(5, "x' OR '1'='1", error)) << error.description;
  EXPECT_EQ(pos.rows("SELECT Objeto FROM Salones_Def").size(), 1u);
}

TEST_F(DrawingStoreTest, AMissingDatabaseOrTableFails) {
  DrawingStore nowhere{world.root() / "none" / "PXDatos.MDB"};
  RoomDrawing drawing;
  EXPECT_FALSE(nowhere.readRoom(5, drawing, error));
  EXPECT_EQ(error.number, 3024);
  pos.run("DROP TABLE Salones_Def");
  EXPECT_FALSE(store.readRoom(5, drawing, error));
  EXPECT_NE(error.number, 0);
}

}  // namespace
}  // namespace roomplan
