#pragma once

#include <functional>
#include <memory>
#include <string>

#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"
#include "shared/LockWait.h"

namespace fu::dao {
class Database;
class Recordset;
class TableDef;
class Workspace;
}  // namespace fu::dao

namespace fu::forms {
class DataGrid;
class Form;
class Label;
}  // namespace fu::forms

// The program's services over the DAO-style interface: opening a database file in a
// workspace of its own, record operations that wait out other workstations' locks,
// compaction, repair and conversion of whole files, and schema probes.
namespace GenericDAO {

// Counts the opens of this run; each workspace is named after the program and the
// count, so the names of open workspaces never clash.
inline long long WorkspaceCounter = 0;

// Opens DbPath in a new workspace (Ws, Db out; the caller closes Db, then Ws). A damaged
// file is repaired once, under the wait window, and opened again; a missing file brings
// up the data-location window and DbPath takes the rebuilt path; a file in use is tried
// again every five seconds, asking "Continue waiting?" after eleven pauses (No ends the
// program); any other error is reported and every window unloaded. False: the open
// failed (or the user cancelled the data-location window) and Db must not be used.
bool OpenDatabaseRetry(std::string& DbPath, bool ReadOnly, const std::string& UserName, const std::string& Password,
                       std::shared_ptr<fu::dao::Workspace>& Ws, std::shared_ptr<fu::dao::Database>& Db,
                       bool Exclusive = false);
// The same as the logged-on user (DBUserID, DBPassword), into a holder that closes
// what it opened however the caller ends.
bool OpenDatabaseRetry(std::string& DbPath, bool ReadOnly, GenericTools::DaoObjects& Objects);

// The file name the data-location window is asked for: the text after the last
// separator (a path ending in a separator gives its last folder and that separator).
std::string DataFileNameOf(const std::string& path);
// Where a located file is looked for again: the data folder for the product's own files
// (names beginning with the product code, case-sensitive), else the system data folder.
std::string RebuiltDataFilePath(const std::string& fileName);

// Record operations. Prompt policy: DaoAddNew and DaoEditPrompt try once and ask
// Retry/Cancel. Wait policy: DaoEdit, DaoUpdate and DaoDelete wait out another
// workstation's row lock in one-second pauses, with a message after every eleventh
// conflict; a lock held by another window of this program is reported once and fails;
// any other failure is reported once. The Boolean results tell the caller whether the
// operation happened (a detail window keeps itself open when its save failed).
bool DaoAddNew(fu::dao::Recordset& Rs);
void DaoEditPrompt(fu::dao::Recordset& Rs, int& ErrNo);
void DaoEdit(fu::dao::Recordset& Rs, int& ErrNo);
bool DaoUpdate(fu::dao::Recordset& Rs);
bool DaoDelete(fu::dao::Recordset& Rs);

// The message of a lock wait on another window of this same program.
inline constexpr const char* kOwnLockMessage = LockWait::kOwnLockMessage;

// Compacts the file in place: the compacted copy is made under a unique work name in
// the database's own folder and takes the database's name in one rename, only when
// complete; refused while the file is open anywhere.
void CompactDb(const std::string& DbPath, const std::string& TempPrefix);
// Repairs a damaged file (a compaction into the version-3.0 format), in the same way.
void RepairDb(const std::string& DbPath);
// Rebuilds DataPath + DbName + ".mdb" in the current format: the old file is kept as
// "Old_" + DbName + ".mdb", and tables, fields, indexes, rows (with their IDs) and
// relations are copied into a work file that takes the database's name when complete.
// Progress goes to StatusLabel.
void CopyConvertDatabase(const std::string& DbName, const std::string& DataPath, fu::forms::Label& StatusLabel,
                         fu::forms::Form& OwnerForm);

// Schema probes and changes; names compare exactly (case-sensitive). Engine errors
// reach the caller.
bool TableExists(fu::dao::Database& Db, const std::string& TableName);
bool FieldExists(fu::dao::TableDef& Td, const std::string& FieldName);
void AddField(fu::dao::TableDef& Td, const std::string& FieldName, int FieldType);
void AddTextField(fu::dao::TableDef& Td, const std::string& FieldName, int Size);
void AddAutoNumberField(fu::dao::TableDef& Td, const std::string& FieldName);

// Re-queries a grid fed by a data control and keeps the user's row (see
// GenericTools::GridRefreshKeepRow); the control needs Refresh() and a Recordset()
// with RecordCountUpTo().
template <class DataControl>
void DaoGridRefreshKeepRow(fu::forms::DataGrid& Grid, DataControl& DataCtl, bool& Reposition, long& Row,
                           bool GiveFocus = false);

}  // namespace GenericDAO

#include "platform/forms/DataGrid.h"

template <class DataControl>
void GenericDAO::DaoGridRefreshKeepRow(fu::forms::DataGrid& Grid, DataControl& DataCtl, bool& Reposition, long& Row,
                                       bool GiveFocus) {
    GenericTools::GridRefreshKeepRow(
        Grid,
        [&] {
            DataCtl.Refresh();
            Grid.Refresh();
        },
        // Placing the row needs the rows up to a page past it, not all of them.
        [&] { return static_cast<long>(DataCtl.Recordset()->RecordCountUpTo(Row + Grid.VisibleRows() + 1)); }, true,
        Reposition, Row, GiveFocus);
}
