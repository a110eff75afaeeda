// Printing a report to a file printer: the path line, an empty line and
// the list lines, on the printer chosen in the print set-up dialog.
#include <gtest/gtest.h>

#include <QListWidget>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "loganalyser/app/ClsLogscope.h"
#include "loganalyser/app/FrmLogscope.h"
#include "loganalyser/records/NumberFormat.h"
#include "platform/alphabutton/AlphaButton.h"
#include "platform/printing/PrintSetupDialog.h"
#include "platform/printing/PrinterList.h"
#include "platform/registry/Registry.h"
#include "testsupport/TestEnvironment.h"

namespace logscope {
namespace {

namespace fs = std::filesystem;

// The printed texts of the last document recorded for `device`.
std::vector<std::string> printedTexts(const fs::path& folder, const std::string& device) {
  std::ifstream in(folder / (device + ".txt"));
  std::vector<std::string> texts;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("document ", 0) == 0) texts.clear();
    if (line.rfind("text ", 0) == 0) texts.push_back(line.substr(line.find('|') + 1));
  }
  return texts;
}

// The positions ("x y", twips from the printable page's corner) of those texts.
std::vector<std::string> printedPositions(const fs::path& folder, const std::string& device) {
  std::ifstream in(folder / (device + ".txt"));
  std::vector<std::string> positions;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("document ", 0) == 0) positions.clear();
    if (line.rfind("text ", 0) == 0) positions.push_back(line.substr(5, line.find('|') - 5));
  }
  return positions;
}

TEST(PrintReport, PathEmptyLineAndTheListOnTheChosenPrinter) {
  testsupport::TestEnvironment env;
  // The system printer list is looked up once per process: this is the only
  // test of the program that prints.
  const fs::path printers = env.root() / "printers";
  fs::create_directories(printers);
  std::ofstream(printers / "printers") << "Lab 2\nLab\n";
  setenv(platform::printing::kFilePrintersVariable, printers.c_str(), 1);
  setNumberFormat({",", ".", 3});
  platform::registry::Value s;
  s.text = "S";
  platform::registry::setValue("SOFTWARE\\Tillwarden", "LogMaster", s);

  std::string log;
  for (const auto& rec :
       {std::string("C\0\0\0\0\0\0\0\0\0\x01\x07", 12), std::string("R\x03\0\0\0\0\0\0\0\0\x01\xF2", 12)})
    log += rec;
  const std::string path = env.writeFile("payout.bin", log).string();
  ClsLogscope logscope;
  logscope.ShowLogscope(path);
  FrmLogscope& w = *logscope.Ventanas[0].second;
  ASSERT_TRUE(w.btnPrint()->isVisible());

  std::vector<std::string> presets;
  platform::printing::setPrintSetupAnswerer(
      [&](const std::vector<std::string>& list, platform::printing::PrintSetup& setup) {
        EXPECT_EQ(list, (std::vector<std::string>{"Lab 2", "Lab"}));
        presets.push_back(setup.deviceName);
        setup.deviceName = "Lab";
        return true;
      });
  w.btnPrint()->click();
  std::vector<std::string> expected{path, ""};
  for (int i = 0; i < w.List()->count(); ++i) expected.push_back(w.List()->item(i)->text().toStdString());
  EXPECT_GT(expected.size(), 2u);
  EXPECT_EQ(printedTexts(printers, "Lab"), expected);
  // The page origin lies 1 twip in from the paper's left edge and on its top
  // edge, and the path starts 1 twip right and down from there: left of and
  // above the printable page, which begins at the file printer's physical
  // offsets (360, 240). The lines after it start at the printable page's edge.
  const std::vector<std::string> positions = printedPositions(printers, "Lab");
  ASSERT_GE(positions.size(), 3u);
  EXPECT_EQ(positions[0], "-358 -239");
  EXPECT_EQ(positions[1], "0 -9");
  EXPECT_EQ(positions[2], "0 221");

  // The current printer "Lab" is part of "Lab 2", listed before it: the
  // dialog opens on "Lab 2". A cancel prints nothing and keeps "Lab".
  platform::printing::setPrintSetupAnswerer(
      [&](const std::vector<std::string>&, platform::printing::PrintSetup& setup) {
        presets.push_back(setup.deviceName);
        return false;
      });
  w.btnPrint()->click();
  EXPECT_EQ(presets, (std::vector<std::string>{"Lab 2", "Lab 2"}));
  EXPECT_FALSE(fs::exists(printers / "Lab 2.txt"));
  std::string current;
  platform::printing::RunTimeError error;
  ASSERT_TRUE(logscope.printer().deviceName(current, error));
  EXPECT_EQ(current, "Lab");

  // An empty report prints the path line and the empty line only.
  platform::printing::setPrintSetupAnswerer(
      [](const std::vector<std::string>&, platform::printing::PrintSetup&) { return true; });
  w.List()->clear();
  w.btnPrint()->click();
  EXPECT_EQ(printedTexts(printers, "Lab 2"), (std::vector<std::string>{path, ""}));
  platform::printing::setPrintSetupAnswerer({});
  unsetenv(platform::printing::kFilePrintersVariable);
}

}  // namespace
}  // namespace logscope
