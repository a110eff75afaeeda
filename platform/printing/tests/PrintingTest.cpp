#include <gtest/gtest.h>

#include <cstdlib>
#include <future>

#include "platform/printing/Printer.h"
#include "platform/printing/RawPort.h"
#include "testsupport/TestEnvironment.h"

using namespace platform::printing;
namespace fs = std::filesystem;

namespace {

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
    ASSERT_TRUE(port.write(std::string("\x1b@\0ok\r\n", 7), error));
    ASSERT_TRUE(port.close(error));
    EXPECT_EQ(testsupport::TestEnvironment::readFile(c.file), std::string("\x1b@\0ok\r\n", 7)) << c.port;
  }
}

TEST(RawPort, ErrorsHaveTheirNumbers) {
  testsupport::TestEnvironment env;
  fs::create_directories(env.root() / "busy");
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
  RawPort port;
  RunTimeError error;
  EXPECT_FALSE(port.write("x", error));
  EXPECT_EQ(error.number, 52);
  EXPECT_FALSE(port.close(error));
  EXPECT_EQ(error.number, 52);
  ASSERT_TRUE(port.open("C:\\A.TXT", error));
  EXPECT_FALSE(port.open("C:\\B.TXT", error));
  EXPECT_EQ(error.number, 55);
}

class FilePrinterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    folder_ = env_.root() / "printers";
    env_.writeFile("printers/printers", "Cocina\nBarra\nCocina\nTerraza\n");
    setenv(kFilePrintersVariable, folder_.c_str(), 1);
  }
  void TearDown() override { unsetenv(kFilePrintersVariable); }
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
  EXPECT_FALSE(printer.selectByNumber(4, error_));
  EXPECT_EQ(error_.number, 9);
}

TEST_F(FilePrinterTest, LinesFontsAndDocuments) {
  {
    Printer printer;
    ASSERT_TRUE(printer.selectByName("Barra", error_));
    printer.setFontName("Courier New");
    ASSERT_TRUE(printer.printLine("Café", error_));
    printer.setFontBold(true);
    ASSERT_TRUE(printer.printLine("   ", error_));
    ASSERT_TRUE(printer.selectByName("Barra", error_));  // the same printer keeps its document
    ASSERT_TRUE(printer.printLine("fin", error_));
    ASSERT_TRUE(printer.endDoc(error_));
    ASSERT_TRUE(printer.endDoc(error_));  // nothing in progress: no document
    ASSERT_TRUE(printer.printLine("otro", error_));
    ASSERT_TRUE(printer.selectByNumber(3, error_));  // another printer ends it
    ASSERT_TRUE(printer.printLine("al final", error_));
  }  // handed over at the end
  EXPECT_EQ(recorded("Barra"),
            "document Barra\nfont Courier New|10|0\ntext 0 0|Café\nfont Courier New|10|1\ntext 0 230|   \n"
            "text 0 460|fin\nend\n"
            "document Barra\nfont Courier New|10|1\ntext 0 0|otro\nend\n");
  EXPECT_EQ(recorded("Terraza"), "document Terraza\nfont Courier New|10|1\ntext 0 0|al final\nend\n");
}

}  // namespace

namespace {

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
  EXPECT_TRUE(list.deviceNames.empty());
  release->set_value();  // the hung look-up ends on its own thread
  ASSERT_TRUE(enumerateWithin([] { return PrinterList{{"Cocina", "Barra"}, 1}; }, std::chrono::seconds(10), list));
  EXPECT_EQ(list.deviceNames, (std::vector<std::string>{"Cocina", "Barra"}));
  EXPECT_EQ(list.defaultIndex, 1);
}

}  // namespace
