#pragma once
// What the archive tests share: files of known bytes, a sink that records
// the controls' events, message boxes answered by swapping the medium behind
// a drive, and the outside tools that check an archive.
#include <zip.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "platform/forms/MessageBox.h"
#include "platform/zipctl/ArchiveEvents.h"
#include "platform/zipctl/DriveMedium.h"
#include "testsupport/TestEnvironment.h"

namespace zipctl_test {

namespace fs = std::filesystem;

// Bytes that do not compress, so that sizes on the media are predictable.
inline std::string noise(size_t size, unsigned seed) {
  std::mt19937 random(seed);
  std::string bytes(size, '\0');
  for (auto& b : bytes) b = static_cast<char>(random());
  return bytes;
}

struct Prompt {
  int32_t kind, disk, disks;
  std::string text, title;
};

class RecordingSink : public platform::zipctl::ArchiveEvents {
 public:
  void OverallStatus(const std::string&, int32_t percent, int32_t& reply) override {
    overall.push_back(percent);
    reply = overallReply;
  }
  void FileStatus(const std::string& text, int32_t percent, int32_t&) override {
    if (percent == 100) filesDone.push_back(text);
  }
  void DiskPrompt(int32_t kind, int32_t, int32_t disk, int32_t disks, std::string& text, std::string& title,
                  int32_t) override {
    prompts.push_back({kind, disk, disks, text, title});
  }
  std::vector<int> overall;
  std::vector<std::string> filesDone;
  std::vector<Prompt> prompts;
  int32_t overallReply = 0;
};

// Answers each disk prompt by mounting the medium that `next` names (an
// empty path: Cancel), as a person swapping floppies would; or by what
// `change` does to the drive, OK when it says so, else Cancel.
class MediumSwapper {
 public:
  MediumSwapper(const testsupport::TestEnvironment& env, std::function<fs::path(int call)> next)
      : MediumSwapper([&env, next](int call) {
          const fs::path medium = next(call);
          if (!medium.empty()) env.mapDevice("a:", medium);
          return !medium.empty();
        }) {}
  explicit MediumSwapper(std::function<bool(int call)> change)
      : previous_(platform::forms::setAnswerer([change, this](const platform::forms::MessageBoxRequest& box) {
          boxes.push_back(box);
          return int(change(static_cast<int>(boxes.size())) ? platform::forms::vbOK : platform::forms::vbCancel);
        })) {}
  ~MediumSwapper() { platform::forms::setAnswerer(previous_); }
  std::vector<platform::forms::MessageBoxRequest> boxes;

 private:
  platform::forms::Answerer previous_;
};

// Drive A: taken as a plain folder while the object lives: the tests' disks
// are folders of the test's own, not mount points. Another value of the
// setting when given; none when null.
class FolderDrive {
 public:
  explicit FolderDrive(const char* drives = "A:") {
    if (drives)
      setenv(platform::zipctl::kFolderDrivesVariable, drives, 1);
    else
      unsetenv(platform::zipctl::kFolderDrivesVariable);
  }
  ~FolderDrive() { unsetenv(platform::zipctl::kFolderDrivesVariable); }
  FolderDrive(const FolderDrive&) = delete;
  FolderDrive& operator=(const FolderDrive&) = delete;
};

// What this user may still write on the disk of `folder`.
uint64_t freeOn(const fs::path& folder);

// Another file on the disk of `folder`, taking all but `room` bytes of what
// this user may write there: in small pieces, as far as the disk takes them.
void leaveFree(const fs::path& folder, uint64_t room);

// Runs a command (no shell: each argument apart) and gives its exit code and output.
int run(const std::vector<std::string>& command, std::string* output = nullptr, const fs::path& folder = {});

// The media's segments copied into one folder under the names other tools
// expect (NAME.z01, NAME.z02, ..., NAME.zip); returns NAME.zip.
fs::path gatherSegments(const std::vector<fs::path>& media, const fs::path& folder);

// Entry names and contents of a single-file archive, read with libzip.
std::vector<std::pair<std::string, std::string>> readArchive(const fs::path& file);

// A single-file archive of the given entries, written with libzip; a
// negative mode makes an entry a link to its content.
void writeArchive(const fs::path& file, const std::vector<std::pair<std::string, std::string>>& entries,
                  bool linkLast = false);

}  // namespace zipctl_test
