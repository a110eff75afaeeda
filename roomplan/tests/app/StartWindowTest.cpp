// The start window: the room of SALON.DSG, the two editors opened modally
// and loaded afresh, and the ways the program ends.
#include "platform/codepage/Cp1252.h"
#include "roomplan/app/AMUSALON.h"
#include "roomplan/app/Menu.h"
#include "roomplan/app/ROOMPLAN.h"
#include "roomplan/core/HandOver.h"
#include "roomplan/tests/app/DesignerFixture.h"

namespace roomplan::testing {
namespace {

using platform::forms::vbOK;

class StartWindowTest : public DesignerFixture {};

TEST_F(StartWindowTest, ShowsTheRoomAndOpensEachEditorAsOftenAsWanted) {
  // The accented name goes to disk in Windows-1252, while the window's text is compared as UTF-8.
  // The quotes keep the comma inside the name.
  writeHandOver(platform::cp1252::fromUtf8("7,\"Jardín, planta baja\"\r\n"));
  Menu menu;
  ASSERT_TRUE(menu.load());
  menu.show();
  EXPECT_EQ(menu.NUMSALON->text(), "07");
  EXPECT_EQ(menu.NOMSALON->text(), "Jardín, planta baja");
  EXPECT_EQ(menu.focusWidget(), menu.Command1);
  snapshot(menu, "Menu");
  for (int round = 0; round < 2; ++round) {
    // The handler has to be set before the click, because the click opens the editor modally and
    // returns only after the handler has closed it.
    whenShown<ROOMPLAN>([](ROOMPLAN& editor) {
      EXPECT_EQ(editor.NUMSALON->text(), "07");
      QTest::mouseClick(editor.Command1, Qt::LeftButton);
    });
    QTest::mouseClick(menu.Command1, Qt::LeftButton);
    whenShown<AMUSALON>([](AMUSALON& layout) {
      EXPECT_EQ(layout.NOMSALON->text(), "Jardín, planta baja");
      QTest::mouseClick(layout.Command4, Qt::LeftButton);
    });
    QTest::mouseClick(menu.Command2, Qt::LeftButton);
  }
  EXPECT_TRUE(std::filesystem::exists(picture("07")));
  EXPECT_TRUE(menu.isVisible());
  QTest::mouseClick(menu.Command3, Qt::LeftButton);
  EXPECT_FALSE(menu.isVisible());
  EXPECT_EQ(exitCode, 0);
}

TEST_F(StartWindowTest, ARoomFieldThatNamesNoRoomIsRefused) {
  // 123 is above the limit of 99, and a million nines fit no integer type, so the number can't
  // simply be converted and then compared.
  for (const std::string& field : std::vector<std::string>{"123", "abc", "-4", std::string(1'000'000, '9')}) {
    SCOPED_TRACE(field.substr(0, 10));
    writeHandOver(field + ",\"Terraza\"\r\n");
    answer({vbOK});
    // Cleared in each round, or the 1 left by the previous field would satisfy the check below.
    exitCode.reset();
    Menu menu;
    EXPECT_FALSE(menu.load());
    EXPECT_EQ(boxes().back().prompt, invalidRoomMessage(field));
    // The box quotes at most forty characters of the field, so even the million digits give a
    // short prompt.
    EXPECT_LT(boxes().back().prompt.size(), 200u);
    EXPECT_EQ(exitCode, 1);
  }
}

TEST_F(StartWindowTest, AMissingOrShortHandOverFileEndsTheProgramWithItsError) {
  struct Case {
    const char* contents;  // none: no file
    const char* number;
  };
  // With "5" alone the room is read but the name runs past the end of the file, which is error 62
  // and not 53.
  const Case cases[] = {{nullptr, "'53'"}, {"5\r\n", "'62'"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.number);
    std::filesystem::remove(world.programFolder() / "SALON.DSG");
    if (c.contents) writeHandOver(c.contents);
    answer({vbOK});
    exitCode.reset();
    Menu menu;
    EXPECT_FALSE(menu.load());
    EXPECT_NE(boxes().back().prompt.find(c.number), std::string::npos) << boxes().back().prompt;
    EXPECT_EQ(exitCode, 1);
  }
}

}  // namespace
}  // namespace roomplan::testing
