/*
 * Builds the files a printing test runs against: an empty file behind lpt1, a folder of file
 * printers and a file of message box answers. The constructor puts them in place before the test
 * body starts and announces the last two through environment variables. The other methods then
 * write further files into the same folder or read back what was printed. The variables belong to
 * the whole process, so two fixtures must not be alive in it at once.
 */
#include "printtools/tests/ToolFixture.h"

#include <QImage>

#include <cstdlib>

#include "platform/printing/PrinterList.h"

namespace printtools::testing {

namespace fs = std::filesystem;
using platform::printing::kFilePrintersVariable;

constexpr const char* kAnswersVariable = "TW_MESSAGEBOX_ANSWERS";

ToolFixture::ToolFixture() {
  lpt1_ = env_.writeFile("spool/lpt1", "");
  env_.mapDevice("lpt1", lpt1_);
  fs::create_directories(env_.root() / "printers");
  setenv(kFilePrintersVariable, (env_.root() / "printers").c_str(), 1);
  printers({"Caja", "Tickets"});
  answers("");
  setenv(kAnswersVariable, (env_.root() / "answers.txt").c_str(), 1);
}

// Left set, the variables would point later tests of this process at this fixture's folder.
ToolFixture::~ToolFixture() {
  unsetenv(kFilePrintersVariable);
  unsetenv(kAnswersVariable);
}

void ToolFixture::answers(const std::string& lines) const { env_.writeFile("answers.txt", lines); }

void ToolFixture::programFile(const std::string& name, const std::string& bytes) const {
  env_.writeFile(fs::path("program") / name, bytes);
}

void ToolFixture::picture(const std::string& name, int width, int height) const {
  QImage image(width, height, QImage::Format_RGB32);
  image.fill(Qt::darkBlue);
  // A failed assertion leaves only this helper; the test body goes on after the call.
  ASSERT_TRUE(image.save(QString::fromStdString((env_.programFolder() / name).string()), "BMP"));
}

void ToolFixture::printers(const std::vector<std::string>& devices) const {
  std::string list;
  for (const auto& d : devices) list += d + "\n";
  env_.writeFile("printers/printers", list);
}

void ToolFixture::printerFonts(const std::string& device, const std::string& lines) const {
  env_.writeFile("printers/" + device + ".fonts", lines);
}

std::string ToolFixture::recorded(const std::string& device) const {
  return testsupport::TestEnvironment::readFile(env_.root() / "printers" / (device + ".txt"));
}

fs::path ToolFixture::share(const std::string& host, const std::string& name) const {
  const fs::path file = env_.writeFile("shares/" + host + "_" + name, "");
  fs::create_directories(env_.dosDevices() / "unc" / host);
  // This throws when the link exists already, so a test can share a host and name pair only once.
  fs::create_symlink(file, env_.dosDevices() / "unc" / host / name);
  return file;
}

}  // namespace printtools::testing
