#pragma once

#include <functional>
#include <memory>
#include <string>

namespace fu::ado {
class Connection;
class Table;
}  // namespace fu::ado
namespace fu::dao {
class Database;
class TableDef;
}  // namespace fu::dao
namespace fu::forms {
class Form;
class Label;
}  // namespace fu::forms

// The checks the start-up window's OK runs before the main window opens: the settings
// row gets its version fields, a database stamped by a newer program is refused, an
// old-format database is converted, the schema upgrades run when the stamp differs from
// the program's version, the version is stamped, and the first-run clearing is offered.
namespace DatabaseChecks {

// The version built into the program.
inline constexpr short ProgramMajor = 2;
inline constexpr short ProgramMinor = 12;
inline constexpr short ProgramRevision = 5;

struct Version {
    short major = 0;
    short minor = 0;
    short revision = 0;
};

// Signed 16-bit comparisons of a stamped version with the program's.
bool IsNewerThanProgram(const Version& stored, const Version& program);
bool DiffersFromProgram(const Version& stored, const Version& program);

// One OK click: the window's status label, the window (owner of the file dialogs and of
// the conversion's progress), and the window's BackupMade (set False first, True once
// the backup copy has been made in this click).
struct CheckRun {
    fu::forms::Label& lblStatus;
    fu::forms::Form& window;
    bool& BackupMade;
    // A schema change of this click was skipped (no backup) or failed: the version is
    // not stamped, so the next start runs the upgrades again.
    bool ChangeSkipped = false;
};

// The whole check of one OK click. True: completed (the caller shows "Checking
// Complete" and unloads the window, whose Unload opens the main window). False: the
// start-up stops (settings row missing, program out of date, conversion refused, a
// failure already reported): the caller sets ChecksStopped and unloads the window.
bool RunDatabaseChecks(fu::forms::Label& lblStatus, fu::forms::Form& window, bool& BackupMade,
                       const Version& program = {ProgramMajor, ProgramMinor, ProgramRevision});

// Copies "KD.mdb" of the data folder to "Copy of KD.mdb" beside it; true when made.
bool MakeBackupCopy(fu::forms::Form& Window);
// Adds the version fields and Data Initialized to Parameters; row 1 gets 0, 0, 0, True.
void AddVersionFields(fu::dao::TableDef& Td);
// Stamps the program's version in the settings row.
void WriteVersionNumbers(const Version& program = {ProgramMajor, ProgramMinor, ProgramRevision});

// Upgrade steps A to D; false when a failure stopped the checks (already reported).
bool CheckTypeIdField(CheckRun& run);
void AddTypeIdField(fu::dao::TableDef& Td, fu::dao::Database& Db);
bool CheckMaintenancePerformed(CheckRun& run);
void CreateMaintenancePerformed(fu::dao::Database& Db);
void AddInternalFuelAvailable(fu::dao::TableDef& Td, fu::dao::Database& Db);
bool CheckInServiceAndCosts(CheckRun& run);
bool CheckOilFieldTypes(CheckRun& run);
// The transactions' record of the fuel type they were posted under, and the cost
// roll-ups' quantities in double precision, added or rebuilt where missing.
bool CheckPostingColumns(CheckRun& run);
// The odometer readings' index on their date, which the date-range reports seek,
// created where missing.
bool CheckOdometerIndexes(CheckRun& run);
// The views the report catalogue reads as tables, created where missing.
bool CheckReportViews(CheckRun& run);
// True when every column asked for was rebuilt.
bool ConvertOilFieldsToSingle(const std::shared_ptr<fu::ado::Connection>& Conn, fu::ado::Table& Tbl,
                              bool ConvertOutside, bool ConvertInternal);

// The named indexes the delivered Maintenance Transactions carries, created where
// missing (waiting out table locks). False when one was needed and no backup was made.
bool AddMissingTransactionIndexes(CheckRun& run, fu::dao::TableDef& Td, fu::dao::Database& Db);

// Thrown when the checks stop after a failure they have reported themselves.
struct ChecksAbandoned {};

// Runs a schema operation on a table another workstation may be using: table-lock
// refusals are waited out in one-second pauses, asking on every tenth failure in a row
// to have the others exit; any other error ends the program. A table held by another
// window of this program is reported once and the checks stop (ChecksAbandoned).
void RetryWhileTableInUse(const std::function<void()>& operation);

}  // namespace DatabaseChecks
