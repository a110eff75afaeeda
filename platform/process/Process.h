#pragma once
// Starting another program, as Shell does, but without a command
// interpreter: the arguments reach the program exactly as given, so nothing
// in them can run anything else.
#include <filesystem>
#include <string>
#include <vector>

namespace platform::process {

struct Started {
  long long pid = 0;   // set on success
  std::string error;   // a clear message otherwise
  explicit operator bool() const { return pid > 0; }
};

// Starts the program detached: it keeps running after the caller ends.
Started startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

}  // namespace platform::process
