#pragma once

#include <sqlite3.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "platform/db/LockFile.h"
#include "platform/db/OpenOptions.h"
#include "platform/db/Overlay.h"
#include "platform/db/Variant.h"

namespace fu::db {

// A session's hold on its file: one SQLite connection, one open of the lock file beside
// it, the statements prepared on the connection, the overlay of pending writes in its
// temporary schema, the command time-out, and the reads of the file it holds open.
// The other parts of a session work through it.
class FileConnection {
public:
    // Opens the file; errors as Session::open.
    FileConnection(const std::string& path, const OpenOptions& options);
    ~FileConnection();
    FileConnection(const FileConnection&) = delete;
    FileConnection& operator=(const FileConnection&) = delete;

    // Lets the statements, the overlay, the connection and the locks go. Idempotent.
    void close();
    bool isOpen() const { return db_ != nullptr; }
    void checkOpen() const;
    void checkWritable() const;

    const std::string& path() const { return path_; }
    const std::string& user() const { return user_; }
    const std::string& computerName() const { return computer_; }
    bool readOnly() const { return readOnly_; }
    bool exclusive() const { return exclusive_; }

    sqlite3* db() const { return db_; }
    LockFile& locks() { return *locks_; }
    Overlay& overlay() { return *overlay_; }

    // --- statements
    // A prepared statement kept for the session's life (reset after each use). A
    // change of the temporary schema (the overlay's views) makes SQLite prepare it
    // again on its next use.
    sqlite3_stmt* prepared(const std::string& sql);
    // A statement text kept with the statement prepared from it, so that a call that
    // runs it again looks up neither (valid while no statement was let go since).
    struct KeptSql {
        std::string text;
        sqlite3_stmt* st = nullptr;
        std::uint64_t generation = 0;
    };
    sqlite3_stmt* prepared(KeptSql& kept);
    // Runs a statement to its end; the rows it changed.
    long run(const std::string& sql, const std::vector<Variant>& params);
    long run(sqlite3_stmt* st, const std::vector<Variant>& params);

    // --- SQLite's own write transaction
    void beginImmediate();
    void commitSqlite();
    void rollbackSqlite();

    // --- command time-out
    void setCommandTimeout(int seconds) { timeoutSeconds_ = seconds; }
    int commandTimeout() const { return timeoutSeconds_; }
    // Bounds the statements run while it lives (outermost only) by seconds (0: none).
    class Deadline {
    public:
        Deadline(FileConnection& c, int seconds);
        ~Deadline();
        Deadline(const Deadline&) = delete;
        Deadline& operator=(const Deadline&) = delete;

    private:
        FileConnection& c_;
        bool mine_ = false;
    };
    // The statement has its first row: handing over the rows after it is fetching,
    // which no time-out bounds.
    void endDeadline() { deadlineArmed_ = false; }

    // --- reads of the file held open
    // Runs fn inside one read of the file (a savepoint), so what it reads is one state of
    // the file and the file's lock is taken once. When fn fails, what it wrote in the
    // overlay is taken out again.
    void oneRead(const std::function<void()>& fn);
    // A read the session holds open (oneRead's savepoints, a step's write transaction):
    // within it the schema and the engine's own tables cannot change under the session,
    // so what was looked at once in it stands for all of it.
    void holdRead();
    void endHeldRead();
    bool readHeld() const { return readHeld_ > 0; }
    // Which held read this is: a number of its own for each outermost one.
    std::uint64_t heldRead() const { return heldRead_; }

private:
    static int progress(void* self);

    sqlite3* db_ = nullptr;
    std::unordered_map<std::string, sqlite3_stmt*> prepared_;
    // One more each time prepared() lets statements go.
    std::uint64_t preparedGeneration_ = 1;
    std::unique_ptr<LockFile> locks_;
    std::unique_ptr<Overlay> overlay_;
    std::string path_, user_, computer_;
    bool readOnly_ = false;
    bool exclusive_ = false;
    int timeoutSeconds_ = 0;
    std::chrono::steady_clock::time_point deadline_{};
    bool deadlineArmed_ = false;
    int readHeld_ = 0;
    std::uint64_t heldRead_ = 0;
};

}  // namespace fu::db
