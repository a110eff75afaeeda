/*
 * Tests raw ports, the printer object and the time-out of the printer list without any real
 * printer. Port tests map device names to files, a folder or /dev/full and check the bytes or
 * error numbers that result. Printer tests point the environment variable at a temporary folder,
 * print through Printer and compare the recorded text, which is complete only once a document has
 * ended. The list test replaces the enumeration with functions that hang or answer at once.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <future>

#include <QBuffer>
#include <QImage>

#include "platform/printing/PrintPicture.h"
#include "platform/printing/Printer.h"
#include "platform/printing/RawPort.h"
#include "testsupport/TestEnvironment.h"

using namespace platform::printing;
namespace fs = std::filesystem;

namespace {

// Covers a mapped device, a drive file and a share. The port texts are in upper case and the links
// in lower case, so the lookup has to ignore case.
TEST(RawPort, PortTextsReachTheirFilesAndReplaceThem) {
  testsupport::TestEnvironment env;
  const fs::path lpt = env.writeFile("spool/lpt1", "old contents that must go");
  env.mapDevice("lpt1", lpt);
  fs::create_directories(env.root() / "shares");
  const fs::path share = env.writeFile("shares/cocina", "");
  fs::create_directories(env.dosDevices() / "unc" / "caja");
  fs::create_symlink(share, env.dosDevices() / "unc" / "caja" / "cocina");
  struct Case {
    const char* port;
    fs::path file;
  };
  const Case cases[] = {
      {"LPT1", lpt},
      {"C:\\COMANDAS.TXT", env.driveC() / "COMANDAS.TXT"},
      {"\\\\CAJA\\COCINA", share},
  };
  for (const auto& c : cases) {
    RawPort port;
    RunTimeError error;
    ASSERT_TRUE(port.open(c.port, error)) << c.port << ": " << error.description;
    // The length is given because the text holds a zero byte, at which a plain C string would end.
    // The 7 bytes are ESC, @, NUL, o, k, CR and LF.
    ASSERT_TRUE(port.write(std::string("\x1b@\0ok\r\n", 7), error));
    ASSERT_TRUE(port.close(error));
    EXPECT_EQ(testsupport::TestEnvironment::readFile(c.file), std::string("\x1b@\0ok\r\n", 7)) << c.port;
  }
}

TEST(RawPort, ErrorsHaveTheirNumbers) {
  testsupport::TestEnvironment env;
  fs::create_directories(env.root() / "busy");
  // A folder exists but cannot be opened for writing, which gives 75 rather than the 53 of a
  // missing target.
  env.mapDevice("lpt3", env.root() / "busy");  // something that is there but cannot be written
  struct Case {
    const char* port;
    int number;
  };
  const Case cases[] = {
      {"LPT2", 53},                     // no link
      {"C:\\NOHAY\\COMANDAS.TXT", 53},  // no folder
      {"LPT3", 75},
  };
  for (const auto& c : cases) {
    RawPort port;
    RunTimeError error;
    EXPECT_FALSE(port.open(c.port, error)) << c.port;
    EXPECT_EQ(error.number, c.number) << c.port << ": " << error.description;
  }
  {
    // A printer out of paper refuses bytes with "no space left", as /dev/full does.
    env.mapDevice("lpt4", "/dev/full");
    RawPort printer;
    RunTimeError error;
    ASSERT_TRUE(printer.open("LPT4", error)) << error.description;
    // Opening succeeds and only the write fails. As the target is a character device, the port
    // reports 75 and not the disk-full error of a plain file.
    EXPECT_FALSE(printer.write("ticket\r\n", error));
    EXPECT_EQ(error.number, 75) << error.description;
  }
  // Never opened so far, so both write and close are refused with 52.
  RawPort port;
  RunTimeError error;
  EXPECT_FALSE(port.write("x", error));
  EXPECT_EQ(error.number, 52);
  EXPECT_FALSE(port.close(error));
  EXPECT_EQ(error.number, 52);
  ASSERT_TRUE(port.open("C:\\A.TXT", error));
  // Refused before the new name is even resolved; the first file stays open until the port is
  // destroyed.
  EXPECT_FALSE(port.open("C:\\B.TXT", error));
  EXPECT_EQ(error.number, 55);
}

// Gives each test its own folder of file printers. The list holds four names, with "Cocina" at
// both 0 and 2, so that a choice by name can be told from one by number.
class FilePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = env_.root() / "printers";
    env_.writeFile("printers/printers", "Cocina\nBarra\nCocina\nTerraza\n");
    // Set before a test creates its Printer. A file list is read from the folder on each lookup
    // and not cached, so one test's printers do not reach the next.
    setenv(kFilePrintersVariable, folder_.c_str(), 1);
  }
  // Without this, later tests in the process would still look for printers in this test's folder.
  void TearDown() override { unsetenv(kFilePrintersVariable); }
  // Documents are appended to the file when they end, so call this after endDoc(), a change of
  // printer or the end of the Printer's scope.
  std::string recorded(const std::string& device) {
    return testsupport::TestEnvironment::readFile(folder_ / (device + ".txt"));
  }

  testsupport::TestEnvironment env_;
  fs::path folder_;
  RunTimeError error_;
};

TEST_F(FilePrinterTest, SelectionByNameAndNumber) {
  Printer printer;
  std::string name;
  ASSERT_TRUE(printer.deviceName(name, error_));
  EXPECT_EQ(name, "Cocina");  // the default printer before any selection
  struct Step {
    bool byName;
    const char* name;
    int number;
    const char* selected;
  };
  // The steps build on each other: each one starts from the printer the step before left selected,
  // which is what shows that a name without a match changes nothing.
  const Step steps[] = {
      {true, "Barra", 0, "Barra"},   {true, "Nadie", 0, "Barra"},    // no match keeps the selection
      {true, "Cocina", 0, "Cocina"},                                 // the later of two equal names
      {false, "", 3, "Terraza"},     {true, "barra", 0, "Terraza"},  // names compare exactly
  };
  for (const auto& s : steps) {
    ASSERT_TRUE(s.byName ? printer.selectByName(s.name, error_) : printer.selectByNumber(s.number, error_));
    ASSERT_TRUE(printer.deviceName(name, error_));
    EXPECT_EQ(name, s.selected) << s.name << s.number;
  }
  // The four names have the numbers 0 to 3, so 4 is the first one outside the list.
  EXPECT_FALSE(printer.selectByNumber(4, error_));
  EXPECT_EQ(error_.number, 9);
}

TEST_F(FilePrinterTest, LinesFontsAndDocuments) {
  {
    // The inner scope destroys the Printer before the files are read, since the last document is
    // handed over only then.
    Printer printer;
    ASSERT_TRUE(printer.selectByName("Barra", error_));
    printer.setFontName("Courier New");
    ASSERT_TRUE(printer.printLine("Café", error_));
    printer.setFontBold(true);
    // A line of blanks is recorded like any other text and still moves the position down.
    ASSERT_TRUE(printer.printLine("   ", error_));
    ASSERT_TRUE(printer.selectByName("Barra", error_));  // the same printer keeps its document
    ASSERT_TRUE(printer.printLine("fin", error_));
    ASSERT_TRUE(printer.endDoc(error_));
    ASSERT_TRUE(printer.endDoc(error_));  // nothing in progress: no document
    ASSERT_TRUE(printer.printLine("otro", error_));
    ASSERT_TRUE(printer.selectByNumber(3, error_));  // another printer ends it
    ASSERT_TRUE(printer.printLine("al final", error_));
  }  // handed over at the end
  // Each line of size 10 is 10 * 23 = 230 twips high, hence 0, 230 and 460. The second document
  // starts again at 0 and repeats the font line, although the font has not changed, because each
  // document has a device of its own.
  EXPECT_EQ(recorded("Barra"),
            "document Barra\nfont Courier New|10|0\ntext 0 0|Café\nfont Courier New|10|1\ntext 0 230|   \n"
            "text 0 460|fin\nend\n"
            "document Barra\nfont Courier New|10|1\ntext 0 0|otro\nend\n");
  EXPECT_EQ(recorded("Terraza"), "document Terraza\nfont Courier New|10|1\ntext 0 0|al final\nend\n");
}

TEST_F(FilePrinterTest, ScalePicturesAndPositions) {
  const fs::path logo = env_.root() / "logo.bmp";
  ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(QString::fromStdString(logo.string()), "BMP"));
  auto picture = PrintPicture::load(logo, error_);
  ASSERT_TRUE(picture) << error_.description;
  {
    Printer printer;
    ASSERT_TRUE(printer.selectByNumber(1, error_));
    // One unit across is 120 twips and one down 240, so column 5 and row 3 come out at 600 and 720
    // in the record.
    printer.setScale(120, 240);  // character cells
    ASSERT_TRUE(printer.drawPicture(2, 0, *picture, error_));
    printer.setCurrentX(5);
    printer.setCurrentY(3);
    ASSERT_TRUE(printer.printLine("A", error_));
    EXPECT_EQ(printer.currentX(), 0);
    // The line height is added in scale units: 230 twips are 230 / 240 of a row, so the next line
    // does not fall on a whole row.
    EXPECT_DOUBLE_EQ(printer.currentY(), 3 + 230.0 / 240);
    ASSERT_TRUE(printer.endDoc(error_));
    ASSERT_TRUE(printer.printLine("B", error_));  // the scale stays for the next document
  }
  // The picture lies at 2 * 120 = 240 twips, and its 40 by 20 pixels give 600 by 300, which is 15
  // twips to the pixel.
  EXPECT_EQ(recorded("Barra"),
            "document Barra\npicture 240 0 600 300|logo.bmp\nfont Arial|10|0\ntext 600 720|A\nend\n"
            "document Barra\nfont Arial|10|0\ntext 0 0|B\nend\n");

  // A logo in a folder whose name is not UTF-8 (Windows-1252 bytes), as a
  // program folder can be.
  const fs::path folder = env_.root() / std::string("Caf\xe9");
  fs::create_directories(folder);
  // Encoded in memory and written through the path itself, so that the folder's raw byte never has
  // to pass through a QString.
  QByteArray bytes;
  QBuffer buffer(&bytes);
  ASSERT_TRUE(buffer.open(QIODevice::WriteOnly) && QImage(40, 20, QImage::Format_RGB32).save(&buffer, "BMP"));
  std::ofstream(folder / "LogoT.BMP", std::ios::binary).write(bytes.constData(), bytes.size());
  picture = PrintPicture::load(folder / "LogoT.BMP", error_);
  ASSERT_TRUE(picture) << error_.description;
  EXPECT_EQ(picture->widthTwips(), 600);
  EXPECT_EQ(picture->name(), "LogoT.BMP");

  // A missing file and a file that is not a readable image have different numbers, 53 and 481.
  EXPECT_FALSE(PrintPicture::load(env_.root() / "none.bmp", error_));
  EXPECT_EQ(error_.number, 53);
  EXPECT_FALSE(PrintPicture::load(env_.writeFile("bad.bmp", "BM not really"), error_));
  EXPECT_EQ(error_.number, 481);
}

// The file printer's offsets are 360 and 240 twips, which in this scale are 360 / 120 = 3 and 240
// / 240 = 1.
TEST_F(FilePrinterTest, PhysicalOffsetsAndAMovedOrigin) {
  {
    Printer printer;
    printer.setScale(120, 240);  // character cells
    double left = 0, top = 0;
    ASSERT_TRUE(printer.physicalOffsets(left, top, error_));
    EXPECT_EQ(left, 3);
    EXPECT_EQ(top, 1);
    // Coordinate 0 on the paper's corner: the printable page starts at (3, 1).
    printer.setOrigin(left, top);
    ASSERT_TRUE(printer.printLine("A", error_));  // (0, 0): left of and above the printable page
    EXPECT_EQ(printer.currentX(), 3);
    ASSERT_TRUE(printer.printLine("B", error_));
    ASSERT_TRUE(printer.newPage(error_));
    EXPECT_EQ(printer.currentX(), 3);
    EXPECT_EQ(printer.currentY(), 1);
    ASSERT_TRUE(printer.printLine("C", error_));
    ASSERT_TRUE(printer.endDoc(error_));
    ASSERT_TRUE(printer.printLine("D", error_));  // the origin stays for the next document
  }
  // With the origin at (3, 1), "A" at (0, 0) lies at -3 * 120 = -360 and -1 * 240 = -240. The next
  // line is 230 twips lower, at -10, and starts at the page's left edge. A new page and a new
  // document both start at the origin, which is recorded as 0 0.
  EXPECT_EQ(recorded("Cocina"),
            "document Cocina\nfont Arial|10|0\ntext -360 -240|A\ntext 0 -10|B\npage\ntext 0 0|C\nend\n"
            "document Cocina\nfont Arial|10|0\ntext 0 0|D\nend\n");
}

// Covers a normal list, an empty file, which means no fonts, and a printer that fails at one index
// while the names after it can still be read.
TEST_F(FilePrinterTest, FontsOfEachPrinter) {
  env_.writeFile("printers/Cocina.fonts", "control\nArial\n");
  env_.writeFile("printers/Barra.fonts", "");
  env_.writeFile("printers/Terraza.fonts", "Courier\n!error\nArial\n");
  Printer printer;
  struct Case {
    int number;
    std::vector<std::string> fonts;  // "!" where reading fails with 482
  };
  // Number 2 is left out because it has the same device name as 0 and so the same font file.
  const Case cases[] = {{0, {"control", "Arial"}}, {1, {}}, {3, {"Courier", "!", "Arial"}}};
  for (const auto& c : cases) {
    ASSERT_TRUE(printer.selectByNumber(c.number, error_));
    int count = -1;
    ASSERT_TRUE(printer.fontCount(count, error_));
    ASSERT_EQ(count, int(c.fonts.size())) << c.number;
    for (int i = 0; i < count; ++i) {
      std::string name;
      const bool read = printer.fontName(i, name, error_);
      // A failed read is turned into "!" and its error number, so that one comparison checks both
      // names and failures.
      EXPECT_EQ(read ? name : "!" + std::to_string(error_.number),
                c.fonts[size_t(i)] == "!" ? "!482" : c.fonts[size_t(i)]);
    }
    std::string name;
    // The count is one past the last index, so it is outside the list for the empty printer as
    // well.
    EXPECT_FALSE(printer.fontName(count, name, error_));
    EXPECT_EQ(error_.number, 9);
  }
}

}  // namespace

namespace {

// The enumeration blocks on a future that the test controls, so it cannot finish before the 20 ms
// have passed.
TEST(PrinterList, AListThatHangsIsGivenUpAfterTheTimeOut) {
  auto release = std::make_shared<std::promise<void>>();
  std::shared_future<void> released = release->get_future().share();
  PrinterList list;
  EXPECT_FALSE(enumerateWithin(
      [released] {
        released.wait();
        return PrinterList{{"Tarde"}, 0};
      },
      std::chrono::milliseconds(20), list));
  // The output is written only on success, so giving up leaves it as it was.
  EXPECT_TRUE(list.deviceNames.empty());
  release->set_value();  // the hung look-up ends on its own thread
  // A later lookup has its own thread and shared state, so the late answer "Tarde" cannot end up
  // in this list.
  ASSERT_TRUE(enumerateWithin([] { return PrinterList{{"Cocina", "Barra"}, 1}; }, std::chrono::seconds(10), list));
  EXPECT_EQ(list.deviceNames, (std::vector<std::string>{"Cocina", "Barra"}));
  EXPECT_EQ(list.defaultIndex, 1);
}

}  // namespace
