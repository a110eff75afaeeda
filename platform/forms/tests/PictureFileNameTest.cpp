/*
 * Saves a small picture under a folder name that is not valid UTF-8 and loads it back by path.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <filesystem>
#include <fstream>

#include "platform/forms/StdPicture.h"
#include "testsupport/TestEnvironment.h"

using platform::forms::StdPicture;

// Point-of-sale folders made on Windows may carry Windows-1252 names.
TEST(PictureFileName, APictureInAFolderWhoseNameIsNotUtf8Loads) {
  testsupport::TestEnvironment env;
  // Byte E1 would open a three-byte UTF-8 sequence, but a plain "g" follows, so converting this
  // path through UTF-8 text would lose the name.
  const auto folder = env.root() / std::string("Im\xe1genes");
  std::filesystem::create_directories(folder);
  QImage image(3, 2, QImage::Format_RGB32);
  image.fill(QColor(0, 120, 0));
  const std::string bytes = [&] {
    std::string out;
    for (auto b : StdPicture(image).save()) out += char(b);
    return out;
  }();
  std::ofstream(folder / "plato.bmp", std::ios::binary) << bytes;
  std::string error;
  auto picture = StdPicture::loadPicture(folder / "plato.bmp", error);
  ASSERT_TRUE(picture) << error;
  EXPECT_EQ(picture->widthPixels(), 3);
}
