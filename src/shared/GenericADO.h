#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "shared/GenericToolsGrid.h"
#include "shared/LockWait.h"

namespace fu::ado {
class Connection;
class Field;
class Recordset;
class Table;
}  // namespace fu::ado

namespace fu::forms {
class DataControl;
class DataGrid;
}  // namespace fu::forms

// The program's services over the ADO-style interface: opening connections, record
// operations with the program's answers to locks and refusals, the record-lock probe of
// a detail window, statements, the Jet cache refresh, schema probes through a catalogue,
// and the grid services of the data controls.
namespace GenericADO {

// Opens Conn on ConnectString with the Jet share mode and the program's time-outs. A
// missing file brings up the data-location window and the open is tried again with the
// (rebuilt) ConnectString; the failures callers deal with themselves are silent; any
// other is reported. False: Conn is not open (also when the user cancelled the
// data-location window).
bool OpenConnection(std::shared_ptr<fu::ado::Connection>& Conn, std::string& ConnectString, bool Exclusive);
// The provider's native code of the connection's last error (0 when there is none);
// the error collection is cleared.
long GetAdoNativeError(fu::ado::Connection& Conn);
// The file name the data-location window is asked for: the text after ";Data Source=",
// cut at the next ";", without its folders. Nothing when the string names no data source.
bool DataSourceFileName(const std::string& connectString, std::string& fileName);

// The record-lock probe of a detail window: writes the field's value back, which starts
// the row's edit and takes its lock. 0: locked for this workstation; 1: held elsewhere
// (the notice when ShowMessage, and the connected computers on Jet); 2: another error
// (reported).
int CheckRecordLock(fu::ado::Field Fld, bool ShowMessage, fu::ado::Connection& Conn);
// "Current Computers In Use:" and each computer connected to the database, once.
void ShowUserRoster(fu::ado::Connection& Conn);
// Later reads on the connection see the latest committed data (Jet only).
void RefreshJetCache(const std::shared_ptr<fu::ado::Connection>& Conn, bool IsJet);
// Runs a statement that returns no rows, once more after a time-out. 0 or the error number.
long ExecuteSql(fu::ado::Connection& Conn, const std::string& Sql);

// Deletes the current row, waiting out other workstations' locks in one-second pauses
// with a message after every eleventh conflict; a lock held by another window of this
// program is reported once and fails. False only after a reported failure.
bool AdoDelete(fu::ado::Recordset& Rs, bool Refresh, bool IsJet);
bool AdoCancelUpdate(fu::ado::Recordset& Rs);
bool AdoAutoAddRS(fu::ado::Recordset& Rs);
// Rs on a new row: a plain new row when ID < 1, else the row just inserted with that ID
// (reopened with a keyset cursor and pessimistic locking). False when no row with that ID
// could be inserted (an ID already taken is never handed back as a new row).
bool AdoInsertWithId(const std::string& DataSourceType, fu::ado::Connection& Conn,
                     std::shared_ptr<fu::ado::Recordset>& Rs, const std::string& TableName, long ID);
// Saves the pending row; a refused save is put to the user (OK tries again, Cancel gives
// up with False). True once saved.
bool AdoUpdate(fu::ado::Recordset& Rs, bool Refresh, bool IsJet);

inline constexpr const char* kOwnLockMessage = LockWait::kOwnLockMessage;

// Schema probes through an ADOX catalogue; names compare exactly. A view counts as a
// table (with the columns a query over it returns), as the reports read two of them.
bool AdoTableExists(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName);
bool AdoFieldExists(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName,
                    const std::string& FieldName);
// The columns of the table (or view) named exactly TableName, in the catalogue's order;
// none when there is no such table.
std::vector<std::string> AdoFieldNames(const std::shared_ptr<fu::ado::Connection>& Conn, const std::string& TableName);
void AdoxGetFieldType(std::string& ConnectString, const std::string& TableName, const std::string& FieldName,
                      int& FieldType, int& Failed);
void AdoxAddColumn(fu::ado::Table& Tbl, const std::string& ColumnName, long ColumnType);

// Data controls: the settings a window's data control gets in Load (it is refreshed
// later), and the two error numbers whose message the control keeps to itself.
template <class Adodc>
void ConfigureAdodc(Adodc& ctl, const std::string& ConnectString, const std::string& RecordSource, int CursorLocation,
                    long CacheSize) {
    ctl.setCacheSize(CacheSize);
    ctl.setCursorLocation(CursorLocation);
    ctl.setCursorType(1);  // keyset
    ctl.setCommandTimeout(15);
    ctl.setCommandType(1);  // text
    ctl.setConnectionTimeout(2);
    ctl.setConnectionString(ConnectString);
    ctl.setMode(16);  // share deny none
    ctl.setRecordSource(RecordSource);
}
bool IsIgnoredAdodcError(long ErrorNumber);
// Every data control of a window is watched so: it keeps its own message to itself for
// the errors the program ignores, and after any error afterError (when given) runs, for
// a window whose control goes back to an empty source until the next activation rather
// than show a broken query.
void WatchAdodcErrors(fu::forms::DataControl& Control, std::function<void()> afterError = {});

// Re-queries the recordset behind a grid and keeps the user's row (see
// GenericTools::GridRefreshKeepRow).
void AdoGridRefreshKeepRow(fu::forms::DataGrid& Grid, fu::ado::Recordset& Rs, bool& Reposition, long& Row,
                           bool GiveFocus = false);

}  // namespace GenericADO
