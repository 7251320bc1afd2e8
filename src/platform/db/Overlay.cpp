#include "platform/db/Overlay.h"

#include <unordered_map>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Errors.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

namespace {

// Columns are told apart in the masks by one bit each; a table with more columns
// than bits keeps whole rows in every version.
constexpr int kMaskBits = 62;

bool partialUpdates(const OverlayTable& s) { return static_cast<int>(s.columns.size()) <= kMaskBits; }

std::int64_t bit(int column) { return column < kMaskBits ? (std::int64_t{1} << column) : 0; }

std::string columnList(const OverlayTable& s, const std::string& prefix = "") {
    std::string out;
    for (const auto& c : s.columns) out += (out.empty() ? "" : ", ") + prefix + quoteIdent(c.name);
    return out;
}

// The versions table's column: the table's declared type, default and checks, the
// checks asking only of the columns a write set (a delete carries the row it removed).
std::string versionColumnSql(const OverlayTable& s, int i) {
    const ColumnDef& c = s.columns[static_cast<std::size_t>(i)];
    const std::string guard =
        "__fu_op = 3 OR " + (i < kMaskBits ? "(__fu_changed & " + std::to_string(bit(i)) + ") = 0 OR " : std::string());
    std::string sql = quoteIdent(c.name) + " " + columnTypeSql(c);
    for (const auto& check : columnChecks(c)) {
        sql += " CONSTRAINT " + quoteIdent(check.name) + " CHECK (" + guard + "(" + check.condition + "))";
    }
    if (c.required && !c.autoIncrement) {
        sql += " CONSTRAINT " + quoteIdent("fu_req:" + s.name + "." + c.name) + " CHECK (" + guard + quoteIdent(c.name) +
               " IS NOT NULL)";
    }
    const std::string dflt = defaultSql(c);
    if (!dflt.empty()) sql += " DEFAULT " + dflt;
    return sql;
}

std::string versionsTableSql(const OverlayTable& s, const std::string& versions) {
    std::string sql = "CREATE TEMP TABLE " + versions +
                      " (__fu_seq INTEGER PRIMARY KEY, __fu_op INTEGER NOT NULL DEFAULT 1, __fu_k INTEGER NOT NULL DEFAULT 0,"
                      " __fu_live INTEGER NOT NULL DEFAULT 1, __fu_known INTEGER NOT NULL DEFAULT -1,"
                      " __fu_changed INTEGER NOT NULL DEFAULT -1";
    for (int i = 0; i < static_cast<int>(s.columns.size()); ++i) sql += ", " + versionColumnSql(s, i);
    return sql + ")";
}

}  // namespace

Overlay::Overlay(sqlite3* db, Prepare prepare) : db_(db), prepare_(std::move(prepare)) {}

void Overlay::exec(const std::string& sql) { execSql(db_, sql); }

Overlay::Table& Overlay::table(const std::string& name) {
    auto it = tables_.find(lower(name));
    if (it == tables_.end()) raise(ErrorCode::Internal, {"no pending rows of " + name});
    return it->second;
}

const Overlay::Table& Overlay::table(const std::string& name) const {
    auto it = tables_.find(lower(name));
    if (it == tables_.end()) raise(ErrorCode::Internal, {"no pending rows of " + name});
    return it->second;
}

bool Overlay::covers(const std::string& name) const { return open_.count(lower(name)) > 0; }

const OverlayTable& Overlay::shape(const std::string& name) const { return table(name).shape; }

std::string Overlay::insertTarget(const std::string& name) const { return table(name).versions; }

std::int64_t Overlay::lastSeq(const std::string& name) const { return table(name).lastSeq; }

