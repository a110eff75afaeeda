#pragma once
// A program killed at a rename: the process that arms it (a test body in a
// forked child) dies by SIGKILL at the first rename of a file named `from`
// onto one named `to` (file names, any folder), before the rename, as a
// program killed at that moment would. Every other rename runs as ever.
#include <string>

namespace maintenance_test {

void killAtRename(const std::string& from, const std::string& to);

}  // namespace maintenance_test
