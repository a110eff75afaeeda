// The Unpack panel: packed logs chosen in the dialog and split beside it.
#include <QCheckBox>
#include <QPushButton>
#include <algorithm>
#include <filesystem>

#include "ctrlmanager/tests/app/ManagerFixture.h"

namespace ctrlmanager::testing {
namespace {

namespace fs = std::filesystem;

// Builds packed logs, has the window's Unpack panel split them, and reads the resulting files back
// from the same folder. Each record is a two-byte length, low byte first, then a tag and the
// payload; the tag decides which output file receives the payload. The panel reports once at the
// end, with a line for each chosen file.
std::string record(int tag, const std::string& payload) {
  // The length counts the tag too: "payout" has 6 bytes, so its record starts with 7, 0, 3.
  const std::size_t length = payload.size() + 1;
  return std::string{static_cast<char>(length & 0xFF), static_cast<char>(length >> 8), static_cast<char>(tag)} +
         payload;
}

class Unpacking : public ManagerTest {
 protected:
  Unpacking() {
    // Tags 99 and 0 go to the hlsv log, 3 and 65 to NF1, and 4 to NF2. The digit of the packed log
    // is appended, so tag 3 in LOG1.log ends up in NF11.log.
    env.writeFile("logs/LOG1.log", record(99, "service one") + record(3, "payout") + record(4, "nf2"));
    env.writeFile("logs/LOG2.log", record(0, "service two") + record(65, "nf1"));
  }
  QString logs() const { return QString::fromStdString((env.root() / "logs").string()); }
  std::string read(const char* name) const {
    return testsupport::TestEnvironment::readFile(env.root() / "logs" / name);
  }
};

TEST_F(Unpacking, SeveralPackedLogsWithTheirDeviceLogs) {
  // Without this box ticked only the hlsv log is written, as the next test shows.
  window->chkLow->setChecked(true);
  answerFileDialog(logs(), {"LOG1.log", "LOG2.log"});
  window->cmdUnpack->click();
  EXPECT_EQ(dialogTitles, QStringList{"Save Log file"});
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Unpacking done!\nLOG1.log: done\nLOG2.log: done"}));
  EXPECT_EQ(read("hlsv1.log"), "service one");
  EXPECT_EQ(read("NF11.log"), "payout");
  EXPECT_EQ(read("NF21.log"), "nf2");
  EXPECT_EQ(read("hlsv2.log"), "service two");
  EXPECT_EQ(read("NF12.log"), "nf1");
  EXPECT_TRUE(window->cmdUnpack->isEnabled());
}

TEST_F(Unpacking, OnePackedLogWithoutDeviceLogs) {
  answerFileDialog(logs(), {"LOG1.log"});
  window->cmdUnpack->click();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Unpacking done!\nLOG1.log: done"}));
  EXPECT_EQ(read("hlsv1.log"), "service one");
  EXPECT_FALSE(fs::exists(env.root() / "logs" / "NF11.log"));
}

// Cancelling still brings the closing box, with a line saying that nothing was unpacked.
TEST_F(Unpacking, ACancelUnpacksNothing) {
  answerFileDialog({}, {});
  window->cmdUnpack->click();
  EXPECT_EQ(takeBoxes(), (std::vector<std::string>{"Unpacking done!\nNothing was unpacked."}));
  EXPECT_FALSE(fs::exists(env.root() / "logs" / "hlsv1.log"));
}

TEST_F(Unpacking, ManyFilesAreAllUnpacked) {
  QStringList names;
  for (int i = 10; i < 70; ++i) {
    // Gives LOG100.log to LOG690.log in steps of ten, so every name ends in the same digit and all
    // would write the same output.
    const std::string name = "LOG" + std::to_string(i) + "0.log";
    env.writeFile("many/" + name, record(0, name));
    names << QString::fromStdString(name);
  }
  answerFileDialog(QString::fromStdString((env.root() / "many").string()), names);
  window->cmdUnpack->click();
  const auto texts = takeBoxes();
  ASSERT_EQ(texts.size(), 1u);
  // The heading has no line break before it and each file's line has one, so 60 files give 60
  // breaks.
  EXPECT_EQ(std::count(texts[0].begin(), texts[0].end(), '\n'), 60);
  // One ending for all: the first is unpacked, every other is reported.
  EXPECT_NE(texts[0].find("LOG100.log: done"), std::string::npos);
  EXPECT_NE(texts[0].find("LOG690.log: not unpacked, its logs would replace those of LOG100.log"), std::string::npos);
}

}  // namespace
}  // namespace ctrlmanager::testing
