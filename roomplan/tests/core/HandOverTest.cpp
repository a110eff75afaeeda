/*
 * Checks how the two fields of the hand-over text are read and how the first becomes a room
 * number. Parsing only splits the text and accepts any first field; whether it names a room is
 * decided afterwards, from the field as text, and the refusal message quotes that field.
 */
#include <gtest/gtest.h>

#include "roomplan/core/HandOver.h"

namespace roomplan {
namespace {

TEST(HandOverTest, ReadsTwoFieldsByTheInputRules) {
  struct Case {
    const char* text;
    const char* room;
    const char* name;
  };
  // Blanks before an unquoted field are dropped. Quotes are taken off and protect a comma, and a
  // line end separates fields just as a comma does.
  const Case cases[] = {
      {"5,\"Terraza\"\r\n", "5", "Terraza"},
      {"  12 ,  Comedor\r\n", "12", "Comedor"},
      {"3,\"Sala, planta alta\"\r\n", "3", "Sala, planta alta"},
      {"3,Sala, planta alta\r\n", "3", "Sala"},  // an unquoted comma ends the name
      {"\"7\",\"Barra\"", "7", "Barra"},
      {"8\r\n\"Jardín\"\r\n", "8", "Jardín"},  // the second field on the next line
      {"9,\"\"\r\n", "9", ""},
  };
  for (const auto& c : cases) {
    HandOver out;
    RunTimeError error;
    ASSERT_TRUE(parseHandOver(c.text, out, error)) << c.text;
    EXPECT_EQ(out.roomField, c.room) << c.text;
    EXPECT_EQ(out.roomName, c.name) << c.text;
  }
}

TEST(HandOverTest, FewerThanTwoFieldsIsInputPastEnd) {
  // A line end after the 5 doesn't count as an empty second field, whereas the quoted empty name
  // in the test above does.
  for (const char* text : {"", "5", "5\r\n", "  \r\n"}) {
    HandOver out;
    RunTimeError error;
    EXPECT_FALSE(parseHandOver(text, out, error)) << text;
    EXPECT_EQ(error.number, platform::errors::kInputPastEnd) << text;
  }
}

TEST(HandOverTest, MissingFileIsFileNotFound) {
  HandOver out;
  RunTimeError error;
  EXPECT_FALSE(readHandOver("/nonexistent/SALON.DSG", out, error));
  EXPECT_EQ(error.number, platform::errors::kFileNotFound);
}

TEST(HandOverTest, OnlyWholeNumbersUpTo99NameARoom) {
  struct Case {
    const char* field;
    std::optional<int> room;
  };
  // The value counts, not the length: "005" is room 5 and "100" is refused. Blanks around the
  // number are accepted, but a sign or a decimal point is not, even in "5.0".
  const Case cases[] = {{"5", 5},
                        {"05", 5},
                        {"005", 5},
                        {" 12 ", 12},
                        {"0", 0},
                        {"99", 99},
                        {"123", std::nullopt},
                        {"100", std::nullopt},
                        {"abc", std::nullopt},
                        {"5a", std::nullopt},
                        {"-1", std::nullopt},
                        {"", std::nullopt},
                        {"5.0", std::nullopt}};
  for (const auto& c : cases) EXPECT_EQ(roomFromField(c.field), c.room) << c.field;
}

// The refusal quotes the field as far as a box can show it: a field of a
// hundred megabytes must not become a box of a hundred megabytes.
TEST(HandOverTest, TheRefusalQuotesTheFirstFortyCharactersOfTheField) {
  const std::string prefix = "El número de salón de SALON.DSG ha de ser un número entre 0 y 99, no ";
  std::string accented;
  // Each "ñ" takes two bytes in UTF-8, so these forty are 80 bytes. A cut at forty bytes would
  // quote only twenty of them.
  for (int i = 0; i < 40; ++i) accented += "ñ";
  struct Case {
    std::string field;
    std::string quoted;
  };
  // Exactly forty characters are quoted whole; the ellipsis appears from the forty-first on.
  const Case cases[] = {{"123", "123"},
                        {std::string(40, '7'), std::string(40, '7')},
                        {std::string(41, '7'), std::string(40, '7') + "…"},
                        {std::string(1000, 'x'), std::string(40, 'x') + "…"},
                        {accented + "ñ", accented + "…"}};
  for (const auto& c : cases) EXPECT_EQ(invalidRoomMessage(c.field), prefix + c.quoted) << c.field.size();
}

TEST(HandOverTest, RoomTextHasTwoDigits) {
  EXPECT_EQ(roomText(5), "05");
  EXPECT_EQ(roomText(12), "12");
  EXPECT_EQ(roomText(0), "00");
  EXPECT_EQ(roomFromText("07"), 7);
}

}  // namespace
}  // namespace roomplan
