/*
 * Pins down the property bag: its text form, its key lookup, its typed reads and its files. One
 * sample bag, filled with values and keys that are awkward to write as text, goes through both the
 * text and the file round trip and is compared by content. The other tests build small bags of
 * their own to fix the rules for defaults, conversions and error messages.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "platform/forms/PropertyBag.h"
#include "testsupport/TestEnvironment.h"

using namespace platform::forms;

namespace {

PropertyBag sample() {
  auto font = std::make_shared<PropertyBag>();
  font->writeProperty("Name", std::string("Arial"));
  font->writeProperty("Size", 9.75);
  PropertyBag bag;
  // Leading blank, quotes, backslash, line break, tab, control character and non-ASCII letters all
  // have to survive being written on one quoted line.
  bag.writeProperty("Caption", std::string(" 7 \"\\ \n\ttab\x01 ñ €"));
  bag.writeProperty("Backcolor", std::int64_t(0xFFFFFF));
  bag.writeProperty("Border", std::int64_t(-1));
  bag.writeProperty("Fuente", std::shared_ptr<const PropertyBag>(font));
  bag.writeProperty("Picture", Bytes{0, 1, 2, 0xFE, 0xFF});
  bag.writeProperty("Whole", 2.0);
  bag.writeProperty("Bot(7)", std::string(""));
  // These three keys look like the text form's own syntax: a separator inside the key, a block
  // opening and a block end. Written as they stand, they would be read back as something else.
  bag.writeProperty("clave = rara", std::int64_t(1));
  bag.writeProperty("BeginProperty x", std::int64_t(2));
  bag.writeProperty("EndProperty", std::int64_t(3));
  return bag;
}

}  // namespace

TEST(PropertyBag, TextFormRoundTripsEveryKind) {
  const PropertyBag bag = sample();
  const std::string text = bag.toText();
  PropertyBag back;
  std::string error;
  ASSERT_TRUE(PropertyBag::fromText(text, back, error)) << error << "\n" << text;
  // The nested bag in `back` is a different object from the one in `bag`, so equality has to
  // compare what nested bags hold, not their pointers.
  EXPECT_TRUE(back == bag) << text << "----\n" << back.toText();
  EXPECT_NE(text.find("BeginProperty Fuente\n   Name = \"Arial\"\n   Size = 9.75\nEndProperty\n"), std::string::npos)
      << text;
  // The ".0" is what tells a whole double from an integer; without it the value would come back as
  // std::int64_t and the bags would differ.
  EXPECT_NE(text.find("Whole = 2.0\n"), std::string::npos);
  ASSERT_TRUE(std::holds_alternative<double>(*back.find("Whole")));
}

TEST(PropertyBag, KeysInAnyCaseAndDefaultsLeftOut) {
  PropertyBag bag;
  bag.writeProperty("Bordercolor", std::int64_t(255), std::int64_t(0));
  ASSERT_NE(bag.find("BorderColor"), nullptr);
  ASSERT_NE(bag.find("BORDERCOLOR"), nullptr);
  bag.writeProperty("Año", std::int64_t(1));
  EXPECT_NE(bag.find("AÑO"), nullptr);
  bag.writeProperty("BORDERCOLOR", std::int64_t(0xFF00), std::int64_t(0));
  // The second write under another spelling replaces the value in place: still two entries, the
  // first keeping its position and its original spelling "Bordercolor". Case is ignored beyond
  // ASCII too, as "AÑO" finds "Año".
  EXPECT_EQ(bag.entries().size(), 2u);
  EXPECT_EQ(bag.entries()[0].first, "Bordercolor");
  EXPECT_EQ(std::get<std::int64_t>(bag.entries()[0].second), 0xFF00);
  // Writing the default takes an earlier entry out again.
  bag.writeProperty("borderColor", std::int64_t(0), std::int64_t(0));
  EXPECT_EQ(bag.find("Bordercolor"), nullptr);
  bag.writeProperty("Caption", std::string("Boton1"), std::string("Boton1"));
  EXPECT_EQ(bag.find("Caption"), nullptr);
}

TEST(PropertyBag, TypedReadsConvertOrFail) {
  PropertyBag bag;
  bag.writeProperty("Half", 2.5);
  bag.writeProperty("Text", std::string("x"));
  std::int64_t n = 0;
  double d = 0;
  std::string s, error;
  // A number with a fraction is converted, 2.5 reading as 2, and a missing key succeeds with the
  // caller's default. Only a value of an unsuitable kind fails, and no number is turned into text.
  EXPECT_TRUE(bag.readInteger("half", 0, n, error));
  EXPECT_EQ(n, 2);
  EXPECT_TRUE(bag.readInteger("missing", 7, n, error));
  EXPECT_EQ(n, 7);
  EXPECT_TRUE(bag.readNumber("Half", 0, d, error));
  EXPECT_DOUBLE_EQ(d, 2.5);
  EXPECT_FALSE(bag.readInteger("Text", 0, n, error));
  EXPECT_EQ(error, "property \"Text\" holds a text where an integer is expected");
  EXPECT_FALSE(bag.readText("Half", "", s, error));
  std::shared_ptr<const PropertyBag> nested;
  EXPECT_FALSE(bag.readBag("Text", nested, error));
}

TEST(PropertyBag, MalformedTextIsAClearError) {
  struct Case {
    const char* text;
    const char* error;
  };
  const Case cases[] = {
      {"A = 1\nBeginProperty F\n   B = 2\n", "line 4: BeginProperty F is not closed"},
      {"EndProperty\n", "line 1: EndProperty without BeginProperty"},
      {"A = 1\nB 2\n", "line 2: expected: key = value"},
      {"A = \"open\n", "line 1: unreadable value of \"A\""},
      {"A = 12x\n", "line 1: unreadable value of \"A\""},
      {"P = Bytes \"abc\"\n", "line 1: unreadable value of \"P\""},
      {"A = \"\\q\"\n", "line 1: unreadable value of \"A\""},
      {"BeginProperty\n", "line 1: expected: key = value"},
      {" = 3\n", "line 1: expected: key = value"},
  };
  for (const auto& c : cases) {
    PropertyBag bag;
    bag.writeProperty("kept", std::int64_t(1));
    std::string error;
    EXPECT_FALSE(PropertyBag::fromText(c.text, bag, error)) << c.text;
    EXPECT_EQ(error, c.error) << c.text;
    EXPECT_NE(bag.find("kept"), nullptr) << "a failed read leaves the bag as it was";
  }
  std::string deep;
  for (int i = 0; i < 100; ++i) deep += "BeginProperty x\n";
  PropertyBag bag;
  std::string error;
  EXPECT_FALSE(PropertyBag::fromText(deep, bag, error));
  EXPECT_EQ(error, "line 65: objects nested too deeply");
}

TEST(PropertyBag, FileFormSurvivesAndMissingFileIsAnError) {
  testsupport::TestEnvironment env;
  const auto path = env.root() / "Parametros.frm";
  std::string error;
  ASSERT_TRUE(sample().saveToFile(path, error)) << error;
  // A successful save must leave no file with the added ".tmp" suffix beside the target.
  EXPECT_FALSE(std::filesystem::exists(path.string() + ".tmp"));
  PropertyBag back;
  ASSERT_TRUE(PropertyBag::loadFromFile(path, back, error)) << error;
  EXPECT_TRUE(back == sample());

  EXPECT_FALSE(PropertyBag::loadFromFile(env.root() / "nada.frm", back, error));
  EXPECT_NE(error.find("nada.frm"), std::string::npos);
  // Saving does not create missing parent folders; it fails with an error text.
  EXPECT_FALSE(sample().saveToFile(env.root() / "no" / "such" / "x.frm", error));
  EXPECT_FALSE(error.empty());
}
