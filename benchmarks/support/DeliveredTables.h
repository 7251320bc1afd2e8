#pragma once

#include <sqlite3.h>

#include <memory>
#include <string>
#include <vector>

#include "BenchSupport.h"
#include "platform/db/Session.h"

// The program's own tables written by the engine and by raw SQLite side by side, the
// same work on either side (EqualWork.h).
namespace fu::bench {

// n rows added to (or changed in) one of the program's own tables in one engine
// transaction, as its windows write them, against the same statements in one raw SQLite
// transaction on the same file: `Maintenance Transactions` (a unique index over three
// columns, required), `Odometer Entries` (an index over two columns), each with its
// index on the date.
struct DeliveredWrites {
    const char* table;
    const char* date;  // the column of the date's index
    // The columns an insert gives and an update sets, in the order raw binds them.
    std::vector<std::string> inserted, updated;
};

// The value row i of a round writes into a column of the delivered tables, the same for
// either side. The dates spread over ten years whatever i, so the rows 1 ... n the
// engine updates and n + 1 ... 2n raw SQLite updates (and the rows each side adds) lie
// among the same entries of every index; the round moves every value, so that no write
// changes nothing (SQLite and the engine both skip such a write, and its commit has
// nothing to sync). Round 0 fills the table.
fu::db::Variant deliveredValue(const std::string& column, long long i, long long round);

// The two tables' writes: `Maintenance Transactions` (true) or `Odometer Entries`.
const DeliveredWrites& deliveredWrites(bool transactions);

inline constexpr long long kDeliveredRows = 20000;

// One delivered table in a file of its own (with its date's index or without it),
// filled with max(2n, 20,000) rows (a few years of a fleet's), an engine session and a
// raw connection on it; each side's n writes of a round, timed. The updates change the
// engine's rows 1 ... n and raw SQLite's n + 1 ... 2n.
class DeliveredFile {
public:
    DeliveredFile(const DeliveredWrites& d, bool updates, long long n, bool dateIndex);
    ~DeliveredFile();
    DeliveredFile(const DeliveredFile&) = delete;
    DeliveredFile& operator=(const DeliveredFile&) = delete;

    // The round's rows for either side: the engine's values and raw SQLite's, bound as
    // the engine stores them (dates as their text). They are made before either side is
    // timed: what is timed is their writing.
    void makeRows(long long round);
    // Why the two sides' writes of the round are not the same work, "" when they are:
    // each row's statement (unequalWork), and for updates the rows each changes, which
    // must lie over the same years of the date's index.
    std::string unequal() const;
    // Seconds for each side's n writes in one transaction.
    double engineWrites();
    double rawWrites();

private:
    const DeliveredWrites& d_;
    bool updates_;
    long long n_;
    ScratchFolder folder_{"fu-engine-bench"};
    std::string path_, sql_;
    std::unique_ptr<fu::db::Session> session_;
    std::unique_ptr<Raw> raw_;
    sqlite3_stmt* st_ = nullptr;
    std::vector<fu::db::Values> engineRows_;
    std::vector<std::vector<fu::db::Variant>> rawRows_;
};

}  // namespace fu::bench
