#pragma once
// A test's own world: a temp folder with the machine settings file, the
// dosdevices folder (with `c:` linked to a drive folder inside it) and the
// program folder. The environment points every platform layer there while
// the object lives, and child processes inherit it.
#include <filesystem>
#include <map>
#include <optional>
#include <string>

namespace testsupport {

class TestEnvironment {
 public:
  TestEnvironment();
  ~TestEnvironment();
  TestEnvironment(const TestEnvironment&) = delete;
  TestEnvironment& operator=(const TestEnvironment&) = delete;

  const std::filesystem::path& root() const { return root_; }
  std::filesystem::path registryFile() const { return root_ / "registry.ini"; }
  std::filesystem::path dosDevices() const { return root_ / "dosdevices"; }
  std::filesystem::path driveC() const { return root_ / "drive_c"; }
  std::filesystem::path programFolder() const { return root_ / "program"; }

  // Links dosdevices/<name> (lower case, e.g. "lpt1", "com1", "a:",
  // "unc/host/share") to target.
  void mapDevice(const std::string& name, const std::filesystem::path& target) const;

  // Writes a file under the root (parents created) and returns its path.
  std::filesystem::path writeFile(const std::filesystem::path& relative, const std::string& bytes) const;
  static std::string readFile(const std::filesystem::path& path);

 private:
  void setVariable(const char* name, const std::string& value);

  std::filesystem::path root_;
  std::map<std::string, std::optional<std::string>> saved_;
};

}  // namespace testsupport
