/*
 * Serves the row holder helper: one DAO workspace opened as Admin, with the database and recordset
 * it keeps between commands. Each line from the test is split into a command word and the rest;
 * open must come before edit, and the recordset that edit leaves in Edit is kept until release.
 */
#include "RowHolderMode.h"

#include <memory>
#include <sstream>
#include <string>

#include "HelperProcess.h"
#include "platform/db/dao/Dao.h"
#include "platform/system/RuntimeError.h"

namespace fu::test {
namespace {

int serveRowHolder(HelperIO& io) {
    auto ws = fu::dao::DBEngine().CreateWorkspace("holder", "Admin", "");
    std::shared_ptr<fu::dao::Database> db;
    std::shared_ptr<fu::dao::Recordset> rs;
    return serveLines(io, [&](const std::string& line) -> std::string {
        std::istringstream in(line);
        std::string cmd;
        in >> cmd;
        std::string rest;
        std::getline(in, rest);
        // One blank after the command is dropped, so "open /x/KD.MDB" gives the path "/x/KD.MDB";
        // further blanks stay part of the argument.
        if (!rest.empty() && rest[0] == ' ') rest.erase(0, 1);
        try {
            if (cmd == "open") {
                db = ws->OpenDatabase(rest, false, false);
                return "ok";
            }
            if (cmd == "edit") {
                // Table and condition are split at the first '|': "Trucks|ID = 3" selects from
                // [Trucks] WHERE ID = 3.
                const auto bar = rest.find('|');
                rs = db->OpenRecordset("SELECT * FROM [" + rest.substr(0, bar) + "] WHERE " + rest.substr(bar + 1),
                                       fu::dao::dbOpenDynaset);
                rs->Edit();
                return "ok";
            }
            if (cmd == "release") {
                // release with no row held still answers ok.
                if (rs) {
                    rs->CancelUpdate();
                    rs->Close();
                    rs.reset();
                }
                return "ok";
            }
        } catch (const fu::sys::RuntimeError& e) {
            // A runtime error becomes "error N" with its number, and the helper keeps serving
            // lines.
            return "error " + std::to_string(e.number());
        }
        // Any other command word answers "unknown" with the whole line.
        return "unknown " + line;
    });
}

// Registered during static initialisation; kRowHolderMode reads registered, so naming it pulls
// this object into the link.
const bool registered = registerHelperMode("row holder", serveRowHolder);

}  // namespace

const char* const kRowHolderMode = registered ? "row holder" : "";

}  // namespace fu::test