void Overlay::open(const OverlayTable& shape) {
    const std::string key = lower(shape.name);
    Table& t = tables_[key];
    if (t.versions.empty()) {
        t.plainVersions = quoteIdent("__fu_v:" + shape.name);
        t.versions = "temp." + t.plainVersions;
    }
    std::string signature = versionsTableSql(shape, t.versions);
    for (std::size_t i = 0; i < shape.indexes.size(); ++i) {
        const IndexDef& ix = shape.indexes[i];
        if (ix.fields.size() == 1 && shape.keyColumn >= 0 &&
            iequals(ix.fields[0].name, shape.columns[static_cast<std::size_t>(shape.keyColumn)].name)) {
            continue;  // the key has the rowid's own order
        }
        std::string fields;
        for (const auto& f : ix.fields) fields += (fields.empty() ? "" : ", ") + quoteIdent(f.name) + (f.descending ? " DESC" : "");
        signature += ";CREATE INDEX temp." + quoteIdent("__fu_v:" + shape.name + ":" + std::to_string(i)) + " ON " +
                     t.plainVersions + " (" + fields + ")";
    }
    if (t.created && t.signature != signature) {
        exec("DROP TABLE " + t.versions);
        t.created = false;
    }
    if (!t.created) {
        exec(signature + ";CREATE INDEX temp." + quoteIdent("__fu_v:" + shape.name + ":k") + " ON " + t.plainVersions +
             " (__fu_k)");
        t.created = true;
        t.signature = signature;
        t.lastSeq = 0;
    }
    t.shape = shape;
    if (open_.count(key)) return;
    if (!viewsCopied_) copyViews();

    const std::string name = quoteIdent(shape.name);
    const std::string cols = columnList(shape);
    std::string sql = "CREATE TEMP VIEW " + name + " (\"rowid\", " + cols + ") AS SELECT rowid, " + cols + " FROM main." + name +
                      " WHERE rowid NOT IN (SELECT __fu_k FROM " + t.versions + ") UNION ALL SELECT __fu_k, " + cols + " FROM " +
                      t.versions + " WHERE __fu_live AND __fu_op <> 3;";
    // Statements write through the view: a version per row, the rows' latest before it
    // no longer live. The columns a statement changed are told by value, so the commit
    // sets only those.
    std::string mask;
    if (partialUpdates(shape)) {
        for (int i = 0; i < static_cast<int>(shape.columns.size()); ++i) {
            const std::string q = quoteIdent(shape.columns[static_cast<std::size_t>(i)].name);
            mask += (mask.empty() ? "" : " | ") + std::string("((NEW.") + q + " IS NOT OLD." + q + " COLLATE BINARY) << " +
                    std::to_string(i) + ")";
        }
    } else {
        mask = "-1";
    }
    const std::string retire = "UPDATE " + t.plainVersions + " SET __fu_live = 0 WHERE __fu_k = OLD.rowid AND __fu_live AND __fu_seq < " +
                               "(SELECT max(__fu_seq) FROM " + t.plainVersions + ");";
    sql += "CREATE TEMP TRIGGER " + quoteIdent("__fu_vu:" + shape.name) + " INSTEAD OF UPDATE ON temp." + name + " BEGIN INSERT INTO " +
           t.plainVersions + " (__fu_op, __fu_k, __fu_changed, " + cols + ") VALUES (2, OLD.rowid, " + mask + ", " +
           columnList(shape, "NEW.") + "); " + retire + " END;";
    sql += "CREATE TEMP TRIGGER " + quoteIdent("__fu_vd:" + shape.name) + " INSTEAD OF DELETE ON temp." + name + " BEGIN INSERT INTO " +
           t.plainVersions + " (__fu_op, __fu_k, __fu_changed, " + cols + ") VALUES (3, OLD.rowid, 0, " + columnList(shape, "OLD.") +
           "); " + retire + " END;";
    exec(sql);
    open_.insert(key);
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
        exec("CREATE TEMP VIEW " + sql.substr(prefix.size()));
        viewCopies_.push_back(name);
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
    const std::string key = lower(t.shape.name);
    if (!segments_.empty() && segments_.back().table == key && segments_.back().to == t.lastSeq) {
        segments_.back().to = seq;
    } else {
        segments_.push_back(Segment{key, t.lastSeq + 1, seq});
    }
    t.lastSeq = seq;
    return seq;
}

