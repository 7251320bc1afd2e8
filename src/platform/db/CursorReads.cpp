/*
 * Runs each cursor read as one prepared statement inside a read from `tx_.read`: the statement is
 * prepared on the connection, bound, stepped to the end, and its rows are gathered into vectors or
 * maps. Reads by key all select `rowid` and then the asked columns from one table, through the SQL
 * that `rowsByKeySql` builds. `readRowsInto` keeps that SQL in the table's `pageSql`, under the
 * key count and the column list, and writes each value into a row its caller already holds.
 * `shape` reads column origins and declared types from a prepared but unstepped statement, and
 * keeps the result in the schema cache under the statement's SQL text.
 */
#include "platform/db/CursorReads.h"

#include <cstring>
#include <optional>
#include <utility>

#include "platform/db/ColumnTypes.h"
#include "platform/db/Sqlite.h"
#include "platform/system/TextCase.h"

namespace fu::db {

// Keys come back in the order SQLite returns its rows, from column 0 only; any further columns are
// ignored.
std::vector<std::int64_t> CursorReads::fetchKeys(const std::string& sql, const std::vector<Variant>& params) {
    std::vector<std::int64_t> keys;
    tx_.read([&] {
        Stmt st(conn_.db(), conn_.prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        while (st.step()) keys.push_back(st.columnInt(0));
    });
    return keys;
}

std::vector<std::int64_t> CursorReads::fetchKeyRows(const std::string& sql, const std::vector<Variant>& params,
                                                    std::size_t width) {
    std::vector<std::int64_t> keys;
    tx_.read([&] {
        Stmt st(conn_.db(), conn_.prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        while (st.step()) {
            for (std::size_t i = 0; i < width; ++i) {
                const int c = static_cast<int>(i);
                // Each row adds exactly `width` entries. For example, with width 2, rows (5, NULL)
                // and (7, 9) give 5, kNoRow, 7, 9.
                keys.push_back(st.columnIsNull(c) ? kNoRow : st.columnInt(c));
            }
        }
    });
    return keys;
}

std::vector<Row> CursorReads::fetchAll(const std::string& sql, const std::vector<Variant>& params,
                                       const std::vector<ResultColumn>& columns) {
    std::vector<Row> rows;
    tx_.read([&] {
        Stmt st(conn_.db(), conn_.prepared(sql), Stmt::Borrowed{});
        st.bindAll(params);
        const int n = st.columnCount();
        bool first = true;
        while (st.step()) {
            // The time-out bounds the statement's work until its first row; handing
            // over the rows after it is fetching.
            if (first) conn_.endDeadline();
            first = false;
            Row r;
            r.reserve(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i) {
                // A value is converted to a declared type only when `columns` has an entry at this
                // index that names a source column; expressions and any columns beyond the list
                // get nullptr.
                const bool typed = static_cast<std::size_t>(i) < columns.size() &&
                                   !columns[static_cast<std::size_t>(i)].column.empty();
                r.push_back(st.column(i, typed ? &columns[static_cast<std::size_t>(i)].type : nullptr));
            }
            rows.push_back(std::move(r));
        }
    });
    return rows;
}

std::string CursorReads::rowsByKeySql(const SchemaCache::TableInfo& info, const std::vector<std::string>& columns,
                                      std::size_t keyCount, std::vector<std::optional<JetType>>& types) {
    // The declared type of each column asked for (none for a name the table lacks).
    types.clear();
    types.reserve(columns.size());
    std::string sql = "SELECT rowid";
    for (const auto& name : columns) {
        // Matched without regard to case, through the lowercased name, against positions into
        // `info.columns`.
        auto at = info.positions.find(lower(name));
        types.push_back(at == info.positions.end()
                            ? std::nullopt
                            : std::optional<JetType>(info.columns[static_cast<std::size_t>(at->second)].type));
        // A name the table lacks is still selected, so its type entry stays empty and the
        // statement fails to prepare. Result column i + 1 pairs with `types[i]`.
        sql += ", " + quoteIdent(name);
    }
    sql += " FROM " + quoteIdent(info.name) + " WHERE rowid IN (";
    // A `keyCount` of 3 gives "IN (?,?,?)". The parameter count must equal the number of keys
    // bound later.
    for (std::size_t i = 0; i < keyCount; ++i) sql += i ? ",?" : "?";
    sql += ")";
    return sql;
}

std::map<std::int64_t, Row> CursorReads::fetchRows(const std::string& table, const std::vector<std::string>& columns,
                                                   const std::vector<std::int64_t>& keys) {
    std::map<std::int64_t, Row> out;
    // No statement is built for no keys, since there would be nothing to bind.
    if (keys.empty()) return out;
    std::vector<std::optional<JetType>> types;
    const std::string sql = rowsByKeySql(schema_.tableInfo(table), columns, keys.size(), types);
    tx_.read([&] {
        Stmt st(conn_.db(), conn_.prepared(sql), Stmt::Borrowed{});
        for (std::size_t i = 0; i < keys.size(); ++i)
            sqlite3_bind_int64(st.get(), static_cast<int>(i) + 1, static_cast<sqlite3_int64>(keys[i]));
        while (st.step()) {
            Row r;
            r.reserve(types.size());
            for (std::size_t i = 0; i < types.size(); ++i)
                r.push_back(st.column(static_cast<int>(i) + 1, types[i] ? &*types[i] : nullptr));
            // Column 0 is the rowid. A key that has no row is simply absent from the map, and a
            // repeated key yields one entry.
            out.emplace(st.columnInt(0), std::move(r));
        }
    });
    return out;
}

void CursorReads::readRowsInto(const std::string& table, const std::vector<std::string>& columns,
                               const std::vector<std::size_t>& at, const std::vector<std::int64_t>& keys,
                               const std::function<Row*(std::int64_t)>& place) {
    if (keys.empty()) return;
    tx_.read([&] {
        // Kept with the table's columns, so a change of the schema forgets it with them.
        const SchemaCache::TableInfo& info = schema_.tableInfo(table);
        // `operator[]` makes an empty bucket for this key count when there is none; `pageSqlCount`
        // counts only the statements kept.
        auto& byColumns = info.pageSql[keys.size()];
        auto kept = byColumns.find(columns);
        if (kept == byColumns.end()) {
            // A page of each length and column set: a few dozen at most, unless something
            // asks for pages of ever new columns.
            if (info.pageSqlCount >= 256) {
                info.pageSql.clear();
                info.pageSqlCount = 0;
            }
            SchemaCache::TableInfo::PageSql made;
            made.sql.text = rowsByKeySql(info, columns, keys.size(), made.types);
            // Looked up again rather than through `byColumns`, since the clear above may have
            // destroyed the bucket it refers to.
            kept = info.pageSql[keys.size()].emplace(columns, std::move(made)).first;
            ++info.pageSqlCount;
        }
        SchemaCache::TableInfo::PageSql& statement = kept->second;
        Stmt st(conn_.db(), conn_.prepared(statement.sql), Stmt::Borrowed{});
        for (std::size_t i = 0; i < keys.size(); ++i)
            sqlite3_bind_int64(st.get(), static_cast<int>(i) + 1, static_cast<sqlite3_int64>(keys[i]));
        while (st.step()) {
            // `place` decides which rows are wanted. Each `at[i]` must be a valid position in the
            // returned row, for every i below `statement.types.size()`.
            Row* row = place(st.columnInt(0));
            if (!row) continue;
            for (std::size_t i = 0; i < statement.types.size(); ++i) {
                const std::optional<JetType>& type = statement.types[i];
                (*row)[at[i]] = st.column(static_cast<int>(i) + 1, type ? &*type : nullptr);
            }
        }
    });
}

const SchemaCache::QueryShape& CursorReads::shape(const fu::db::sql::Translation& tr) {
    // translate() has just made sure the schema is the one the kept shapes were read for.
    if (const SchemaCache::QueryShape* kept = schema_.shapeKept(tr.sql)) return *kept;
    SchemaCache::QueryShape shape;
    tx_.read([&] {
        Stmt st(conn_.db(), conn_.prepared(tr.sql), Stmt::Borrowed{});
        const int n = st.columnCount();
        for (int i = 0; i < n; ++i) {
            ResultColumn rc;
            // Names from the translation take precedence; SQLite's own name is used for any column
            // beyond them.
            rc.name = static_cast<std::size_t>(i) < tr.resultNames.size() ? tr.resultNames[static_cast<std::size_t>(i)]
                                                                          : sqlite3_column_name(st.get(), i);
            const char* t = sqlite3_column_table_name(st.get(), i);
            const char* o = sqlite3_column_origin_name(st.get(), i);
            const char* decl = sqlite3_column_decltype(st.get(), i);
            // Through the view of a table with pending writes SQLite names the overlay's
            // versions table, which has the table's columns and declared types: the shape
            // is the same with pending writes or without.
            if (t && std::strncmp(t, "__fu_v:", 7) == 0) t += 7;
            if (t && o) {
                rc.table = t;
                rc.column = o;
                // The first column with an origin sets `baseTable`. A later one from another table
                // (compared without case) clears `oneTable`, as does any column without an origin.
                if (shape.baseTable.empty())
                    shape.baseTable = t;
                else if (!iequals(shape.baseTable, t))
                    shape.oneTable = false;
                const ColumnDef def =
                    columnFromDeclared(o, decl ? decl : "", false, "", decl && lower(decl) == "integer", i);
                rc.type = def.type;
                rc.autoIncrement = def.autoIncrement;
                if (decl && lower(decl) == "integer") {
                    // An INTEGER column is an AutoNumber only when it is the table's key.
                    int pk = 0;
                    sqlite3_table_column_metadata(conn_.db(), "main", t, o, nullptr, nullptr, nullptr, &pk, nullptr);
                    rc.autoIncrement = pk != 0;
                }
            } else {
                shape.oneTable = false;
                // A column with no source table or column, such as an expression, is typed Double.
                rc.type = JetType::Double;
            }
            shape.columns.push_back(rc);
        }
    });
    const std::string upperSql = fu::sys::upperAscii(tr.sql);
    // Tested on an ASCII-uppercased copy: the text must start with "SELECT " but not "SELECT
    // DISTINCT", and hold no "GROUP BY" or "UNION" anywhere. For example, "select a from t union
    // select a from u" gives false.
    shape.plainSelect = upperSql.rfind("SELECT ", 0) == 0 && upperSql.rfind("SELECT DISTINCT", 0) != 0 &&
                        upperSql.find("GROUP BY") == std::string::npos && upperSql.find("UNION") == std::string::npos;
    // The reference returned is to the copy the schema cache keeps, which lasts until the schema
    // changes.
    return schema_.keepShape(tr.sql, std::move(shape));
}

}  // namespace fu::db
