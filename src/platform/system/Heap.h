#pragma once

namespace fu::sys {

// How the C library keeps memory the program frees, set once at program start before
// any other work (not thread-safe; the program, the release builder and the benchmarks
// call it first thing in main).
void keepFreedHeap();

}  // namespace fu::sys
