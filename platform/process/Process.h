#pragma once
// Starting another program, as Shell does, but without a command
// interpreter: the arguments reach the program exactly as given, so nothing
// in them can run anything else.
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace platform::process {

struct Started {
  long long pid = 0;  // set on success
  std::string error;  // a clear message otherwise
  explicit operator bool() const { return pid > 0; }
};

// Starts the program detached: it keeps running after the caller ends, in a
// session of its own, with its standard input, output and error on
// /dev/null.
Started startProgram(const std::filesystem::path& program, const std::vector<std::string>& arguments);

// Told of every program started, so that a test can end the programs its
// code under test started. Returns the previous observer.
using StartObserver = std::function<void(const std::filesystem::path& program, long long pid)>;
StartObserver setStartObserver(StartObserver observer);

}  // namespace platform::process
