#pragma once
// What the maintenance tests share: a point-of-sale folder on drive C:,
// message boxes answered and recorded, the SUCESOS rows, and window
// pictures under TW_WINDOW_PICTURES.
#include <QWidget>

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "maintenance/core/ProgramFolder.h"
#include "platform/forms/MessageBox.h"
#include "testsupport/TestEnvironment.h"

namespace maintenance_test {

namespace fs = std::filesystem;

// C:\TPV as the program folder of the test's world.
class PointOfSale {
 public:
  PointOfSale();
  ~PointOfSale();
  fs::path folder() const { return env.driveC() / "TPV"; }
  maintenance::ProgramFolder programFolder() const { return {folder(), "C:\\TPV"}; }
  // Writes a file below the program folder.
  fs::path write(const std::string& relative, const std::string& bytes) const;
  // Databases, pictures and the files not in the backup set; returns the
  // files of the set by their place below the folder.
  std::map<std::string, std::string> fill() const;
  // Every regular file below `folder`, by relative path, with its bytes.
  static std::map<std::string, std::string> files(const fs::path& folder);

  testsupport::TestEnvironment env;

 private:
  std::string savedProgramFolder_;
};

// Answers message boxes with `answer` (given each box and its number from
// 1) and records them.
class Boxes {
 public:
  using Answer = std::function<int(const platform::forms::MessageBoxRequest&, int call)>;
  explicit Boxes(Answer answer);
  // Every box answered OK.
  Boxes();
  ~Boxes();
  std::vector<platform::forms::MessageBoxRequest> shown;

 private:
  platform::forms::Answerer previous_;
};

// The SUCESOS rows as "SUCESO|FECHA".
std::vector<std::string> eventRows(const fs::path& folder);

// Writes the window as <name>.png into $TW_WINDOW_PICTURES, when set.
void picture(QWidget& window, const std::string& name);

// Runs a program of the build folder with arguments and extra environment;
// its exit code, with standard error in `errors`.
int runProgram(const std::string& program, const std::vector<std::string>& arguments,
               const std::vector<std::string>& environment, std::string* errors = nullptr);

}  // namespace maintenance_test
