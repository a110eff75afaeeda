/*
 * Drives a button in a shown window with simulated mouse events and checks what a user or calling
 * code would notice: the number of Click signals, the colours and positions in parts(), and the
 * property values. A press swaps the bevel colours and either shifts the caption or recolours the
 * button; the release undoes this and clicks, unless the button is disabled or its caption is
 * hidden. SimulaClick gives the same result without a mouse. Several tests read parts() between
 * press and release, since the held look exists only there.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QLineEdit>
#include <QSignalSpy>

#include "ButtonHost.h"
#include "platform/forms/BlockingSleep.h"

using namespace keybutton;
using keybutton::testing::ButtonHost;
using platform::forms::vbFalse;
using platform::forms::vbTrue;

namespace {

// Pressed means the two bevel colours have changed places; the first line of each group stands for
// the rest.
bool looksPressed(const BotonQLGrafico& b) {
  return b.parts().highlightColors[0] == BotonQLGrafico::shadowColor &&
         b.parts().shadowColors[0] == BotonQLGrafico::highlightColor;
}

}  // namespace

TEST(ButtonBehaviour, NewButtonTakesTheHostsAmbience) {
  ButtonHost host;
  QPalette palette = host.window.palette();
  palette.setColor(QPalette::Window, QColor(0x30, 0x30, 0x30));
  palette.setColor(QPalette::WindowText, QColor(0xFF, 0xA0, 0x2F));
  host.window.setPalette(palette);
  host.window.setFont(QFont("Tahoma", 12));
  // Built by hand, since addButton would set a size and hide the default one of 1665 x 540 twips.
  // The palette and font have to be on the window first, because initNew takes its colours and
  // font from there.
  auto* b = new BotonQLGrafico(&host.window);
  b->initNew();
  EXPECT_EQ(b->get_Caption(), "Boton1");
  EXPECT_EQ(b->get_Fuente()->name(), "Tahoma");
  EXPECT_DOUBLE_EQ(b->get_Fuente()->size(), 12);
  // Colours keep red in the lowest byte, so the window text FF A0 2F reads back as 0x002FA0FF.
  EXPECT_EQ(b->get_ForeColor(), 0x002FA0FFu);
  EXPECT_EQ(b->get_BackColor(), 0x00303030u);
  EXPECT_EQ(b->get_Border(), vbTrue);
  EXPECT_EQ(b->get_BorderColor(), 0u);
  EXPECT_EQ(b->get_PressEffect(), vbFalse);
  EXPECT_EQ(b->get_BackColorEff(), 0u);
  EXPECT_EQ(b->get_ForeColorEff(), 0x00FFFFFFu);
  EXPECT_EQ(b->get_PicAlign(), 0);
  EXPECT_EQ(b->get_PicBorder(), vbFalse);
  EXPECT_EQ(b->get_NoCap(), vbFalse);
  EXPECT_EQ(b->get_Enabled(), vbTrue);
  EXPECT_EQ(b->get_Picture(), nullptr);
  EXPECT_DOUBLE_EQ(b->scaleWidth(), 1665);
  EXPECT_DOUBLE_EQ(b->scaleHeight(), 540);
  EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
}

TEST(ButtonBehaviour, EveryMouseButtonClicksAndADoubleClickClicksTwice) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  QSignalSpy clicks(b, &BotonQLGrafico::Click);
  for (const auto button : {Qt::LeftButton, Qt::RightButton, Qt::MiddleButton}) {
    const auto before = clicks.count();
    host.press(b, button);
    EXPECT_TRUE(looksPressed(*b));
    EXPECT_EQ(clicks.count(), before) << "Click comes with the release";
    host.release(b, button);
    EXPECT_FALSE(looksPressed(*b));
  }
  EXPECT_EQ(clicks.count(), 3);
  clicks.clear();
  // Qt delivers the second press of the pair as a double-click event, so that event has to act as
  // a press too for the count to reach two.
  host.doubleClick(b);
  EXPECT_EQ(clicks.count(), 2);
  EXPECT_FALSE(looksPressed(*b));
}

TEST(ButtonBehaviour, ReleaseOffTheButtonStillClicks) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  BotonQLGrafico* other = host.addButton(1500, 300, 705, 705);
  QSignalSpy clicks(b, &BotonQLGrafico::Click);
  QSignalSpy otherClicks(other, &BotonQLGrafico::Click);
  host.press(b);
  // The press gave b the mouse until the release, so letting go over the other button must still
  // reach b and leave the other one's count at 0.
  QTest::mouseMove(host.window.windowHandle(), host.inWindow(other, {10, 10}));
  host.release(other);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_EQ(otherClicks.count(), 0);
  EXPECT_FALSE(looksPressed(*b));
}

TEST(ButtonBehaviour, DisabledButtonIsGreyAndDeaf) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  b->put_ForeColor(0x00112233);
  QSignalSpy clicks(b, &BotonQLGrafico::Click);
  b->put_Enabled(vbFalse);
  EXPECT_EQ(b->parts().captionColor, BotonQLGrafico::disabledCaptionColor);
  EXPECT_EQ(b->get_ForeColor(), 0x00112233u) << "ForeColor keeps the colour, not the grey";
  host.click(b);
  EXPECT_FALSE(looksPressed(*b));
  host.press(b);
  EXPECT_FALSE(looksPressed(*b));
  host.release(b);
  b->SimulaClick();
  EXPECT_EQ(clicks.count(), 0);
  b->put_ForeColor(0x000000FF);
  EXPECT_EQ(b->parts().captionColor, 0x000000FFu) << "a ForeColor put shows at once, even disabled";
  b->put_Enabled(vbTrue);
  EXPECT_EQ(b->parts().captionColor, 0x000000FFu);
  host.click(b);
  EXPECT_EQ(clicks.count(), 1);
}

TEST(ButtonBehaviour, HiddenCaptionDrawsPressesButNeverClicks) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  QSignalSpy clicks(b, &BotonQLGrafico::Click);
  b->put_NoCap(vbTrue);
  EXPECT_EQ(b->get_NoCap(), vbTrue);
  host.press(b);
  EXPECT_TRUE(looksPressed(*b));
  host.release(b);
  EXPECT_FALSE(looksPressed(*b));
  b->SimulaClick();
  EXPECT_EQ(clicks.count(), 0);
  // Only True itself hides the caption.
  b->put_NoCap(1);
  // True is -1 here, so a put of 1 ends as False and brings the caption back.
  EXPECT_EQ(b->get_NoCap(), vbFalse);
}

// SimulaClick holds the pressed look for 50 ms without pumping messages, then clicks.
TEST(ButtonBehaviour, SimulaClickPressesSleepsAndReleases) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  QSignalSpy clicks(b, &BotonQLGrafico::Click);
  std::vector<std::uint32_t> pauses;
  bool pressedDuringPause = false;
  // The handler takes the place of the real pause, so the test can look at the button in the
  // middle of the call. It captures locals by reference, which is why the earlier handler goes
  // back right after the call.
  auto previous = platform::forms::setSleepHandler([&](std::uint32_t ms) {
    pauses.push_back(ms);
    pressedDuringPause = looksPressed(*b) && b->parts().captionLeft == 30 && clicks.count() == 0;
  });
  b->SimulaClick();
  platform::forms::setSleepHandler(previous);
  EXPECT_EQ(pauses, std::vector<std::uint32_t>{50});
  EXPECT_TRUE(pressedDuringPause);
  EXPECT_EQ(clicks.count(), 1);
  EXPECT_FALSE(looksPressed(*b));
}

TEST(ButtonBehaviour, RecolourModeShowsAndRestoresTheColours) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 705, 705);
  b->put_BackColor(0x00FFFFFF);
  b->put_ForeColor(0);
  b->put_PressEffect(vbTrue);
  b->put_BackColorEff(0x00800000);
  b->put_ForeColorEff(0x0000FFFF);
  host.press(b);
  // In recolour mode the press overwrites BackColor itself, so the getter returns the effect
  // colour until the release.
  EXPECT_EQ(b->get_BackColor(), 0x00800000u);
  EXPECT_EQ(b->parts().captionColor, 0x0000FFFFu);
  b->put_BackColor(0x000000FF);
  host.release(b);
  EXPECT_EQ(b->get_BackColor(), 0x00FFFFFFu) << "the release puts back the colour the press saw";
  EXPECT_EQ(b->parts().captionColor, 0u);
  // Only True itself is recolour mode: 1 shifts.
  b->put_PressEffect(1);
  host.press(b);
  EXPECT_EQ(b->get_BackColor(), 0x00FFFFFFu);
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 30);
  host.release(b);
}

TEST(ButtonBehaviour, FontPutNotifiesAndSpreadsTheCaption) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 1665, 540);
  QImage image(16, 16, QImage::Format_RGB32);
  image.fill(Qt::red);
  b->putref_Picture(std::make_shared<StdPicture>(image));
  // A 16 pixel picture is 240 twips wide; 120 twips stand before it and 60 between it and the
  // caption, giving 240 + 180 = 420.
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 240 + 180);
  std::vector<std::string> changes;
  // Attached after the picture is in place, so the list holds only what the later puts report.
  b->setChangeListener([&](std::string_view p) { changes.emplace_back(p); });
  auto font = std::make_shared<StdFont>("Arial", 14, true);
  ASSERT_TRUE(b->putref_Fuente(font));
  EXPECT_EQ(changes, std::vector<std::string>{"Fuente"});
  EXPECT_TRUE(b->dirty());
  EXPECT_EQ(b->get_Fuente(), font) << "the font object itself";
  // The font put centres the caption over the full width and ignores the picture: the left edge
  // goes from 420 to 0 until another put lays out the contents.
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 0);
  EXPECT_DOUBLE_EQ(b->parts().captionWidth, 1665);
  EXPECT_DOUBLE_EQ(b->parts().captionTop, (540 - b->parts().captionHeight) / 2);
  // The next layout pass puts it beside the picture again.
  b->put_Caption("Cobrar");
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 420);
  // Other puts change the button without telling the container.
  b->put_BackColor(0x00FF0000);
  EXPECT_EQ(changes.size(), 1u);
  EXPECT_FALSE(b->putref_Fuente(nullptr));
  EXPECT_FALSE(b->errorString().empty());
}

TEST(ButtonBehaviour, PictureAlignmentAndBorder) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(300, 300, 1665, 1200);
  b->put_PicBorder(vbTrue);
  EXPECT_EQ(b->get_PicBorder(), vbFalse) << "no picture: a PicBorder put is ignored";
  QImage image(32, 32, QImage::Format_RGB32);
  image.fill(Qt::blue);
  b->putref_Picture(std::make_shared<StdPicture>(image));
  b->put_PicBorder(vbTrue);
  EXPECT_EQ(b->get_PicBorder(), vbTrue);
  EXPECT_DOUBLE_EQ(b->parts().pictureWidth, 510) << "480 twips of picture and a pixel of border each side";
  b->put_PicAlign(PictureAbove);
  b->put_Caption("");
  const auto parts = b->parts();
  EXPECT_DOUBLE_EQ(parts.pictureLeft, (1665 - 510) / 2.0);
  EXPECT_DOUBLE_EQ(parts.pictureTop, (1200 - 510) / 2.0);
  // The empty caption takes no height, so the picture is centred alone: its top is (1200 - 510) /
  // 2 = 345 and the caption lands at 345 + 510 + 60 = 915.
  EXPECT_DOUBLE_EQ(parts.captionTop, parts.pictureTop + 510 + 60);
  // An empty picture counts as none.
  b->putref_Picture(std::make_shared<StdPicture>());
  EXPECT_FALSE(b->parts().pictureVisible);
  EXPECT_DOUBLE_EQ(b->parts().captionLeft, 0);
}

// The keypad's keys type into the field that has the focus: pressing one
// must leave the focus there.
TEST(ButtonBehaviour, ClickLeavesTheFocusWhereItWas) {
  ButtonHost host;
  auto* field = new QLineEdit(&host.window);
  field->setGeometry(10, 10, 100, 24);
  field->show();
  BotonQLGrafico* b = host.addButton(300, 900, 705, 705);
  // A widget has the focus only while its window is active, so without this the check before the
  // clicks could fail.
  QApplication::setActiveWindow(&host.window);
  field->setFocus();
  ASSERT_TRUE(field->hasFocus());
  host.click(b);
  host.click(b, Qt::RightButton);
  EXPECT_TRUE(field->hasFocus());
}
