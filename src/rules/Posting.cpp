#include "rules/Posting.h"

#include <deque>
#include <functional>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/RowValues.h"

namespace fu::rules {

namespace {

using fu::db::Session;
using fu::db::Values;
using fu::db::Variant;

// Edit locks for the length of a step, taken together (one round of the lock file for
// all of them). A row the session holds already (the caller's own edit of the
// transaction) stays held when the step is done; a row the step changed stays locked
// until its transaction ends, as every write inside one does.
class RowHolds {
public:
    using Rows = std::vector<std::pair<std::string, std::int64_t>>;
    RowHolds(Session& session, const Rows& rows) : session_(session) {
        for (const auto& row : rows) {
            if (!session_.holdsRowLock(row.first, row.second)) taken_.push_back(row);
        }
        if (!taken_.empty()) session_.lockRows(taken_);
    }
    ~RowHolds() {
        for (const auto& [table, key] : taken_) {
            try {
                session_.unlockRow(table, key);
            } catch (...) {
                // The session was closed under us: it released every lock itself.
            }
        }
    }
    RowHolds(const RowHolds&) = delete;
    RowHolds& operator=(const RowHolds&) = delete;

private:
    Session& session_;
    Rows taken_;
};

// The transaction row with this ID, locked and read again under the lock, so that
// what the step decides on (`When Posted` above all) is what no one else can change
// before the step commits.
class LockedTransaction {
public:
    LockedTransaction(Session& session, std::int64_t id) {
        // `ID` is the table's AutoNumber, the row's key: locked, then read.
        key_ = id;
        hold_.emplace(session, RowHolds::Rows{{kTransactionsTable, key_}});
        const std::optional<fu::db::Row> row = session.readRow(kTransactionsTable, key_);
        if (!row) return;  // none, or deleted before the lock was ours
        values_ = fu::db::namedValues(session.columns(kTransactionsTable), *row);
        found_ = true;
    }

    bool found() const { return found_; }
    bool posted() const { return !fu::db::valueOf(values_, "When Posted").isNull(); }
    std::int64_t key() const { return key_; }
    Values& values() { return values_; }

private:
    std::int64_t key_ = 0;
    std::optional<RowHolds> hold_;
    Values values_;
    bool found_ = false;
};

// The transaction's asset: the first `Vehicles` row with its `Asset ID` (by `ID`, so
// the same row whichever way the engine reads); nullopt when there is none.
std::optional<Values> assetOf(Session& session, const Values& transaction) {
    const Variant assetId = fu::db::valueOf(transaction, "Asset ID");
    if (assetId.isNull()) return std::nullopt;
    fu::db::Cursor assets =
        session.query(std::string("SELECT [Fuel Type] FROM [") + kAssetsTable + "] WHERE [Asset ID] = ? ORDER BY [ID]",
                      {assetId}, fu::db::CursorKind::Snapshot);
    if (assets.size() == 0) return std::nullopt;
    const std::optional<fu::db::Row> row = assets.row(0);
    if (!row) return std::nullopt;
    return Values{{"Fuel Type", (*row)[0]}};
}

// The roll-up changes of one transaction, all decided before any is written: each row
// is found, locked and read first, so the step's reads never wait behind its own
// pending writes, and the writes follow in one go.
class RollUpChanges {
public:
    // Adds the transaction into its row of each roll-up it belongs in (a row to be
    // created when the table has none for its keys), or subtracts it; the roll-ups
    // without a row to subtract from are noted.
    RollUpChanges(Session& session, const Values& transaction, const Variant& fuelType, Direction direction,
                  StepFailure* failure)
        : failure_(failure) {
        const RollUpKeys keys = RollUpKeys::of(transaction, fuelType);
        // Every row found first, then all locked at once, then each read under its lock.
        std::vector<Found> found;
        for (const RollUpTable& table : rollUpTables()) {
            if (!keys.applies(table)) continue;
            if (failure_) failure_->rollUp = &table;
            found.push_back(Found{&table, session.seek(table.table, table.index, keys.valuesFor(table))});
        }
        lock(session, found);
        for (const Found& f : found) {
            const RollUpTable& table = *f.table;
            if (failure_) failure_->rollUp = &table;
            const std::vector<fu::db::ColumnDef> columns = session.columns(table.table);
            if (f.key) {
                if (const std::optional<fu::db::Row> row = session.readRow(table.table, *f.key)) {
                    changes_.push_back(
                        Change{&table, f.key, combinedRollUpAmounts(table, columns, *row, transaction, direction)});
                    continue;
                }
            }
            if (direction == Direction::Subtract)
                missing_.push_back(&table);
            else
                changes_.push_back(Change{&table, std::nullopt, createdRollUpRow(table, columns, keys, transaction)});
        }
        if (failure_) failure_->rollUp = nullptr;
    }

