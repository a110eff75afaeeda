/*
 * Checks the button as a late-bound client meets it: a type table of names, ids and kinds, values
 * passed as variants, and clicks delivered to advised sinks. One test makes the button by its
 * registered name; another wraps buttons that already sit in a host window, so a change made
 * through the late-bound face can be compared with the button itself. Fonts and pictures cross
 * that face as shared objects, and a refused access returns false with an error number.
 */
#include <gtest/gtest.h>

#include <QImage>

#include "ButtonHost.h"
#include "keybutton/BotonQLGraficoClass.h"
#include "keybutton/StandardObjects.h"
#include "platform/automation/ClassRegistry.h"
#include "platform/automation/Dispatch.h"

using namespace keybutton;
namespace pa = platform::automation;

namespace {

struct ClickCounter : pa::EventSink {
  // Click is declared without arguments, so one that arrives with any must not raise the count.
  void onEvent(const pa::EventInfo& event, const std::vector<pa::Variant>& args) override {
    if (event.name == "Click" && args.empty()) ++clicks;
  }
  int clicks = 0;
};

// A failed read is recorded without ending the test, and the caller then compares whatever the
// variant holds, so the first message, with the member's name and the error text, explains the
// ones after it.
pa::Variant get(pa::Dispatch& object, const char* name) {
  pa::Variant result;
  pa::ErrorInfo error;
  EXPECT_TRUE(object.get(name, result, error)) << name << ": " << error.description;
  return result;
}

}  // namespace

TEST(ButtonAutomation, MembersInTheirOrderWithTheirIds) {
  using K = pa::InvokeKind;
  struct Row {
    const char* name;
    K kind;
    int32_t dispid;
    pa::VarType type;
  };
  // Members are compared by index, so one inserted or moved member upsets the rows after it. Each
  // property is a getter followed by its put under the same id; Fuente and Picture, which hold
  // objects, are put by reference.
  const Row rows[] = {
      {"Fuente", K::PropertyGet, 0x6803000D, pa::VarType::Object},
      {"Fuente", K::PropertyPutRef, 0x6803000D, pa::VarType::Object},
      {"ForeColor", K::PropertyGet, 0x6803000C, pa::VarType::Long},
      {"ForeColor", K::PropertyPut, 0x6803000C, pa::VarType::Long},
      {"BackColor", K::PropertyGet, 0x6803000B, pa::VarType::Long},
      {"BackColor", K::PropertyPut, 0x6803000B, pa::VarType::Long},
      {"NoCap", K::PropertyGet, 0x6803000A, pa::VarType::Boolean},
      {"NoCap", K::PropertyPut, 0x6803000A, pa::VarType::Boolean},
      {"Caption", K::PropertyGet, 0x68030009, pa::VarType::String},
      {"Caption", K::PropertyPut, 0x68030009, pa::VarType::String},
      {"Border", K::PropertyGet, 0x68030008, pa::VarType::Boolean},
      {"Border", K::PropertyPut, 0x68030008, pa::VarType::Boolean},
      {"BorderColor", K::PropertyGet, 0x68030007, pa::VarType::Long},
      {"BorderColor", K::PropertyPut, 0x68030007, pa::VarType::Long},
      {"PressEffect", K::PropertyGet, 0x68030006, pa::VarType::Boolean},
      {"PressEffect", K::PropertyPut, 0x68030006, pa::VarType::Boolean},
      {"BackColorEff", K::PropertyGet, 0x68030005, pa::VarType::Long},
      {"BackColorEff", K::PropertyPut, 0x68030005, pa::VarType::Long},
      {"ForeColorEff", K::PropertyGet, 0x68030004, pa::VarType::Long},
      {"ForeColorEff", K::PropertyPut, 0x68030004, pa::VarType::Long},
      {"SimulaClick", K::Method, 0x6003001C, pa::VarType::Empty},
      {"Picture", K::PropertyGet, 0x68030003, pa::VarType::Object},
      {"Picture", K::PropertyPutRef, 0x68030003, pa::VarType::Object},
      {"PicAlign", K::PropertyGet, 0x68030002, pa::VarType::Long},
      {"PicAlign", K::PropertyPut, 0x68030002, pa::VarType::Long},
      {"PicBorder", K::PropertyGet, 0x68030001, pa::VarType::Boolean},
      {"PicBorder", K::PropertyPut, 0x68030001, pa::VarType::Boolean},
      {"Enabled", K::PropertyGet, 0x68030000, pa::VarType::Boolean},
      {"Enabled", K::PropertyPut, 0x68030000, pa::VarType::Boolean},
  };
  const pa::TypeInfo& type = botonQLGraficoTypeInfo();
  EXPECT_EQ(type.name, "_BotonQLGrafico");
  // This has to stop the test on a mismatch, because the loop below indexes members with the
  // length of rows.
  ASSERT_EQ(type.members.size(), std::size(rows));
  for (size_t i = 0; i < std::size(rows); ++i) {
    const auto& m = type.members[i];
    EXPECT_EQ(m.name, rows[i].name) << i;
    EXPECT_EQ(m.kind, rows[i].kind) << i;
    EXPECT_EQ(m.dispid, rows[i].dispid) << i;
    // The value's type sits in the result for a getter and in the last parameter for a put;
    // SimulaClick has no parameters and so counts as Empty. From here to the end of the body this
    // name hides the outer type, so the member is fetched first.
    const pa::VarType type = m.kind == K::PropertyGet ? m.result
                             : m.params.empty()       ? pa::VarType::Empty
                                                      : m.params.back().type;
    EXPECT_EQ(type, rows[i].type) << i;
  }
  ASSERT_EQ(type.events.size(), 1u);
  EXPECT_EQ(type.events[0].name, "Click");
  EXPECT_EQ(type.events[0].dispid, 1);
  EXPECT_TRUE(type.events[0].params.empty());
}

