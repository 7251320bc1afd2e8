#pragma once

#include <functional>

#include "platform/system/DateTime.h"

namespace fu::forms {

// The program's waits on window events: letting them run in the middle of its work, waiting
// for one that answers, pausing. Keys and clicks wait meanwhile (TypeAhead.h).

// Lets pending window messages run.
void DoEvents();
// Lets pending window events other than keys and clicks run (for up to maxMilliseconds
// when given); what the user types meanwhile waits for the program (TypeAhead.h), also
// what had waited already.
void ProcessWindowEvents(int maxMilliseconds = 0);
// Lets window events other than keys and clicks run, sleeping until each comes, until
// `done` says so: the program's wait for an answer that comes as an event (work beside the
// event loop answering, BesideLoop.h), with no look at a clock meanwhile. The windows go on
// painting; what the user types waits for the program (TypeAhead.h).
void WaitForWindowEvents(const std::function<bool()>& done);
// Pauses through the installed clock of the system layer (tests never really sleep),
// after letting pending window events other than keys and clicks run and painting every
// window whole, so the pause leaves no part of the screen unpainted (what a box that just
// closed uncovered).
void Sleep(int milliseconds);
// Now, through the same clock.
fu::sys::DateTime Now();

}  // namespace fu::forms
