/*
 * Drives the tile editor from the text of its command line to the bitmap on disk. The first tests
 * call the text functions alone; the form tests make a PointOfSale, build a TileEditorForm on its
 * program folder, start it with a line and click its controls. Dishes and groups share one form
 * and differ in their TileSettings, so several tests run both. A dialog would wait for a person,
 * so FontAnswers or Boxes has to be in place before the click that opens one.
 */
#include <gtest/gtest.h>

#include <QImage>
#include <QTest>
#include <QTimer>

#include <functional>
#include <vector>

#include "maintenance/app/TileEditorForm.h"
#include "maintenance/core/TilePicture.h"
#include "maintenance/core/TileText.h"
#include "maintenance/tests/MaintenanceTestSupport.h"
#include "platform/winpath/WinPath.h"
#include "testsupport/ForkedChild.h"
#include "testsupport/WantOf.h"

namespace fs = std::filesystem;
namespace pf = platform::forms;
using namespace maintenance_test;
using maintenance::kDishTiles;
using maintenance::kGroupTiles;

namespace {

// Answers the font dialog, and restores the previous answerer afterwards.
class FontAnswers {
 public:
  // The answerer belongs to the dialog class, not to a form, so it would carry over into later
  // tests unless the old one were kept and put back.
  explicit FontAnswers(maintenance::FontDialog::Answerer answer)
      : previous_(maintenance::FontDialog::setAnswerer(std::move(answer))) {}
  ~FontAnswers() { maintenance::FontDialog::setAnswerer(previous_); }

 private:
  maintenance::FontDialog::Answerer previous_;
};

}  // namespace

TEST(TileText, TheCommandLineSplitsAtFixedPositions) {
  const std::string line34 = "0001" + std::string("CAFE CON LECHE") + std::string(16, ' ');
  struct Case {
    const maintenance::TileSettings* settings;
    std::string line, code, description;
  } cases[] = {
      {&kDishTiles, line34, "0001", "CAFE CON LECHE" + std::string(16, ' ')},
      {&kGroupTiles, "07" + std::string("BEBIDAS") + std::string(28, ' '), "07", "BEBIDAS" + std::string(28, ' ')},
      {&kDishTiles, "0001CAFE", "0001", "0001CAFE"},
      {&kDishTiles, "001", "001", "001"},
      {&kGroupTiles, "7", "7", "7"},
      {&kDishTiles, "", "", ""},
      {&kDishTiles, "ÑÁ12" + std::string(30, 'x'), "ÑÁ12", std::string(30, 'x')},
  };
  // The cases expect the code from the left end and the description from the right: 4 and 30
  // characters for dishes, 2 and 35 for groups. In a shorter line the two overlap, so "0001CAFE"
  // is its own description. Ñ and Á take two bytes each in UTF-8 but count as one character.
  for (const auto& c : cases) {
    const auto fields = maintenance::splitCommandLine(c.line, *c.settings);
    EXPECT_EQ(fields.code, c.code) << c.line;
    EXPECT_EQ(fields.description, c.description) << c.line;
  }
}

TEST(TileText, AutomaticCreationBreaksBetweenLongNeighbours) {
  struct Case {
    const char* description;
    int threshold;
    const char* text;
  } cases[] = {
      {"CAFE CON LECHE", 8, "CAFE CON\r\nLECHE"},
      {"CAFE CON LECHE", 9, "CAFE CON LECHE"},
      {"PAN DE AJO", 8, "PAN DE AJO"},
      {"ENSALADA  ", 8, "ENSALADA\r\n "},
      {"", 8, ""},
      {" A", 8, " A"},
      {"ESPAGUETIS CARBONARA", 9, "ESPAGUETIS\r\nCARBONARA"},
  };
  // The cases fit this rule: a space becomes a line break when the words on its two sides together
  // reach the threshold. CON and LECHE have 3 + 5 = 8 letters, enough for 8 but not for 9; CAFE
  // and CON have 7. In "ENSALADA  " the first space follows 8 letters and breaks, the second has
  // no letters beside it and stays.
  for (const auto& c : cases)
    EXPECT_EQ(maintenance::automaticText(c.description, c.threshold), c.text) << c.description;
  EXPECT_FALSE(maintenance::isUsableCode("../x"));
  EXPECT_FALSE(maintenance::isUsableCode("a\\b"));
  EXPECT_TRUE(maintenance::isUsableCode("0001"));
}

