#pragma once
// A program killed at a rename: the process that arms it (a test body in a
// forked child) dies by SIGKILL at the first rename of a file named `from`
// onto one named `to` (file names, any folder), before the rename, as a
// program killed at that moment would; or at the `n`-th rename from now
// (from 1), whatever its names. Every other rename runs as ever.
#include <string>

namespace maintenance_test {

void killAtRename(const std::string& from, const std::string& to);
void killAtRename(int n);

}  // namespace maintenance_test