std::int64_t Overlay::insert(const std::string& name, std::int64_t key, const std::vector<std::pair<int, Variant>>& values) {
    Table& t = table(name);
    const auto& cols = t.shape.columns;
    std::string sql = "INSERT INTO " + t.versions + " (__fu_k", marks = "?";
    std::vector<Variant> params{Variant(static_cast<long long>(key))};
    if (t.shape.keyColumn >= 0) {
        sql += ", " + quoteIdent(cols[static_cast<std::size_t>(t.shape.keyColumn)].name);
        marks += ", ?";
        params.emplace_back(static_cast<long long>(key));
    }
    for (const auto& [i, v] : values) {
        if (i == t.shape.keyColumn) continue;
        sql += ", " + quoteIdent(cols[static_cast<std::size_t>(i)].name);
        marks += ", ?";
        params.push_back(v);
    }
    Stmt st(db_, prepare_(sql + ") VALUES (" + marks + ")"), Stmt::Borrowed{});
    st.bindAll(params);
    st.step();
    return appended(t, sqlite3_last_insert_rowid(db_));
}

namespace {
// The operation of the row's live version, 0 when it has none.
int liveOp(sqlite3* db, const Overlay::Prepare& prepare, const std::string& versions, std::int64_t key) {
    Stmt st(db, prepare("SELECT __fu_op FROM " + versions + " WHERE __fu_k = ? AND __fu_live"), Stmt::Borrowed{});
    st.bind(1, Variant(static_cast<long long>(key)));
    return st.step() ? static_cast<int>(st.columnInt(0)) : 0;
}

void retire(sqlite3* db, const Overlay::Prepare& prepare, const std::string& versions, std::int64_t key, std::int64_t seq) {
    Stmt st(db, prepare("UPDATE " + versions + " SET __fu_live = 0 WHERE __fu_k = ? AND __fu_live AND __fu_seq < ?"),
            Stmt::Borrowed{});
    st.bindAll({Variant(static_cast<long long>(key)), Variant(static_cast<long long>(seq))});
    st.step();
}
}  // namespace

std::int64_t Overlay::update(const std::string& name, std::int64_t key, const std::vector<std::pair<int, Variant>>& values) {
    Table& t = table(name);
    const auto& cols = t.shape.columns;
    const int live = liveOp(db_, prepare_, t.versions, key);
    if (live == Delete) return 0;
    const bool partial = partialUpdates(t.shape);
    std::int64_t mask = partial ? 0 : -1;
    std::map<int, const Variant*> given;
    for (const auto& [i, v] : values) {
        if (i == t.shape.keyColumn) continue;
        given[i] = &v;
        if (partial) mask |= bit(i);
    }
    std::vector<Variant> params{Variant(static_cast<long long>(mask))};
    std::string select;
    for (int i = 0; i < static_cast<int>(cols.size()); ++i) {
        select += ", ";
        if (auto g = given.find(i); g != given.end()) {
            select += "?";
            params.push_back(*g->second);
        } else {
            select += quoteIdent(cols[static_cast<std::size_t>(i)].name);
        }
    }
    const std::string into = "INSERT INTO " + t.versions + " (__fu_op, __fu_k, __fu_known, __fu_changed, " + columnList(t.shape) + ") ";
    params.emplace_back(static_cast<long long>(key));
    if (live != 0) {
        // A row already written in the transaction: the new version starts from it.
        Stmt st(db_,
                prepare_(into + "SELECT 2, __fu_k, __fu_known | ?1, ?1" + select + " FROM " + t.versions +
                         " WHERE __fu_k = ?" + std::to_string(params.size()) + " AND __fu_live"),
                Stmt::Borrowed{});
        st.bindAll(params);
        st.step();
    } else if (!partial) {
        Stmt st(db_,
                prepare_(into + "SELECT 2, rowid, -1, ?1" + select + " FROM main." + quoteIdent(t.shape.name) + " WHERE rowid = ?" +
                         std::to_string(params.size())),
                Stmt::Borrowed{});
        st.bindAll(params);
        st.step();
        if (sqlite3_changes(db_) == 0) return 0;
    } else {
        // First write of a row of the file: only what it sets, without reading the file;
        // settle() fills in the rest before anything reads the row.
        std::string sql = "INSERT INTO " + t.versions + " (__fu_op, __fu_k, __fu_known, __fu_changed";
        std::string marks = "2, ?, ?, ?";
        std::int64_t known = mask;
        std::vector<Variant> p{Variant(static_cast<long long>(key))};
        if (t.shape.keyColumn >= 0) {
            sql += ", " + quoteIdent(cols[static_cast<std::size_t>(t.shape.keyColumn)].name);
            known |= bit(t.shape.keyColumn);
        }
        p.emplace_back(static_cast<long long>(known));
        p.emplace_back(static_cast<long long>(mask));
        if (t.shape.keyColumn >= 0) {
            marks += ", ?";
            p.emplace_back(static_cast<long long>(key));
        }
        for (const auto& [i, v] : given) {
            sql += ", " + quoteIdent(cols[static_cast<std::size_t>(i)].name);
            marks += ", ?";
            p.push_back(*v);
        }
        Stmt st(db_, prepare_(sql + ") VALUES (" + marks + ")"), Stmt::Borrowed{});
        st.bindAll(p);
        st.step();
        partial_.insert(lower(t.shape.name));
    }
    const std::int64_t seq = sqlite3_last_insert_rowid(db_);
    if (live != 0) retire(db_, prepare_, t.versions, key, seq);
    return appended(t, seq);
}

