/*
 * Checks the font, picture and sleep objects that controls work with. Fonts and pictures are saved
 * and loaded back, with unusable input refused through an empty result and an error text, while
 * the sleep is observed through a replaceable handler.
 */
#include <gtest/gtest.h>

#include <QFont>
#include <QImage>

#include "platform/forms/BlockingSleep.h"
#include "platform/forms/PropertyBag.h"
#include "platform/forms/StdFont.h"
#include "platform/forms/StdPicture.h"

using namespace platform::forms;

TEST(StdFont, DrawsAtNinetySixDpiAndPersists) {
  StdFont font("Arial", 9.75, true);
  const QFont q = font.toQFont();
  // 9.75 points at 96 dpi are 9.75 * 96 / 72 = 13 pixels, whatever the resolution of the screen.
  EXPECT_EQ(q.pixelSize(), 13);
  EXPECT_EQ(q.weight(), QFont::Bold);
  EXPECT_EQ(q.family(), "Arial");

  font.setItalic(true);
  font.setSize(8.123456);
  // The size is kept to four decimals, so 8.123456 becomes 8.1235.
  EXPECT_DOUBLE_EQ(font.size(), 8.1235);
  PropertyBag bag;
  font.save(bag);
  std::string error;
  auto loaded = StdFont::load(bag, &error);
  ASSERT_TRUE(loaded) << error;
  EXPECT_TRUE(loaded->sameAs(font));

  PropertyBag bad;
  bad.writeProperty("Size", std::string("grande"));
  EXPECT_FALSE(StdFont::load(bad, &error));
  EXPECT_NE(error.find("Size"), std::string::npos) << error;
  PropertyBag zero;
  zero.writeProperty("Size", 0.0);
  EXPECT_FALSE(StdFont::load(zero, &error));
}

TEST(StdFont, HoldersHearOfChangesUntilTheyLeave) {
  StdFont font;
  int heard = 0;
  const auto token = font.subscribe([&] { ++heard; });
  font.setBold(true);
  EXPECT_TRUE(font.bold());
  EXPECT_EQ(font.weight(), 700);
  font.unsubscribe(token);
  // This change comes after the subscriber has left, so the count stays at the one call setBold
  // made.
  font.setName("Tahoma");
  EXPECT_EQ(heard, 1);
}

TEST(StdPicture, EmptyHasNoHandleAndBytesRoundTrip) {
  EXPECT_EQ(StdPicture().handle(), 0u);
  QImage image(4, 3, QImage::Format_RGB32);
  image.fill(QColor(10, 20, 30));
  image.setPixelColor(1, 1, QColor(200, 0, 0));
  StdPicture picture(image);
  EXPECT_NE(picture.handle(), 0u);

  std::string error;
  auto back = StdPicture::load(picture.save(), error);
  ASSERT_TRUE(back) << error;
  EXPECT_EQ(back->widthPixels(), 4);
  EXPECT_EQ(back->image().pixelColor(1, 1), QColor(200, 0, 0));
  // No bytes at all load as an empty picture with handle 0, whereas bytes that form no image are
  // an error.
  EXPECT_EQ(StdPicture::load({}, error)->handle(), 0u);
  EXPECT_FALSE(StdPicture::load(Bytes{1, 2, 3}, error));
  EXPECT_FALSE(StdPicture::loadPicture("/nonexistent/flecha.bmp", error));
  EXPECT_NE(error.find("flecha.bmp"), std::string::npos);
}

TEST(BlockingSleep, TestsSeeThePauseInsteadOfWaiting) {
  std::uint32_t asked = 0;
  auto previous = setSleepHandler([&](std::uint32_t ms) { asked = ms; });
  blockingSleep(50);
  EXPECT_EQ(asked, 50u);
  // The handler writes to the local `asked`, so it must be replaced before the test returns.
  setSleepHandler(previous);
}