    void write(Session& session) const {
        for (const Change& c : changes_) {
            if (failure_) failure_->rollUp = c.table;
            if (c.key)
                session.updateRow(c.table->table, *c.key, c.values);
            else
                session.insertRow(c.table->table, c.values);
        }
        if (failure_) failure_->rollUp = nullptr;
    }

    const std::vector<const RollUpTable*>& missing() const { return missing_; }

private:
    struct Found {
        const RollUpTable* table;
        std::optional<std::int64_t> key;  // none: the table has no row for the keys
    };
    void lock(Session& session, const std::vector<Found>& found) {
        RowHolds::Rows rows;
        for (const Found& f : found) {
            if (f.key) rows.emplace_back(f.table->table, *f.key);
        }
        try {
            together_.emplace(session, rows);
        } catch (const fu::db::EngineError&) {
            // Refused: taken again one by one, so the failure names the roll-up whose row
            // could not be locked, as it did when each row was locked where it was found.
            for (const Found& f : found) {
                if (!f.key) continue;
                if (failure_) failure_->rollUp = f.table;
                holds_.emplace_back(session, RowHolds::Rows{{f.table->table, *f.key}});
            }
        }
    }

    struct Change {
        const RollUpTable* table;
        std::optional<std::int64_t> key;  // the row to update; none: a row to create
        Values values;
    };
    StepFailure* failure_;
    std::optional<RowHolds> together_;
    std::deque<RowHolds> holds_;
    std::vector<Change> changes_;
    std::vector<const RollUpTable*> missing_;
};

PostingResult outcome(PostingOutcome o, std::vector<const RollUpTable*> missing = {}) {
    return PostingResult{o, std::move(missing)};
}

// One step as one engine transaction, committed when the step ends with `done`. It
// runs from its first read to its commit inside this call, so its writes go straight
// into the file under one short write transaction (Session::writeStep): its finding,
// locking and reading again see one state of the file, which no other session can
// change before the commit. Inside a transaction the caller holds open it joins it.
PostingResult inOneTransaction(Session& session, PostingOutcome done, const std::function<PostingResult()>& step) {
    PostingResult result;
    session.writeStep([&] {
        result = step();
        return result.outcome == done;
    });
    return result;
}

}  // namespace

PostingResult postTransaction(Session& session, std::int64_t transactionId, const fu::sys::DateTime& now,
                              StepFailure* failure) {
    if (failure) *failure = StepFailure{};
    return inOneTransaction(session, PostingOutcome::Posted, [&] {
        LockedTransaction transaction(session, transactionId);
        if (!transaction.found()) return outcome(PostingOutcome::NoTransaction);
        if (transaction.posted()) return outcome(PostingOutcome::AlreadyPosted);
        Values& t = transaction.values();
        const std::optional<Values> asset = assetOf(session, t);
        if (!asset) return outcome(PostingOutcome::NoAsset);

        // The roll-ups receive the totals computed now, whatever the row held before, and
        // the row keeps the fuel type its fuel amounts went in under.
        const Variant fuelType = RollUpKeys::postingFuelType(*asset);
        const Values stamp{{"When Posted", Variant(now)},
                           {"Total Internal Cost", totalInternalCost(t).toVariant()},
                           {"Total Outside Cost", totalOutsideCost(t).toVariant()},
                           {kPostedFuelTypeField, fuelType}};
        for (const auto& [column, value] : stamp) fu::db::setValue(t, column, value);

        const RollUpChanges changes(session, t, fuelType, Direction::Add, failure);
        changes.write(session);
        session.updateRow(kTransactionsTable, transaction.key(), stamp);
        return outcome(PostingOutcome::Posted);
    });
}

PostingResult unpostTransaction(Session& session, std::int64_t transactionId, const std::string& userName,
                                const fu::sys::DateTime& now, StepFailure* failure) {
    if (failure) *failure = StepFailure{};
    return inOneTransaction(session, PostingOutcome::Unposted, [&] {
        LockedTransaction transaction(session, transactionId);
        if (!transaction.found()) return outcome(PostingOutcome::NoTransaction);
        if (!transaction.posted()) return outcome(PostingOutcome::NotPosted);
        const std::optional<Values> asset = assetOf(session, transaction.values());
        if (!asset) return outcome(PostingOutcome::NoAsset);

        const RollUpChanges changes(session, transaction.values(),
                                    RollUpKeys::postedFuelType(transaction.values(), *asset), Direction::Subtract,
                                    failure);
        changes.write(session);
        session.updateRow(kTransactionsTable, transaction.key(),
                          {{"When Posted", Variant::null()},
                           {kPostedFuelTypeField, Variant::null()},
                           {"Updated By", Variant(userName)},
                           {"Last Updated", Variant(now)}});
        return outcome(PostingOutcome::Unposted, changes.missing());
    });
}

PostingResult removeTransaction(Session& session, std::int64_t transactionId, const RemoveOptions& options) {
    return inOneTransaction(session, PostingOutcome::Removed, [&] {
        LockedTransaction transaction(session, transactionId);
        if (!transaction.found()) return outcome(PostingOutcome::NoTransaction);
        if (!options.withTaskLines &&
            session.query(
                       std::string("SELECT TOP 1 [ID] FROM [") + kTaskLinesTable + "] WHERE [Maintenance_Entry_ID] = ?",
                       {Variant(static_cast<long long>(transactionId))}, fu::db::CursorKind::Snapshot)
                    .size() > 0)
            return outcome(PostingOutcome::HasTaskLines);
        std::optional<RollUpChanges> changes;
        if (transaction.posted()) {
            const std::optional<Values> asset = assetOf(session, transaction.values());
            if (!asset) return outcome(PostingOutcome::NoAsset);
            changes.emplace(session, transaction.values(), RollUpKeys::postedFuelType(transaction.values(), *asset),
                            Direction::Subtract, nullptr);
            changes->write(session);
        }
        if (options.withTaskLines) {
            session.execute(std::string("DELETE FROM [") + kTaskLinesTable + "] WHERE [Maintenance_Entry_ID] = ?",
                            {Variant(static_cast<long long>(transactionId))});
        }
        session.deleteRow(kTransactionsTable, transaction.key());
        return outcome(PostingOutcome::Removed, changes ? changes->missing() : std::vector<const RollUpTable*>{});
    });
}

const std::vector<ClearStatement>& clearStatements() {
    static const std::vector<ClearStatement> statements{
        {"Clearing Assets Period Costs...", "DELETE * FROM [Assets Period Costs]"},
        {"Clearing Assets Annual Costs...", "DELETE * FROM [Assets Annual Costs]"},
        {"Clearing Assets Lifetime Costs...", "DELETE * FROM [Assets Lifetime Costs]"},
        {"Clearing Fuel Period Costs...", "DELETE * FROM [Fuel Period Costs]"},
        {"Clearing Fuel Annual Costs...", "DELETE * FROM [Fuel Annual Costs]"},
        {"Clearing When Posted...",
         "UPDATE [Maintenance Transactions] SET [When Posted] = Null, [Posted Fuel Type ID] = Null WHERE [When Posted] "
         "IS NOT Null"},
    };
    return statements;
}

void clearPostings(Session& session, const std::function<void(const ClearStatement&)>& beforeEach) {
    // Begun, written and committed inside this call: straight into the file.
    session.writeStep([&] {
        for (const ClearStatement& statement : clearStatements()) {
            if (beforeEach) beforeEach(statement);
            session.execute(statement.sql);
        }
        return true;
    });
}

std::vector<TransactionState> transactionsInIdOrder(Session& session) {
    std::vector<TransactionState> out;
    fu::db::Cursor c =
        session.query(std::string("SELECT [ID], [When Posted] FROM [") + kTransactionsTable + "] ORDER BY [ID]", {},
                      fu::db::CursorKind::Snapshot);
    out.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (const std::optional<fu::db::Row> row = c.row(i))
            out.push_back(TransactionState{(*row)[0].toLong(), !(*row)[1].isNull()});
    }
    return out;
}

}  // namespace fu::rules
