#pragma once
// A program killed at a rename: the process that arms it (a test body in a
// forked child) dies by SIGKILL at the first rename of a file named `from`
// onto one named `to` (file names, any folder), before the rename, as a
// program killed at that moment would; or at the `n`-th rename from now
// (from 1), whatever its names; or right after the first unlink of a file
// named `name`, once the name is gone. Every other rename and unlink runs
// as ever.
#include <functional>
#include <string>

namespace maintenance_test {

void killAtRename(const std::string& from, const std::string& to);
// `first`, when given, runs at that rename before the kill (the disk's
// image taken as it lies then: a power cut there).
void killAtRename(int n, std::function<void()> first = {});
void killAtUnlink(const std::string& name);

}  // namespace maintenance_test
