#pragma once
// The heap kept for reuse across a run of the controls. The zip library
// opens and frees a deflate stream for every entry (a few hundred KiB at the
// top of the heap); under the C library's first thresholds that freed top
// goes back to the kernel at once, and every entry then faults fresh pages
// in and clears its hash table on them. The thresholds set here are those
// the C library itself reaches after freeing one 4 MiB block (mmap above
// 4 MiB, trim above twice that), set outright, so that they hold from the
// first entry of a process's first run, whatever the process freed before.
// They stay set for the rest of the process: the copy's buffers (1 MiB)
// then come from the heap too and are reused, not mapped anew each time.

namespace platform::zipctl {

// Sets the thresholds; once in a process, later calls do nothing.
void keepHeapForReuse();

}  // namespace platform::zipctl
