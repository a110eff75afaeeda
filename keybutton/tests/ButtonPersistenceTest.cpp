/*
 * Saves buttons to a property bag and loads them back, and checks which keys are written, in what
 * order, and what a missing or wrong value does. Values equal to the default leave no key, so a
 * load has to fill each gap with the default, which for some properties comes from the window
 * around the button. The round trip goes through a file and a second window, where controls are
 * matched by object name, and ends with a comparison of the two buttons property by property.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ButtonHost.h"
#include "platform/forms/ControlPersistence.h"
#include "platform/forms/PropertyBag.h"
#include "testsupport/TestEnvironment.h"

using namespace keybutton;
using keybutton::testing::ButtonHost;
using platform::forms::PropertyBag;
using platform::forms::vbFalse;
using platform::forms::vbTrue;

namespace {

// Keeps the bag's own order and spelling, since the tests compare both.
std::vector<std::string> keysOf(const PropertyBag& bag) {
  std::vector<std::string> keys;
  for (const auto& [key, value] : bag.entries()) keys.push_back(key);
  return keys;
}

void expectSameButton(const BotonQLGrafico& a, const BotonQLGrafico& b) {
  EXPECT_EQ(a.get_Caption(), b.get_Caption());
  EXPECT_EQ(a.get_ForeColor(), b.get_ForeColor());
  EXPECT_EQ(a.get_NoCap(), b.get_NoCap());
  // The loaded font is another object than the saved one, so the two are compared by content.
  EXPECT_TRUE(a.get_Fuente()->sameAs(*b.get_Fuente()));
  EXPECT_EQ(a.get_BackColor(), b.get_BackColor());
  EXPECT_EQ(a.get_Border(), b.get_Border());
  EXPECT_EQ(a.get_BorderColor(), b.get_BorderColor());
  EXPECT_EQ(a.get_PressEffect(), b.get_PressEffect());
  EXPECT_EQ(a.get_BackColorEff(), b.get_BackColorEff());
  EXPECT_EQ(a.get_ForeColorEff(), b.get_ForeColorEff());
  // Presence is compared first and the images only when both exist, so a lost picture is a failed
  // check and not a null access.
  EXPECT_EQ(a.get_Picture() != nullptr, b.get_Picture() != nullptr);
  if (a.get_Picture() && b.get_Picture()) {
    EXPECT_EQ(a.get_Picture()->image(), b.get_Picture()->image());
  }
  EXPECT_EQ(a.get_PicAlign(), b.get_PicAlign());
  EXPECT_EQ(a.get_PicBorder(), b.get_PicBorder());
  EXPECT_EQ(a.get_Enabled(), b.get_Enabled());
  EXPECT_EQ(a.geometry(), b.geometry());
}

}  // namespace

TEST(ButtonPersistence, DefaultsAreNotWritten) {
  ButtonHost host;
  BotonQLGrafico* fresh = host.addButton(0, 0, 1665, 540);
  PropertyBag bag;
  fresh->save(bag);
  EXPECT_TRUE(bag.empty()) << bag.toText();

  // A keypad key holds only its caption, font and face colour.
  BotonQLGrafico* key = host.addButton(0, 0, 705, 705);
  key->put_Caption(" 7 ");
  key->putref_Fuente(std::make_shared<StdFont>("Arial", 9.75, true));
  key->put_BackColor(0x00FFFFFF);
  PropertyBag keyBag;
  key->save(keyBag);
  // The key is 705 x 705 and not the default size, yet no entry holds it: the button's own save
  // leaves out position and size, which saveControls stores for a window.
  EXPECT_EQ(keysOf(keyBag), (std::vector<std::string>{"Caption", "Fuente", "Backcolor"})) << keyBag.toText();
}

TEST(ButtonPersistence, SaveThenLoadGivesTheSameButton) {
  testsupport::TestEnvironment env;
  ButtonHost host;
  BotonQLGrafico* a = host.addButton(5370, 1290, 705, 2145);
  // The stored entry is found again by this name, so the button in the second window carries the
  // same one.
  a->setObjectName("cmdPos");
  a->put_Caption("&>>");
  a->put_ForeColor(0x00112233);
  a->putref_Fuente(std::make_shared<StdFont>("Arial", 8.25, true));
  a->put_BackColor(0x0080FFFF);
  a->put_Border(vbFalse);
  a->put_BorderColor(0x000000FF);
  a->put_PressEffect(vbTrue);
  a->put_BackColorEff(0x00400000);
  a->put_ForeColorEff(0x0000FF00);
  QImage image(8, 6, QImage::Format_ARGB32);
  image.fill(QColor(10, 200, 30));
  a->putref_Picture(std::make_shared<StdPicture>(image));
  a->put_PicAlign(PictureRight);
  // Must follow the picture, because a border put without one is ignored.
  a->put_PicBorder(vbTrue);
  a->put_NoCap(vbTrue);
  a->put_Enabled(vbFalse);

  // Written in the order of the table, with the frame colour's own spelling.
  PropertyBag bag;
  a->save(bag);
  EXPECT_EQ(keysOf(bag), (std::vector<std::string>{"Caption", "Forecolor", "NoCap", "Fuente", "Backcolor", "Border",
                                                   "Bordercolor", "PressEffect", "BackColorEff", "ForeColorEff",
                                                   "Picture", "PicAlign", "PicBorder", "Enabled"}));

  // Through the window's file form, as a window's controls are stored.
  const auto file = env.root() / "Parametros.frm";
  PropertyBag windowBag;
  platform::forms::saveControls(host.window, windowBag);
  std::string error;
  ASSERT_TRUE(windowBag.saveToFile(file, error)) << error;

  ButtonHost other;
  // Only the name is set and initNew is not called, so the properties and the geometry compared
  // below come from loadControls.
  auto* b = new BotonQLGrafico(&other.window);
  b->setObjectName("cmdPos");
  b->show();
  auto* notStored = new BotonQLGrafico(&other.window);
  notStored->setObjectName("cmdSupr");
  PropertyBag fromFile;
  ASSERT_TRUE(PropertyBag::loadFromFile(file, fromFile, error)) << error;
  ASSERT_TRUE(platform::forms::loadControls(other.window, fromFile, error)) << error;
  expectSameButton(*a, *b);
  EXPECT_EQ(notStored->get_Caption(), "Boton1") << "a control the file does not hold starts as a new one";
  // A loaded Enabled of 0 is kept but does not grey the caption.
  EXPECT_EQ(b->parts().captionColor, 0x00112233u);
  EXPECT_TRUE(b->parts().pictureVisible);
}

TEST(ButtonPersistence, KeysInAnyCaseAndMissingKeysTakeTheDefaults) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(0, 0, 705, 705);
  PropertyBag bag;
  bag.writeProperty("CAPTION", std::string("9"));
  bag.writeProperty("bordercolor", std::int64_t(0x0000FF));
  bag.writeProperty("BACKCOLOR", std::int64_t(0x00FFFFFF));
  // Loading turns a stored 1 into True, whereas a put of 1 to PressEffect does not switch the
  // recolour mode on.
  bag.writeProperty("picborder", std::int64_t(1));
  bag.writeProperty("pressEFFECT", std::int64_t(1));
  std::string error;
  ASSERT_TRUE(b->load(bag, error)) << error;
  EXPECT_EQ(b->get_Caption(), "9");
  EXPECT_EQ(b->get_BorderColor(), 0x0000FFu);
  EXPECT_EQ(b->get_BackColor(), 0x00FFFFFFu);
  EXPECT_EQ(b->get_PicBorder(), vbTrue) << "a stored PicBorder applies even without a picture";
  EXPECT_EQ(b->get_PressEffect(), vbTrue) << "a stored Boolean reads as True";
  // ForeColor and the font have no fixed default; with their keys absent they come from the
  // ambient values.
  const auto ambient = b->ambient();
  EXPECT_EQ(b->get_ForeColor(), ambient.foreColor);
  EXPECT_TRUE(b->get_Fuente()->sameAs(*ambient.font));
  EXPECT_EQ(b->get_Border(), vbTrue);
  EXPECT_EQ(b->get_Enabled(), vbTrue);
  EXPECT_EQ(b->get_ForeColorEff(), 0x00FFFFFFu);
}

TEST(ButtonPersistence, AValueOfTheWrongKindFailsTheLoad) {
  ButtonHost host;
  BotonQLGrafico* b = host.addButton(0, 0, 705, 705);
  struct Case {
    const char* key;
    platform::forms::PropertyValue value;
  };
  // Each bag gets a single bad entry, so the failure can be laid to that key: a number for a text,
  // a text for a colour or a font, and three bytes that form no picture.
  const Case cases[] = {
      {"Caption", std::int64_t(7)},
      {"Backcolor", std::string("blanco")},
      {"Fuente", std::string("Arial")},
      {"Picture", platform::forms::Bytes{1, 2, 3}},
  };
  for (const auto& c : cases) {
    PropertyBag bag;
    bag.writeProperty(c.key, c.value);
    // Made anew for each case, so a message left by an earlier failure cannot satisfy the check.
    std::string error;
    EXPECT_FALSE(b->load(bag, error)) << c.key;
    EXPECT_FALSE(error.empty()) << c.key;
  }
}
