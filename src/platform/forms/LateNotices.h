#pragma once

#include <cstddef>
#include <functional>

// Late notices wait their turn. What comes back from work beside the event loop and must
// reach the user (a print job the print system did not print, a mail or text program that
// failed or did not answer) is shown only while the program is free: no wait is in
// progress (a lock wait or another pause of the program, BusyScope in TypeAhead.h), and no
// work of the program that holds locks or a transaction (ProgramWork.h: a procedure's own
// database transaction, a posting run, the start-up's checks and upgrades). A notice that
// comes in the middle of such work waits until the last of it has ended, and then shows
// from the event loop, never inside the work: a lock wait's pause inside a removal's open
// transaction does not stop for a box nobody expected, and its locks are not held while the
// box waits for its answer.
namespace fu::forms {

// Shows `notice` (a function that shows the boxes or windows of one notice) once, as soon as
// the program is free, from the event loop; never inside this call. Notices show one after
// the other in the order they came, each once, never one inside another.
void showLateNotice(std::function<void()> notice);

// Whether a late notice may show now.
bool programFree();

// Notices that wait now (for tests), the one showing now not counted.
std::size_t lateNoticesWaiting();

// The program ends: every notice still waiting shows now, in order, whether or not the
// program is free (nothing it waits for will end any more).
void showWaitingLateNotices();

// Forgets every notice still waiting without showing it (End: nothing more shows).
void dropWaitingLateNotices();

}  // namespace fu::forms