TEST(ButtonAutomation, CreatedLateBoundItClicksToItsSinks) {
  pa::ErrorInfo error;
  auto button = pa::createObject("flatkey.botonqlgrafico", error);
  ASSERT_TRUE(button) << error.description;
  EXPECT_EQ(get(*button, "Caption"), pa::Variant("Boton1"));
  ASSERT_TRUE(button->put("Caption", "Supr", error)) << error.description;
  EXPECT_EQ(get(*button, "Caption"), pa::Variant("Supr"));
  ASSERT_TRUE(button->put("BackColor", int32_t(0x00FFFFFF), error));
  EXPECT_EQ(get(*button, "BackColor"), pa::Variant(int32_t(0x00FFFFFF)));
  EXPECT_EQ(get(*button, "Enabled"), pa::Variant(true));

  ClickCounter sink;
  button->events().advise(&sink);
  std::vector<pa::Variant> none;
  pa::Variant result;
  ASSERT_TRUE(button->call("SimulaClick", none, result, error)) << error.description;
  EXPECT_EQ(sink.clicks, 1);
  // A disabled button still accepts the call and returns success; only the event is held back, so
  // the count stays at 1.
  ASSERT_TRUE(button->put("Enabled", false, error));
  ASSERT_TRUE(button->call("SimulaClick", none, result, error));
  EXPECT_EQ(sink.clicks, 1);
  // The sink is a local that dies before button does, so it is taken off the list while both
  // exist.
  button->events().unadvise(&sink);
}

TEST(ButtonAutomation, FontAndPictureTravelAsObjects) {
  keybutton::testing::ButtonHost host;
  BotonQLGrafico* a = host.addButton(0, 0, 705, 705);
  BotonQLGrafico* b = host.addButton(800, 0, 705, 705);
  auto lateA = botonQLGraficoObject(*a);
  auto lateB = botonQLGraficoObject(*b);
  a->putref_Fuente(std::make_shared<StdFont>("Arial", 9.75, true));

  pa::ErrorInfo error;
  const pa::Variant font = get(*lateA, "Fuente");
  ASSERT_EQ(font.type(), pa::VarType::Object);
  EXPECT_EQ(get(*font.toObject(), "Name"), pa::Variant("Arial"));
  EXPECT_EQ(get(*font.toObject(), "Bold"), pa::Variant(true));
  // Changing the object changes the caption's own font.
  ASSERT_TRUE(font.toObject()->put("Italic", true, error));
  EXPECT_TRUE(a->get_Fuente()->italic());
  // Handing it to another button: both hold one font.
  ASSERT_TRUE(lateB->put("Fuente", font, error)) << error.description;
  EXPECT_EQ(b->get_Fuente(), a->get_Fuente());
  // A null object and an object of another class are refused with different numbers: 424 for the
  // first, a type mismatch for the second.
  EXPECT_FALSE(lateB->put("Fuente", pa::Variant(std::shared_ptr<pa::Dispatch>()), error));
  EXPECT_EQ(error.number, 424);
  EXPECT_FALSE(lateB->put("Fuente", pa::Variant(lateA), error)) << "a button is not a font";
  EXPECT_EQ(error.number, pa::errors::kTypeMismatch);

  EXPECT_EQ(get(*lateA, "Picture").toObject(), nullptr) << "no picture is Nothing";
  QImage image(16, 8, QImage::Format_RGB32);
  image.fill(Qt::green);
  b->putref_Picture(std::make_shared<StdPicture>(image));
  const pa::Variant picture = get(*lateB, "Picture");
  // The width counts hundredths of a millimetre: 16 pixels at 96 to the inch give 16 * 2540 / 96 =
  // 423.3, held as 423.
  EXPECT_EQ(get(*picture.toObject(), "Width"), pa::Variant(int32_t(423)));
  ASSERT_TRUE(lateA->put("Picture", picture, error)) << error.description;
  EXPECT_EQ(a->get_Picture(), b->get_Picture());
  EXPECT_TRUE(a->parts().pictureVisible);

  // A face outliving its button answers with an error instead of crashing.
  delete a;
  pa::Variant result;
  EXPECT_FALSE(lateA->get("Caption", result, error));
  EXPECT_EQ(error.number, 424);
}