TEST(TileEditor, TheProgramShowsTheEditorUntilItIsLeft) {
  PointOfSale pos;
  maintenance::TileEditorForm form(pos.programFolder(), kDishTiles);
  bool shownStarted = false;
  // run() returns only once the form is left, so the click has to come from the event loop. The
  // function re-arms itself every 10 ms until CODIGO is filled, and notes the form's state before
  // the click that hides it.
  std::function<void()> leaveOnceStarted = [&] {
    if (form.CODIGO->text().isEmpty()) return QTimer::singleShot(10, &form, leaveOnceStarted);
    shownStarted = form.isVisible() && form.shownModal();
    form.Command2->click();
  };
  QTimer::singleShot(0, &form, leaveOnceStarted);
  form.run("0001SOPA");
  EXPECT_TRUE(shownStarted);
  EXPECT_EQ(form.CODIGO->text(), "0001");
  EXPECT_TRUE(form.ended());
  EXPECT_FALSE(form.isVisible());
}

TEST(TileEditor, ThePointerReachesEveryControl) {
  for (const auto* settings : {&kDishTiles, &kGroupTiles}) {
    PointOfSale pos;
    maintenance::TileEditorForm form(pos.programFolder(), *settings);
    form.start("0001SOPA");
    std::vector<QWidget*> controls = {form.CODIGO,   form.DESCRIPCION, form.DESCRI,  form.Command1,
                                      form.Command2, form.Command3,    form.Command4};
    controls.insert(controls.end(), form.FONDO.begin(), form.FONDO.end());
    for (QWidget* control : controls) {
      // childAt gives the topmost widget at a point, or null. A text area is found by its inner
      // viewport, so a descendant counts as the control itself. geometry() is in the parent's
      // coordinates, which fit this call only for direct children of the form.
      QWidget* under = form.childAt(control->geometry().center());
      EXPECT_TRUE(under == control || control->isAncestorOf(under))
          << control->objectName().toStdString() << " is covered by a "
          << (under ? under->metaObject()->className() : "nothing");
    }
  }
}

TEST(TileEditor, AutomaticCreationInBothBuilds) {
  struct Case {
    const maintenance::TileSettings* settings;
    const char* name;
    std::string line;
    std::string text;
  } cases[] = {
      {&kDishTiles, "dishtiles", "0001CAFE CON LECHE" + std::string(16, ' '), "CAFE CON\nLECHE" + std::string(16, ' ')},
      {&kGroupTiles, "grouptiles", "07CAFE CON LECHE" + std::string(21, ' '), "CAFE CON LECHE" + std::string(21, ' ')},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    PointOfSale pos;
    maintenance::TileEditorForm form(pos.programFolder(), *c.settings);
    form.start(c.line);
    picture(form, std::string(c.name) + "-start");
    EXPECT_EQ(form.NOMFUENTE->text(), "Arial");
    EXPECT_EQ(form.TAMFUENTE->text(), "9");
    form.Command4->click();
    picture(form, std::string(c.name) + "-automatic");
    // CON and LECHE reach the dish threshold but not the group one, so only the dish text breaks.
    // toPlainText gives the break as \n where automaticText writes \r\n. The trailing spaces
    // survive.
    EXPECT_EQ(form.DESCRI->toPlainText().toStdString(), c.text);
    EXPECT_EQ(form.NOMFUENTE->text(), "Courier New");
    EXPECT_EQ(form.TAMFUENTE->text(), "10");
    EXPECT_EQ(form.DESCRI->font().family(), "Courier New");
  }
}

TEST(TileEditor, ASwatchThenSaveWritesATileOfThatColour) {
  struct Case {
    const maintenance::TileSettings* settings;
    const char* folder;  // as the unpacker made it
    int side;            // pixels of the drawing area
  } cases[] = {{&kDishTiles, "IMGPLA", 66}, {&kGroupTiles, "IMGGRU", 74}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.folder);
    PointOfSale pos;
    fs::create_directories(pos.folder() / c.folder);
    pos.write(std::string(c.folder) + "/12.bmp", "old picture");
    maintenance::TileEditorForm form(pos.programFolder(), *c.settings);
    // A dish code is the first four characters, so 12 is padded to "12  "; a group code is two.
    form.start(c.settings == &kDishTiles ? "12  SOPA" : "12SOPA");
    QTest::mouseClick(form.FONDO[8], Qt::LeftButton);
    picture(form, std::string(c.folder) + "-orange");
    form.Command1->click();
    EXPECT_TRUE(form.ended());
    const std::string code = c.settings == &kDishTiles ? "12  " : "12";
    // An old picture of the code is replaced, whatever the case of its name.
    const fs::path saved = platform::winpath::inFolder(pos.folder() / c.folder, code + ".BMP");
    QImage image;
    ASSERT_TRUE(image.load(QString::fromStdString(saved.string()), "BMP")) << saved;
    EXPECT_EQ(image.width(), c.side);
    EXPECT_EQ(image.height(), c.side);
    // Command4 was never clicked, so no automatic text is drawn and the swatch must fill the tile.
    // ASSERT stops at the first wrong pixel instead of reporting up to 74 x 74 = 5476 of them.
    for (int y = 0; y < image.height(); ++y)
      for (int x = 0; x < image.width(); ++x) ASSERT_EQ(image.pixel(x, y), qRgb(255, 128, 0)) << x << "," << y;
  }
}

