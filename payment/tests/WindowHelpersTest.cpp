// Window helpers: recolouring, centring, shrinking, the sub-window flags,
// translation by control names, the right-aligned amounts and the
// traffic-light lists.
#include <gtest/gtest.h>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "keybutton/BotonQLGrafico.h"
#include "payment/core/DadesGlobals.h"
#include "payment/core/IconsManager.h"
#include "payment/core/LibraryFolder.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/Controls.h"
#include "payment/windows/FormTexts.h"
#include "payment/windows/LumoWindow.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/SemaforLists.h"
#include "platform/codepage/Cp1252.h"
#include "testsupport/TestEnvironment.h"

namespace lumo {
namespace {

// With its flag false the call changes no colours. With it true, the third argument becomes the
// window's background, and the fourth replaces white on plain labels and on a shape's border. A
// label of another colour keeps it, and so does a LabelW, even a white one.
TEST(WindowHelpers, PintaFormRecoloursWhiteLabelsOnly) {
  LumoWindow window("Prova", false);
  auto* white = new QLabel("blanco", &window);
  setForeColor(*white, 0xFFFFFF);
  auto* black = new QLabel("negro", &window);
  setForeColor(*black, 0x000000);
  auto* pack = new LabelW("del paquete", &window);
  setForeColor(*pack, 0xFFFFFF);
  auto* shape = new Shape(&window);
  PintaForm(window, false, 0x00FF00, 0x0000FF);
  EXPECT_EQ(foreColorOf(*white), 0xFFFFFFu);
  EXPECT_EQ(shape->BorderColor, 0xFFFFFFu);
  PintaForm(window, true, 0x00FF00, 0x0000FF);
  EXPECT_EQ(platform::forms::fromQColor(window.palette().color(QPalette::Window)), 0x00FF00u);
  EXPECT_EQ(foreColorOf(*white), 0x0000FFu);
  EXPECT_EQ(foreColorOf(*black), 0x000000u);
  EXPECT_EQ(foreColorOf(*pack), 0xFFFFFFu);
  EXPECT_EQ(shape->BorderColor, 0x0000FFu);
}

TEST(WindowHelpers, CentringRoundsThenHalvesTowardsZero) {
  // 11520 - 1665 = 9855, whose half, 4927.5, loses its fraction.
  EXPECT_EQ(centredPosition(15360, 11520, 5010, 1665).top, 4927);   // a height difference of 9855
  // 11520 - 11753 = -233, whose half is -116.5: cutting towards zero gives -116, where rounding
  // down would give -117. The window then starts above the screen's top edge.
  EXPECT_EQ(centredPosition(15360, 11520, 5010, 11753).top, -116);  // the window higher than the screen
  EXPECT_EQ(centredPosition(15360, 11520, 5010, 1665).left, 5175);
}

TEST(WindowHelpers, AjustaResolucioScalesOnNarrowScreens) {
  // The factors are the screen's size over 1024 by 768: 800 / 1024 and 600 / 768 are both 0.78125.
  const ScreenFactors narrow = resolutionFactors(800, 600);
  EXPECT_DOUBLE_EQ(narrow.width, 0.78125);
  EXPECT_DOUBLE_EQ(narrow.height, 0.78125);
  // The width alone decides: at 1024 wide nothing is scaled, though 600 is less than 768 high.
  const ScreenFactors wide = resolutionFactors(1024, 600);
  EXPECT_EQ(wide.width, 1);
  EXPECT_EQ(wide.height, 1);

  QWidget window;
  window.resize(640, 480);
  auto* field = new QLineEdit(&window);
  auto* button = new QPushButton("Aceptar", &window);
  // Both fonts are set to 12 points so that the sizes expected below do not hang on the platform's
  // default font.
  for (QWidget* w : {static_cast<QWidget*>(field), static_cast<QWidget*>(button)}) {
    QFont font = w->font();
    font.setPointSizeF(12);
    w->setFont(font);
  }
  field->setGeometry(100, 200, 64, 20);
  AjustaResolucio(window, narrow);
  EXPECT_EQ(window.size(), QSize(500, 375));
  // Each number is scaled by itself and rounded to the nearest: 78.125 to 78, 156.25 to 156, 64 to
  // exactly 50, and 15.625 up to 16.
  EXPECT_EQ(field->geometry(), QRect(78, 156, 50, 16));
  EXPECT_DOUBLE_EQ(field->font().pointSizeF(), 9.375);
  // A button's font shrinks by a further tenth: 12 * 0.78125 = 9.375, and 9.375 * 0.9 = 8.4375.
  EXPECT_DOUBLE_EQ(button->font().pointSizeF(), 8.4375);

  // A maximised window keeps its size, even with the narrow screen's factors.
  QWidget maximised;
  maximised.setWindowState(Qt::WindowMaximized);
  maximised.resize(640, 480);
  AjustaResolucio(maximised, narrow);
  EXPECT_EQ(maximised.size(), QSize(640, 480));
}

TEST(WindowHelpers, FinestresObertesSumsTheFlags) {
  EXPECT_EQ(FinestresObertes(), 0);
  DevolverObert = true;
  MissatgesOberts = 1;
  // The refund and message flags add 6 between them and the bezel flag adds 1, so the sum tells
  // which kinds of window are open.
  EXPECT_EQ(FinestresObertes(), 6);
  BezelObert = true;
  EXPECT_EQ(FinestresObertes(), 7);
  // The flags are globals: left set, they would reach later tests in the same process, the zero
  // expected at the start of this one included.
  BezelObert = DevolverObert = false;
  MissatgesOberts = 0;
}

TEST(WindowHelpers, FormatejaDretaNeverCutsAnAmount) {
  DadesGlobals dg;
  // The last argument is a least width, filled with spaces on the left: "9,50" has four
  // characters, so seven takes three spaces. An amount longer than the width comes back whole, as
  // 1.234.567,89 does with twelve characters against nine.
  EXPECT_EQ(FormatejaDreta(dg, 950, 7), "   9,50");
  EXPECT_EQ(FormatejaDreta(dg, 12345, 7), " 123,45");
  EXPECT_EQ(FormatejaDreta(dg, 950, 3), "9,50");
  EXPECT_EQ(FormatejaDreta(dg, 123456789, 9), "1.234.567,89");
  EXPECT_FALSE(CarpetaTemp().empty());
  EXPECT_EQ(CarpetaTemp().back(), '/');
}

TEST(WindowHelpers, TradueixFormUsesNamesIndexesAndColumns) {
  testsupport::TestEnvironment env;
  // The folder must be set before TradueixForm runs, since the texts come from the Lang.ini in it.
  // The file is written in code page 1252, so the accented texts also check the conversion.
  setLibraryFolder(env.root());
  env.writeFile("Lang.ini", platform::cp1252::fromUtf8("[GEN]\r\nFrmCaption=Caja registradora\r\n"
                                                       "[Parametros]\r\nBot_7=Siete\r\nlblInfo=Línea 1/CRLF/Línea 2\r\n"
                                                       "lstFaltes_COL2=Faltan ya\r\ncmdAceptar=\r\n"));
  LumoWindow window("Parametros", true);
  auto* key = new keybutton::BotonQLGrafico(&window);
  key->put_Caption(" 7 ");
  // Name and index together make the key looked up, here Bot_7. Index 8 has no entry in the file.
  nameControl(key, "Bot", 7);
  auto* other = new keybutton::BotonQLGrafico(&window);
  other->put_Caption(" 8 ");
  nameControl(other, "Bot", 8);
  auto* info = new QLabel("info", &window);
  nameControl(info, "lblInfo");
  auto* accept = new QPushButton("Aceptar", &window);
  nameControl(accept, "cmdAceptar");
  auto* list = new ListView(&window);
  nameControl(list, "lstFaltes");
  list->addColumnHeader("Denominación", 1800, ListView::Left);
  list->addColumnHeader("Faltan", 870, ListView::Right);
  TradueixForm(window);
  EXPECT_EQ(window.windowTitle().toStdString(), "Caja registradora");
  EXPECT_EQ(key->get_Caption(), "Siete");
  EXPECT_EQ(other->get_Caption(), "8");  // the design caption, trimmed
  // The /CRLF/ mark in the file stands for a line break in the text.
  EXPECT_EQ(info->text().toStdString(), "Línea 1\r\nLínea 2");
  EXPECT_EQ(accept->text().toStdString(), "");
  EXPECT_EQ(list->headerItem()->text(0).toStdString(), "Denominación");
  // The file counts columns from 1, so lstFaltes_COL2 is header index 1. The first column has no
  // entry and keeps its design text.
  EXPECT_EQ(list->headerItem()->text(1).toStdString(), "Faltan ya");
  // The library folder outlives the test, so it is reset before the environment it points into
  // goes away.
  setLibraryFolder({});
}

TEST(WindowHelpers, TrafficLightListsTakeTheLightsInValueOrder) {
  DadesGlobals dg;
  dg.InvColor = 0xFFFFFF;
  dg.BGColor = 0x303030;
  dg.im->SetDG(dg);
  ImageList images;
  ListView full;
  PreparaSemaforsW(*dg.im, images, full);
  // ListImage counts from 1, and the order matters because rows choose their light by number:
  // orange, red, green.
  ASSERT_EQ(images.Count(), 3);
  EXPECT_EQ(images.ListImage(1), dg.im->iTaronja);
  EXPECT_EQ(images.ListImage(2), dg.im->iVermell);
  EXPECT_EQ(images.ListImage(3), dg.im->iVerd);
  ASSERT_EQ(full.columnCount(), 3);
  const int widths[] = {1800, 870, 1070};
  const char* texts[] = {"Denominación", "Faltan", "Máximo"};
  for (int c = 0; c < 3; ++c) {
    EXPECT_EQ(full.columnWidthTwips(c), widths[c]);
    EXPECT_EQ(full.headerItem()->text(c).toStdString(), texts[c]);
  }
  // The columns take 1800 + 870 + 1070 = 3740 twips, and the list is 270 wider. The brief list
  // below keeps the same margin: 1800 + 270 = 2070.
  EXPECT_EQ(full.widthTwips(), 4010);
  EXPECT_EQ(full.ForeColor(), 0xFFFFFFu);
  EXPECT_EQ(full.BackColor(), 0x303030u);
  full.addRow({"0,50", "12", "100"}, 1);
  full.addRow({"1,00", "0", "100"}, 3);
  full.resize(full.width(), 80);
  testing::writeWindowPicture(full, "SemaforsW");

  ListView brief;
  PreparaSemaforsBreuW(*dg.im, images, brief);
  EXPECT_EQ(brief.columnCount(), 1);
  EXPECT_EQ(brief.widthTwips(), 2070);
  brief.addRow({"0,50"}, 2);
  brief.resize(brief.width(), 60);
  testing::writeWindowPicture(brief, "SemaforsBreuW");
}

}  // namespace
}  // namespace lumo
