#include "platform/db/Overlay.h"

#include <algorithm>
#include <unordered_map>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Errors.h"
#include "platform/db/Sqlite.h"
#include "platform/system/TextCase.h"

namespace fu::db {

namespace {

// Columns are told apart in the masks by one bit each; a table with more columns
// than bits keeps whole rows in every version.
constexpr int kMaskBits = 62;

// Versions from which a commit applies them without the file's checks (see apply()).
constexpr std::int64_t kUncheckedCommit = 256;

bool partialUpdates(const OverlayTable& s) { return static_cast<int>(s.columns.size()) <= kMaskBits; }

std::int64_t bit(int column) { return column < kMaskBits ? (std::int64_t{1} << column) : 0; }

std::string columnList(const OverlayTable& s, const std::string& prefix = "") {
    std::string out;
    for (const auto& c : s.columns) out += (out.empty() ? "" : ", ") + prefix + quoteIdent(c.name);
    return out;
}

Variant number(std::int64_t n) { return Variant(static_cast<long long>(n)); }

// The versions table's column: the table's declared type, default and checks, the
// checks asking only of the columns a write set (a delete carries the row it removed).
// The AutoNumber column holds the version's row key (0 until a new row is given one).
std::string versionColumnSql(const OverlayTable& s, int i) {
    const ColumnDef& c = s.columns[static_cast<std::size_t>(i)];
    std::string sql = quoteIdent(c.name) + " " + columnTypeSql(c);
    if (c.autoIncrement) return sql + " DEFAULT 0";
    const std::string guard =
        "__fu_op = 3 OR " + (i < kMaskBits ? "(__fu_changed & " + std::to_string(bit(i)) + ") = 0 OR " : std::string());
    for (const auto& check : columnChecks(c)) {
        sql += " CONSTRAINT " + quoteIdent(check.name) + " CHECK (" + guard + "(" + check.condition + "))";
    }
    if (c.required) {
        sql += " CONSTRAINT " + quoteIdent("fu_req:" + s.name + "." + c.name) + " CHECK (" + guard +
               quoteIdent(c.name) + " IS NOT NULL)";
    }
    const std::string dflt = defaultSql(c);
    if (!dflt.empty()) sql += " DEFAULT " + dflt;
    return sql;
}

std::string versionsTableSql(const OverlayTable& s, const std::string& versions) {
    std::string sql =
        "CREATE TEMP TABLE " + versions + " (__fu_seq INTEGER PRIMARY KEY, __fu_op INTEGER NOT NULL DEFAULT 1,";
    if (s.keyColumn < 0) sql += " __fu_k INTEGER NOT NULL DEFAULT 0,";
    sql +=
        " __fu_live INTEGER NOT NULL DEFAULT 1, __fu_known INTEGER NOT NULL DEFAULT -1, __fu_changed INTEGER NOT NULL "
        "DEFAULT -1";
    for (int i = 0; i < static_cast<int>(s.columns.size()); ++i) sql += ", " + versionColumnSql(s, i);
    // A required index's fields are never Null, checked like the columns' own rules, as
    // the write sets them: a field a write leaves alone kept its value, which met the
    // rule when it was written. Last, so the columns' checks come first, as in the file.
    for (const auto& ix : s.indexes) {
        if (!(ix.required || ix.primary)) continue;
        std::string cond;
        for (const auto& f : ix.fields) {
            for (int i = 0; i < static_cast<int>(s.columns.size()); ++i) {
                const ColumnDef& c = s.columns[static_cast<std::size_t>(i)];
                if (c.autoIncrement || !iequals(c.name, f.name)) continue;
                cond += " AND (" + (i < kMaskBits ? "(__fu_changed & " + std::to_string(bit(i)) + ") = 0 OR " : "") +
                        quoteIdent(c.name) + " IS NOT NULL)";
            }
        }
        if (cond.empty()) continue;
        sql += ", CONSTRAINT " + quoteIdent("fu_nullidx:" + s.name + "." + ix.name) + " CHECK (__fu_op = 3 OR (" +
               cond.substr(5) + "))";
    }
    return sql + ")";
}

// Whether the file table's definition holds exactly the checks the versions table
// makes of its columns: each of them, and no other.
bool sameChecks(const OverlayTable& s) {
    std::size_t expected = 0;
    for (const auto& c : s.columns) {
        for (const auto& check : columnChecks(c)) {
            ++expected;
            const std::string text = "CONSTRAINT " + quoteIdent(check.name) + " CHECK (" + check.condition + ")";
            if (s.fileSql.find(text) == std::string::npos) return false;
        }
    }
    const std::string upper = fu::sys::upperAscii(s.fileSql);
    std::size_t found = 0;
    for (std::size_t at = upper.find("CHECK"); at != std::string::npos; at = upper.find("CHECK", at + 5)) ++found;
    return found == expected;
}

}  // namespace

Overlay::Overlay(sqlite3* db, Prepare prepare) : db_(db), prepare_(std::move(prepare)) {}

void Overlay::exec(const std::string& sql) { execSql(db_, sql); }

Overlay::Table& Overlay::table(const std::string& name) {
    // A transaction's writes mostly name one table after another by the same spelling.
    if (last_ && name == lastName_) return *last_;
    auto it = tables_.find(lower(name));
    if (it == tables_.end()) raise(ErrorCode::Internal, {"no pending rows of " + name});
    lastName_ = name;
    last_ = &it->second;
    return it->second;
}

const Overlay::Table& Overlay::table(const std::string& name) const {
    if (last_ && name == lastName_) return *last_;
    auto it = tables_.find(lower(name));
    if (it == tables_.end()) raise(ErrorCode::Internal, {"no pending rows of " + name});
    return it->second;
}

bool Overlay::covers(const std::string& name) const {
    if (last_ && name == lastName_) return open_.count(last_->key) > 0;
    return open_.count(lower(name)) > 0;
}

const OverlayTable& Overlay::shape(const std::string& name) const { return table(name).shape; }

std::string Overlay::insertTarget(const std::string& name) const { return table(name).versions; }

std::int64_t Overlay::lastSeq(const std::string& name) const { return table(name).lastSeq; }

void Overlay::open(const OverlayTable& shape) {
    const std::string key = lower(shape.name);
    Table& t = tables_[key];
    t.key = key;
    if (t.created && t.shape == shape && views_.count(key)) {
        // The versions table and the view kept from an earlier transaction were made
        // from this very shape: nothing to make again, nor any text to compare.
        if (!viewsCopied_) copyViews();
        open_.insert(key);
        return;
    }
    if (t.versions.empty()) {
        t.plainVersions = quoteIdent("__fu_v:" + shape.name);
        t.versions = "temp." + t.plainVersions;
    }
    const std::string k = shape.keyColumn >= 0
                              ? quoteIdent(shape.columns[static_cast<std::size_t>(shape.keyColumn)].name)
                              : std::string("__fu_k");
    std::string signature = versionsTableSql(shape, t.versions);
    for (std::size_t i = 0; i < shape.indexes.size(); ++i) {
        const IndexDef& ix = shape.indexes[i];
        if (ix.fields.size() == 1 && shape.keyColumn >= 0 &&
            iequals(ix.fields[0].name, shape.columns[static_cast<std::size_t>(shape.keyColumn)].name)) {
            continue;  // the key has its own index below
        }
        std::string fields;
        for (const auto& f : ix.fields)
            fields += (fields.empty() ? "" : ", ") + quoteIdent(f.name) + (f.descending ? " DESC" : "");
        // Lookups name the first field's value (never Null): versions that do not hold
        // it (a partial update of other columns, say) need no entry.
        signature += ";CREATE INDEX temp." + quoteIdent("__fu_v:" + shape.name + ":" + std::to_string(i)) + " ON " +
                     t.plainVersions + " (" + fields + ") WHERE " + quoteIdent(ix.fields.front().name) + " IS NOT NULL";
    }
    signature +=
        ";CREATE INDEX temp." + quoteIdent("__fu_v:" + shape.name + ":k") + " ON " + t.plainVersions + " (" + k + ")";

    if (t.created && t.signature != signature) t.created = false;
    if (!t.created) {
        // (Also whatever an earlier attempt that failed half way left.)
        exec("DROP TABLE IF EXISTS " + t.versions + ";" + signature);
        t.updateSql.clear();
        t.insertSql.clear();
        t.applyOpsSql.clear();
        t.applyInsertSql.clear();
        t.applyUpdateSql.clear();
        t.created = true;
        t.signature = signature;
        t.lastSeq = 0;
    }
    t.shape = shape;
    t.checksAsFile = sameChecks(shape);
    t.k = k;
    t.columns = columnList(shape);
    if (open_.count(key)) return;
    if (!viewsCopied_) copyViews();
    open_.insert(key);  // (taken out again below when making the view fails)

    const std::string name = quoteIdent(shape.name);
    const std::string& cols = t.columns;
    std::string sql = "DROP VIEW IF EXISTS temp." + name + ";CREATE TEMP VIEW " + name + " (\"rowid\", " + cols +
                      ") AS SELECT rowid, " + cols + " FROM main." + name + " WHERE rowid NOT IN (SELECT " + k +
                      " FROM " + t.versions + ") UNION ALL SELECT " + k + ", " + cols + " FROM " + t.versions +
                      " WHERE __fu_live AND __fu_op <> 3;";
    // Statements write through the view: a version per row, the row's earlier ones no
    // longer live. The columns a statement changed are told by value (the key column
    // too, which the checks then refuse), so the commit sets only those.
    std::string mask;
    if (partialUpdates(shape)) {
        for (int i = 0; i < static_cast<int>(shape.columns.size()); ++i) {
            const std::string q = quoteIdent(shape.columns[static_cast<std::size_t>(i)].name);
            mask += (mask.empty() ? "" : " | ") + std::string("((NEW.") + q + " IS NOT OLD." + q +
                    " COLLATE BINARY) << " + std::to_string(i) + ")";
        }
    } else {
        mask = "-1";
    }
    // The versions' own row key: OLD.rowid, in __fu_k or in the key column.
    auto values = [&](const std::string& prefix) {
        std::string out;
        if (shape.keyColumn < 0) out = "OLD.rowid, ";
        for (int i = 0; i < static_cast<int>(shape.columns.size()); ++i) {
            out += (i ? ", " : "") + (i == shape.keyColumn
                                          ? std::string("OLD.rowid")
                                          : prefix + quoteIdent(shape.columns[static_cast<std::size_t>(i)].name));
        }
        return out;
    };
    const std::string target =
        t.plainVersions + " (__fu_op, __fu_changed, " + (shape.keyColumn < 0 ? "__fu_k, " : "") + cols + ")";
    const std::string retireOld = "UPDATE " + t.plainVersions + " SET __fu_live = 0 WHERE " + k +
                                  " = OLD.rowid AND __fu_live AND __fu_seq < (SELECT max(__fu_seq) FROM " +
                                  t.plainVersions + ");";
    sql += "CREATE TEMP TRIGGER " + quoteIdent("__fu_vu:" + shape.name) + " INSTEAD OF UPDATE ON temp." + name +
           " BEGIN INSERT INTO " + target + " VALUES (2, " + mask + ", " + values("NEW.") + "); " + retireOld + " END;";
    sql += "CREATE TEMP TRIGGER " + quoteIdent("__fu_vd:" + shape.name) + " INSTEAD OF DELETE ON temp." + name +
           " BEGIN INSERT INTO " + target + " VALUES (3, 0, " + values("OLD.") + "); " + retireOld + " END;";
    // A view kept from an earlier transaction of the same text is this one: making it
    // again would change the temporary schema, and SQLite would prepare every kept
    // statement of the session again.
    auto made = views_.find(key);
    if (made != views_.end() && made->second == sql) return;
    views_.erase(key);
    try {
        exec(sql);
    } catch (...) {
        open_.erase(key);
        throw;
    }
    views_[key] = sql;
}

void Overlay::copyViews() {
    std::vector<std::pair<std::string, std::string>> views;
    {
        Stmt st(db_, "SELECT name, sql FROM main.sqlite_master WHERE type = 'view' AND sql IS NOT NULL");
        while (st.step()) views.emplace_back(st.columnText(0), st.columnText(1));
    }
    // A view of the file reads the file's tables only; the same text made in the
    // temporary schema reads the session's views.
    const std::string prefix = "CREATE VIEW ";
    for (const auto& [name, sql] : views) {
        if (sql.size() <= prefix.size() || !iequals(sql.substr(0, prefix.size()), prefix)) continue;
        viewCopies_.push_back(name);
        exec("DROP VIEW IF EXISTS temp." + quoteIdent(name) + ";CREATE TEMP VIEW " + sql.substr(prefix.size()));
    }
    viewsCopied_ = true;
}

void Overlay::dropViewCopies() {
    for (const auto& name : viewCopies_) exec("DROP VIEW IF EXISTS temp." + quoteIdent(name));
    viewCopies_.clear();
    viewsCopied_ = false;
}

void Overlay::recopyViews() {
    if (!viewsCopied_) return;
    dropViewCopies();
    if (!open_.empty()) copyViews();
}

std::int64_t Overlay::appended(Table& t, std::int64_t seq) {
    if (!segments_.empty() && segments_.back().table == t.key && segments_.back().to == t.lastSeq) {
        segments_.back().to = seq;
    } else {
        segments_.push_back(Segment{t.key, t.lastSeq + 1, seq});
    }
    t.lastSeq = seq;
    return seq;
}

std::int64_t Overlay::insert(const std::string& name, std::int64_t key,
                             const std::vector<std::pair<int, Variant>>& values) {
    Table& t = table(name);
    const auto& cols = t.shape.columns;
    std::vector<int> given;
    given.reserve(values.size());
    for (const auto& [i, v] : values) {
        if (i != t.shape.keyColumn) given.push_back(i);
    }
    std::string& sql = t.insertSql[given];
    if (sql.empty()) {
        std::string marks = "?";
        sql = "INSERT INTO " + t.versions + " (" + t.k;
        for (int i : given) {
            sql += ", " + quoteIdent(cols[static_cast<std::size_t>(i)].name);
            marks += ", ?";
        }
        sql += ") VALUES (" + marks + ")";
    }
    Stmt st(db_, prepare_(sql), Stmt::Borrowed{});
    st.bind(1, number(key));
    int p = 2;
    for (const auto& [i, v] : values) {
        if (i != t.shape.keyColumn) st.bindUncopied(p++, v);
    }
    st.step();
    return written(t, key, sqlite3_last_insert_rowid(db_), false);
}

namespace {
// The operation of the row's live version, 0 when it has none.
int liveOp(sqlite3* db, const Overlay::Prepare& prepare, const std::string& versions, const std::string& k,
           std::int64_t key) {
    Stmt st(db, prepare("SELECT __fu_op FROM " + versions + " WHERE " + k + " = ? AND __fu_live"), Stmt::Borrowed{});
    st.bind(1, number(key));
    return st.step() ? static_cast<int>(st.columnInt(0)) : 0;
}
}  // namespace

std::int64_t Overlay::written(Table& t, std::int64_t key, std::int64_t seq, bool retireEarlier) {
    if (retireEarlier) {
        Stmt st(db_,
                prepare_("UPDATE " + t.versions + " SET __fu_live = 0 WHERE " + t.k +
                         " = ? AND __fu_live AND __fu_seq < ?"),
                Stmt::Borrowed{});
        st.bindAll({number(key), number(seq)});
        st.step();
    }
    t.touched.insert(key);
    return appended(t, seq);
}

std::int64_t Overlay::update(const std::string& name, std::int64_t key,
                             const std::vector<std::pair<int, Variant>>& values) {
    Table& t = table(name);
    const auto& cols = t.shape.columns;
    const bool partial = partialUpdates(t.shape);
    std::int64_t mask = partial ? 0 : -1;
    // The values set, in column order (a column set twice: its last value).
    std::vector<std::pair<int, const Variant*>> given;
    given.reserve(values.size());
    for (const auto& [i, v] : values) {
        if (i == t.shape.keyColumn) continue;
        given.emplace_back(i, &v);
        if (partial) mask |= bit(i);
    }
    const auto byColumn = [](const auto& a, const auto& b) { return a.first < b.first; };
    // Mostly given in column order already (stable_sort would take a buffer each time).
    if (!std::is_sorted(given.begin(), given.end(), byColumn)) std::stable_sort(given.begin(), given.end(), byColumn);
    for (std::size_t n = 1; n < given.size();) {
        if (given[n - 1].first == given[n].first)
            given.erase(given.begin() + static_cast<std::ptrdiff_t>(n - 1));
        else
            ++n;
    }
    const auto isSet = [&given](int i) {
        return std::binary_search(given.begin(), given.end(), std::pair<int, const Variant*>(i, nullptr),
                                  [](const auto& a, const auto& b) { return a.first < b.first; });
    };
    // ?1 the key, ?2 the columns set, then the values set in column order. (A table too
    // wide for the masks marks every version -1 whatever it sets: its texts are made
    // for the columns each write sets.)
    Table::UpdateSql wide;
    Table::UpdateSql& sql = partial ? t.updateSql[mask] : wide;
    if (sql.fromLive.empty()) {
        const bool keyless = t.shape.keyColumn < 0;
        std::string fromRow, fresh, freshCols;
        int p = 3;
        for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
            const std::string q = quoteIdent(cols[static_cast<std::size_t>(i)].name);
            const bool set = isSet(i);
            const std::string value = set ? "?" + std::to_string(p++) : q;
            fromRow += ", " + value;
            if (i == t.shape.keyColumn) {
                freshCols += ", " + q;
                fresh += ", ?1";
            } else if (set) {
                freshCols += ", " + q;
                fresh += ", " + value;
            }
        }
        const std::string into =
            "INSERT INTO " + t.versions + " (__fu_op, " + (keyless ? "__fu_k, " : "") + "__fu_known, __fu_changed";
        const std::string k = keyless ? "?1, " : "";
        // The new version starts from the row's live one.
        sql.fromLive = into + ", " + t.columns + ") SELECT 2, " + k + "__fu_known | ?2, ?2" + fromRow + " FROM " +
                       t.versions + " WHERE " + t.k + " = ?1 AND __fu_live AND __fu_op <> 3";
        if (partial) {
            // A row's first write keeps only what it sets, without reading the file;
            // settle() completes it before anything reads it.
            const std::string keyBit = std::to_string(t.shape.keyColumn >= 0 ? bit(t.shape.keyColumn) : 0);
            sql.fresh = into + freshCols + ") VALUES (2, " + k + "?2 | " + keyBit + ", ?2" + fresh + ")";
        } else {
            // A table too wide for the masks reads the whole row from the file.
            sql.fresh = into + ", " + t.columns + ") SELECT 2, " + k + "-1, ?2" + fromRow + " FROM main." +
                        quoteIdent(t.shape.name) + " WHERE rowid = ?1";
        }
    }
    auto run = [&](const std::string& text) {
        Stmt st(db_, prepare_(text), Stmt::Borrowed{});
        st.bind(1, number(key));
        st.bind(2, number(mask));
        int p = 3;
        for (const auto& [i, v] : given) st.bindUncopied(p++, *v);
        st.step();
        return sqlite3_changes(db_) > 0;
    };
    const bool touched = t.touched.count(key) > 0;
    if (touched) {
        if (run(sql.fromLive)) {
            const std::int64_t seq = sqlite3_last_insert_rowid(db_);
            // Starting from a partial version it is partial too.
            if (partial) {
                partial_.insert(t.key);
                t.partials.push_back(seq);
            }
            return written(t, key, seq, true);
        }
        // Deleted in the transaction: it stays deleted.
        if (liveOp(db_, prepare_, t.versions, t.k, key) != 0) return 0;
    }
    if (!run(sql.fresh)) return 0;
    const std::int64_t seq = sqlite3_last_insert_rowid(db_);
    if (partial) {
        partial_.insert(t.key);
        t.partials.push_back(seq);
    }
    return written(t, key, seq, false);
}

