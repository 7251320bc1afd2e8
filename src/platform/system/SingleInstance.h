#pragma once

#include <functional>
#include <string>

namespace fu::sys {

// One running copy of the program per user. The first copy claims a per-user key and
// listens on a local socket named after it; a later copy finds it there, asks it to come
// to the front and learns that it must end (ending it is the caller's job).
namespace SingleInstance {

// The key of the program itself.
inline constexpr const char* ProgramKey = "Fleet Upkeep";

// True: no other copy of this user holds key; this copy now holds it, and from now on
// onActivateRequested runs in this copy's event loop each time a later copy starts
// (bringMainWindowToFront when none is given). False: another copy holds it and has
// been asked to come to the front. A copy that ended without releasing the key (killed)
// does not hold it any more. When the key cannot be claimed at all (no private folder
// for the socket), the answer is true: a second copy is better than none.
bool claim(const std::string& key, std::function<void()> onActivateRequested = {});

// Stops holding the key (at the end of the program, and in tests).
void release();

// The default answer to a later copy: the main window (the program's visible top-level
// window, a main window preferred) is restored when minimised, raised and activated.
void bringMainWindowToFront();

}  // namespace SingleInstance
}  // namespace fu::sys
