#include "platform/db/KeyBlocks.h"

#include <algorithm>

#include "platform/db/Sqlite.h"

namespace fu::db {

void KeyBlocks::bumpSequence(const std::string& table, std::int64_t key) {
    for (const char* sql : {"INSERT INTO main.sqlite_sequence (name, seq) SELECT ?1, ?2 WHERE NOT EXISTS "
                            "(SELECT 1 FROM main.sqlite_sequence WHERE name = ?1)",
                            "UPDATE main.sqlite_sequence SET seq = max(seq, ?2) WHERE name = ?1"}) {
        Stmt st(conn_.db(), conn_.prepared(sql), Stmt::Borrowed{});
        st.bindAll({Variant(table), Variant(static_cast<long long>(key))});
        st.step();
    }
}

std::int64_t KeyBlocks::fileHigh(const std::string& table) {
    Stmt st(conn_.db(),
            conn_.prepared(
                "SELECT max(coalesce((SELECT seq FROM main.sqlite_sequence WHERE name = ?1), 0), coalesce((SELECT "
                "max(rowid) FROM main." +
                quoteIdent(table) + "), 0))"),
            Stmt::Borrowed{});
    st.bind(1, Variant(table));
    return st.step() ? st.columnInt(0) : 0;
}

std::int64_t KeyBlocks::fileHighOnce(const std::string& table, Block& b) {
    // A read later in the transaction finds at least as high a key: the first serves.
    if (!b.fileHigh) b.fileHigh = fileHigh(table);
    return *b.fileHigh;
}

std::int64_t KeyBlocks::reserve(const std::string& table) {
    Block& b = blocks_[table];
    if (b.next > b.end) {
        // The first key of a transaction comes alone, so numbers stay dense while
        // sessions take turns; a transaction adding many rows takes ever larger blocks.
        b.size = b.size == 0 ? 1 : std::min<std::int64_t>(b.size * 8, 512);
        std::int64_t first = 0;
        const std::int64_t inFile = fileHighOnce(table, b);
        conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
            // The file too: a row another program added is never given its key again.
            // Its highest key as this transaction first read it serves: every key this
            // program gives out since is above the counter.
            const std::int64_t base = std::max(high.value_or(0), inFile);
            first = base + 1;
            high = base + b.size;
        });
        b.next = first;
        b.end = first + b.size - 1;
        b.taken.emplace_back(b.next, b.end);
    }
    b.given = std::max(b.given, b.next);
    return b.next++;
}

bool KeyBlocks::claim(const std::string& table, std::int64_t key) {
    Block& b = blocks_[table];
    b.given = std::max(b.given, key);
    for (const auto& [from, to] : b.taken) {
        if (key >= from && key <= to) return true;  // given to this session in this transaction
    }
    const std::int64_t inFile = fileHighOnce(table, b);
    conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
        const std::int64_t base = high ? *high : inFile;
        if (key > base)
            high = key;
        else if (!high)
            high = base;
    });
    return false;
}

bool KeyBlocks::anyGiven() const {
    return std::any_of(blocks_.begin(), blocks_.end(), [](const auto& b) { return b.second.given > 0; });
}

void KeyBlocks::record() {
    for (const auto& [table, b] : blocks_) {
        if (b.given > 0) bumpSequence(table, b.given);
    }
}

void KeyBlocks::returnUnused() {
    // The rest of a block goes back when no one took keys after it.
    for (const auto& [table, b] : blocks_) {
        if (b.next > b.end || b.given == 0) continue;
        const Block& block = b;
        try {
            conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
                if (high && *high == block.end) high = block.given;
            });
        } catch (const EngineError&) {
            // the keys stay unused
        }
    }
    blocks_.clear();
}

void KeyBlocks::insertAbove(const std::string& table, const std::function<void()>& insert) {
    conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
        if (high) bumpSequence(table, *high);
        insert();
        // The counter learns the key even when it held none, so it stays above every
        // key this program gave out while the file is open.
        high = std::max(high.value_or(0), fileHigh(table));
    });
}

std::int64_t KeyBlocks::insertKeyed(const std::string& table, bool keyGiven,
                                    const std::function<std::int64_t(std::int64_t next)>& insert) {
    std::int64_t rowid = 0;
    // The file's sequence follows the key the row gets (AUTOINCREMENT), and so does the
    // counter.
    conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
        const std::int64_t next = keyGiven ? 0 : std::max(high.value_or(0), fileHigh(table)) + 1;
        rowid = insert(next);
        high = std::max(high.value_or(0), rowid);
    });
    return rowid;
}

std::int64_t KeyBlocks::reserveInFile(const std::string& table) {
    std::int64_t key = 0;
    conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
        key = std::max(high.value_or(0), fileHigh(table)) + 1;
        high = key;
    });
    bumpSequence(table, key);
    return key;
}

void KeyBlocks::endStep(bool committed) {
    const std::set<std::string> inserted = std::move(stepInserts_);
    stepInserts_.clear();
    if (committed || inserted.empty() || conn_.readOnly()) return;
    // The keys the step gave out stay given: the file's sequences learn them, so no
    // session is given one again once every session has closed the file.
    try {
        conn_.beginImmediate();
        for (const auto& table : inserted) {
            conn_.locks().withKeyCounter(table, [&](std::optional<std::int64_t>& high) {
                if (high) bumpSequence(table, *high);
            });
        }
        conn_.commitSqlite();
    } catch (...) {
        conn_.rollbackSqlite();  // the keys stay known to the lock file while the file is open
    }
}

}  // namespace fu::db
