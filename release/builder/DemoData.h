#pragma once

#include <string>
#include <vector>

#include "builder/DemoRow.h"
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

struct DemoDatabase {
    std::string fileName;
    std::vector<Row> rows;  // tables in the schema's order, rows in key order

    bool operator==(const DemoDatabase&) const = default;
};

// The demonstration data of the four product databases: a small fleet with a fiscal
// year of twelve monthly periods ending with the reference date's month, a year of
// odometer readings, schedule lines, price logs and transactions with task lines, the
// older ones posted into the cost roll-ups, the last two months' not yet posted.
struct DemoData {
    std::vector<DemoDatabase> databases;

    // Rows of one table of one database file, in order; empty when there are none.
    std::vector<Row> rowsOf(const std::string& fileName, const std::string& table) const;

    bool operator==(const DemoData&) const = default;
};

// Every date of the data is derived from the reference date (the build passes today's
// date); the same reference date always gives the same data.
DemoData buildDemoData(const fu::sys::DateTime& referenceDate);

}  // namespace fu::release
