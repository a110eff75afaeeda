/*
 * Makes a uniquely named folder under the temp folder, takes checked copies into it, and removes
 * it with its contents on destruction. An empty path_ means that the making failed, so test the
 * object before copyIn. There a source that cannot be read and a copy that cannot be written end
 * in different results, and the errno is kept for the second alone.
 */
#include "platform/zipctl/StagingFolder.h"

#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <system_error>
#include <vector>

#include "platform/zipctl/ArchiveResult.h"
#include "platform/zipctl/WrittenFile.h"

namespace fs = std::filesystem;

namespace platform::zipctl {

namespace {

constexpr size_t kChunk = 1 << 18;

}  // namespace

StagingFolder::StagingFolder() {
  // The folder named, whether it is there or not: a failure is told by it.
  const char* named = std::getenv("TMPDIR");
  temp_ = named && *named ? named : "/tmp";
  std::string pattern = (temp_ / "tw-archive-XXXXXX").string();
  if (mkdtemp(pattern.data()))
    path_ = pattern;
  else
    failure_ = errno;
}

StagingFolder::~StagingFolder() {
  std::error_code ignored;
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

int StagingFolder::failed(int errnum) {
  failure_ = errnum;
  return kTempWriteFailed;
}

int StagingFolder::copyIn(const fs::path& from, const std::string& name, fs::path& copy) {
  copy = path_ / name;
  std::ifstream in(from, std::ios::binary);
  if (!in) return kArchiveCorrupt;
  WrittenFile out(copy);
  int result = out ? kSuccess : failed(out.failure());
  std::vector<char> buffer(kChunk);
  // The last read comes up short and sets eof, not bad, so its bytes still count: 300000 bytes go
  // as 262144 at 0, then 37856 at 262144.
  for (uint64_t at = 0; result == kSuccess && in;) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    const auto n = static_cast<size_t>(in.gcount());
    if (in.bad())
      result = kArchiveCorrupt;
    else if (n > 0 && !out.writeAt(at, buffer.data(), n))
      result = failed(out.failure());
    at += n;
  }
  // A close that fails after an earlier error must not replace the errno already noted.
  if (out && !out.close() && result == kSuccess) result = failed(out.failure());
  if (result != kSuccess) ::unlink(copy.c_str());
  return result;
}

}  // namespace platform::zipctl