TEST(TileEditor, ACancelledFontChangeTakesTheDialogsLastConfirmedValues) {
  PointOfSale pos;
  maintenance::TileEditorForm form(pos.programFolder(), kDishTiles);
  form.start("0001SOPA");
  {
    // What the dialog changed before a cancel must be dropped: the form keeps Arial 9, not Tahoma.
    FontAnswers cancel([](maintenance::FontChoice& choice) {
      choice.name = "Tahoma";  // changed, then cancelled
      return false;
    });
    form.Command3->click();
  }
  EXPECT_EQ(form.NOMFUENTE->text(), "Arial");
  EXPECT_EQ(form.TAMFUENTE->text(), "9");
  EXPECT_FALSE(form.DESCRI->font().bold());
  {
    FontAnswers confirm([](maintenance::FontChoice& choice) {
      choice = {"Liberation Serif", 14.5, true, true, true, false, 0x0000FF};
      return true;
    });
    form.Command3->click();
  }
  EXPECT_EQ(form.TAMFUENTE->text(), "14,5");
  form.Command4->click();  // Courier New 10, the dialog keeps its own values
  {
    // A cancel still sets the font: the values confirmed above replace the Courier New that
    // Command4 put in.
    FontAnswers cancel([](maintenance::FontChoice&) { return false; });
    form.Command3->click();
  }
  EXPECT_EQ(form.NOMFUENTE->text(), "Liberation Serif");
  EXPECT_TRUE(form.DESCRI->font().underline());
  EXPECT_TRUE(form.DESCRI->font().italic());
}

TEST(TileEditor, SavingRefusesCodesThatLeaveTheFolderAndReportsAMissingFolder) {
  struct Case {
    const char* line;
    bool folder;
    const char* box;
    bool ended;
  } cases[] = {
      {"../xSOPA", true, "El código \"../x\" no puede dar nombre a una imagen", false},
      {"0001SOPA", false, "No se ha encontrado la ruta de acceso", true},
  };
  // The two failures end differently: a refused code leaves the form open, while a missing folder
  // ends it.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    PointOfSale pos;
    if (c.folder) fs::create_directories(pos.folder() / "ImgPla");
    Boxes boxes;
    maintenance::TileEditorForm form(pos.programFolder(), kDishTiles);
    form.start(c.line);
    form.Command1->click();
    ASSERT_EQ(boxes.shown.size(), 1u);
    EXPECT_EQ(boxes.shown[0].prompt, c.box);
    EXPECT_EQ(form.ended(), c.ended);
    // Searched from the environment's root, since "../x" would land beside ImgPla and not in it.
    for (const auto& [name, bytes] : PointOfSale::files(pos.env.root())) EXPECT_FALSE(name.ends_with(".BMP")) << name;
  }
}

TEST(TilePicture, AnOrdinaryUserReplacesATileOnlyWhenTheFileMayBeWritten) {
  struct Case {
    const char* what;
    fs::perms mode;
    int error;  // of the save
  } cases[] = {
      {"a read-only tile", fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read, 75},
      {"a tile open to everyone",
       fs::perms::all & ~fs::perms::owner_exec & ~fs::perms::group_exec & ~fs::perms::others_exec, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    PointOfSale pos;
    const fs::path tile = pos.write("ImgPla/0001.BMP", "last week's tile");
    // The way to the folder is open to the user, and the folder writable.
    for (fs::path folder = pos.folder() / "ImgPla"; folder != pos.env.root().parent_path();
         folder = folder.parent_path())
      fs::permissions(folder, fs::perms::all);
    // The folder is writable, so a rename over the tile would succeed whatever this mode says; a
    // read-only tile is refused only if the save heeds the file's own mode.
    fs::permissions(tile, c.mode);
    // Root would pass over the mode, so the save runs as another user. Its error number is the
    // return value, which can also be kChildNotSetUp when there is no such user.
    const int saved = testsupport::asOrdinaryUser([&] {
      platform::errors::RunTimeError error;
      maintenance::saveTilePicture(pos.folder() / "ImgPla", "0001", "the new tile", error);
      return error.number;
    });
    if (saved == testsupport::kChildNotSetUp)
      TW_SKIP_FOR_WANT_OF("no other user to run as (root ignores a file's mode)");
    EXPECT_EQ(saved, c.error);
    EXPECT_EQ(testsupport::TestEnvironment::readFile(tile), c.error ? "last week's tile" : "the new tile");
    // A new file renamed into place brings its own mode, so a replaced tile keeps the old one only
    // if the save carries it over.
    EXPECT_EQ(fs::status(tile).permissions(), c.mode);
    EXPECT_EQ(PointOfSale::files(pos.folder()).size(), 1u) << "no temporary file left behind";
  }
}
