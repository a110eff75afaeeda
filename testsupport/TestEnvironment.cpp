/*
 * Builds a temp folder tree and points environment variables at it, then undoes both on
 * destruction. The constructor makes the folders before it links and announces them, and
 * setVariable notes each earlier value in `saved_`. The destructor puts those values back, then
 * deletes the tree.
 */
#include "testsupport/TestEnvironment.h"

#include <cstdlib>
#include <fstream>
#include <stdexcept>

#include "platform/registry/Registry.h"
#include "platform/winpath/WholeFile.h"
#include "platform/winpath/WinPath.h"

namespace fs = std::filesystem;

namespace testsupport {

TestEnvironment::TestEnvironment() {
  std::string pattern = (fs::temp_directory_path() / "tw-test-XXXXXX").string();
  if (!mkdtemp(pattern.data())) throw std::runtime_error("cannot create a temp folder");
  root_ = pattern;
  fs::create_directories(dosDevices());
  fs::create_directories(driveC());
  fs::create_directories(programFolder());
  mapDevice("c:", driveC());
  setVariable(platform::registry::kFileVariable, registryFile().string());
  setVariable(platform::winpath::kDosDevicesVariable, dosDevices().string());
  setVariable(platform::winpath::kProgramFolderVariable, programFolder().string());
}

TestEnvironment::~TestEnvironment() {
  for (const auto& [name, value] : saved_) {
    if (value)
      setenv(name.c_str(), value->c_str(), 1);
    else
      unsetenv(name.c_str());
  }
  // With an error code a failed delete doesn't throw out of the destructor. Links are removed, not
  // followed, so mapped targets outside the root stay.
  std::error_code ignored;
  fs::remove_all(root_, ignored);
}

void TestEnvironment::setVariable(const char* name, const std::string& value) {
  // Only the first call for a name saves, so setting it again keeps the value from before; nullopt
  // marks a variable that was unset.
  if (!saved_.count(name)) {
    const char* old = std::getenv(name);
    saved_[name] = old ? std::optional<std::string>(old) : std::nullopt;
  }
  setenv(name, value.c_str(), 1);
}

void TestEnvironment::mapDevice(const std::string& name, const fs::path& target) const {
  const fs::path link = dosDevices() / name;
  std::error_code ignored;
  // create_symlink fails on an existing name, so an earlier mapping has to go first.
  fs::remove(link, ignored);
  fs::create_directories(link.parent_path());
  fs::create_symlink(target, link);
}

fs::path TestEnvironment::writeFile(const fs::path& relative, const std::string& bytes) const {
  const fs::path path = root_ / relative;
  fs::create_directories(path.parent_path());
  // The temporary stream closes at the end of this statement, before the path is returned.
  std::ofstream(path, std::ios::binary) << bytes;
  return path;
}

std::string TestEnvironment::readFile(const fs::path& path) {
  std::string bytes;
  std::string error;
  platform::winpath::readWholeFile(path, bytes, error);
  return bytes;
}

}  // namespace testsupport
