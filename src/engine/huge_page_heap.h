// Backing the program's heap with transparent huge pages.
#pragma once

namespace kototsuna {

// A search holds up to gigabytes in blocks of the C library's heap. When a
// stop ends it, or the program exits, the kernel takes those pages back
// one by one: about a tenth of a second per gigabyte of 4 KiB pages, which
// is longer than a stop may take, against a few milliseconds for the same
// memory in 2 MiB pages. glibc backs its heap with them when the tunable
// glibc.malloc.hugetlb=1 is set, but reads its tunables only as a program
// starts (from GLIBC_TUNABLES), so this starts the program once more, the
// same process with the same arguments, with the tunable added.
//
// Returns, doing nothing, unless the kernel hands out huge pages where a
// program asks for them (not when they are off, nor when all memory gets
// them anyway), when the tunable is set already (by the user, or by the
// start before), under a sanitizer's allocator, and when the program
// cannot be started again. Call it first in main, before any thread starts.
void RestartWithHugePageHeap(char** argv);

}  // namespace kototsuna