std::int64_t Overlay::remove(const std::string& name, std::int64_t key, bool withImage) {
    Table& t = table(name);
    const int live = liveOp(db_, prepare_, t.versions, key);
    if (live == Delete) return 0;
    if (withImage) {
        const std::string cols = columnList(t.shape);
        Stmt st(db_,
                prepare_("INSERT INTO " + t.versions + " (__fu_op, __fu_k, __fu_changed, " + cols + ") SELECT 3, rowid, 0, " + cols +
                         " FROM temp." + quoteIdent(t.shape.name) + " WHERE rowid = ?"),
                Stmt::Borrowed{});
        st.bind(1, Variant(static_cast<long long>(key)));
        st.step();
        if (sqlite3_changes(db_) == 0) return 0;
    } else {
        Stmt st(db_, prepare_("INSERT INTO " + t.versions + " (__fu_op, __fu_k, __fu_known, __fu_changed) VALUES (3, ?, 0, 0)"),
                Stmt::Borrowed{});
        st.bind(1, Variant(static_cast<long long>(key)));
        st.step();
    }
    const std::int64_t seq = sqlite3_last_insert_rowid(db_);
    if (live != 0) retire(db_, prepare_, t.versions, key, seq);
    return appended(t, seq);
}

void Overlay::noteWritten(const std::string& name) {
    Table& t = table(name);
    Stmt st(db_, prepare_("SELECT max(__fu_seq) FROM " + t.versions), Stmt::Borrowed{});
    if (st.step() && !st.columnIsNull(0) && st.columnInt(0) > t.lastSeq) appended(t, st.columnInt(0));
}

std::vector<PendingWrite> Overlay::since(const std::string& name, std::int64_t seq) {
    Table& t = table(name);
    std::vector<PendingWrite> out;
    Stmt st(db_,
            prepare_("SELECT __fu_seq, __fu_op, __fu_k, __fu_changed, __fu_known, " + columnList(t.shape) + " FROM " + t.versions +
                     " WHERE __fu_seq > ? ORDER BY __fu_seq"),
            Stmt::Borrowed{});
    st.bind(1, Variant(static_cast<long long>(seq)));
    while (st.step()) {
        PendingWrite w;
        w.seq = st.columnInt(0);
        w.op = static_cast<int>(st.columnInt(1));
        w.key = st.columnInt(2);
        w.changed = st.columnInt(3);
        w.known = st.columnInt(4);
        for (std::size_t i = 0; i < t.shape.columns.size(); ++i) w.values.push_back(st.column(static_cast<int>(i) + 5, &t.shape.columns[i].type));
        out.push_back(std::move(w));
    }
    return out;
}

