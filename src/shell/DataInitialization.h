#pragma once

// The first-run initialisation of the delivered databases: until the settings row says
// it has been done, every start offers to empty the users database's logs, the saved
// report queries and (after a question of its own) the fleet data, compacting each
// database afterwards.
namespace KDGlobals {

// Thrown by the clearing procedures when a database could not be opened (the open has
// reported it already); CheckDataInitialized stops there with the flag unchanged.
struct ClearingStopped {};

// Asks the first-run question while Data Initialized is False and, on Yes, clears the
// three databases and sets Data Initialized.
void CheckDataInitialized();
// Empties Activity Log and Access Log of the users database and compacts it.
void ClearUserDatabase();
// Empties the saved-query tables of the queries database and compacts it.
void ClearQueryDatabase();
// Asks whether to clear the fleet data, empties its tables on Yes, and compacts the
// main database whatever the answer.
void ClearApplicationData();

// The two halves of ClearApplicationData: the question and the deletes (true when the
// fleet data were cleared or kept by the user's choice), and the compaction.
bool ClearApplicationTables();
void CompactMainDatabase();

}  // namespace KDGlobals
