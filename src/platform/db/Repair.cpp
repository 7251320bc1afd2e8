// Repair: a damaged file is rebuilt from what SQLite can still read.
#include <sqlite3.h>
#include <unistd.h>

#include <filesystem>

#include "platform/db/Engine.h"
#include "platform/db/EngineFiles.h"
#include "platform/db/Errors.h"
#include "platform/db/Sqlite.h"
#include "platform/system/FileNames.h"
#include "platform/system/SharedFiles.h"

namespace fu::db {

namespace fs = std::filesystem;

namespace {
struct Conn {
    sqlite3* db = nullptr;
    ~Conn() { sqlite3_close_v2(db); }
};

std::string freeName(const std::string& wanted) {
    for (int i = 0; i < 1000; ++i) {
        const std::string candidate = i == 0 ? wanted : wanted + "." + std::to_string(i);
        if (!fs::exists(candidate)) return candidate;
    }
    raise(ErrorCode::DatabaseExists, {wanted});
}
}  // namespace

std::string repairDatabase(const std::string& pathIn) {
    // The file itself is rebuilt, never a link that reaches it.
    const std::string path = files::realFile(fu::sys::resolveFileName(fu::sys::nativePath(pathIn)));
    if (!fs::exists(path)) raise(ErrorCode::FileNotFound, {path});
    files::refuseUnreadable(path);
    FileHold hold(path);

    // A journal left by a dead writer makes a healthy file unreadable to a read-only
    // connection: rolled back first, or the file is reported in use, not damaged.
    files::recoverJournal(path);
    Conn src;
    src.db = openConnection(path, SQLITE_OPEN_READONLY);
    if (!src.db) raise(ErrorCode::RepairFailed, {path});
    sqlite3_busy_timeout(src.db, 5000);
    {
        sqlite3_stmt* probe = nullptr;
        int rc = sqlite3_prepare_v2(src.db, "SELECT count(*) FROM sqlite_master", -1, &probe, nullptr);
        if (rc == SQLITE_OK) rc = sqlite3_step(probe);
        sqlite3_finalize(probe);
        if (files::meansInUse(rc)) raise(ErrorCode::CompactInUse, {path});
    }
    // What the file says of itself: without its schema and our own marker it is not a
    // database of ours, and it is left exactly as it is.
    struct Entry {
        std::string type, name, table, sql;
    };
    std::vector<Entry> schema;
    try {
        Stmt st(src.db, "SELECT type, name, tbl_name, sql FROM sqlite_master WHERE sql IS NOT NULL ORDER BY rowid");
        while (st.step())
            schema.push_back(Entry{st.columnText(0), st.columnText(1), st.columnText(2), st.columnText(3)});
    } catch (const EngineError&) {
        raise(ErrorCode::RepairFailed, {path});
    }
    bool ours = false;
    for (const auto& e : schema) ours = ours || (e.type == "table" && e.name == "__fu_meta");
    if (!ours) raise(ErrorCode::RepairFailed, {path});

    files::WorkFile made = files::uniqueWorkFile(path);
    const std::string& work = made.path();
    std::string kept;
    try {
        {
            Conn dst;
            dst.db = openConnection(work, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOFOLLOW);
            if (!dst.db) raise(ErrorCode::Internal, {"repair"});
            execSql(dst.db, "PRAGMA journal_mode=DELETE; PRAGMA synchronous=FULL; BEGIN");
            for (const auto& e : schema) {
                if (e.type != "table" || e.name.rfind("sqlite_", 0) == 0) continue;
                execSql(dst.db, e.sql);
            }
            // Rows: whatever still reads, table by table, row by row.
            for (const auto& e : schema) {
                if (e.type != "table" || e.name == "sqlite_stat1" || e.name == "sqlite_sequence") continue;
                try {
                    Stmt in(src.db, "SELECT * FROM " + quoteIdent(e.name));
                    const int n = in.columnCount();
                    std::string insert = "INSERT OR IGNORE INTO " + quoteIdent(e.name) + " VALUES (";
                    for (int i = 0; i < n; ++i) insert += i ? ",?" : "?";
                    insert += ")";
                    if (e.name == "sqlite_sequence") insert = "INSERT INTO sqlite_sequence (name, seq) VALUES (?, ?)";
                    Stmt out(dst.db, insert);
                    for (;;) {
                        bool more = false;
                        try {
                            more = in.step();
                        } catch (const EngineError&) {
                            break;  // the rest of this table cannot be read
                        }
                        if (!more) break;
                        out.reset();
                        for (int i = 0; i < n; ++i) out.bind(i + 1, in.column(i));
                        try {
                            out.step();
                        } catch (const EngineError&) {
                        }
                    }
                } catch (const EngineError&) {
                }
            }
            // AutoNumber counters: never below what the file had counted.
            try {
                Stmt in(src.db, "SELECT name, seq FROM sqlite_sequence");
                while (in.step()) {
                    Stmt add(dst.db,
                             "INSERT INTO sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                             "(SELECT 1 FROM sqlite_sequence WHERE name = ?1)");
                    add.bindAll({in.column(0), in.column(1)});
                    add.step();
                    Stmt up(dst.db, "UPDATE sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1");
                    up.bindAll({in.column(0), in.column(1)});
                    up.step();
                }
            } catch (const EngineError&) {
            }
            for (const auto& e : schema) {
                if (e.type == "table") continue;
                try {
                    execSql(dst.db, e.sql);
                } catch (const EngineError&) {
                    // An index whose rows no longer agree (duplicates) is left out.
                }
            }
            execSql(dst.db, "COMMIT");
        }
        // The rebuilt file is the same database to its users: same permissions, owner, group.
        fu::sys::copyModeAndOwner(path, work);
        // The damaged original stays beside the repaired file.
        kept = freeName(path + ".damaged");
        if (::link(path.c_str(), kept.c_str()) != 0) raise(ErrorCode::Internal, {"repair: keep"});
        if (files::putInPlace(work, path) != 0) raise(ErrorCode::Internal, {"repair: replace"});
    } catch (...) {
        made.remove();
        throw;
    }
    return kept;
}

}  // namespace fu::db
