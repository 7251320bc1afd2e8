/*
 * Builds the test database and runs a helper process that acts as a second user of it.
 * makeDivisionsDatabase creates Divisions and Vehicles with their indexes, a relation on Division
 * ID and some sample rows, then closes the file. rowCount reads a table's size through a workspace
 * of its own. The registered "dao holder" mode reads one command per line and keeps one database
 * and one recordset between commands, so a row lock outlives the command that took it. Engine
 * errors come back as text replies instead of escaping, and retryOpen runs OpenDatabaseRetry with
 * recording replacements for message boxes and the wait window.
 */
#include "DaoTestSupport.h"

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <sstream>

#include "platform/db/dao/TableDef.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericDAO.h"
#include "shared/SharedHooks.h"

namespace shared_test {

namespace {

// Adds the field to the table definition and returns it so callers can set more on it. Text and
// memo fields made here allow zero-length values, which tests rely on when they store ''.
std::shared_ptr<fu::dao::Field> field(fu::dao::TableDef& td, const std::string& name, int type, long size = 0,
                                      bool required = false) {
    auto f = td.CreateField(name, type, size);
    f->setRequired(required);
    if (type == fu::dao::dbText || type == fu::dao::dbMemo) f->setAllowZeroLength(true);
    td.Fields().Append(f);
    return f;
}

// Builds a one-column index: the index's field is created through the index itself, and only then
// is the index appended to the table.
void index(fu::dao::TableDef& td, const std::string& name, const std::string& column, bool primary, bool unique) {
    auto ix = td.CreateIndex(name);
    ix->setPrimary(primary);
    ix->setUnique(unique);
    ix->Fields().Append(ix->CreateField(column));
    td.Indexes().Append(ix);
}

}  // namespace

std::string makeDivisionsDatabase(const std::string& path, int rows) {
    using namespace fu::dao;
    auto db = DBEngine().CreateDatabase(path, dbLangGeneral);
    auto divisions = db->CreateTableDef("Divisions");
    // ID becomes an AutoNumber through its attributes, after field() has already appended it.
    field(*divisions, "ID", dbLong)->setAttributes(dbAutoIncrField);
    field(*divisions, "Division ID", dbText, 4, true);
    field(*divisions, "Description", dbText, 30);
    field(*divisions, "Created By", dbText, 20);
    field(*divisions, "Date Created", dbDate);
    field(*divisions, "Updated By", dbText, 20);
    field(*divisions, "Last Updated", dbDate);
    index(*divisions, "PrimaryKey", "ID", true, true);
    // Division ID is unique in Divisions but not in Vehicles, where several vehicles may share a
    // division. The relation below joins the two tables on that column.
    index(*divisions, "Division ID", "Division ID", false, true);
    db->TableDefs().Append(divisions);
    auto vehicles = db->CreateTableDef("Vehicles");
    field(*vehicles, "ID", dbLong)->setAttributes(dbAutoIncrField);
    field(*vehicles, "Asset ID", dbText, 10, true);
    field(*vehicles, "Division ID", dbText, 4);
    field(*vehicles, "Notes", dbMemo);
    index(*vehicles, "PrimaryKey", "ID", true, true);
    index(*vehicles, "Division ID", "Division ID", false, false);
    db->TableDefs().Append(vehicles);
    auto rel = db->CreateRelation("DivisionsVehicles", "Divisions", "Vehicles");
    auto rf = rel->CreateField("Division ID");
    rf->setForeignName("Division ID");
    rel->Fields().Append(rf);
    db->Relations().Append(rel);
    // Codes run D1 to Dn, with descriptions "Division 1" and so on. With the default rows = 3 this
    // gives D1, D2 and D3, with IDs from the AutoNumber.
    for (int i = 1; i <= rows; ++i) {
        db->Execute("INSERT INTO Divisions ([Division ID], Description) VALUES ('D" + std::to_string(i) +
                    "', 'Division " + std::to_string(i) + "')");
    }
    // The single vehicle refers to D1, which exists only when at least one division was inserted,
    // so it is skipped when rows is 0.
    if (rows > 0) db->Execute("INSERT INTO Vehicles ([Asset ID], [Division ID]) VALUES ('TRK-1', 'D1')");
    // The file is closed before returning, so tests open it afresh through their own sessions.
    db->Close();
    return path;
}

long rowCount(const std::string& path, const std::string& table) {
    auto ws = fu::dao::DBEngine().CreateWorkspace("count" + std::to_string(reinterpret_cast<std::uintptr_t>(&path)),
                                                  "Admin", "");
    auto db = ws->OpenDatabase(path, false, true);
    auto rs = db->OpenRecordset("SELECT COUNT(*) AS N FROM [" + table + "]", fu::dao::dbOpenSnapshot);
    const long n = static_cast<long>(rs->value("N").toLong());
    // The recordset, then the database, then the workspace are closed before returning, so the
    // count holds no session on the file afterwards.
    rs->Close();
    db->Close();
    ws->Close();
    return n;
}

namespace {

// Formats an engine error as "error N" from its number, the reply form the helper's callers
// compare against.
std::string failure(const fu::sys::RuntimeError& e) { return "error " + std::to_string(e.number()); }

// The program's open with its retries, repair and messages (OpenDatabaseRetry): whether it
// opened, whether the repair's wait window came up, and each box shown (line breaks as
// "~", so the reply is one line).
std::string retryOpen(const std::string& path) {
    // Answers every message box with OK and records its prompt, so the open's message path runs
    // without anyone present and can be reported.
    struct Boxes final : fu::forms::DialogResponder {
        std::vector<std::string> shown;
        int msgBox(const fu::forms::MsgBoxRequest& r) override {
            shown.push_back(r.prompt);
            return fu::forms::IdOK;
        }
        // Input boxes get an empty reply.
        std::string inputBox(const fu::forms::InputBoxRequest&) override { return ""; }
    };
    struct Wait final : SharedHooks::WaitWindow {
        bool shown = false;
        // Showing the window only sets a flag, and closing it does nothing.
        void show(const std::string&, const std::string&) override { shown = true; }
        void close() override {}
    };
    auto boxes = std::make_shared<Boxes>();
    auto wait = std::make_shared<Wait>();
    fu::forms::installDialogResponder(boxes);
    // An empty terminator is installed, so any call the open makes to it does nothing here.
    fu::forms::installTerminator([] {});
    SharedHooks::installWaitWindow(wait);
    std::string p = path;
    std::shared_ptr<fu::dao::Workspace> w;
    std::shared_ptr<fu::dao::Database> d;
    // The handles OpenDatabaseRetry fills are locals and go out of scope when retryOpen returns.
    const bool opened = GenericDAO::OpenDatabaseRetry(p, false, "Admin", "", w, d);
    std::string out = opened ? "opened" : "not opened";
    out += wait->shown ? ", repaired" : ", no repair";
    // The loop variable is a copy, so the replace leaves boxes->shown unchanged.
    for (std::string box : boxes->shown) {
        std::replace(box.begin(), box.end(), '\n', '~');
        out += " | " + box;
    }
    return out;
}

// serveLines calls the lambda once per line. The database and recordset it captures by reference
// persist across lines, so an "edit" keeps its row locked until a later "release" or "close".
int serveDaoHolder(fu::test::HelperIO& io) {
    auto ws = fu::dao::DBEngine().CreateWorkspace("holder", "Admin", "");
    std::shared_ptr<fu::dao::Database> db;
    std::shared_ptr<fu::dao::Recordset> rs;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        // The command ends at the first whitespace, and one leading space is dropped from the rest
        // so names keep their inner spaces. Example: "count Work Table" gives cmd "count" and rest
        // "Work Table".
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "open" || cmd == "openx") {
                // "openx" passes true for the exclusive flag, "open" passes false.
                db = ws->OpenDatabase(rest, cmd == "openx", false);
                return "ok";
            }
            if (cmd == "edit") {
                // The ID is taken after the last space, so table names may contain spaces: "Work
                // Table 2" gives table "Work Table" and ID 2.
                const auto space = rest.rfind(' ');
                rs = db->OpenRecordset(
                    "SELECT * FROM [" + rest.substr(0, space) + "] WHERE ID = " + rest.substr(space + 1),
                    fu::dao::dbOpenDynaset);
                // Edit takes the row's lock, and the recordset stays open so the lock is held
                // while the other process tries the same row.
                rs->Edit();
                return "ok";
            }
            if (cmd == "release") {
                if (rs) {
                    // CancelUpdate ends the pending edit without writing, giving the lock back
                    // before the recordset closes.
                    rs->CancelUpdate();
                    rs->Close();
                    rs.reset();
                }
                return "ok";
            }
            if (cmd == "close") {
                // Each handle is checked before it is closed, so "close" is accepted even when
                // nothing is open.
                if (rs) rs->Close();
                rs.reset();
                if (db) db->Close();
                db.reset();
                return "ok";
            }
            if (cmd == "count") {
                auto c = db->OpenRecordset("SELECT COUNT(*) AS N FROM [" + rest + "]", fu::dao::dbOpenSnapshot);
                return std::to_string(c->value("N").toLong());
            }
            if (cmd == "become") {  // become UID GID: another operating-system user, umask 022
                std::istringstream ids(rest);
                long uid = -1, gid = -1;
                ids >> uid >> gid;
                // Supplementary groups are dropped first, then the group is set before the user,
                // because an ordinary user may no longer change its group. The first step that
                // fails stops the chain and yields "error become".
                if (setgroups(0, nullptr) != 0 || setgid(static_cast<gid_t>(gid)) != 0 ||
                    setuid(static_cast<uid_t>(uid)) != 0)
                    return "error become";
                // Umask 022 makes files created afterwards writable only by their owner.
                umask(022);
                return "ok";
            }
            if (cmd == "retry") return retryOpen(rest);
            if (cmd == "exists") {
                const auto space = rest.rfind(' ');
                auto c = db->OpenRecordset(
                    "SELECT * FROM [" + rest.substr(0, space) + "] WHERE ID = " + rest.substr(space + 1),
                    fu::dao::dbOpenSnapshot);
                // Replies "yes" when the snapshot holds any row with that ID.
                return c->Eof() ? "no" : "yes";
            }
        } catch (const fu::sys::RuntimeError& e) {
            return failure(e);
        }
        // Unrecognized commands are echoed back whole after "unknown".
        return "unknown " + line;
    });
}

}  // namespace

// The initializer runs during static initialization, so the mode is registered before any test
// body starts a helper.
const bool daoHolderRegistered = fu::test::registerHelperMode("dao holder", serveDaoHolder);

}  // namespace shared_test
