#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/db/Session.h"
#include "platform/system/DateTime.h"

namespace fu::release {

// The program version stamped into the delivered settings row, so that the start-up
// checks find a database that is up to date.
struct ProgramVersion {
    int major = 0;
    int minor = 0;
    int revision = 0;
};
ProgramVersion programVersion();

// The first login on a fresh machine: this user, with no password, at this
// workstation (the name a new user gives when the program asks for one).
inline constexpr const char* kDemoUserName = "Admin";
inline constexpr const char* kDemoWorkstationName = "WORKSTATION1";

// One row to insert: its table and its values as the engine takes them. A row carries
// its AutoNumber key where it has one, so the rows that refer to it are written with
// the same value.
struct TableRow {
    std::string table;
    fu::db::Values values;

    bool operator==(const TableRow&) const = default;
};

struct DemoDatabase {
    std::string fileName;
    std::vector<TableRow> rows;  // tables in the schema's order, rows in key order

    bool operator==(const DemoDatabase&) const = default;
};

// A transaction of the main database that the month-end posting run has posted, and
// when. The transactions are written unposted; posting them afterwards with the
// program's own posting step fills the cost roll-ups and stamps them.
struct DemoPosting {
    std::int64_t transactionId = 0;
    fu::sys::DateTime when;

    bool operator==(const DemoPosting&) const = default;
};

// The demonstration data of the four product databases: a small fleet with a fiscal
// year of twelve monthly periods ending with the reference date's month, a year of
// odometer readings, schedule lines, price logs and transactions with task lines, the
// older ones to be posted into the cost roll-ups, the last two months' not yet.
struct DemoData {
    std::vector<DemoDatabase> databases;
    std::vector<DemoPosting> postings;  // in transaction ID order

    // Rows of one table of one database file, in order; empty when there are none.
    std::vector<TableRow> rowsOf(const std::string& fileName, const std::string& table) const;

    bool operator==(const DemoData&) const = default;
};

// Every date of the data is derived from the reference date (the build passes today's
// date); the same reference date always gives the same data.
DemoData buildDemoData(const fu::sys::DateTime& referenceDate);

}  // namespace fu::release
