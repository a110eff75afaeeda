// Coin and note pictures: composition over the background colour, missing
// and broken pictures, and the outside currency file.
#include <gtest/gtest.h>

#include <QColor>

#include "payment/core/IconsManager.h"
#include "payment/core/ResourceManager.h"
#include "payment/tests/MachineFixture.h"

namespace lumo {
namespace {

using testing::Machine;

// Loads the pictures for machines with different denominations and checks them by pixel size and
// by the corner pixel, where a transparent picture shows the background colour it was composed
// over. The fixtures differ in the machine's configuration. The pictures are built while dg loads,
// so the background colour, the library folder and the currency file must be in place before that;
// a later change of colour takes a SetBackColor call.
QColor corner(const Picture& picture) { return picture->image().pixelColor(0, 0); }
const QColor kDarkGrey(0x30, 0x30, 0x30);

TEST_F(Machine, PicturesAreComposedOverTheBackgroundColour) {
  dg.BGColor = 0x303030;
  startAndLoad();
  EXPECT_EQ(ResourceManager::Shared().Res(), "");  // the euro needs no outside file
  const auto coin = dg.im->iDenom(0);
  EXPECT_EQ(coin->widthPixels(), 65);
  EXPECT_EQ(coin->heightPixels(), 65);
  EXPECT_EQ(corner(coin), kDarkGrey);
  const auto note = dg.im->iDenom(8);
  EXPECT_EQ(note->widthPixels(), 126);
  const QColor noteCorner = corner(note);

  dg.BGColor = 0xFFFFFF;
  // Recomposes the denominations and the bezel over the new colour; the common pictures checked
  // below keep the grey they were loaded with.
  dg.im->SetBackColor();
  EXPECT_EQ(corner(dg.im->iDenom(0)), QColor(Qt::white));
  EXPECT_EQ(corner(dg.im->iDenom(8)), noteCorner);  // no transparency to fill
  EXPECT_EQ(corner(dg.im->iBezel), QColor(Qt::white));
  for (const auto& common :
       {dg.im->iLogo, dg.im->iMonedas, dg.im->iBilletes, dg.im->iTaronja, dg.im->iVerd, dg.im->iVermell, dg.im->iOff})
    EXPECT_EQ(corner(common), kDarkGrey);
  EXPECT_EQ(dg.im->iLogo->widthPixels(), 150);
  EXPECT_EQ(dg.im->iBezel->widthPixels(), 164);
  EXPECT_EQ(dg.im->iVerd->widthPixels(), 16);
  // The centre of a light is its colour, not the background.
  EXPECT_GT(dg.im->iVerd->image().pixelColor(8, 8).green(), 150);
  EXPECT_GT(dg.im->iVermell->image().pixelColor(8, 8).red(), 150);

  EXPECT_NO_THROW(dg.im->iDenom(14));
  try {
    dg.im->iDenom(15);
    ADD_FAILURE() << "no error";
  } catch (const platform::automation::AutomationError& e) {
    EXPECT_EQ(e.number(), 9);
  }
}

standins::controller::MachineConfig withoutPicture() {
  auto config = testing::smallMachine();
  // A value of 3 has no picture. Put in at index 2, it also shows that the neighbours at 1 and 3
  // keep their own.
  config.denominations.insert(config.denominations.begin() + 2, {3, true, 1, 10, 0, 0});
  return config;
}

struct Missing : Machine {
  Missing() : Machine(withoutPicture()) {}
};

TEST_F(Missing, ADenominationWithoutPictureGetsOnePixel) {
  dg.BGColor = 0x112233;
  startAndLoad();
  ASSERT_EQ(dg.Denoms(2), 3);
  const auto missing = dg.im->iDenom(2);
  EXPECT_EQ(missing->widthPixels(), 1);
  EXPECT_EQ(missing->heightPixels(), 1);
  // BGColor holds red in its lowest byte: 0x112233 gives red 0x33, green 0x22, blue 0x11. The grey
  // of the first test could not show a swap.
  EXPECT_EQ(corner(missing), QColor(0x33, 0x22, 0x11));
  EXPECT_EQ(dg.im->iDenom(1)->widthPixels(), 65);
  EXPECT_EQ(dg.im->iDenom(3)->widthPixels(), 65);
}

standins::controller::MachineConfig dollars(bool withBrokenPicture) {
  auto config = testing::smallMachine();
  config.countryCode = "USD";
  config.denominations.clear();
  for (std::int32_t value : {25, 100}) config.denominations.push_back({value, true, 1, 10, 0, 0});
  config.denominations.push_back({500, false, 1, 10, 0, 0});
  // Optional because its picture does not decode, which makes the load throw, whereas a missing
  // picture only leaves one pixel.
  if (withBrokenPicture) config.denominations.push_back({1000, false, 1, 10, 0, 0});
  return config;
}

struct Dollars : Machine {
  Dollars() : Machine(dollars(false)) {}
  void installCurrencyFile(const std::filesystem::path& folder) {
    std::filesystem::create_directories(folder);
    std::filesystem::copy_file(std::filesystem::path(PAYMENT_TESTDATA) / "TWLumoMul.rcc", folder / "TWLumoMul.rcc");
  }
};

TEST_F(Dollars, OtherCurrenciesComeFromTheFileInTheLibraryFolder) {
  installCurrencyFile(env.root() / "lib");
  startAndLoad();
  // The name reported ends in .dll although the file installed for the test is the .rcc.
  EXPECT_EQ(ResourceManager::Shared().Res(), "TWLumoMul.dll");
  EXPECT_EQ(dg.im->iDenom(0)->widthPixels(), 65);
  EXPECT_EQ(dg.im->iDenom(2)->widthPixels(), 126);
}

TEST_F(Dollars, TheCurrencyFileIsReadInALibraryFolderWhoseNameIsNotUtf8) {
  // A lone 0xE9 byte is not valid UTF-8, so a path passed through a UTF-8 string would no longer
  // name this folder.
  const std::filesystem::path folder = env.root() / "Caf\xe9";
  installCurrencyFile(folder);
  setLibraryFolder(folder);
  startAndLoad();
  EXPECT_EQ(dg.im->iDenom(0)->widthPixels(), 65);
  EXPECT_EQ(dg.im->iDenom(2)->widthPixels(), 126);
}

TEST_F(Dollars, ACurrencyFileOutsideTheLibraryFolderIsNotRead) {
  installCurrencyFile(env.root() / "elsewhere");
  const auto previous = std::filesystem::current_path();
  // Makes the folder with the file the current one, to prove that it is not searched; the load
  // still succeeds, with one-pixel pictures.
  std::filesystem::current_path(env.root() / "elsewhere");
  startAndLoad();
  std::filesystem::current_path(previous);
  for (std::int16_t i = 0; i < 3; ++i) EXPECT_EQ(dg.im->iDenom(i)->widthPixels(), 1) << i;
}

TEST_F(Dollars, APictureThatDoesNotDecodeIsError999) {
  installCurrencyFile(env.root() / "lib");
  // The 10-dollar note of the file is not a picture.
  standins::controller::ControllerServer broken(dollars(true));
  broken.setSeed(testing::kSeed);
  ASSERT_TRUE(broken.listen());
  ASSERT_TRUE(warden.Connect("127.0.0.1", broken.hostPort(), broken.officePort(), tw::HostMachine, testing::kSeed));
  ASSERT_TRUE(warden.StartUp(0));
  try {
    // Called directly instead of through startAndLoad, so that the load runs against the second
    // server and its error is caught here.
    dg.Inicialitzar();
    ADD_FAILURE() << "no error";
  } catch (const PictureError& e) {
    EXPECT_EQ(e.number(), 999);
    EXPECT_EQ(e.source(), "GDI+ Module");
    EXPECT_STREQ(e.what(), "Error loading picture N1000.PNG");
  }
}

}  // namespace
}  // namespace lumo
