// The wall drawing editor with its tool box, driven by the pointer and the
// tool box's controls, against a real PXDatos.MDB; what is checked is what
// reaches Salones_Def, what the surface shows and what the room picture holds.
#include <QApplication>
#include <QFontDialog>
#include <QFontInfo>
#include <QImage>
#include <QTimer>

#include <functional>

#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/app/ROOMPLAN_OBJETOS.h"
#include "roomplan/tests/app/DesignerFixture.h"

namespace roomplan::testing {
namespace {

using platform::forms::vbNo;
using platform::forms::vbOK;
using platform::forms::vbYes;

// Tests insert their rows before open(), because loading the editor draws the room. An object then
// takes two presses: the first sets the start point and opens the tool box, the second sets the
// end and stores the row. Pixels on the surface are 15 twips wide, so pixel 100 is stored as 1500.
class DrawingEditorTest : public DesignerFixture {
 protected:
  void open() {
    // Assigning here destroys the editor of an earlier call, so a test that loops starts each pass
    // with a new window.
    editor = std::make_unique<ROOMPLAN>();
    ASSERT_TRUE(editor->load());
    editor->show();
  }
  // A first press at a pixel of the surface, with the tool box answered by `choose`.
  void firstPress(QPoint at, std::function<void(ROOMPLAN_OBJETOS&)> choose) {
    movePointer(*editor->SALON, at);
    // This has to come before the click: the tool box is modal, so mouseClick returns only once it
    // has closed, and choose runs from the timer in between.
    whenShown<ROOMPLAN_OBJETOS>(std::move(choose));
    QTest::mouseClick(editor->SALON, Qt::LeftButton, {}, at);
  }
  void secondPress(QPoint at, Qt::MouseButton button = Qt::LeftButton) {
    movePointer(*editor->SALON, at);
    QTest::mouseClick(editor->SALON, button, {}, at);
  }
  // Only room 5, the one in the fixture's hand-over file, in key order; COLOR comes back as a
  // decimal number.
  std::vector<std::string> objects() {
    return pos.rows("SELECT Tipo, Objeto, X1, Y1, X2, Y2, COLOR FROM Salones_Def WHERE [Salón]=5 ORDER BY Objeto");
  }
  QImage savedPicture() { return QImage(QString::fromStdString(picture("05").string()), "BMP"); }