std::int64_t Overlay::remove(const std::string& name, std::int64_t key, bool withImage) {
    Table& t = table(name);
    const bool touched = t.touched.count(key) > 0;
    if (touched && liveOp(db_, prepare_, t.versions, t.k, key) == Delete) return 0;  // deleted already
    const std::string keyless = t.shape.keyColumn < 0 ? "__fu_k, " : "";
    const std::string sql = withImage ? "INSERT INTO " + t.versions + " (__fu_op, " + keyless + "__fu_changed, " +
                                            t.columns + ") SELECT 3, " + (keyless.empty() ? "" : "rowid, ") + "0, " +
                                            t.columns + " FROM temp." + quoteIdent(t.shape.name) + " WHERE rowid = ?1"
                                      : "INSERT INTO " + t.versions + " (__fu_op, " + t.k +
                                            ", __fu_known, __fu_changed) VALUES (3, ?1, 0, 0)";
    Stmt st(db_, prepare_(sql), Stmt::Borrowed{});
    st.bind(1, number(key));
    st.step();
    if (sqlite3_changes(db_) == 0) return 0;
    return written(t, key, sqlite3_last_insert_rowid(db_), touched);
}

void Overlay::noteWritten(const std::string& name) {
    Table& t = table(name);
    std::int64_t last = t.lastSeq;
    Stmt st(db_, prepare_("SELECT __fu_seq, " + t.k + " FROM " + t.versions + " WHERE __fu_seq > ?"), Stmt::Borrowed{});
    st.bind(1, number(t.lastSeq));
    while (st.step()) {
        last = std::max(last, st.columnInt(0));
        t.touched.insert(st.columnInt(1));
    }
    if (last > t.lastSeq) appended(t, last);
}

