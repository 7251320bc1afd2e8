#include "KilledWriter.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "HelperProcess.h"

namespace fu::test {
namespace {

// "write PATH": begins a transaction that spills to the file and keeps it open -> "ready".
int spillingWriter(HelperIO& io) {
    return serveLines(io, [](const std::string& line) -> std::string {
        if (line.rfind("write ", 0) != 0) return "unknown command";
        static sqlite3* db = nullptr;  // never closed: the process dies holding it
        if (sqlite3_open_v2(line.substr(6).c_str(), &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
            return "cannot open";
        char* error = nullptr;
        const int rc = sqlite3_exec(db,
                                    "PRAGMA cache_size = 4; BEGIN;"
                                    "UPDATE __fu_meta SET value = 'half-written' WHERE key = 'format';"
                                    "CREATE TABLE junk (x);"
                                    "WITH RECURSIVE c(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM c WHERE i < 400)"
                                    " INSERT INTO junk SELECT randomblob(1000) FROM c;",
                                    nullptr, nullptr, &error);
        const std::string reply = rc == SQLITE_OK ? "ready" : std::string("failed: ") + (error ? error : "");
        sqlite3_free(error);
        return reply;
    });
}

const bool registered = registerHelperMode("spilling-writer", spillingWriter);

}  // namespace

void killWriterMidCommit(const std::string& path) {
    HelperProcess writer("spilling-writer");
    ASSERT_EQ(writer.call("write " + path), "ready");
    writer.kill();
}

}  // namespace fu::test
