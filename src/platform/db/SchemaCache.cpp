#include "platform/db/SchemaCache.h"

#include <utility>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Sqlite.h"

namespace fu::db {

namespace bookkeeping {

// Appended to sqlite_master queries to leave out names beginning with sqlite_ or __fu_; the
// underscores are escaped because LIKE would otherwise read each one as any single character.
const char* const kHidden = " AND name NOT LIKE 'sqlite\\_%' ESCAPE '\\' AND name NOT LIKE '\\_\\_fu\\_%' ESCAPE '\\'";

std::string joinFields(const std::vector<IndexField>& fields) {
    std::string s;
    // Each field is its direction sign followed by its name, e.g. a ascending and b descending
    // give "+a", 0x1f, "-b".
    for (const auto& f : fields) s += (s.empty() ? "" : "\x1f") + std::string(f.descending ? "-" : "+") + f.name;
    return s;
}

std::vector<IndexField> splitFields(const std::string& s) {
    std::vector<IndexField> out;
    std::size_t pos = 0;
    // An empty text gives no fields, and empty parts between two separators are skipped; a part's
    // first character is the sign, and any sign but '-' reads as ascending.
    while (pos <= s.size() && !s.empty()) {
        auto end = s.find('\x1f', pos);
        const std::string part = s.substr(pos, end == std::string::npos ? std::string::npos : end - pos);
        if (!part.empty()) out.push_back(IndexField{part.substr(1), part[0] == '-'});
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

std::string joinNames(const std::vector<std::string>& names) {
    std::string s;
    for (const auto& n : names) s += (s.empty() ? "" : "\x1f") + n;
    return s;
}

std::vector<std::string> splitNames(const std::string& s) {
    std::vector<std::string> out;
    std::size_t pos = 0;
    // Unlike splitFields, empty parts are kept so positions stay paired with the other list in
    // readRelations: "a" followed by 0x1f gives {"a", ""}, and "" gives nothing.
    while (!s.empty()) {
        auto end = s.find('\x1f', pos);
        out.push_back(s.substr(pos, end == std::string::npos ? std::string::npos : end - pos));
        if (end == std::string::npos) break;
        pos = end + 1;
    }
    return out;
}

}  // namespace bookkeeping

SchemaCache::SchemaCache(FileConnection& conn, std::function<bool()> inTransaction)
    : conn_(conn), inTransaction_(std::move(inTransaction)) {}

void SchemaCache::forgetTables() {
    // spelt_ points into tables_'s entries, so the two are always cleared together.
    spelt_.clear();
    tables_.clear();
}

void SchemaCache::forget() {
    forgetTables();
    translations_.clear();
    queryShapes_.clear();
    relations_.reset();
    indexes_.clear();
    indexTable_.reset();
}

void SchemaCache::forgetIndexes() {
    indexes_.clear();
    indexTable_.reset();
}

// The next check then asks the file again, even inside the same held read.
void SchemaCache::forgetSeen() { schemaSeenIn_ = indexesSeenIn_ = 0; }

bool SchemaCache::metadataCurrent() {
    // While the session holds a read of the file no other session can change its schema:
    // one look serves the whole read.
    if (conn_.readHeld() && schemaSeenIn_ == conn_.heldRead()) return true;
    // schemaVersion_ starts at -1, so the first look at a real version forgets everything and
    // returns false.
    Stmt st(conn_.db(), conn_.prepared("PRAGMA schema_version"), Stmt::Borrowed{});
    const std::int64_t v = st.step() ? st.columnInt(0) : -1;
    // Outside a held read 0 is stored, so the next call looks again.
    schemaSeenIn_ = conn_.readHeld() ? conn_.heldRead() : 0;
    if (v != schemaVersion_) {
        schemaVersion_ = v;
        forget();
        return false;
    }
    return true;
}

const SchemaCache::TableInfo& SchemaCache::tableInfo(const std::string& tableName) {
    conn_.checkOpen();
    // Inside a read the session holds, the schema was looked at once for all of it.
    if (!(conn_.readHeld() && schemaSeenIn_ == conn_.heldRead())) {
        // A table with pending writes keeps the columns its overlay was made with until the
        // transaction ends, so its writes read nothing of the file (another session's
        // schema change of it meanwhile fails the commit instead).
        if (!(inTransaction_() && conn_.overlay().covers(tableName) &&
              (spelt_.count(tableName) || tables_.count(lower(tableName)))))
            metadataCurrent();
    }
    // A caller's spelling seen before needs no lower-casing; a new spelling of a known table is
    // recorded below.
    if (auto spelt = spelt_.find(tableName); spelt != spelt_.end()) return *spelt->second;
    const std::string k = lower(tableName);
    auto it = tables_.find(k);
    if (it != tables_.end()) {
        spelt_.emplace(tableName, &it->second);
        return it->second;
    }
    TableInfo info;
    // Also refuses unknown and bookkeeping tables with NoSuchTable before any column is read.
    info.name = realTableName(tableName);
    Stmt st(
        conn_.db(),
        conn_.prepared("SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?, 'main') ORDER BY cid"),
        Stmt::Borrowed{});
    st.bind(1, Variant(info.name));
    int ordinal = 0;
    int pkCount = 0;
    struct R {
        std::string name, type, dflt;
        bool notNull;
        int pk;
    };
    std::vector<R> rows;
    // Rows are collected first because whether a column is the key alias depends on how many key
    // columns there are.
    while (st.step()) {
        rows.push_back(R{st.columnText(0), st.columnText(1), st.columnIsNull(3) ? "" : st.columnText(3),
                         st.columnInt(2) != 0, static_cast<int>(st.columnInt(4))});
        if (rows.back().pk) ++pkCount;
    }
    for (const auto& r : rows) {
        // Only a sole primary-key column declared exactly "integer" (any case) counts as the
        // alias: a two-column key or a column declared "int" does not.
        const bool alias = r.pk && pkCount == 1 && lower(r.type) == "integer";
        info.positions.emplace(lower(r.name), static_cast<int>(info.columns.size()));
        info.columns.push_back(columnFromDeclared(r.name, r.type, r.notNull, r.dflt, alias, ordinal++));
    }
    // tables_ is a std::map, so the pointer kept in spelt_ stays valid as other tables are added.
    const TableInfo& made = tables_.emplace(k, std::move(info)).first->second;
    spelt_.emplace(tableName, &made);
    return made;
}

std::string SchemaCache::realTableName(const std::string& table) {
    conn_.checkOpen();
    // Names beginning with __fu_ are never looked up; they fail as a missing table would. The
    // NOCASE match returns the name as the file spells it.
    if (lower(table).rfind("__fu_", 0) != 0) {
        Stmt st(conn_.db(),
                conn_.prepared(
                    std::string(
                        "SELECT name FROM sqlite_master WHERE type IN ('table','view') AND name = ? COLLATE NOCASE") +
                    bookkeeping::kHidden),
                Stmt::Borrowed{});
        st.bind(1, Variant(table));
        if (st.step()) return st.columnText(0);
    }
    raise(ErrorCode::NoSuchTable, {table});
}

const std::vector<IndexDef>& SchemaCache::indexesKept(const std::string& tableName) {
    conn_.checkOpen();
    const std::vector<IndexDef>* kept = nullptr;
    // The checks and the reading: one read of the file.
    conn_.oneRead([&] {
        metadataCurrent();
        if (!(conn_.readHeld() && indexesSeenIn_ == conn_.heldRead())) {
            std::int64_t version = -1;
            {
                Stmt st(conn_.db(), conn_.prepared("PRAGMA main.data_version"), Stmt::Borrowed{});
                if (st.step()) version = st.columnInt(0);
            }
            // data_version moves when another connection commits, which may have changed the index
            // rows.
            if (version != indexesFor_) {
                indexes_.clear();
                indexesFor_ = version;
            }
            indexesSeenIn_ = conn_.readHeld() ? conn_.heldRead() : 0;
        }
        const std::string k = lower(tableName);
        if (auto it = indexes_.find(k); it != indexes_.end()) {
            kept = &it->second;
            return;
        }
        // Names and whether the table of indexes exists are the schema's: another
        // session's commit of rows alone leaves them as they were.
        const std::string table = tableInfo(tableName).name;
        // Asked once, then kept until forget or forgetIndexes resets it.
        if (!indexTable_) {
            indexTable_ = Stmt(conn_.db(), conn_.prepared("SELECT 1 FROM sqlite_master WHERE name = '__fu_indexes'"),
                               Stmt::Borrowed{})
                              .step();
        }
        std::vector<IndexDef> out;
        // Without the table an empty list is kept, so that table is not asked about again until
        // something is forgotten.
        if (*indexTable_) {
            Stmt st(conn_.db(),
                    conn_.prepared(
                        "SELECT name, fields, is_primary, is_unique, is_required, ignore_nulls FROM __fu_indexes "
                        "WHERE tbl = ? ORDER BY rowid"),
                    Stmt::Borrowed{});
            st.bind(1, Variant(table));
            while (st.step()) {
                IndexDef ix;
                ix.name = st.columnText(0);
                ix.fields = bookkeeping::splitFields(st.columnText(1));
                ix.primary = st.columnInt(2) != 0;
                ix.unique = st.columnInt(3) != 0;
                ix.required = st.columnInt(4) != 0;
                ix.ignoreNulls = st.columnInt(5) != 0;
                out.push_back(ix);
            }
        }
        // The reference returned points into indexes_ and stays valid only until the list is next
        // cleared.
        kept = &indexes_.emplace(k, std::move(out)).first->second;
    });
    return *kept;
}

const std::string& SchemaCache::definition(const std::string& tableName) {
    const TableInfo& info = tableInfo(tableName);
    // Read once and kept on the entry; a view, not being of type 'table', gets "".
    if (!info.definition) {
        Stmt st(conn_.db(), conn_.prepared("SELECT sql FROM main.sqlite_master WHERE type = 'table' AND name = ?"),
                Stmt::Borrowed{});
        st.bind(1, Variant(info.name));
        info.definition = st.step() ? st.columnText(0) : std::string();
    }
    return *info.definition;
}

std::vector<RelationDef> SchemaCache::readRelations() {
    conn_.checkOpen();
    std::vector<RelationDef> out;
    sqlite3* db = conn_.db();
    // A file without __fu_relations has no relations: an empty list.
    if (!Stmt(db, "SELECT 1 FROM sqlite_master WHERE name = '__fu_relations'").step()) return out;
    Stmt st(db, "SELECT name, tbl, ftbl, fields, ffields, attributes FROM __fu_relations ORDER BY rowid");
    while (st.step()) {
        RelationDef r;
        r.name = st.columnText(0);
        r.table = st.columnText(1);
        r.foreignTable = st.columnText(2);
        const auto a = bookkeeping::splitNames(st.columnText(3));
        const auto b = bookkeeping::splitNames(st.columnText(4));
        // Names are paired by position, up to the shorter of the two lists.
        for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) r.fields.push_back(RelationField{a[i], b[i]});
        r.attributes = static_cast<long>(st.columnInt(5));
        out.push_back(r);
    }
    return out;
}

const std::vector<RelationDef>& SchemaCache::relationsKept() {
    // Inside a transaction the relations read at its first write stand until its end.
    if (!(inTransaction_() && relations_)) metadataCurrent();
    if (!relations_) relations_ = readRelations();
    return *relations_;
}

fu::db::sql::Translation SchemaCache::translate(const std::string& sql) {
    conn_.checkOpen();
    metadataCurrent();
    if (auto it = translations_.find(sql); it != translations_.end()) return it->second;
    // The whole map is emptied rather than one entry evicted: with 501 texts kept, the next new
    // text starts it again from empty.
    if (translations_.size() > 500) translations_.clear();
    // Gives the translator a table's columns in the file's main schema; std::nullopt for
    // bookkeeping names and for names with no columns there.
    auto lookup = [this](const std::string& table) -> std::optional<std::vector<std::string>> {
        if (lower(table).rfind("__fu_", 0) == 0) return std::nullopt;
        std::vector<std::string> names;
        // The file's own columns: a table with pending writes has a view of the same name
        // in the session's temporary schema, with its key as one more column.
        Stmt st(conn_.db(), conn_.prepared("SELECT name FROM pragma_table_info(?, 'main')"), Stmt::Borrowed{});
        st.bind(1, Variant(table));
        while (st.step()) names.push_back(st.columnText(0));
        if (names.empty()) return std::nullopt;
        return names;
    };
    return translations_.emplace(sql, fu::db::sql::translate(sql, lookup)).first->second;
}

const SchemaCache::QueryShape* SchemaCache::shapeKept(const std::string& translatedSql) const {
    auto it = queryShapes_.find(translatedSql);
    return it == queryShapes_.end() ? nullptr : &it->second;
}

const SchemaCache::QueryShape& SchemaCache::keepShape(const std::string& translatedSql, QueryShape shape) {
    if (queryShapes_.size() > 500) queryShapes_.clear();
    // An existing entry for the text is not replaced: the one already kept is returned and the
    // passed shape is dropped.
    return queryShapes_.emplace(translatedSql, std::move(shape)).first->second;
}

}  // namespace fu::db