std::vector<PendingWrite> Overlay::since(const std::string& name, std::int64_t seq) {
    Table& t = table(name);
    std::vector<PendingWrite> out;
    Stmt st(db_,
            prepare_("SELECT __fu_seq, __fu_op, " + t.k + ", __fu_changed, __fu_known, " + t.columns + " FROM " +
                     t.versions + " WHERE __fu_seq > ? ORDER BY __fu_seq"),
            Stmt::Borrowed{});
    st.bind(1, number(seq));
    while (st.step()) {
        PendingWrite w;
        w.seq = st.columnInt(0);
        w.op = static_cast<int>(st.columnInt(1));
        w.key = st.columnInt(2);
        w.changed = st.columnInt(3);
        w.known = st.columnInt(4);
        for (std::size_t i = 0; i < t.shape.columns.size(); ++i)
            w.values.push_back(st.column(static_cast<int>(i) + 5, &t.shape.columns[i].type));
        out.push_back(std::move(w));
    }
    return out;
}

void Overlay::assignKey(const std::string& name, std::int64_t seq, std::int64_t key) {
    Table& t = table(name);
    t.touched.insert(key);
    Stmt st(db_, prepare_("UPDATE " + t.versions + " SET " + t.k + " = ? WHERE __fu_seq = ?"), Stmt::Borrowed{});
    st.bindAll({number(key), number(seq)});
    st.step();
}

