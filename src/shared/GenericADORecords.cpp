/*
 * Record operations over ADO recordsets and connections, with the program's handling of locks and
 * refusals. Each operation catches the runtime error of its call and picks a reaction by number:
 * wait through LockWait, ask the user, retry once, or report. It then returns whether the
 * operation happened, and AdoDelete and AdoUpdate refresh the Jet cache when asked.
 * AdoInsertWithId probes for the ID, inserts it through ExecuteSql and reopens Rs on that row.
 */
#include <algorithm>

#include "platform/db/ado/Ado.h"
#include "platform/forms/DataControl.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/TextTrim.h"
#include "shared/GenericADO.h"
#include "shared/LockWait.h"
#include "shared/TollbrakenGlobals.h"

namespace GenericADO {
namespace {

using namespace fu::forms;

constexpr std::int32_t code(std::uint32_t hex) { return static_cast<std::int32_t>(hex); }
const std::int32_t kRowLockedOnWrite = code(0x80040E20u);
const std::int32_t kFail = code(0x80004005u);
const std::int32_t kCantConvert = code(0x80040E21u);
const std::int32_t kTimeout = code(0x80040E31u);

}  // namespace

int CheckRecordLock(fu::ado::Field Fld, bool ShowMessage, fu::ado::Connection& Conn) {
    try {
        // Writing the unchanged value back makes the provider start the row's edit, so a lock held
        // elsewhere shows up here as kRowLockedOnWrite without any data changing.
        Fld.setValue(Fld.Value());
        return 0;
    } catch (const fu::sys::RuntimeError& e) {
        if (e.number() == kRowLockedOnWrite) {
            if (ShowMessage) {
                MsgBox(
                    "This record is apparently being updated elsewhere. You will not be able to change any "
                    "information at this time.",
                    MbInformation);
            }
            if (TollbrakenGlobals::IsAccessDB) ShowUserRoster(Conn);
            return 1;
        }
        // Any other error gives two boxes: the error's number and text, then the provider's native
        // code, which GetAdoNativeError also clears.
        MsgBox("Error " + std::to_string(e.number()) + "\n\n" + e.description(), MbOKOnly);
        MsgBox(std::to_string(GetAdoNativeError(Conn)), MbInformation);
        return 2;
    }
}

void ShowUserRoster(fu::ado::Connection& Conn) {
    if (!TollbrakenGlobals::IsAccessDB) return;
    auto roster = fu::ado::OpenSchema(Conn, fu::ado::adSchemaProviderSpecific, {}, fu::ado::JET_SCHEMA_USERROSTER);
    std::vector<std::string> names;
    for (; !roster->Eof(); roster->MoveNext()) {
        const auto connected = roster->Fields("CONNECTED").Value();
        if (connected.isNull() || !connected.toBool()) continue;
        std::string name = fu::sys::trim(roster->Fields("COMPUTER_NAME").Value().toText(), " ");
        // Trimming removes spaces only, so the NUL is still the last character after trimming and
        // pop_back takes it off.
        if (!name.empty()) name.pop_back();  // the provider ends each name with a NUL
        // A computer connected more than once is listed once, in the roster's order.
        if (std::find(names.begin(), names.end(), name) == names.end()) names.push_back(name);
    }
    roster->Close();
    std::string text = "Current Computers In Use:\n";
    for (const auto& n : names) text += n + "\n";
    MsgBox(text, MbInformation);
}

void RefreshJetCache(const std::shared_ptr<fu::ado::Connection>& Conn, bool IsJet) {
    if (!IsJet) return;
    fu::ado::JetEngine().RefreshCache(Conn);
}

long ExecuteSql(fu::ado::Connection& Conn, const std::string& Sql) {
    for (int retry = 0;; ++retry) {
        try {
            Conn.Execute(Sql);
            return 0;
        } catch (const fu::sys::RuntimeError& e) {
            // Only the first attempt's time-out is retried: a second time-out or any other error
            // returns its number, so two time-outs in a row give kTimeout.
            if (e.number() == kTimeout && retry == 0) continue;
            return e.number();
        }
    }
}

bool AdoDelete(fu::ado::Recordset& Rs, bool Refresh, bool IsJet) {
    // The provider's numbers of a lock are also those of other refusals; only a failure
    // that names a holder is waited on, so no wait goes on for a refusal that stays.
    const LockWait::Policy policy{{3186, 3188, 3260, kFail, kCantConvert}, LockWait::CheckOtherWorkstations()};
    const auto report = [](const fu::sys::RuntimeError& e) {
        MsgBox("Unknown error #" + std::to_string(e.number()) + " during record delete." + e.description() +
                   "\n\n** Delete Failed **\nContact your System Administrator if this continues.",
               MbCritical);
    };
    // WaitOutLocks returns a value only for a failure it has reported, so an empty result means
    // the delete went through.
    const bool result =
        !LockWait::WaitOutLocks([&Rs] { Rs.Delete(fu::ado::adAffectCurrent); }, policy, report).has_value();
    // The cache is refreshed whether or not the delete went through.
    if (Refresh) RefreshJetCache(Rs.ActiveConnection(), IsJet);
    return result;
}

bool AdoUpdate(fu::ado::Recordset& Rs, bool Refresh, bool IsJet) {
    bool result = true;
    for (;;) {
        result = true;
        try {
            Rs.Update();
            break;
        } catch (const fu::sys::RuntimeError& e) {
            result = false;
            if (LockWait::IsLockLost(e)) {
                // Final: a retry would never get the lock back.
                LockWait::ReportLockLost(e);
                break;
            }
            // Only kFail and kCantConvert are put to the user, and OK leads to another Update; any
            // other number is reported once and ends the loop with false.
            if (e.number() != kFail && e.number() != kCantConvert) {
                MsgBox("Unknown error #" + std::to_string(e.number()) + " during record update." + e.description() +
                           "\n\n** Update Failed **\nContact your System Administrator if this continues.",
                       MbCritical);
                break;
            }
            int answer = IdOK;
            {
                HourglassScope hourglass;
                answer = MsgBox(e.description() +
                                    "\n\nContact your System Administrator about performing this function."
                                    "Then click OK to continue or click Cancel to quit.",
                                MbOKCancel | MbInformation);
            }
            // Cancel leaves at once, so unlike the other failures it skips the Jet cache refresh
            // below.
            if (answer != IdOK) return false;
        }
    }
    if (Refresh) RefreshJetCache(Rs.ActiveConnection(), IsJet);
    return result;
}

bool AdoCancelUpdate(fu::ado::Recordset& Rs) {
    try {
        Rs.CancelUpdate();
        return true;
    } catch (const fu::sys::RuntimeError& e) {
        MsgBox("Unknown error #" + std::to_string(e.number()) + " during CancelUpdate.\n" + e.description() +
                   "\nContact your System Administrator if this continues.",
               MbInformation);
        return false;
    }
}

bool AdoAutoAddRS(fu::ado::Recordset& Rs) {
    try {
        Rs.AddNew();
        return true;
    } catch (const fu::sys::RuntimeError& e) {
        MsgBox("Error #" + std::to_string(e.number()) + "\n\n" + e.description() + "\n\nAdd failed in AdoAutoAddRS.",
               MbCritical);
        return false;
    }
}

bool AdoInsertWithId(const std::string& DataSourceType, fu::ado::Connection& Conn,
                     std::shared_ptr<fu::ado::Recordset>& Rs, const std::string& TableName, long ID) {
    // An ID below 1 needs no probe: AddNew gives the provider's own new row, and an error from it
    // reaches the caller.
    if (ID < 1) {
        Rs->AddNew();
        return true;
    }
    const bool server = DataSourceType == "SQL Server";
    const std::string byId = "SELECT * FROM " + TableName + " WHERE ID = " + std::to_string(ID);
    // An ID that is taken already is never handed back as a new row: the caller would
    // write over someone else's record.
    {
        fu::ado::Recordset probe;
        probe.Open(byId, Conn.shared_from_this(), fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
        const bool taken = !probe.Eof();
        probe.Close();
        if (taken) return false;
    }
    std::string sql;
    // For SQL Server the insert is wrapped in SET IDENTITY_INSERT ON and OFF, which lets the
    // statement write an explicit value into the table's identity column; other sources take the
    // ID directly.
    if (server) sql += "SET IDENTITY_INSERT " + TableName + " ON; ";
    sql += "INSERT INTO " + TableName + " (ID) VALUES (" + std::to_string(ID) + "); ";
    if (server) sql += "SET IDENTITY_INSERT " + TableName + " OFF";
    if (ExecuteSql(Conn, sql) != 0) return false;
    // Rs is closed first only when it is open, because ADO refuses Open on an open recordset.
    if (Rs->State() == fu::ado::adStateOpen) Rs->Close();
    Rs->Open(byId, Conn.shared_from_this(), fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
    // Another workstation may have taken the same ID meanwhile: then the row is not
    // known to be ours.
    return !Rs->Eof() && Rs->RecordCount() == 1;
}

bool IsIgnoredAdodcError(long ErrorNumber) { return ErrorNumber == 3661 || ErrorNumber == 16389; }

void WatchAdodcErrors(fu::forms::DataControl& Control, std::function<void()> afterError) {
    // The control is the context object, so the handler goes away with the control; afterError is
    // moved into the handler and runs after every error, whatever its number.
    QObject::connect(&Control, &fu::forms::DataControl::Error, &Control,
                     [afterError = std::move(afterError)](long number, const std::string&, bool& cancelDisplay) {
                         // Set on each error: true only for 3661 and 16389, so any other number
                         // keeps the control's own message.
                         cancelDisplay = IsIgnoredAdodcError(number);
                         if (afterError) afterError();
                     });
}

void AdoGridRefreshKeepRow(fu::forms::DataGrid& Grid, fu::ado::Recordset& Rs, bool& Reposition, long& Row,
                           bool GiveFocus) {
    GenericTools::GridRefreshKeepRow(
        Grid,
        [&] {
            Rs.Requery();
            Grid.Refresh();
        },
        // Placing the row needs the rows up to a page past it, not all of them.
        [&] { return Rs.RecordCountUpTo(Row + Grid.VisibleRows() + 1); }, false, Reposition, Row, GiveFocus);
}

}  // namespace GenericADO
