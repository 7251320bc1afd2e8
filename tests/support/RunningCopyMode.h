#pragma once

namespace fu::test {

// The "running copy" helper process: a copy of the program already running on this
// computer. It runs a Qt event loop (as the program does) and reads its commands from
// the test between events.
//   claim KEY    -> "claimed" or "refused" (claims the program's key, as a start does)
//   activations  -> how often a later copy asked it to come to the front
// Start it as HelperProcess(kRunningCopyMode); naming the mode links it in.
extern const char* const kRunningCopyMode;

}  // namespace fu::test