std::optional<Row> Overlay::before(const std::string& name, std::int64_t key, std::int64_t seq) {
    Table& t = table(name);
    const auto& cols = t.shape.columns;
    Row row(cols.size());
    std::int64_t known = 0;
    {
        Stmt st(db_,
                prepare_("SELECT __fu_op, __fu_known, " + t.columns + " FROM " + t.versions + " WHERE " + t.k +
                         " = ? AND __fu_seq < ? ORDER BY __fu_seq DESC LIMIT 1"),
                Stmt::Borrowed{});
        st.bindAll({number(key), number(seq)});
        if (st.step()) {
            if (st.columnInt(0) == Delete) return std::nullopt;
            known = st.columnInt(1);
            for (std::size_t i = 0; i < cols.size(); ++i) row[i] = st.column(static_cast<int>(i) + 2, &cols[i].type);
        }
    }
    if (known == -1) return row;
    Stmt st(db_, prepare_("SELECT " + t.columns + " FROM main." + quoteIdent(t.shape.name) + " WHERE rowid = ?"),
            Stmt::Borrowed{});
    st.bind(1, number(key));
    if (!st.step()) return known != 0 ? std::optional<Row>(row) : std::nullopt;
    for (std::size_t i = 0; i < cols.size(); ++i) {
        if ((known & bit(static_cast<int>(i))) == 0) row[i] = st.column(static_cast<int>(i), &cols[i].type);
    }
    return row;
}