  std::unique_ptr<ROOMPLAN> editor;
};

// Both rooms use the same key, so only the room number can keep them apart. The colour has red in
// its low byte, so 0x0000FF is drawn as pure red. The two lines differ in height, 1500 against
// 3000, and the second pixel lies where room 6's line would be.
TEST_F(DrawingEditorTest, OpensOnTheRoomOfTheHandOverFile) {
  pos.addLine(5, "LINEA_001", 1500, 1500, 4500, 1500, 0x0000FF);
  pos.addLine(6, "LINEA_001", 1500, 3000, 4500, 3000, 0);
  open();
  EXPECT_EQ(editor->NUMSALON->text(), "05");
  EXPECT_EQ(editor->NOMSALON->text(), "Terraza");
  const QImage& image = editor->SALON->image();
  EXPECT_EQ(pixelAt(image, 3000, 1500), kRedPixel);
  EXPECT_EQ(pixelAt(image, 3000, 3000), kWhitePixel);  // room 6 is not drawn
  snapshot(*editor, "ROOMPLAN");
}

TEST_F(DrawingEditorTest, TwoPressesDrawAndStoreEachKindOfObject) {
  struct Case {
    const char* tile;
    QPoint end;
    const char* row;
    QPoint onShape;  // a pixel of the drawn object
  };
  // Each case goes from pixel (100, 100) to (300, 200), that is from 1500, 1500 to 4500, 3000 in
  // twips. The horizontal tile keeps Y at 1500 and the vertical one keeps X at 1500, whatever the
  // second press says. The pixel on the shape follows from that: (200, 150) is the middle of the
  // slanted line, (300, 150) lies on the rectangle's right side.
  const Case cases[] = {
      {"btnLinea", {300, 200}, "LINEA|LINEA_001|1500|1500|4500|3000|0", {200, 150}},
      {"btnLineaHorizontal", {300, 200}, "LINEA|LINEA_001|1500|1500|4500|1500|0", {200, 100}},
      {"btnLineaVertical", {300, 200}, "LINEA|LINEA_001|1500|1500|1500|3000|0", {100, 150}},
      {"btnRectangulo", {300, 200}, "RECTANGULO|RECTANGULO_001|1500|1500|4500|3000|0", {300, 150}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.tile);
    // With the table emptied, every case gets the number 001 again.
    pos.run("DELETE FROM Salones_Def");
    open();
    firstPress({100, 100},
               [&](ROOMPLAN_OBJETOS& tools) { QTest::mouseClick(tools.findChild<QWidget*>(c.tile), Qt::LeftButton); });
    // The start point stays in this box while an object is begun; it goes back to 0 when the
    // object is finished, refused or cancelled.
    EXPECT_EQ(editor->INICIOLINEAX->text(), "1500");
    EXPECT_EQ(editor->SALON->pointer(), platform::surface::Pointer::Cross);
    secondPress(c.end, Qt::RightButton);  // either button ends the object
    EXPECT_EQ(objects(), std::vector<std::string>{c.row});
    EXPECT_EQ(editor->INICIOLINEAX->text(), "0");
    EXPECT_EQ(editor->SALON->pointer(), platform::surface::Pointer::Arrow);
    const QImage& image = editor->SALON->image();
    EXPECT_EQ(image.pixel(c.onShape), kBlack);
    // The objects here are black, so any red pixel would be a start mark left behind.
    EXPECT_EQ(countColour(image, kRedPixel, 0, 0, 15015, 8775), 0);  // the start marks are gone
    if (std::string(c.tile) == "btnRectangulo") {
      EXPECT_EQ(image.pixel(200, 150), kWhitePixel);  // an outline only
    }
    QTest::mouseClick(editor->Command1, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    // Leaving through Command1 writes the room's picture, which must hold the same shape as the
    // surface did.
    EXPECT_EQ(savedPicture().pixel(c.onShape), kBlack);
  }
}

// With the vertical lock, moving to pixel (250, 300) reads 1500 and 4500: X stays at the start
// point, not 250 * 15 = 3750, while Y follows the pointer. The second line starts at pixel 400, so
// the lock holds it at 6000 although its end is pressed at pixel 500.
TEST_F(DrawingEditorTest, LocksHoldTheReadOutAndStayForTheNextObject) {
  open();
  firstPress({100, 100}, [](ROOMPLAN_OBJETOS& tools) { QTest::mouseClick(tools.btnLineaVertical, Qt::LeftButton); });
  movePointer(*editor->SALON, {250, 300});
  EXPECT_EQ(editor->COORDENADAX->text(), "1500");
  EXPECT_EQ(editor->COORDENADAY->text(), "4500");
  secondPress({250, 300});
  // The next first press opens the tool box again; closing it without a
  // choice keeps the vertical lock.
  firstPress({400, 100}, [](ROOMPLAN_OBJETOS& tools) { tools.close(); });
  secondPress({500, 200});
  EXPECT_EQ(objects(), (std::vector<std::string>{"LINEA|LINEA_001|1500|1500|1500|4500|0",
                                                 "LINEA|LINEA_002|6000|1500|6000|3000|0"}));
}

TEST_F(DrawingEditorTest, APaletteColourBecomesTheDrawingColour) {
  open();
  firstPress({100, 100}, [](ROOMPLAN_OBJETOS& tools) {
    EXPECT_EQ(backColorOf(*tools.ColorActual), 0x000000u);
    QTest::mouseClick(tools.Color[2], Qt::LeftButton);
    EXPECT_EQ(backColorOf(*tools.ColorActual), 0x0000FFu);
    snapshot(tools, "ROOMPLAN_OBJETOS");
    QTest::mouseClick(tools.btnLinea, Qt::LeftButton);
  });
  secondPress({300, 100});
  // Palette entry 2 is 0x0000FF, stored as 255. Both presses are at pixel row 100, so the free
  // line comes out level at 1500.
  EXPECT_EQ(objects(), std::vector<std::string>{"LINEA|LINEA_001|1500|1500|4500|1500|255"});
  EXPECT_EQ(editor->SALON->image().pixel(200, 100), kRedPixel);
  // Cancelling keeps the colour and forgets the start point.
  firstPress({100, 300}, [](ROOMPLAN_OBJETOS& tools) {
    QTest::mouseClick(tools.Color[16], Qt::LeftButton);
    QTest::mouseClick(tools.btnCancelar, Qt::LeftButton);
  });
  EXPECT_EQ(editor->INICIOLINEAX->text(), "0");
  // White was picked just before cancelling and is still the current colour, while no second row
  // was added.
  EXPECT_EQ(editor->currentColor(), 0xFFFFFFu);
  EXPECT_EQ(objects().size(), 1u);
}

// A text needs no second press: CommandButton1 stores it at the start point, and X2 and Y2 stay 0.
TEST_F(DrawingEditorTest, ATextGoesInAtThePressedPointWithItsFont) {
  // Takes the place of the font dialog, so the click on lbFuente returns this choice at once
  // instead of opening a window.
  setFontChooser([](const FontChoice&, QWidget*) { return FontChoice{"Liberation Serif", 14, true, false, false}; });
  open();
  firstPress({100, 100}, [](ROOMPLAN_OBJETOS& tools) {
    QTest::mouseClick(tools.CommandButton1, Qt::LeftButton);  // no text: nothing happens
    ASSERT_TRUE(tools.isVisible());
    QTest::mouseClick(tools.Color[1], Qt::LeftButton);
    QTest::mouseClick(tools.lbFuente, Qt::LeftButton);
    EXPECT_EQ(tools.lbFuente->text(), "Liberation Serif");
    EXPECT_EQ(tools.lbTam->text(), "14 puntos");
    QTest::keyClicks(tools.Texto, "Barra");
    QTest::mouseClick(tools.CommandButton1, Qt::LeftButton);
  });
  // 12582912 is 0xC00000, a blue of 0xC0 because blue is the high byte, which gives the dark blue
  // looked for below. Bold is stored as -1 for true, the other two flags as 0.
  EXPECT_EQ(pos.rows("SELECT Tipo, Objeto, X1, Y1, X2, Y2, COLOR, Texto, Fuente, TamFuente, Negrita, Cursiva, "
                     "Subrayado FROM Salones_Def"),
            std::vector<std::string>{"TEXTO|TEXTO_001|1500|1500|0|0|12582912|Barra|Liberation Serif|14|-1|0|0"});
  EXPECT_EQ(editor->INICIOLINEAX->text(), "0");
  const QImage& image = editor->SALON->image();
  const QRgb darkBlue = qRgb(0, 0, 0xC0);
  // Glyph shapes depend on the installed fonts, so the test asks only for more than 20 pixels of
  // the colour right of and below the point, and for none above and left of it.
  EXPECT_GT(countColour(image, darkBlue, 1500, 1500, 4500, 2000), 20);
  EXPECT_EQ(countColour(image, darkBlue, 0, 0, 1400, 1400), 0);
  EXPECT_EQ(countColour(image, kRedPixel, 0, 0, 15015, 8775), 0);
}

// Runs without the fixture, on the real dialog. The test compares against QFontInfo because the
// system may show another family in place of Arial; accepting the dialog unchanged must still give
// back the name that was passed in.
TEST(FontDialog, ShowsTheFaceOfAnAliasAndKeepsTheNameWhenLeftOnIt) {
  QFont shown;
  std::function<void()> acceptOnceUp = [&] {
    auto* dialog = qobject_cast<QFontDialog*>(QApplication::activeModalWidget());
    // Queues itself again every 10 ms until the dialog is the active modal window. Capturing by
    // reference works because chooseFont does not return before the dialog has been accepted.
    if (!dialog) return QTimer::singleShot(10, acceptOnceUp);
    shown = dialog->currentFont();
    dialog->accept();
  };
  QTimer::singleShot(0, acceptOnceUp);
  const FontChoice choice = chooseFont({"Arial", 12, true, false, false}, nullptr);
  EXPECT_EQ(shown.family(), QFontInfo(QFont("Arial")).family());
  EXPECT_EQ(choice.name, "Arial");
  EXPECT_EQ(choice.size, 12);
  EXPECT_TRUE(choice.bold);
}

// Both rows hold the same letters, so equal counts of black pixels mean the same font and size.
// The first text is counted down to 2900 and the second from 3000, which keeps them apart. Giving
// only the first row a font of size 8 must shrink the second too, as it has none of its own.
TEST_F(DrawingEditorTest, TextsWithoutFontKeepTheFontOfTheTextBefore) {
  pos.run(
      "INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1, X2, Y2, COLOR, Texto) VALUES "
      "(5, 'TEXTO', 'TEXTO_001', 300, 300, 0, 0, 0, 'MMMM'), "
      "(5, 'TEXTO', 'TEXTO_002', 300, 3000, 0, 0, 0, 'MMMM')");
  open();
  const QImage& big = editor->SALON->image();
  const int arial18 = countColour(big, kBlack, 0, 0, 15015, 2900);
  EXPECT_EQ(countColour(big, kBlack, 0, 3000, 15015, 5600), arial18);
  pos.run("UPDATE Salones_Def SET Fuente='Arial', TamFuente=8 WHERE Objeto='TEXTO_001'");
  editor->Redibuja_Salon();
  const int small = countColour(editor->SALON->image(), kBlack, 0, 0, 15015, 2900);
  EXPECT_LT(small, arial18 / 2);
  EXPECT_EQ(countColour(editor->SALON->image(), kBlack, 0, 3000, 15015, 5600), small);
}

// The new key is one above the highest, 007 to 008, and does not fill the gap at 002; the
// rectangle's 001 has no effect on lines. The query finds the new row by X1=1500, since the others
// start at 0.
TEST_F(DrawingEditorTest, KeysFollowTheGreatestOfTheKind) {
  pos.addLine(5, "LINEA_001", 0, 0, 10, 10);
  pos.addLine(5, "LINEA_007", 0, 0, 10, 10);
  pos.addRectangle(5, "RECTANGULO_001", 0, 0, 10, 10);
  open();
  firstPress({100, 100}, [](ROOMPLAN_OBJETOS& tools) { QTest::mouseClick(tools.btnLinea, Qt::LeftButton); });
  secondPress({200, 200});
  EXPECT_EQ(pos.rows("SELECT Objeto FROM Salones_Def WHERE X1=1500"), std::vector<std::string>{"LINEA_008"});
}

// Numbers end at 999, so the next line has no key. The object is dropped whole: a message naming
// 999, no row, no start point, and a white pixel at (150, 150), the middle of the refused line.
TEST_F(DrawingEditorTest, AKindWithNoKeysLeftRefusesTheObject) {
  pos.addLine(5, "LINEA_999", 0, 0, 10, 10);
  open();
  firstPress({100, 100}, [](ROOMPLAN_OBJETOS& tools) { QTest::mouseClick(tools.btnLinea, Qt::LeftButton); });
  answer({vbOK});
  secondPress({200, 200});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].prompt.find("999"), std::string::npos);
  EXPECT_EQ(pos.rows("SELECT Objeto FROM Salones_Def"), std::vector<std::string>{"LINEA_999"});
  EXPECT_EQ(editor->INICIOLINEAX->text(), "0");
  EXPECT_EQ(editor->SALON->image().pixel(150, 150), kWhitePixel);
}

// Room 6's line and the table in room 5 are there to show what must survive: only the drawing of
// the open room is deleted, and only after Yes.
TEST_F(DrawingEditorTest, DeletingTheDrawingAsksFirst) {
  pos.addLine(5, "LINEA_001", 1500, 1500, 4500, 1500);
  pos.addLine(6, "LINEA_001", 1500, 1500, 4500, 1500);
  pos.addTable(5, 1, 200, 1200);
  open();
  answer({vbNo});
  QTest::mouseClick(editor->Borrar, Qt::LeftButton);
  EXPECT_EQ(boxes().back().prompt, "¿ Desea borrar la definición completa del salón ?");
  EXPECT_EQ(boxes().back().title, "Confirma operación");
  EXPECT_EQ(boxes().back().style, platform::forms::vbYesNo);
  EXPECT_EQ(objects().size(), 1u);
  answer({vbYes});
  QTest::mouseClick(editor->Borrar, Qt::LeftButton);
  EXPECT_TRUE(objects().empty());
  EXPECT_EQ(pos.rows("SELECT Objeto FROM Salones_Def").size(), 1u);  // room 6
  EXPECT_EQ(pos.rows("SELECT Mesa FROM Mesas").size(), 1u);
  QTest::mouseClick(editor->Command1, Qt::LeftButton);
  // 1001 * 585 is every pixel of the picture, so the table still stored in Mesas is not drawn in
  // it either.
  EXPECT_EQ(countColour(savedPicture(), kWhitePixel, 0, 0, 15015, 8775), 1001 * 585);
}

// The picture comes from the stored rows and not from a copy of the surface, so an unfinished
// object's red marks must be missing from it whether the window is closed or left by its button.
TEST_F(DrawingEditorTest, ThePictureShowsTheRowsOnEveryWayOut) {
  pos.addLine(5, "LINEA_001", 1500, 1500, 4500, 1500);
  for (bool keyboardClose : {false, true}) {
    SCOPED_TRACE(keyboardClose);
    // Without this the second pass could read the picture saved by the first.
    std::filesystem::remove(picture("05"));
    open();
    // An object begun and not finished: its start marks are on the surface.
    firstPress({300, 300}, [](ROOMPLAN_OBJETOS& tools) { QTest::mouseClick(tools.btnLinea, Qt::LeftButton); });
    EXPECT_GT(countColour(editor->SALON->image(), kRedPixel, 0, 0, 15015, 8775), 0);
    if (keyboardClose)
      editor->close();
    else
      QTest::mouseClick(editor->Command1, Qt::LeftButton);
    EXPECT_FALSE(editor->isVisible());
    const QImage saved = savedPicture();
    ASSERT_FALSE(saved.isNull());
    EXPECT_EQ(saved.size(), QSize(1001, 585));
    EXPECT_EQ(countColour(saved, kRedPixel, 0, 0, 15015, 8775), 0);
    EXPECT_EQ(pixelAt(saved, 3000, 1500), kBlack);
  }
}

// The first row has no X2 and Y2, so it cannot be drawn, and the box must name its key. The answer
// is queued before open() because the drawing happens there. Only one is queued, so a second
// report on redrawing would fail the test in the answerer as well as in the count.
TEST_F(DrawingEditorTest, ARowThatCannotBeDrawnIsReportedOnceAndTheRestIsDrawn) {
  pos.run("INSERT INTO Salones_Def ([Salón], Tipo, Objeto, X1, Y1, COLOR) VALUES (5, 'LINEA', 'LINEA_001', 1, 2, 0)");
  pos.addLine(5, "LINEA_002", 1500, 1500, 4500, 1500);
  answer({vbOK});
  open();
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].prompt.find("LINEA_001"), std::string::npos);
  EXPECT_EQ(pixelAt(editor->SALON->image(), 3000, 1500), kBlack);
  editor->Redibuja_Salon();
  EXPECT_EQ(boxes().size(), 1u);
}

TEST_F(DrawingEditorTest, AFailingDatabaseEndsTheProgramWithTheErrorAndStoresNothing) {
  open();
  firstPress({100, 100}, [](ROOMPLAN_OBJETOS& tools) { QTest::mouseClick(tools.btnLinea, Qt::LeftButton); });
  // Renamed between the two presses, so that the tool box still works and the first statement to
  // miss the table belongs to the second press.
  pos.run("ALTER TABLE Salones_Def RENAME TO Otra");
  answer({vbOK});
  secondPress({200, 200});
  ASSERT_EQ(boxes().size(), 1u);
  EXPECT_NE(boxes()[0].prompt.find("Se ha producido el error '3078'"), std::string::npos) << boxes()[0].prompt;
  EXPECT_EQ(exitCode, 1);
  EXPECT_FALSE(editor->isVisible());
  // Read under the new name, since the rows moved with the table.
  EXPECT_TRUE(pos.rows("SELECT Objeto FROM Otra").empty());
}

}  // namespace
}  // namespace roomplan::testing
