/*
 * Sets up one delivered table in a scratch file and times the same batch of writes through an
 * engine session and through a raw prepared SQLite statement. The constructor fills the table with
 * round-0 values from deliveredValue in one raw transaction, then opens both connections. A round
 * is makeRows, optionally unequal to check that both sides do equal work, then engineWrites and
 * rawWrites, each timing one transaction of n writes. Values reach raw SQLite through bindStored,
 * which stores them as the engine does, so both sides write comparable rows and index entries.
 */
#include "DeliveredTables.h"

#include <algorithm>
#include <chrono>

#include "EqualWork.h"

namespace fu::bench {

using fu::db::Session;
using fu::db::Values;
using fu::db::Variant;

namespace {

using Clock = std::chrono::steady_clock;
double seconds(Clock::duration d) { return std::chrono::duration<double>(d).count(); }

// A value bound as the engine stores it (dates as their text, amounts as numbers).
void bindStored(sqlite3_stmt* st, int i, const Variant& v) {
    // Long and Double bind as they are; Currency binds as its scaled integer divided by 10000, so
    // 1235000 binds 123.5; every other kind binds its text.
    switch (v.kind()) {
        case Variant::Kind::Long:
            sqlite3_bind_int64(st, i, v.toLong());
            break;
        case Variant::Kind::Double:
            sqlite3_bind_double(st, i, v.toDouble());
            break;
        case Variant::Kind::Currency:
            sqlite3_bind_double(st, i, static_cast<double>(v.currencyScaled()) / 10000.0);
            break;
        default: {
            const std::string t = v.toText();
            // SQLITE_TRANSIENT makes SQLite copy the text, since t is gone once this case ends.
            sqlite3_bind_text(st, i, t.c_str(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
            break;
        }
    }
}

std::string bracketedList(const std::vector<std::string>& names, const std::string& suffix = "") {
    std::string out;
    // Each name is quoted and then given the suffix: {"Date", "Notes"} with " = ?" gives "Date" =
    // ?, "Notes" = ?.
    for (const auto& n : names) out += (out.empty() ? "" : ", ") + ("\"" + n + "\"") + suffix;
    return out;
}

}  // namespace

Variant deliveredValue(const std::string& column, long long i, long long round) {
    const long long k = i + round;
    // k * 3 % 10 groups as (k * 3) % 10: for i 5 and round 0, k is 5, the year 2017 + 5 = 2022 and
    // the month 6, so a date column gets 2022-06-06.
    const int year = static_cast<int>(2017 + k * 3 % 10), month = static_cast<int>(k % 12 + 1);
    // For k 5 this gives "A105".
    if (column == "Asset ID") return Variant("A" + std::to_string(100 + k % 500));
    if (column == "Transaction Date" || column == "Date")
        return Variant(fu::sys::DateTime::fromParts(year, month, static_cast<int>(k % 28 + 1)));
    if (column == "Date Created" || column == "Last Updated")
        return Variant(fu::sys::DateTime::fromParts(2026, 6, 15, 9, 0, static_cast<int>(k % 60)));
    if (column == "Created By" || column == "Updated By") return Variant("BENCH");
    if (column == "Notes") return Variant("note " + std::to_string(100000 + k % 900000));
    if (column == "Work Order Number") return Variant(std::to_string(10000 + k % 90000));
    if (column == "Year") return Variant(static_cast<long>(year));
    if (column == "Period") return Variant(static_cast<long>(month));
    if (column == "Mileage") return Variant(static_cast<double>(10000 + k % 90000));
    if (column == "Time" || column == "Internal Fuel Units" || column == "Oil") return Variant(1.25 + k % 7);
    // Every other column of these tables is an amount.
    return Variant::currencyFromScaled(1234500 + k % 997 * 100);
}

const DeliveredWrites& deliveredWrites(bool transactions) {
    // Built once on the first call; the order of each list is the order in which the raw
    // statements bind their values.
    static const DeliveredWrites mt{
        "Maintenance Transactions",
        "Transaction Date",
        {"Asset ID", "Transaction Date", "Work Order Number", "Mileage", "Time", "Internal Fuel Units",
         "Internal Fuel Cost", "Oil", "Oil Cost", "Internal Time Cost", "Outside Cost", "Parts Cost", "Notes", "Period",
         "Year", "Created By", "Date Created"},
        {"Transaction Date", "Mileage", "Outside Cost", "Notes", "Updated By", "Last Updated"}};
    static const DeliveredWrites odometer{"Odometer Entries",
                                          "Date",
                                          {"Asset ID", "Date", "Mileage", "Notes", "Created By", "Date Created"},
                                          {"Date", "Mileage", "Notes", "Updated By", "Last Updated"}};
    return transactions ? mt : odometer;
}

DeliveredFile::DeliveredFile(const DeliveredWrites& d, bool updates, long long n, bool dateIndex)
    : d_(d), updates_(updates), n_(n) {
    path_ = folder_.path() + "/KD.MDB";
    fu::bench::createMainDatabase(path_, {d.table},
                                  dateIndex ? std::vector<std::string>{} : std::vector<std::string>{d.date});
    std::string marks;
    // One placeholder per inserted column: three columns give "?, ?, ?".
    for (std::size_t c = 0; c < d.inserted.size(); ++c) marks += c ? ", ?" : "?";
    const std::string insertSql =
        "INSERT INTO \"" + std::string(d.table) + "\" (" + bracketedList(d.inserted) + ") VALUES (" + marks + ")";
    // For updates the rowid is the last placeholder, bound after the updated columns in rawWrites.
    sql_ = updates
               ? "UPDATE \"" + std::string(d.table) + "\" SET " + bracketedList(d.updated, " = ?") + " WHERE rowid = ?"
               : insertSql;
    {
        // The fill runs on its own connection, which closes at the end of this block, before the
        // session and the timed connection open.
        Raw raw(path_);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(raw.db, insertSql.c_str(), -1, &st, nullptr);
        raw.exec("BEGIN");
        // At least 2n rows, so that raw updates on rows n + 1 ... 2n find their rows: an n of
        // 15000 fills 30000 rows, an n of 100 fills 20000.
        for (long long i = 1; i <= std::max<long long>(2 * n, kDeliveredRows); ++i) {
            for (std::size_t c = 0; c < d.inserted.size(); ++c)
                bindStored(st, static_cast<int>(c + 1), deliveredValue(d.inserted[c], i, 0));
            sqlite3_step(st);
            sqlite3_reset(st);
        }
        sqlite3_finalize(st);
        raw.exec("COMMIT");
    }
    session_ = Session::open(path_);
    raw_ = std::make_unique<Raw>(path_);
    // Prepared once here; each timed round only binds, steps and resets it.
    sqlite3_prepare_v2(raw_->db, sql_.c_str(), -1, &st_, nullptr);
}

DeliveredFile::~DeliveredFile() {
    // The statement is finalized before its connection closes; folder_ is declared before the
    // connections, so the folder and its file are removed only after both are closed.
    sqlite3_finalize(st_);
    raw_.reset();
    session_.reset();
}

void DeliveredFile::makeRows(long long round) {
    const auto& columns = updates_ ? d_.updated : d_.inserted;
    // assign drops the previous round's rows.
    engineRows_.assign(static_cast<std::size_t>(n_), {});
    rawRows_.assign(static_cast<std::size_t>(n_), {});
    for (long long i = 1; i <= n_; ++i)
        for (const auto& c : columns) {
            const Variant v = deliveredValue(c, i, round);
            engineRows_[static_cast<std::size_t>(i - 1)].emplace_back(c, v);
            // Raw SQLite gets a date as its text, the form the engine stores; other values stay as
            // they are for bindStored.
            rawRows_[static_cast<std::size_t>(i - 1)].push_back(v.kind() == Variant::Kind::Date ? Variant(v.toText())
                                                                                                : v);
        }
}

std::string DeliveredFile::unequal() const {
    // The first row whose statement does unequal work ends the check.
    for (std::size_t i = 0; i < engineRows_.size(); ++i)
        if (auto why = unequalWork(sql_, engineRows_[i], rawRows_[i]); !why.empty())
            return "row " + std::to_string(i + 1) + ": " + why;
    // Inserts stop here; updates also compare the rows that each side changes.
    if (!updates_) return "";
    auto years = [&](long long from, long long to) {
        // The first four characters of the stored date are its year.
        const std::string sql = "SELECT DISTINCT substr(\"" + std::string(d_.date) + "\", 1, 4) FROM \"" + d_.table +
                                "\" WHERE rowid >= ? AND rowid <= ? ORDER BY 1";
        sqlite3_stmt* distinct = nullptr;
        sqlite3_prepare_v2(raw_->db, sql.c_str(), -1, &distinct, nullptr);
        sqlite3_bind_int64(distinct, 1, from);
        sqlite3_bind_int64(distinct, 2, to);
        std::string out;
        while (sqlite3_step(distinct) == SQLITE_ROW)
            out += reinterpret_cast<const char*>(sqlite3_column_text(distinct, 0)) + std::string(" ");
        sqlite3_finalize(distinct);
        return out;
    };
    const std::string engine = years(1, n_), raw = years(n_ + 1, 2 * n_);
    // Each list ends in a space, hence no space before "and".
    if (engine != raw) return "the engine changes rows of " + engine + "and raw SQLite rows of " + raw;
    return "";
}

// Each row is a separate engine call inside one transaction, and the time includes the begin and
// the commit.
double DeliveredFile::engineWrites() {
    const auto t0 = Clock::now();
    session_->beginTrans();
    for (long long i = 1; i <= n_; ++i) {
        // Engine updates use rowid i, so rows 1 ... n.
        if (updates_)
            session_->updateRow(d_.table, i, engineRows_[static_cast<std::size_t>(i - 1)]);
        else
            session_->insertRow(d_.table, engineRows_[static_cast<std::size_t>(i - 1)]);
    }
    session_->commitTrans();
    return seconds(Clock::now() - t0);
}

double DeliveredFile::rawWrites() {
    const auto t0 = Clock::now();
    raw_->exec("BEGIN");
    for (long long i = 1; i <= n_; ++i) {
        const auto& values = rawRows_[static_cast<std::size_t>(i - 1)];
        for (std::size_t c = 0; c < values.size(); ++c) bindStored(st_, static_cast<int>(c + 1), values[c]);
        // Raw updates use rowid n + i, so rows n + 1 ... 2n, and the two sides never change the
        // same rows.
        if (updates_) sqlite3_bind_int64(st_, static_cast<int>(values.size() + 1), n_ + i);
        sqlite3_step(st_);
        sqlite3_reset(st_);
    }
    raw_->exec("COMMIT");
    return seconds(Clock::now() - t0);
}

}  // namespace fu::bench
