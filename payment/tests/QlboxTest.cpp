// The library's message box: layouts, pictures, geometry, captions, keys,
// and boxes stacked and closed from outside.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>

#include "payment/core/LibraryFolder.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/ModIntegra.h"
#include "payment/windows/Qlbox.h"
#include "platform/codepage/Cp1252.h"
#include "platform/forms/MessageBox.h"
#include "platform/forms/Twips.h"
#include "testsupport/TestEnvironment.h"

namespace lumo {
namespace {

namespace forms = platform::forms;

// The box on the screen now (the last one loaded).
Qlbox* shownBox() {
  Qlbox* box = nullptr;
  // There is no break on a match, so with stacked boxes the later one in the list wins. The cast
  // relies on the name alone.
  for (forms::Window* w : forms::loadedWindows())
    if (w->Name() == "Qlbox") box = static_cast<Qlbox*>(w);
  return box;
}

int twips(int pixels) { return int(forms::twipsFromPixels(pixels)); }

struct Boxes : ::testing::Test {
  testsupport::TestEnvironment env;
  // The answerer found before the test. A test may call answer() once per row, and what is put
  // back at the end must not be one of its own lambdas, whose captured locals are gone by then.
  forms::Answerer previous;
  // Lang.ini is looked up in the library folder, so pointing it at the test environment lets a
  // test supply its own captions.
  void SetUp() override { setLibraryFolder(env.root()); }
  void TearDown() override {
    if (previous) forms::setAnswerer(previous);
    setLibraryFolder({});
  }
  // Answers the boxes with `answer`, after `look` has seen each.
  void answer(std::function<int(Qlbox&, const forms::MessageBoxRequest&)> look) {
    // The callback is copied into the answerer because it is called after answer() has returned.
    auto old = forms::setAnswerer([look](const forms::MessageBoxRequest& request) {
      Qlbox* box = shownBox();
      EXPECT_NE(box, nullptr);
      return box ? look(*box, request) : 0;
    });
    if (!previous) previous = old;
  }
};

TEST_F(Boxes, EachLayoutShowsItsButtonsInPlace) {
  struct Case {
    // In these rows the last digit picks the focused button where there are several, as 41, 42 and
    // 43 show, and the rows of 2000 and above carry a picture.
    std::int32_t mode;
    std::vector<std::pair<int, int>> buttons;  // index, left edge in twips
    // The two differ in rows such as 21, where OK has the focus but Escape must press Cancel.
    int focus, escape;                         // index of the button
    bool picture;
  } cases[] = {
      {0, {{3, 1860}}, 3, 3, false},
      {1, {{3, 1860}}, 3, 3, false},
      {21, {{3, 1200}, {2, 2520}}, 3, 2, false},
      {2022, {{3, 1200}, {2, 2520}}, 2, 2, true},
      {31, {{0, 1200}, {1, 2520}}, 0, 1, false},
      {2032, {{0, 1200}, {1, 2520}}, 1, 1, true},
      {41, {{0, 540}, {1, 1860}, {2, 3180}}, 0, 2, false},
      {42, {{0, 540}, {1, 1860}, {2, 3180}}, 1, 2, false},
      {43, {{0, 540}, {1, 1860}, {2, 3180}}, 2, 2, false},
      {4000, {{3, 1860}}, 3, 3, true},
      {7001, {{3, 1860}}, 3, 3, true},
  };
  // Result codes by button index, as in Visual Basic: Yes 6, No 7, Cancel 2, OK 1.
  const std::int16_t codes[] = {6, 7, 2, 1};
  for (const auto& c : cases) {
    answer([&](Qlbox& box, const forms::MessageBoxRequest&) {
      // The label's height depends on how the font wraps the text, so the button row and the box
      // height are checked relative to it instead of against fixed numbers.
      const int labelHeight = twips(box.Label1->height());
      for (int i = 0; i < 4; ++i) {
        // A button the row does not list must be hidden, and its position is then not checked.
        const auto placed = std::find_if(c.buttons.begin(), c.buttons.end(), [&](auto& b) { return b.first == i; });
        EXPECT_EQ(box.SSBoto[i]->isVisible(), placed != c.buttons.end()) << c.mode << " button " << i;
        if (placed == c.buttons.end()) continue;
        EXPECT_EQ(twips(box.SSBoto[i]->x()), placed->second) << c.mode;
        EXPECT_EQ(twips(box.SSBoto[i]->y()), forms::wholeTwips(labelHeight + 720)) << c.mode;
      }
      EXPECT_TRUE(box.SSBoto[c.focus]->hasFocus()) << c.mode;
      EXPECT_EQ(!box.ImgQlBox->pixmap().isNull(), c.picture) << c.mode;
      EXPECT_EQ(box.Width(), 5010);
      EXPECT_EQ(box.Height(), labelHeight + 2060);
      EXPECT_EQ(twips(box.Label1->x()), c.picture ? 960 : 120) << c.mode;
      EXPECT_EQ(box.windowTitle().toStdString(), "Tillwarden ®");
      testing::writeWindowPicture(box, "Qlbox_" + std::to_string(c.mode));
      QTest::keyClick(&box, Qt::Key_Escape);
      return -1;  // Escape answered already
    });
    // Escape decides the result: mode 2022 has escape index 2, so codes[2] = 2 is expected.
    EXPECT_EQ(MostraMissatge("¿Desea continuar con la operación?", c.mode), codes[c.escape]) << c.mode;
  }
  // The count of open boxes must be back at zero after all the rows; a box left counted would show
  // here.
  EXPECT_EQ(MissatgesOberts, 0);
}

TEST_F(Boxes, EnterPressesTheFocusedButtonAndCaptionsCanBeReplaced) {
  answer([](Qlbox& box, const forms::MessageBoxRequest& request) {
    EXPECT_EQ(box.SSBoto[0]->text().toStdString(), "Cobrando");
    EXPECT_EQ(box.SSBoto[1]->text().toStdString(), "No");
    EXPECT_EQ(box.windowTitle().toStdString(), "Cobro");
    // Mode 2032 also reaches the answerer as Visual Basic style flags, with the second button as
    // default. That is why Return gives No, 7, although the first button has the replaced caption.
    EXPECT_EQ(request.style, forms::vbYesNo | forms::vbQuestion | forms::vbDefaultButton2);
    QTest::keyClick(&box, Qt::Key_Return);
    return -1;
  });
  EXPECT_EQ(MostraMissatge("Texto", 2032, "Cobro", "Cobrando"), 7);
}

TEST_F(Boxes, ALongTextMakesTheBoxHigher) {
  // Zero means not measured yet: the first box fills shortHeight and the second longHeight, so the
  // order of the two calls below matters.
  int shortHeight = 0, longHeight = 0;
  answer([&](Qlbox& box, const forms::MessageBoxRequest&) {
    (shortHeight ? longHeight : shortHeight) = box.Height();
    testing::writeWindowPicture(box, shortHeight && longHeight ? "Qlbox_long" : "Qlbox_short");
    return 1;
  });
  EXPECT_EQ(MostraMissatge("Corto", 7000), 1);
  // The text mixes a run of 300 letters without a space with explicit line breaks, so both kinds
  // of extra height are exercised.
  EXPECT_EQ(MostraMissatge(std::string(40, 'x') + " " + std::string(300, 'y') + "\r\n2\r\n3\r\n4", 7000), 1);
  EXPECT_GT(longHeight, shortHeight);
}

TEST_F(Boxes, ButtonCaptionsComeFromLangIni) {
  // The file is written in code page 1252, where the accented letter is a single byte; the caption
  // is compared as UTF-8, so the reading has to convert it.
  env.writeFile("Lang.ini", platform::cp1252::fromUtf8("[Qlbox]\r\nSSBoto_0=Sí\r\n[GEN]\r\nFrmCaption=Otro\r\n"));
  answer([](Qlbox& box, const forms::MessageBoxRequest&) {
    EXPECT_EQ(box.SSBoto[0]->text().toStdString(), "Sí");
    EXPECT_EQ(box.windowTitle().toStdString(), "Tillwarden ®");  // the title replaces the general caption
    return 6;
  });
  EXPECT_EQ(MostraMissatge("Texto", 31), 6);
}

TEST_F(Boxes, StackedBoxesClosedFromOutsideReturnZero) {
  int depth = 0;
  // Starts at -1 so that the 0 expected below can only come from the inner call's return.
  std::int16_t inner = -1;
  answer([&](Qlbox&, const forms::MessageBoxRequest&) {
    // The same answerer serves both boxes: its first call opens the second box from inside the
    // first, which calls it again at depth 2.
    if (++depth == 1) {
      inner = MostraMissatge("Segundo", 4000);
      return 6;
    }
    EXPECT_EQ(MissatgesOberts, 2);
    EXPECT_EQ(FinestresObertes(), 4);
    // Closes both boxes while their answerers are still running. The 1 and the 6 returned
    // afterwards name buttons these boxes do have, yet both calls must give 0.
    TancaFinestres();
    return 1;
  });
  EXPECT_EQ(MostraMissatge("Primero", 31), 0);
  EXPECT_EQ(inner, 0);
  EXPECT_EQ(MissatgesOberts, 0);
  EXPECT_EQ(FinestresObertes(), 0);
}

TEST_F(Boxes, AnAnswerThatIsNoButtonClosesTheBoxWithZero) {
  // Mode 7000 offers only OK, whose code is 1, so 6 (Yes) matches no visible button.
  answer([](Qlbox&, const forms::MessageBoxRequest&) { return 6; });
  EXPECT_EQ(MostraMissatge("Solo aceptar", 7000), 0);
}

}  // namespace
}  // namespace lumo
