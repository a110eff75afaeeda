// The parameters window against the machine stand-in: the keypad, the
// focus cycle, the checks, and what reaches the machine on accept.
#include <gtest/gtest.h>

#include <QApplication>
#include <QTest>
#include <QTimer>

#include "keybutton/BotonQLGrafico.h"
#include "payment/core/IconsManager.h"
#include "payment/core/MultiLanPar.h"
#include "payment/tests/MachineFixture.h"
#include "payment/tests/WindowPictures.h"
#include "payment/windows/Parametros.h"
#include "platform/forms/MessageBox.h"

namespace lumo {
namespace {

namespace forms = platform::forms;
namespace wire = wire;
using standins::controller::ReplyScript;

standins::controller::MachineConfig withCents() {
  auto config = standins::controller::MachineConfig::euro();
  config.properties[wire::P_MaxPayout] = 250;
  return config;
}

struct Params : testing::Machine {
  Params() : Machine(withCents()) {}
  Parametros window;
  std::vector<std::string> boxes;
  forms::Answerer previous;

  void SetUp() override {
    Machine::SetUp();
    startAndLoad();
    server.clearReceived();
    // The answerer holds this fixture's address, which is why TearDown puts the previous one back
    // before the fixture goes.
    previous = forms::setAnswerer([this](const forms::MessageBoxRequest& box) {
      boxes.push_back(box.prompt);
      return 1;
    });
    window.DG = &dg;
    window.Mu = std::make_shared<MultiLanPar>();
    window.Form_Load();
  }
  void TearDown() override {
    forms::setAnswerer(previous);
    Machine::TearDown();
  }
  // Shows the window and runs `edit` inside its show.
  void show(std::function<void()> edit) {
    // showModal blocks until the window closes, so the edits must be queued first, and they have
    // to end with a click that closes it.
    QTimer::singleShot(50, &window, [this, edit] {
      QApplication::setActiveWindow(&window);
      edit();
    });
    window.showModal();
  }
  std::vector<std::string> frames() const {
    std::vector<std::string> out;
    for (const auto& f : server.received()) out.push_back(f.body);
    return out;
  }
  void type(int field, const QString& text) {
    window.txt[std::size_t(field)]->setFocus();
    window.txt[std::size_t(field)]->setText(text);
  }
};

TEST_F(Params, OnlyChangedFieldsAreWritten) {
  EXPECT_EQ(window.txt[0]->text().toStdString(), "2");  // 250 cents, shown in whole euros
  show([&] {
    type(7, "12");
    window.cmdAceptar->click();
  });
  EXPECT_TRUE(window.Correcte) << window.ErrDes;
  const auto sent = frames();
  // One edited field costs two frames, the 60 before the 8; an untouched field written as well
  // would break the count.
  ASSERT_EQ(sent.size(), 2u);
  EXPECT_EQ(sent[0].substr(0, 3), "60|");
  EXPECT_EQ(sent[1].substr(0, 2), "8|");
  EXPECT_EQ(warden.MaxPayout(), 250);  // untouched, not rewritten as 200
  EXPECT_EQ(warden.MaxCoins(), 12);
}

TEST_F(Params, TheFirstRefusedWriteIsReported) {
  // Only the first write is refused: field 1 meets the 39, field 9 is accepted, and that later
  // success must not clear the number and text taken from the refusal.
  server.script(wire::C_SETPROPERTY, ReplyScript::answer("$60|0|39|Valor no permitido#", 1));
  show([&] {
    type(1, "30");
    type(9, "4");
    window.cmdAceptar->click();
  });
  EXPECT_FALSE(window.Correcte);
  EXPECT_EQ(window.Errno, 39);
  EXPECT_EQ(window.ErrDes, "Valor no permitido");
  EXPECT_EQ(warden.BCMaxCoins(), 4);  // the later write went through
}

TEST_F(Params, ChecksStopTheAcceptBeforeAnyWrite) {
  struct Case {
    int field;
    QString text;
    // Whether the failed check opens a box; the others only take the focus back to the bad field.
    bool message;
  } cases[] = {{4, "300", true}, {3, "", false}, {0, "99999999", true}, {10, "abc", false}, {1, "1.5", false}};
  for (const auto& c : cases) {
    boxes.clear();
    Parametros another;
    another.DG = &dg;
    another.Form_Load();
    QTimer::singleShot(50, &another, [&] {
      another.txt[std::size_t(c.field)]->setText(c.text);
      // Moves the focus off the field under test, so finding it there after the click proves that
      // the check put it back.
      another.txt[6]->setFocus();
      another.cmdAceptar->click();
      EXPECT_EQ(another.focusWidget(), another.txt[std::size_t(c.field)]) << c.text.toStdString();
      EXPECT_EQ(boxes.size(), c.message ? 1u : 0u) << c.text.toStdString();
      another.cmdCancelar->click();
    });
    another.showModal();
    EXPECT_TRUE(server.received().empty()) << c.text.toStdString();
  }
}

TEST_F(Params, HalvesRoundToEvenInTheLocale) {
  show([&] {
    // Half to even gives 2 for both: 2,5 would be 3 if halves went up, and 1,5 would be 1 if
    // decimals were cut.
    type(1, "2,5");
    type(9, "1,5");
    window.cmdAceptar->click();
  });
  EXPECT_EQ(warden.PayoutInterval(), 2);
  EXPECT_EQ(warden.BCMaxCoins(), 2);
}

TEST_F(Params, TheKeypadTypesIntoTheFocusedFieldAndEnterMovesOn) {
  show([&] {
    EXPECT_TRUE(window.txt[0]->hasFocus());
    EXPECT_EQ(window.lblInfo->text().toStdString(), "Importe máximo permitido (sin céntimos).");
    emit window.Bot[7]->Click();  // replaces the selected text
    emit window.Bot[5]->Click();
    EXPECT_EQ(window.txt[0]->text().toStdString(), "75");
    emit window.cmdSupr->Click();
    EXPECT_EQ(window.txt[0]->text().toStdString(), "7");
    // The cycle does not follow the indices: it runs 0, 6, 10 here, and two steps back from 10
    // return to 0.
    QTest::keyClick(window.txt[0], Qt::Key_Return);
    EXPECT_TRUE(window.txt[6]->hasFocus());
    EXPECT_EQ(window.txt[6]->text().toStdString(), "45");
    emit window.cmdPos->Click();
    EXPECT_TRUE(window.txt[10]->hasFocus());
    emit window.cmdAnt->Click();
    emit window.cmdAnt->Click();
    EXPECT_TRUE(window.txt[0]->hasFocus());
    QApplication::processEvents();
    // The logo and the coin and note symbols beside their groups.
    for (const auto& [label, picture] : {std::pair{window.ImgLogo, dg.im->iLogo},
                                         {window.ImgNotes, dg.im->iBilletes},
                                         {window.ImgNotes2, dg.im->iBilletes},
                                         {window.ImgCoins, dg.im->iMonedas}}) {
      SCOPED_TRACE(label->objectName().toStdString());
      EXPECT_TRUE(label->isVisible());
      // QImage equality also compares the pixel format, which may differ in the label's pixmap, so
      // the source is converted first.
      EXPECT_EQ(label->pixmap().toImage(), picture->image().convertToFormat(label->pixmap().toImage().format()));
    }
    testing::writeWindowPicture(window, "Parametros");
    window.cmdCancelar->click();
  });
  EXPECT_TRUE(window.Correcte);
  EXPECT_EQ(window.Errno, 0);
  EXPECT_TRUE(server.received().empty());
}

}  // namespace
}  // namespace lumo