void Overlay::settle() {
    for (const auto& key : partial_) {
        auto it = tables_.find(key);
        if (it == tables_.end() || !it->second.created) continue;
        Table& t = it->second;
        if (t.partials.empty()) continue;
        std::string seqs = "[";
        for (std::size_t i = 0; i < t.partials.size(); ++i) seqs += (i ? "," : "") + std::to_string(t.partials[i]);
        seqs += "]";
        const std::string which = "__fu_seq IN (SELECT value FROM json_each(?1)) AND __fu_live AND __fu_known <> -1";
        std::string set;
        for (int i = 0; i < static_cast<int>(t.shape.columns.size()); ++i) {
            const std::string q = quoteIdent(t.shape.columns[static_cast<std::size_t>(i)].name);
            set += (set.empty() ? "" : ", ") + q + " = iif(v.__fu_known & " + std::to_string(bit(i)) + ", v." + q +
                   ", m." + q + ")";
        }
        Stmt fill(db_,
                  prepare_("UPDATE " + t.versions + " AS v SET " + set + ", __fu_known = -1 FROM main." +
                           quoteIdent(t.shape.name) + " AS m WHERE m.rowid = v." + t.k + " AND v." + which),
                  Stmt::Borrowed{});
        fill.bind(1, Variant(seqs));
        fill.step();
        // What is left was an update of a row gone from the file before it was locked.
        Stmt gone(db_, prepare_("UPDATE " + t.versions + " SET __fu_live = 0 WHERE " + which), Stmt::Borrowed{});
        gone.bind(1, Variant(seqs));
        gone.step();
        t.partials.clear();
    }
    partial_.clear();
}

