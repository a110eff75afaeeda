// The object list and the object mover, opened from the drawing editor and
// driven through their controls; rows checked in Salones_Def, marks and
// moves on the editor's surface.
#include "roomplan/app/MoverObjeto.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/app/ROOMPLAN_LISTA_OBJETOS.h"
#include "roomplan/tests/app/DesignerFixture.h"

namespace roomplan::testing {
namespace {

using platform::forms::vbNo;
using platform::forms::vbYes;

// Room 5 gets one object of each kind, all black, and room 6 one line that must never be listed or
// touched. Keys are listed in alphabetical order, so rows 0, 1 and 2 are LINEA_002, RECTANGULO_001
// and TEXTO_001; the tests select by these numbers.
class ObjectListTest : public DesignerFixture {
 protected:
  void SetUp() override {
    pos.addRectangle(5, "RECTANGULO_001", 1500, 1500, 4500, 3000);
    pos.addLine(5, "LINEA_002", 6000, 1500, 9000, 1500);
    pos.run(
        "INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1, X2, Y2, COLOR, Texto) VALUES "
        "(5, 'TEXTO', 'TEXTO_001', 7500, 6000, 0, 0, 0, 'Barra')");
    pos.addLine(6, "LINEA_001", 1500, 1500, 4500, 1500);
    editor.load();
    editor.show();
  }
  // Opens the list from the editor and runs `act` on it while it is open.
  void withList(std::function<void(ROOMPLAN_LISTA_OBJETOS&)> act) {
    whenShown<ROOMPLAN_LISTA_OBJETOS>(std::move(act));
    QTest::mouseClick(editor.btnListaObjetos, Qt::LeftButton);
  }
  static QStringList keys(const ROOMPLAN_LISTA_OBJETOS& list) {
    QStringList out;
    for (int i = 0; i < list.Lista->topLevelItemCount(); ++i) out << list.Lista->topLevelItem(i)->text(0);
    return out;
  }
  // Clicks the middle of the row in the viewport, as a user would, so the list's own selection
  // handling runs.
  static void select(ROOMPLAN_LISTA_OBJETOS& list, int row) {
    QTreeWidgetItem* item = list.Lista->topLevelItem(row);
    QTest::mouseClick(list.Lista->viewport(), Qt::LeftButton, {}, list.Lista->visualItemRect(item).center());
  }
  // No object is red here, so every red pixel on the surface belongs to a mark.
  int redMarks() { return countColour(editor.SALON->image(), kRedPixel, 0, 0, 15015, 8775); }
  std::vector<std::string> row(const std::string& key) {
    return pos.rows("SELECT X1, Y1, X2, Y2 FROM Salones_Def WHERE [Salón]=5 AND Objeto=?", {key});
  }

