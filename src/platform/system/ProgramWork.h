#pragma once

// Work of the program that an answer coming late must not break into: a procedure's own
// database transaction (TransactionScope), a posting run, the start-up's database checks
// and upgrades. While any of it is in progress, late notices (the answers of work beside
// the event loop that the user must see: a print job that failed, a mail program that did
// not take the message) wait for their turn (the window kit's LateNotices.h), so that no
// such box holds up work that holds locks or a transaction of the file until the user
// answers it. A detail window's edit transaction, held between window events for as long
// as the user edits, is not counted: the window is idle then, and a notice may show.
namespace fu::sys {

class ProgramWork {
public:
    ProgramWork();
    ~ProgramWork();
    ProgramWork(const ProgramWork&) = delete;
    ProgramWork& operator=(const ProgramWork&) = delete;
};

// Whether any such work is in progress now.
bool programWorkInProgress();

}  // namespace fu::sys
