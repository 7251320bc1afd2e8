#pragma once

// The rows of one run of a report, in print order: the job's saved data.
//
// Rows are read from the database a page of the engine's cursor at a time, only as far
// as the layout has asked, so the first page of a report of a million rows is laid out
// after reading its first rows. Each row read (selected, not excluded) is kept, past
// the first block of them in a file of the run's own (an unnamed temporary file), so
// that a page laid out again reads exactly what it read the first time, whatever other
// workstations change meanwhile, and memory holds no more than a block of rows whatever
// the report's size. Once every row has been read the database is closed.
//
// Extra rows (EXTRA in the definition), read only for a DISTANCE total, follow the last
// row of their group, in reading order: the readings the distance rule asks for before
// the range, those of the range, and those it asks for after the range.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/db/Variant.h"

namespace fu::db {
class Cursor;
class Session;
}  // namespace fu::db

namespace fu::print {

struct ReportRun;

class ReportRows {
public:
    // Where a record starts in the kept rows.
    using Position = std::uint64_t;

    // Where an extra row's reading lies.
    enum class Reach { Before, Range, After };
    struct Record {
        bool extra = false;          // counted by DISTANCE totals only, never printed
        Reach reach = Reach::Range;  // of an extra row
        fu::db::Row values;          // one value per slot of the run
    };

    explicit ReportRows(const ReportRun& run);
    ~ReportRows();
    ReportRows(const ReportRows&) = delete;
    ReportRows& operator=(const ReportRows&) = delete;

    // The record at `pos`, which moves on past it; false at the end of the rows. Reads
    // from the database as far as needed; JobError when it cannot.
    bool read(Position& pos, Record& out);
    // Whether every row has been read from the database.
    bool complete() const { return complete_; }
    // The number of rows (not extra) read so far.
    std::uint64_t rowsRead() const { return rowsRead_; }

private:
    struct Kept;
    struct Source;
    void readMore();
    void keepReadings(const fu::db::Row& row);
    void keep(char tag, const fu::db::Row& values);
    void finish();

    const ReportRun& run_;
    std::unique_ptr<Kept> kept_;
    std::unique_ptr<Source> source_;
    bool complete_ = false;
    std::uint64_t rowsRead_ = 0;
    std::optional<fu::db::Row> groupRow_;  // the last row that opened a group
};

}  // namespace fu::print
