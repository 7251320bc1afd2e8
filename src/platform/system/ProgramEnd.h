#pragma once

#include <functional>

// What the program leaves behind it is cleaned up as it ends, whichever way it ends (the
// last window closed, a close-down after a failure, End): the window kit's one way to end
// runs these clean-ups once, after the work beside the event loop has been ended
// (BesideLoop.h), so none of that work still uses what they remove.
namespace fu::sys {

using CleanUpId = int;

// Registers a clean-up for the program's end; it runs once, unless cancelled first.
CleanUpId atProgramEnd(std::function<void()> cleanUp);
// The clean-up is not needed any more (done already): it does not run.
void cancelAtProgramEnd(CleanUpId id);
// Runs every registered clean-up, the latest first, and forgets them. A clean-up that
// fails does not keep the others from running.
void runProgramEndCleanUps();

}  // namespace fu::sys
