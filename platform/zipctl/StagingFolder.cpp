#include "platform/zipctl/StagingFolder.h"

#include <cstdlib>
#include <string>
#include <system_error>

namespace fs = std::filesystem;

namespace platform::zipctl {

StagingFolder::StagingFolder() {
  std::error_code error;
  std::string pattern = (fs::temp_directory_path(error) / "tw-archive-XXXXXX").string();
  if (!error && mkdtemp(pattern.data())) path_ = pattern;
}

StagingFolder::~StagingFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

}  // namespace platform::zipctl
