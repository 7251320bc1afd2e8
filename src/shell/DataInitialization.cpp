/*
 * Clears the delivered databases on first use and compacts them. CheckDataInitialized reads the
 * Data Initialized flag from the main database's settings row. When that flag is False and the
 * user agrees, it holds the row for editing while the users, queries and fleet tables are emptied,
 * then saves the flag. The clearing steps share emptyTables, which throws ClearingStopped when a
 * database cannot be opened, and compact, which shows a wait message while it runs.
 */
#include "shell/DataInitialization.h"

#include <memory>
#include <string>

#include "platform/db/dao/Dao.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/SharedHooks.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
namespace TG = TollbrakenGlobals;

namespace KDGlobals {
namespace {

// Opens the database, empties each table with one statement, and closes it.
void emptyTables(std::string& path, std::initializer_list<const char*> tables) {
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    // ClearingStopped carries nothing, because the open has already reported its failure; the
    // catcher only closes and resets the pointer.
    if (!GenericDAO::OpenDatabaseRetry(path, false, objects)) throw ClearingStopped();
    // Table names go between brackets in the statement and come only from the fixed lists in this
    // file. An error from Execute propagates to CheckDataInitialized, which reports it.
    for (const char* table : tables) db->Execute(std::string("DELETE * FROM [") + table + "]");
}

void compact(const std::string& path, const std::string& what) {
    HourglassScope pointer;
    // The caption joins the program title and the label: " User Data Base" gives the title
    // followed by User Data Base, and the label's leading space supplies the gap.
    SharedHooks::WaitMessage wait("Compacting " + programTitle() + what, "Compacting... Please wait...");
    GenericDAO::CompactDb(path, "KD");
}

}  // namespace

void ClearUserDatabase() {
    // With no path set, nothing is cleared or compacted, and no message is shown.
    if (TG::UsersDBPath.empty()) return;
    emptyTables(TG::UsersDBPath, {"Activity Log", "Access Log"});
    compact(TG::UsersDBPath, " User Data Base");
}

void ClearQueryDatabase() {
    if (TG::QueriesDBPath.empty()) return;
    emptyTables(TG::QueriesDBPath, {"Select and Sort Queries", "Selection Criteria", "Sort Criteria"});
    compact(TG::QueriesDBPath, " Query Data Base");
}

bool ClearApplicationTables() {
    if (TG::MainDBPath.empty()) return false;
    // A No answer still returns true, so CheckDataInitialized compacts the main database either
    // way; false comes only from an empty path.
    if (MsgBox("Do you wish to clear your application data?", MbYesNo) != IdYes) return true;
    HourglassScope pointer;
    emptyTables(TG::MainDBPath,
                {"Assets Annual Costs", "Assets Lifetime Costs", "Assets Period Costs", "Fuel Annual Costs",
                 "Fuel Period Costs", "Internal Fuel Pricing Log", "Internal Pricing Log", "Maintenance Schedule",
                 "Maintenance Transactions", "Odometer Entries", "Odometer Entry Work Table",
                 "Performed Maintenance Work Table", "Performed Scheduled Maintenance", "Vehicles"});
    return true;
}

void CompactMainDatabase() {
    if (TG::MainDBPath.empty()) return;
    compact(TG::MainDBPath, " Data Base");
}

void ClearApplicationData() {
    if (TG::MainDBPath.empty()) return;
    // The answer is ignored here, so the compaction follows whether the tables were cleared or
    // kept.
    ClearApplicationTables();
    CompactMainDatabase();
}

void CheckDataInitialized() {
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    if (!GenericDAO::OpenDatabaseRetry(TG::MainDBPath, false, objects)) return;
    bool compactMain = false;
    try {
        rs = db->OpenRecordset("SELECT * FROM [Parameters] WHERE [ID] = 1", fu::dao::dbOpenDynaset);
        // With the row missing, the flag cannot be read; compactMain stays false and nothing is
        // cleared.
        if (rs->Eof()) {
            MsgBox("Missing Parameter record. This should never happen.", MbCritical);
        } else {
            const fu::db::Variant flag = rs->value("Data Initialized");
            // A Null flag counts as already initialised; only an explicit False asks the question.
            if (!flag.isNull() && !flag.toBool()) {
                if (MsgBox("Do you wish to initialize your database at this time?", MbYesNo) != IdYes) {
                    MsgBox("You will be asked each time you log on until you initialize the databases.", MbInformation);
                } else {
                    int err = 0;
                    GenericDAO::DaoEditPrompt(*rs, err);
                    // A nonzero err means the row could not be taken for editing, so no table is
                    // touched and the question returns at the next log-on.
                    if (err != 0) {
                        MsgBox("Unable to Clear databases at this time. Try again later.", MbInformation);
                    } else {
                        // The settings row stays held while the databases are emptied, so a
                        // second workstation cannot run the clearing at the same time. The
                        // main database is compacted only after the flag is saved and this
                        // session has closed it: a compaction needs the file to itself.
                        ClearUserDatabase();
                        ClearQueryDatabase();
                        // If any of these three throws ClearingStopped, the flag is never set, so
                        // the question comes back at the next start.
                        compactMain = ClearApplicationTables();
                        rs->Fields("Data Initialized") = true;
                        // If the flag cannot be saved, the tables are already empty, but the main
                        // database is not compacted.
                        if (!GenericDAO::DaoUpdate(*rs)) compactMain = false;
                    }
                }
            }
        }
    } catch (const ClearingStopped&) {
        // Closing here releases the held settings row before returning, and the pointer is set
        // back in case a clearing step left the hourglass up.
        objects.Close();
        setScreenPointer(PointerDefault);
        return;
    } catch (const fu::sys::RuntimeError& e) {
        objects.Close();
        setScreenPointer(PointerDefault);
        GenericTools::ReportError(e);
        return;
    }
    // A compaction needs the file to itself.
    objects.Close();
    if (compactMain) CompactMainDatabase();
}

}  // namespace KDGlobals