Overlay::Mark Overlay::mark() const { return Mark{segments_.size(), segments_.empty() ? 0 : segments_.back().to}; }

std::map<std::string, std::int64_t> Overlay::lastSeqAt(const Mark& m) const {
    std::map<std::string, std::int64_t> out;
    for (std::size_t i = 0; i < m.segments && i < segments_.size(); ++i) {
        const std::int64_t to = i + 1 == m.segments ? m.lastSegmentEnd : segments_[i].to;
        out[segments_[i].table] = std::max(out[segments_[i].table], to);
    }
    return out;
}

void Overlay::restore(const Mark& m) {
    const auto seqs = lastSeqAt(m);
    segments_.resize(std::min(segments_.size(), m.segments));
    if (!segments_.empty()) segments_.back().to = m.lastSegmentEnd;
    for (auto& [key, t] : tables_) {
        auto it = seqs.find(key);
        t.lastSeq = it == seqs.end() ? 0 : it->second;
    }
}

void Overlay::rollbackTo(const Mark& m) {
    const auto seqs = lastSeqAt(m);
    for (auto& [key, t] : tables_) {
        auto it = seqs.find(key);
        const std::int64_t from = it == seqs.end() ? 0 : it->second;
        if (!t.created || t.lastSeq <= from) continue;
        std::vector<std::int64_t> keys;
        {
            Stmt st(db_, prepare_("SELECT DISTINCT " + t.k + " FROM " + t.versions + " WHERE __fu_seq > ?"),
                    Stmt::Borrowed{});
            st.bind(1, number(from));
            while (st.step()) keys.push_back(st.columnInt(0));
        }
        Stmt del(db_, prepare_("DELETE FROM " + t.versions + " WHERE __fu_seq > ?"), Stmt::Borrowed{});
        del.bind(1, number(from));
        del.step();
        // Each row's latest remaining version is its live one again (and may be one a
        // read has not completed yet).
        for (auto k : keys) {
            Stmt st(
                db_,
                prepare_("UPDATE " + t.versions + " SET __fu_live = 1 WHERE __fu_seq = (SELECT max(__fu_seq) FROM " +
                         t.versions + " WHERE " + t.k + " = ?1)"),
                Stmt::Borrowed{});
            st.bind(1, number(k));
            st.step();
        }
        remember(t);
    }
    restore(m);
}

void Overlay::remember(Table& t) {
    t.partials.clear();
    Stmt st(db_, prepare_("SELECT __fu_seq FROM " + t.versions + " WHERE __fu_live AND __fu_known <> -1"),
            Stmt::Borrowed{});
    while (st.step()) t.partials.push_back(st.columnInt(0));
    if (!t.partials.empty()) partial_.insert(t.key);
}

