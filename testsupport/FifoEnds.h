#pragma once
// The named pipes that the tests' printers are: made, and their ends opened
// without blocking; a failure throws, since the test cannot go on.
#include <filesystem>

namespace testsupport {

void makeFifo(const std::filesystem::path& path);
// One end (O_RDONLY or O_WRONLY), non-blocking and closed on exec.
int openFifoEnd(const std::filesystem::path& path, int flags);

}  // namespace testsupport
