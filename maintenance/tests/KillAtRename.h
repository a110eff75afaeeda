#pragma once
// A program killed at a rename: the process that arms it (a test body in a
// forked child) dies by SIGKILL at the first rename of a file named `from`
// onto one named `to` (file names, any folder), before the rename, as a
// program killed at that moment would; or at the `n`-th rename from now
// (from 1), whatever its names; or right after the first unlink of a file
// named `name`, once the name is gone. Every other rename and unlink runs
// as ever.
#include <string>

namespace maintenance_test {

void killAtRename(const std::string& from, const std::string& to);
void killAtRename(int n);
void killAtUnlink(const std::string& name);

}  // namespace maintenance_test
