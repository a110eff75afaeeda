#pragma once
// A copy of a file that counts only when it is whole. The standard library's
// copy may report success for a copy that a full disk cut short (its
// in-kernel copy stops early and the failed write of the rest goes unseen),
// and a disk's old archive is let go on the strength of its copy: here every
// write is checked, the copy is synced, and its size and bytes are compared
// with the original's.
#include <filesystem>

namespace platform::zipctl {

// Copies `from` to `to` (replaced); false, with nothing left at `to`, when
// the copy is not whole.
bool copyWhole(const std::filesystem::path& from, const std::filesystem::path& to);

}  // namespace platform::zipctl