bool Overlay::checkedAsFile() {
    std::set<std::string> written;
    for (const Segment& seg : segments_) written.insert(seg.table);
    for (const auto& key : written) {
        const Table& t = tables_.at(key);
        if (!t.checksAsFile) return false;
        Stmt st(db_, prepare_("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
                Stmt::Borrowed{});
        st.bind(1, Variant(t.shape.name));
        if (!st.step() || st.columnText(0) != t.shape.fileSql) return false;
    }
    return true;
}

void Overlay::apply() {
    for (auto& [key, t] : tables_) t.assigned.clear();
    // The values met the file's own checks when they were written: a commit of many
    // does not check them a second time, unless the file's definition of a table changed
    // since. (Switching the checks off and on makes SQLite prepare the session's kept
    // statements again: worth it only for a large commit.)
    std::int64_t versions = 0;
    for (const Segment& seg : segments_) versions += seg.to - seg.from + 1;
    struct Checks {
        sqlite3* db;
        bool off = false;
        ~Checks() {
            if (off) sqlite3_exec(db, "PRAGMA ignore_check_constraints = 0", nullptr, nullptr, nullptr);
        }
    } checks{db_};
    if (versions >= kUncheckedCommit && checkedAsFile()) {
        Stmt(db_, prepare_("PRAGMA ignore_check_constraints = 1"), Stmt::Borrowed{}).step();
        checks.off = true;
    }
    for (const Segment& seg : segments_) {
        Table& t = tables_.at(seg.table);
        // A keyed table's versions go in by runs, each one statement: rows added one after
        // another, or rows changed one after another in the same columns (each row once
        // in the run). Anything else is applied version by version.
        struct Run {
            int op;
            std::int64_t changed;
            std::int64_t from, to;
            std::unordered_set<std::int64_t> keys;
        };
        std::vector<Run> runs;
        if (t.shape.keyColumn >= 0) {
            if (t.applyOpsSql.empty()) {
                t.applyOpsSql = "SELECT __fu_seq, __fu_op, __fu_changed, " + t.k + " FROM " + t.versions +
                                " WHERE __fu_seq BETWEEN ? AND ? ORDER BY __fu_seq";
            }
            Stmt ops(db_, prepare_(t.applyOpsSql), Stmt::Borrowed{});
            ops.bindAll({number(seg.from), number(seg.to)});
            while (ops.step()) {
                const std::int64_t seq = ops.columnInt(0), changed = ops.columnInt(2), key = ops.columnInt(3);
                const int op = static_cast<int>(ops.columnInt(1));
                const int kind = op == Delete ? 0 : op;
                if (!runs.empty() && runs.back().op == kind &&
                    (kind != Update || (runs.back().changed == changed && !runs.back().keys.count(key)))) {
                    runs.back().to = seq;
                } else {
                    runs.push_back(Run{kind, changed, seq, seq, {}});
                }
                if (kind == Update) runs.back().keys.insert(key);
            }
        } else {
            runs.push_back(Run{0, 0, seg.from, seg.to, {}});
        }
        const auto name = [&t] { return "main." + quoteIdent(t.shape.name); };
        for (const Run& run : runs) {
            const std::string* sql = nullptr;
            if (run.op == Insert) {
                if (t.applyInsertSql.empty()) {
                    t.applyInsertSql = "INSERT INTO " + name() + " (" + t.columns + ") SELECT " + t.columns + " FROM " +
                                       t.versions + " WHERE __fu_seq BETWEEN ? AND ? ORDER BY __fu_seq";
                }
                sql = &t.applyInsertSql;
            } else if (run.op == Update) {
                std::string& text = t.applyUpdateSql[run.changed];
                if (text.empty()) {
                    std::string set;
                    for (int i = 0; i < static_cast<int>(t.shape.columns.size()); ++i) {
                        if (i == t.shape.keyColumn || (run.changed != -1 && (run.changed & bit(i)) == 0)) continue;
                        const std::string q = quoteIdent(t.shape.columns[static_cast<std::size_t>(i)].name);
                        set += (set.empty() ? "" : ", ") + q + " = v." + q;
                    }
                    // "-": no column of the table's own to set.
                    text = set.empty() ? "-"
                                       : "UPDATE " + name() + " AS m SET " + set + " FROM " + t.versions +
                                             " AS v WHERE v.__fu_seq BETWEEN ? AND ? AND m.rowid = v." + t.k;
                }
                if (text == "-") continue;
                sql = &text;
            } else {
                applyOneByOne(t, run.from, run.to);
                continue;
            }
            Stmt st(db_, prepare_(*sql), Stmt::Borrowed{});
            st.bindAll({number(run.from), number(run.to)});
            st.step();
        }
    }
}

void Overlay::applyOneByOne(Table& t, std::int64_t from, std::int64_t to) {
    auto& assigned = t.assigned;  // rows of a table without a key: their numbers in the file
    const auto& cols = t.shape.columns;
    const int n = static_cast<int>(cols.size());
    const std::string name = "main." + quoteIdent(t.shape.name);
    std::unordered_map<std::int64_t, std::string> updates;  // statement by columns set
    std::string marks;
    for (int i = 0; i < n; ++i) marks += i ? ", ?" : "?";
    const std::string insertSql = "INSERT INTO " + name + " (" + t.columns + ") VALUES (" + marks + ")";
    const std::string deleteSql = "DELETE FROM " + name + " WHERE rowid = ?";
    Stmt scan(db_,
              prepare_("SELECT __fu_op, " + t.k + ", __fu_changed, " + t.columns + " FROM " + t.versions +
                       " WHERE __fu_seq BETWEEN ? AND ? ORDER BY __fu_seq"),
              Stmt::Borrowed{});
    scan.bindAll({number(from), number(to)});
    sqlite3_stmt* row = scan.get();
    while (scan.step()) {
        const int op = sqlite3_column_int(row, 0);
        std::int64_t key = sqlite3_column_int64(row, 1);
        const std::int64_t changed = sqlite3_column_int64(row, 2);
        if (auto a = assigned.find(key); a != assigned.end()) key = a->second;
        if (op == Insert) {
            Stmt st(db_, prepare_(insertSql), Stmt::Borrowed{});
            for (int i = 0; i < n; ++i) sqlite3_bind_value(st.get(), i + 1, sqlite3_column_value(row, i + 3));
            st.step();
            if (t.shape.keyColumn < 0) assigned[sqlite3_column_int64(row, 1)] = sqlite3_last_insert_rowid(db_);
        } else if (op == Update) {
            std::string& sql = updates[changed];
            if (sql.empty()) {
                std::string set;
                for (int i = 0; i < n; ++i) {
                    if (i == t.shape.keyColumn || (changed != -1 && (changed & bit(i)) == 0)) continue;
                    set += (set.empty() ? "" : ", ") + quoteIdent(cols[static_cast<std::size_t>(i)].name) + " = ?" +
                           std::to_string(i + 1);
                }
                sql = set.empty() ? "-" : "UPDATE " + name + " SET " + set + " WHERE rowid = ?" + std::to_string(n + 1);
            }
            if (sql == "-") continue;
            Stmt st(db_, prepare_(sql), Stmt::Borrowed{});
            for (int i = 0; i < n; ++i) sqlite3_bind_value(st.get(), i + 1, sqlite3_column_value(row, i + 3));
            sqlite3_bind_int64(st.get(), n + 1, key);
            st.step();
        } else {
            Stmt st(db_, prepare_(deleteSql), Stmt::Borrowed{});
            sqlite3_bind_int64(st.get(), 1, key);
            st.step();
        }
    }
}

void Overlay::close(std::optional<std::int64_t> schemaVersion) {
    // Each step on its own, so one that fails leaves none of the others undone: a view
    // left behind over versions not emptied would go on showing the session rows that
    // are no longer pending.
    std::optional<EngineError> failed;
    auto step = [&](const std::string& sql) {
        try {
            exec(sql);
        } catch (const EngineError& e) {
            if (!failed) failed = e;
        }
    };
    for (auto& [key, t] : tables_) {
        // Every one opened in the transaction, even without writes noted: its view stays.
        // The others were emptied when their transaction ended; one that could not be
        // is made again when next opened.
        if (t.created && open_.count(key)) {
            try {
                Stmt(db_, prepare_("DELETE FROM " + t.versions), Stmt::Borrowed{}).step();
            } catch (const EngineError& e) {
                t.created = false;
                if (!failed) failed = e;
            }
        }
        t.lastSeq = 0;
        t.touched.clear();
        t.partials.clear();
    }
    open_.clear();
    partial_.clear();
    segments_.clear();
    if (!failed) {
        // With every versions table empty the views show the file's rows alone: they are
        // kept for the session's next transaction while the file's schema stays as it is.
        if (schemaVersion) {
            keptFor_ = *schemaVersion;
            return;
        }
        if (views_.empty() && !viewsCopied_) return;  // nothing kept: no read of the file
        Stmt st(db_, prepare_("PRAGMA main.schema_version"), Stmt::Borrowed{});
        keptFor_ = st.step() ? st.columnInt(0) : -1;
        return;
    }
    for (const auto& [key, sql] : views_) step("DROP VIEW IF EXISTS temp." + quoteIdent(tables_.at(key).shape.name));
    views_.clear();
    for (const auto& name : viewCopies_) step("DROP VIEW IF EXISTS temp." + quoteIdent(name));
    viewCopies_.clear();
    viewsCopied_ = false;
    throw *failed;
}

void Overlay::resume() {
    if (views_.empty() && !viewsCopied_) return;
    Stmt st(db_, prepare_("PRAGMA main.schema_version"), Stmt::Borrowed{});
    if (!st.step() || st.columnInt(0) != keptFor_) release();
}

void Overlay::release() {
    for (auto it = views_.begin(); it != views_.end();) {
        if (open_.count(it->first)) {
            ++it;
            continue;
        }
        // Taken out first: a view that failed to go is made again when next wanted.
        const std::string name = tables_.at(it->first).shape.name;
        it = views_.erase(it);
        exec("DROP VIEW IF EXISTS temp." + quoteIdent(name));
    }
    if (open_.empty() && viewsCopied_) dropViewCopies();
}

}  // namespace fu::db