  ROOMPLAN editor;
};

TEST_F(ObjectListTest, ListsTheRoomsKeysAndMarksTheSelectedObject) {
  withList([&](ROOMPLAN_LISTA_OBJETOS& list) {
    EXPECT_EQ(keys(list), (QStringList{"LINEA_002", "RECTANGULO_001", "TEXTO_001"}));
    struct Case {
      int row;
      std::vector<std::pair<double, double>> points;
    };
    // A rectangle is marked at its four corners, a line at both ends and a text at its single
    // point. The rectangle comes first, so that its marks can be checked as gone once the text,
    // which lies outside that area, is selected.
    const Case cases[] = {{1, {{1500, 1500}, {4500, 3000}, {1500, 3000}, {4500, 1500}}},
                          {0, {{6000, 1500}, {9000, 1500}}},
                          {2, {{7500, 6000}}}};
    for (const auto& c : cases) {
      select(list, c.row);
      for (const auto& [x, y] : c.points)  // a red circle of 70 twips round each point
        EXPECT_GT(countColour(editor.SALON->image(), kRedPixel, x - 110, y - 110, x + 110, y + 110), 10)
            << c.row << " " << x << "," << y;
    }
    snapshot(list, "ROOMPLAN_LISTA_OBJETOS");
    snapshot(editor, "ROOMPLAN_marked");
    EXPECT_EQ(countColour(editor.SALON->image(), kRedPixel, 1000, 1000, 5000, 3500), 0);  // earlier marks gone
    QTest::mouseClick(list.BtnSalir, Qt::LeftButton);
  });
  EXPECT_EQ(redMarks(), 0);
}

// No keeps the row and its marks. Yes removes the row from table, list and drawing, and the first
// remaining item becomes current without being marked.
TEST_F(ObjectListTest, DeletesTheSelectedObjectAfterTheQuestion) {
  withList([&](ROOMPLAN_LISTA_OBJETOS& list) {
    select(list, 1);
    answer({vbNo});
    QTest::mouseClick(list.btnEliminar, Qt::LeftButton);
    EXPECT_EQ(boxes().back().prompt, "¿ Desea eliminar el objeto ?\r\nRECTANGULO_001");
    EXPECT_EQ(boxes().back().title, "Confirma borrado");
    EXPECT_EQ(row("RECTANGULO_001").size(), 1u);
    EXPECT_GT(redMarks(), 0);  // marked again
    answer({vbYes});
    QTest::mouseClick(list.btnEliminar, Qt::LeftButton);
    EXPECT_EQ(keys(list), (QStringList{"LINEA_002", "TEXTO_001"}));
    EXPECT_EQ(list.Lista->currentItem(), list.Lista->topLevelItem(0));
    EXPECT_EQ(redMarks(), 0);
    // This point is on the rectangle's left side, between its corners at 1500 and 3000.
    EXPECT_EQ(pixelAt(editor.SALON->image(), 1500, 2000), kWhitePixel);  // gone from the drawing
    QTest::mouseClick(list.BtnSalir, Qt::LeftButton);
  });
  EXPECT_TRUE(row("RECTANGULO_001").empty());
  EXPECT_EQ(pos.rows("SELECT Objeto FROM Salones_Def WHERE [Salón]=6").size(), 1u);
}

// No answer is queued, so a question about an object that does not exist would fail the test.
TEST_F(ObjectListTest, AnEmptyListDoesNothing) {
  pos.run("DELETE FROM Salones_Def");
  editor.Redibuja_Salon();
  withList([&](ROOMPLAN_LISTA_OBJETOS& list) {
    QTest::mouseClick(list.btnEliminar, Qt::LeftButton);
    QTest::mouseClick(list.BtnMover, Qt::LeftButton);
    EXPECT_TRUE(list.isVisible());
    QTest::mouseClick(list.BtnSalir, Qt::LeftButton);
  });
  EXPECT_TRUE(boxes().empty());
}

TEST_F(ObjectListTest, TheMoverStoresEveryStep) {
  struct Case {
    const char* key;
    int row;
    const char* step;
    ClickLabel* MoverObjeto::*arrow;
    int presses;
    const char* stored;
  };
  pos.addLine(5, "LINEA_003", 300, 600, 0, 900);  // ends on the left edge
  // The results give the steps: Corto 10 (three presses take 6000 to 6030), Medio 25, Largo 50,
  // ExtraLargo 100. Row numbers count LINEA_003, which sorts second. Its X2 of 0 is a real place
  // and moves to 25, while the text's unused X2 and Y2 stay 0. The last case starts from the 7400
  // that the one before it stored.
  const Case cases[] = {
      {"LINEA_002", 0, "Corto", &MoverObjeto::btnDcha, 3, "6030|1500|9030|1500"},
      {"LINEA_003", 1, "Medio", &MoverObjeto::btnDcha, 1, "325|600|25|900"},
      {"RECTANGULO_001", 2, "ExtraLargo", &MoverObjeto::btnArriba, 1, "1500|1400|4500|2900"},
      {"TEXTO_001", 3, "Largo", &MoverObjeto::btnIzda, 2, "7400|6000|0|0"},
      {"TEXTO_001", 3, "Largo", &MoverObjeto::btnAbajo, 1, "7400|6050|0|0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.key);
    // Set up before the list is opened, because the mover appears from the click on BtnMover
    // inside withList.
    whenShown<MoverObjeto>([&](MoverObjeto& mover) {
      EXPECT_EQ(mover.NombreObjeto->text(), c.key);
      // The step starts at 25, the same as Medio, before any is picked.
      EXPECT_EQ(mover.Movim->text(), "25");
      mover.List1->setCurrentItem(mover.List1->findItems(c.step, Qt::MatchExactly).front());
      for (int i = 0; i < c.presses; ++i) QTest::mouseClick(mover.*c.arrow, Qt::LeftButton);
      snapshot(mover, "MoverObjeto");
      QTest::mouseClick(mover.Command4, Qt::LeftButton);
    });
    withList([&](ROOMPLAN_LISTA_OBJETOS& list) {
      select(list, c.row);
      QTest::mouseClick(list.BtnMover, Qt::LeftButton);
    });
    EXPECT_EQ(row(c.key), std::vector<std::string>{c.stored});
  }
  EXPECT_EQ(pixelAt(editor.SALON->image(), 7530, 1500), kBlack);  // drawn where it was moved to
}

// The text has no second point, so those boxes show 0, and leaving the mover without a press must
// write nothing different to the row.
TEST_F(ObjectListTest, TheMoverFillsOnlyTheCoordinatesThatAreNotZero) {
  whenShown<MoverObjeto>([&](MoverObjeto& mover) {
    EXPECT_EQ(mover.COORDENADAX1->text(), "7500");
    EXPECT_EQ(mover.COORDENADAY1->text(), "6000");
    EXPECT_EQ(mover.COORDENADAX2->text(), "0");
    EXPECT_EQ(mover.COORDENADAY2->text(), "0");
    EXPECT_EQ(mover.TipoObjeto->text(), "TEXTO");
    QTest::mouseClick(mover.Command4, Qt::LeftButton);
  });
  withList([&](ROOMPLAN_LISTA_OBJETOS& list) {
    select(list, 2);
    QTest::mouseClick(list.BtnMover, Qt::LeftButton);
    // BtnMover closes the list when an object is selected, so no BtnSalir is needed here.
    EXPECT_FALSE(list.isVisible());
  });
  EXPECT_EQ(row("TEXTO_001"), std::vector<std::string>{"7500|6000|0|0"});
}

}  // namespace
}  // namespace roomplan::testing
