#pragma once

#include <memory>
#include <optional>
#include <string>

#include "platform/system/DateTime.h"

namespace fu::forms {
class Form;
class TextBox;
class MaskedBox;
}  // namespace fu::forms

namespace fu::sys {
class RuntimeError;
}

namespace fu::ado {
class Connection;
class Recordset;
}  // namespace fu::ado

namespace fu::dao {
class Database;
class Recordset;
class Workspace;
}  // namespace fu::dao

// Small services used all over the program: dates typed by the user, quoting of text
// for SQL, names in brackets, files, drives, text fields, closing database objects and
// the read-only state of a detail window.
namespace GenericTools {

// The date a user typed, by the program's one reader (fu::sys::readTypedDate):
// M/d/yyyy, M/d/yy or yyyy-m-d, a time of day after it dropped. A time alone, blanks
// alone and anything else are not dates; months and days must exist.
std::optional<fu::sys::DateTime> ParseTypedDate(const std::string& text);

// The check of every date field: an empty text passes unless required (refused with
// kDateRequiredMessage, critical); a text that is no date, or a date before the year
// 1800, is refused with a message. True: acceptable.
bool ValidateDate(const std::string& DateText, bool Required);
inline constexpr const char* kDateRequiredMessage = "A date is required for this field.";

// The text with every apostrophe doubled, for use between the apostrophes of an SQL
// text literal (the caller adds them).
std::string SqlQuote(std::string Text);

// The name without one leading "[" and one trailing "]", each only where present.
std::string StripBrackets(const std::string& Name);

// Deletes a file; says why when it cannot (held elsewhere, or another error) and
// returns false then.
bool DeleteFile(const std::string& Path);

// When the file exists, makes it writable (a database copied from a read-only medium)
// and returns true.
bool FileExistsClearAttributes(const std::string& Path);

// The roots of the computer's drives, each followed by a NUL, the list ending in a
// further NUL.
std::string GetDriveList();

// Selects the field's whole text, so typing replaces it (called when a field gets the
// focus).
void SelectAllText(fu::forms::TextBox& Ctl);
void SelectAllText(fu::forms::MaskedBox& Ctl);

// Raises the first letter of the text and every letter after a blank while the user
// types (nothing is lowered); the cursor stays where it was.
void CapitalizeWords(fu::forms::TextBox& Ctl);
// The text with its character at position (counted from 1) upper-cased.
void CapitalizeAt(long position, std::string& text, long length);
// The capitalizing rule on a text, as CapitalizeWords applies it.
std::string CapitalizedWords(const std::string& text);

// Closes a database object (recordset, connection, database, workspace) and releases
// the reference, which is empty afterwards. An empty reference is left alone.
template <class Ptr>
void CloseObject(Ptr& Obj) {
    if (!Obj) return;
    auto held = std::move(Obj);
    Obj = nullptr;
    held->Close();
}

// Recordset, database and workspace, in that order.
template <class RsPtr, class DbPtr, class WsPtr>
void CloseObjects(RsPtr& Rs, DbPtr& Db, WsPtr& Ws) {
    CloseObject(Rs);
    CloseObject(Db);
    CloseObject(Ws);
}

// Closes a recordset and then its connection, both references empty afterwards (an
// edit left open on the recordset is given up with it). A failure on the way is of no
// interest any more, since the work is done or given up, and is not reported.
void CloseQuietly(std::shared_ptr<fu::ado::Recordset>& Rs, std::shared_ptr<fu::ado::Connection>& Conn);

// The database objects one procedure opens, held so that they close however the
// procedure ends, each in the order the interfaces want (the recordset before what it
// was opened on). Close() closes them sooner, where the procedure goes on without them
// (a box, another file operation); the holder is empty then and may be filled again.
// Nothing a close raises is reported: the work is done or given up by then. A
// transaction scope on the objects is made after the holder, so that it ends first.

// A recordset and its connection, closed as CloseQuietly closes them.
struct AdoObjects {
    std::shared_ptr<fu::ado::Connection> conn;
    std::shared_ptr<fu::ado::Recordset> rs;
    AdoObjects() = default;
    ~AdoObjects() { Close(); }
    AdoObjects(const AdoObjects&) = delete;
    AdoObjects& operator=(const AdoObjects&) = delete;
    void Close() { CloseQuietly(rs, conn); }
};

// A workspace, its database and a recordset, closed as CloseObjects closes them:
// recordset, database, workspace.
struct DaoObjects {
    std::shared_ptr<fu::dao::Workspace> ws;
    std::shared_ptr<fu::dao::Database> db;
    std::shared_ptr<fu::dao::Recordset> rs;
    DaoObjects() = default;
    ~DaoObjects() { Close(); }
    DaoObjects(const DaoObjects&) = delete;
    DaoObjects& operator=(const DaoObjects&) = delete;
    void Close();
};

// Disables the window's text boxes, check boxes, option buttons and data combos (a
// detail window whose row is held elsewhere); buttons, grids, plain combos, masked
// boxes and labels stay as they are.
void DisableEditControls(fu::forms::Form& Form);

// "Internal Error: Unable to re-read record #<id>." (a detail window whose row vanished).
void ShowRereadError(long RecordID);

// A database or file failure that nothing else handles: "Error #" with its number, a
// line break and its description (critical); the operation stops there. A lost row lock
// is reported in its own words, as the lock messages are (LockWait::ReportLockLost).
void ReportError(const fu::sys::RuntimeError& e);

}  // namespace GenericTools