void Overlay::assignKey(const std::string& name, std::int64_t seq, std::int64_t key) {
    Table& t = table(name);
    std::string sql = "UPDATE " + t.versions + " SET __fu_k = ?1";
    if (t.shape.keyColumn >= 0) sql += ", " + quoteIdent(t.shape.columns[static_cast<std::size_t>(t.shape.keyColumn)].name) + " = ?1";
    Stmt st(db_, prepare_(sql + " WHERE __fu_seq = ?2"), Stmt::Borrowed{});
    st.bindAll({Variant(static_cast<long long>(key)), Variant(static_cast<long long>(seq))});
    st.step();
}

std::optional<Row> Overlay::before(const std::string& name, std::int64_t key, std::int64_t seq) {
    Table& t = table(name);
    const auto& cols = t.shape.columns;
    Row row(cols.size());
    std::int64_t known = 0;
    {
        Stmt st(db_,
                prepare_("SELECT __fu_op, __fu_known, " + columnList(t.shape) + " FROM " + t.versions +
                         " WHERE __fu_k = ? AND __fu_seq < ? ORDER BY __fu_seq DESC LIMIT 1"),
                Stmt::Borrowed{});
        st.bindAll({Variant(static_cast<long long>(key)), Variant(static_cast<long long>(seq))});
        if (st.step()) {
            if (st.columnInt(0) == Delete) return std::nullopt;
            known = st.columnInt(1);
            for (std::size_t i = 0; i < cols.size(); ++i) row[i] = st.column(static_cast<int>(i) + 2, &cols[i].type);
        }
    }
    if (known == -1) return row;
    Stmt st(db_, prepare_("SELECT " + columnList(t.shape) + " FROM main." + quoteIdent(t.shape.name) + " WHERE rowid = ?"),
            Stmt::Borrowed{});
    st.bind(1, Variant(static_cast<long long>(key)));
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
        const Table& t = it->second;
        std::string set;
        for (int i = 0; i < static_cast<int>(t.shape.columns.size()); ++i) {
            const std::string q = quoteIdent(t.shape.columns[static_cast<std::size_t>(i)].name);
            set += (set.empty() ? "" : ", ") + q + " = iif(v.__fu_known & " + std::to_string(bit(i)) + ", v." + q + ", m." + q + ")";
        }
        Stmt fill(db_,
                  prepare_("UPDATE " + t.versions + " AS v SET " + set + ", __fu_known = -1 FROM main." + quoteIdent(t.shape.name) +
                           " AS m WHERE m.rowid = v.__fu_k AND v.__fu_live AND v.__fu_known <> -1"),
                  Stmt::Borrowed{});
        fill.step();
        // What is left was an update of a row gone from the file before it was locked.
        Stmt gone(db_, prepare_("UPDATE " + t.versions + " SET __fu_live = 0 WHERE __fu_live AND __fu_known <> -1"), Stmt::Borrowed{});
        gone.step();
    }
    partial_.clear();
}

Overlay::Mark Overlay::mark() const {
    Mark m;
    m.segments = segments_.size();
    m.lastSegmentEnd = segments_.empty() ? 0 : segments_.back().to;
    for (const auto& [key, t] : tables_) m.lastSeq[key] = t.lastSeq;
    m.partial = partial_;
    return m;
}

void Overlay::restore(const Mark& m) {
    segments_.resize(std::min(segments_.size(), m.segments));
    if (!segments_.empty()) segments_.back().to = m.lastSegmentEnd;
    for (auto& [key, t] : tables_) {
        auto it = m.lastSeq.find(key);
        t.lastSeq = it == m.lastSeq.end() ? 0 : it->second;
    }
    partial_.insert(m.partial.begin(), m.partial.end());
}

