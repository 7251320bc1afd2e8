#include "platform/system/Heap.h"

#include <malloc.h>

namespace fu::sys {

void keepFreedHeap() {
    // glibc gives the top of the heap back to the system whenever more than
    // M_TRIM_THRESHOLD of it is free (128 KiB to start with), and serves each block above
    // M_MMAP_THRESHOLD with a mapping of its own, unmapped again when freed. Database
    // statements build and free a few megabytes of rows, pages and sort space each time,
    // so every statement paid again for the system calls and page faults of getting the
    // memory back: posting a thousand transactions took many times longer than their
    // work. Free memory up to 256 MiB now stays with the process for the next statement,
    // and blocks up to 32 MiB (the most glibc allows) come from the heap. Setting either
    // value also ends glibc's own adjusting of them.
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
}

}  // namespace fu::sys