void Overlay::rollbackTo(const Mark& m) {
    for (auto& [key, t] : tables_) {
        auto it = m.lastSeq.find(key);
        const std::int64_t from = it == m.lastSeq.end() ? 0 : it->second;
        if (!t.created || t.lastSeq <= from) continue;
        std::vector<std::int64_t> keys;
        {
            Stmt st(db_, prepare_("SELECT DISTINCT __fu_k FROM " + t.versions + " WHERE __fu_seq > ?"), Stmt::Borrowed{});
            st.bind(1, Variant(static_cast<long long>(from)));
            while (st.step()) keys.push_back(st.columnInt(0));
        }
        Stmt del(db_, prepare_("DELETE FROM " + t.versions + " WHERE __fu_seq > ?"), Stmt::Borrowed{});
        del.bind(1, Variant(static_cast<long long>(from)));
        del.step();
        // Each row's latest remaining version is its live one again.
        for (auto k : keys) {
            Stmt st(db_,
                    prepare_("UPDATE " + t.versions + " SET __fu_live = 1 WHERE __fu_seq = (SELECT max(__fu_seq) FROM " + t.versions +
                             " WHERE __fu_k = ?1)"),
                    Stmt::Borrowed{});
            st.bind(1, Variant(static_cast<long long>(k)));
            st.step();
        }
        partial_.insert(key);
    }
    restore(m);
}

void Overlay::apply() {
    for (const Segment& seg : segments_) {
        Table& t = tables_.at(seg.table);
        const auto& cols = t.shape.columns;
        const int n = static_cast<int>(cols.size());
        const std::string name = "main." + quoteIdent(t.shape.name);
        std::unordered_map<std::int64_t, std::int64_t> assigned;  // rows of a table without a key
        std::string marks;
        for (int i = 0; i < n; ++i) marks += i ? ", ?" : "?";
        const std::string insertSql = "INSERT INTO " + name + " (" + columnList(t.shape) + ") VALUES (" + marks + ")";
        Stmt scan(db_,
                  prepare_("SELECT __fu_op, __fu_k, __fu_changed, " + columnList(t.shape) + " FROM " + t.versions +
                           " WHERE __fu_seq BETWEEN ? AND ? ORDER BY __fu_seq"),
                  Stmt::Borrowed{});
        scan.bindAll({Variant(static_cast<long long>(seg.from)), Variant(static_cast<long long>(seg.to))});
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
                std::string set;
                std::vector<int> picked;
                for (int i = 0; i < n; ++i) {
                    if (i == t.shape.keyColumn || (changed != -1 && (changed & bit(i)) == 0)) continue;
                    set += (set.empty() ? "" : ", ") + quoteIdent(cols[static_cast<std::size_t>(i)].name) + " = ?";
                    picked.push_back(i);
                }
                if (picked.empty()) continue;
                Stmt st(db_, prepare_("UPDATE " + name + " SET " + set + " WHERE rowid = ?"), Stmt::Borrowed{});
                int p = 1;
                for (int i : picked) sqlite3_bind_value(st.get(), p++, sqlite3_column_value(row, i + 3));
                sqlite3_bind_int64(st.get(), p, key);
                st.step();
            } else {
                Stmt st(db_, prepare_("DELETE FROM " + name + " WHERE rowid = ?"), Stmt::Borrowed{});
                sqlite3_bind_int64(st.get(), 1, key);
                st.step();
            }
        }
    }
}

void Overlay::close() {
    std::string sql;
    for (const auto& key : open_) sql += "DROP VIEW IF EXISTS temp." + quoteIdent(tables_.at(key).shape.name) + ";";
    for (auto& [key, t] : tables_) {
        if (t.created && t.lastSeq > 0) sql += "DELETE FROM " + t.versions + ";";
        t.lastSeq = 0;
    }
    open_.clear();
    partial_.clear();
    segments_.clear();
    if (!sql.empty()) exec(sql);
    dropViewCopies();
}

}  // namespace fu::db
