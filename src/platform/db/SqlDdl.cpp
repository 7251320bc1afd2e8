/*
 * Reads translated CREATE TABLE, ADD COLUMN and CREATE INDEX text into TableDef, ColumnDef,
 * IndexDef and RelationDef values, and writes the SQLite statements that build named indexes and
 * enforce relations. Each parser first splits the text into tokens, then walks them with a
 * position that helpers such as nameList and column advance by reference, so the caller resumes
 * just past what a helper consumed. parts cuts a table body into its top-level comma-separated
 * pieces, and each piece is read as a table constraint or a column. The builders and their drop
 * counterparts share the trigger-naming helpers, so whatever one makes the other can name and
 * drop.
 */
#include "platform/db/SqlDdl.h"

#include <cctype>

#include "platform/db/Errors.h"
#include "platform/db/JetType.h"
#include "platform/db/Sqlite.h"
#include "platform/system/NumberRead.h"

namespace fu::db {

namespace {
// One lexical token: Name and Text have their quotes or brackets stripped, and Word is any
// unquoted identifier or keyword, told apart later only by isWord.
struct Tok {
    enum Kind { Name, Word, Text, Number, Punct } kind;
    std::string text;
};

// Splits SQL into tokens. A doubled quote inside a quoted run stands for one quote, so 'it''s'
// gives Text it's. A '-' or '.' starts a Number only when a digit follows, so -5 is one Number
// while a - b gives a Punct '-'. Any other non-space character becomes a one-character Punct.
std::vector<Tok> tokens(const std::string& s) {
    std::vector<Tok> out;
    std::size_t i = 0;
    while (i < s.size()) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (c == '"' || c == '\'') {
            std::string t;
            ++i;
            while (i < s.size()) {
                if (s[i] == c) {
                    // Two quote characters in a row are an escaped quote; a single one ends the
                    // run.
                    if (i + 1 < s.size() && s[i + 1] == c) {
                        t += c;
                        i += 2;
                        continue;
                    }
                    ++i;
                    break;
                }
                t += s[i++];
            }
            // Double quotes delimit a name; single quotes delimit a text literal.
            out.push_back(Tok{c == '"' ? Tok::Name : Tok::Text, t});
        } else if (c == '[') {
            // Square brackets delimit a name; the text between them is kept as written.
            const auto end = s.find(']', i);
            out.push_back(Tok{Tok::Name, s.substr(i + 1, end - i - 1)});
            i = end == std::string::npos ? s.size() : end + 1;
        } else if (std::isalpha(static_cast<unsigned char>(c)) || c == '_') {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_')) ++j;
            out.push_back(Tok{Tok::Word, s.substr(i, j - i)});
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   ((c == '-' || c == '.') && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            // j starts one past i so a leading sign or dot stays in the token; digits and dots
            // follow, so 1.2.3 comes out as one Number token.
            std::size_t j = i + 1;
            while (j < s.size() && (std::isdigit(static_cast<unsigned char>(s[j])) || s[j] == '.')) ++j;
            out.push_back(Tok{Tok::Number, s.substr(i, j - i)});
            i = j;
        } else {
            out.push_back(Tok{Tok::Punct, std::string(1, c)});
            ++i;
        }
    }
    return out;
}

// Case-insensitive keyword test that is false past the end, so callers can look ahead at i + 1
// without checking bounds first.
bool isWord(const std::vector<Tok>& t, std::size_t i, const char* w) {
    return i < t.size() && t[i].kind == Tok::Word && iequals(t[i].text, w);
}
bool isPunct(const std::vector<Tok>& t, std::size_t i, const char* p) {
    return i < t.size() && t[i].kind == Tok::Punct && t[i].text == p;
}

// Raises a Syntax error carrying the offending text; it never returns, so callers need no value
// after it.
[[noreturn]] void syntax(const std::string& what) { raise(ErrorCode::Syntax, {what}); }

// "(a, b DESC)" starting at the "(": the names; i ends after the ")".
std::vector<IndexField> nameList(const std::vector<Tok>& t, std::size_t& i) {
    // Each entry is a Name or Word token; a following COLLATE and its collation name are skipped,
    // and only DESC is recorded.
    std::vector<IndexField> out;
    if (!isPunct(t, i, "(")) syntax("(");
    ++i;
    while (i < t.size() && !isPunct(t, i, ")")) {
        if (t[i].kind != Tok::Name && t[i].kind != Tok::Word) syntax(t[i].text);
        IndexField f{t[i].text, false};
        ++i;
        if (isWord(t, i, "COLLATE")) i += 2;
        if (isWord(t, i, "DESC"))
            f.descending = true, ++i;
        else if (isWord(t, i, "ASC"))
            ++i;
        out.push_back(f);
        // The comma is consumed when present; the loop then reads the next name.
        if (isPunct(t, i, ",")) ++i;
    }
    // Steps past the closing parenthesis so the caller resumes after the list.
    ++i;
    return out;
}

// One column definition from i (its name) to the end of its part.
ColumnDef column(const std::vector<Tok>& t, std::size_t& i, std::size_t end, TableDef* table) {
    // Reads the name, a type word that parseJetTypeName must recognise, an optional parenthesised
    // size, then constraints until end.
    ColumnDef c;
    c.name = t[i++].text;
    if (i >= end || t[i].kind != Tok::Word) syntax(c.name);
    auto type = parseJetTypeName(t[i].text);
    if (!type) syntax(t[i].text);
    ++i;
    c.type = type->type;
    c.autoIncrement = type->autoIncrement;
    // Text defaults to 255 characters; every other type takes its defaultSize.
    c.size = c.type == JetType::Text ? 255 : defaultSize(c.type);
    if (isPunct(t, i, "(")) {
        if (i + 1 < end && t[i + 1].kind == Tok::Number) {
            // Only the first number inside the parentheses sets the size, read as a whole number
            // from 0 to 2147483647; e.g. TEXT(50) gives 50.
            const auto size = fu::sys::readWholeNumber(t[i + 1].text, 0, 2147483647);
            if (!size) syntax(t[i + 1].text);
            c.size = static_cast<int>(*size);
        }
        while (i < end && !isPunct(t, i, ")")) ++i;
        ++i;
    }
    // Text is capped at 255, so TEXT(300) stores 255.
    if (c.type == JetType::Text && c.size > 255) c.size = 255;
    std::string constraintName;
    while (i < end) {
        if (isWord(t, i, "COLLATE")) {
            i += 2;
        } else if (isWord(t, i, "NOT") && isWord(t, i + 1, "NULL")) {
            c.required = true;
            i += 2;
        } else if (isWord(t, i, "NULL")) {
            ++i;
        } else if (isWord(t, i, "CONSTRAINT")) {
            // The name applies to the PRIMARY KEY or UNIQUE that follows it in this column.
            constraintName = i + 1 < end ? t[i + 1].text : "";
            i += 2;
        } else if (isWord(t, i, "PRIMARY") && isWord(t, i + 1, "KEY")) {
            i += 2;
            // With no table, as for ADD COLUMN, the constraint is read but adds no index.
            if (table)
                table->indexes.push_back(IndexDef{constraintName.empty() ? "PrimaryKey" : constraintName,
                                                  {IndexField{c.name, false}},
                                                  true,
                                                  true,
                                                  true,
                                                  false});
        } else if (isWord(t, i, "UNIQUE")) {
            ++i;
            if (table)
                table->indexes.push_back(IndexDef{constraintName.empty() ? c.name : constraintName,
                                                  {IndexField{c.name, false}},
                                                  false,
                                                  true,
                                                  false,
                                                  false});
        } else if (isWord(t, i, "DEFAULT") && i + 1 < end) {
            const Tok& v = t[i + 1];
            // A text default is stored wrapped in double quotes, e.g. DEFAULT 'abc' becomes "abc";
            // numbers and words are kept as written.
            c.defaultValue = v.kind == Tok::Text ? "\"" + v.text + "\"" : v.text;
            i += 2;
            // A default followed by '(' is a call such as Now(): "()" is appended and the two
            // tokens '(' and ')' are skipped.
            if (isPunct(t, i, "(")) {  // a function default: Now()
                c.defaultValue += "()";
                i += 2;
            }
        } else {
            // Any other token inside a column definition is a syntax error.
            syntax(t[i].text);
        }
    }
    return c;
}

// The parts of "(...)" separated by top-level commas: [begin, end) pairs.
std::vector<std::pair<std::size_t, std::size_t>> parts(const std::vector<Tok>& t, std::size_t open) {
    // depth counts parentheses from the opening one, so a comma inside TEXT(10) or a field list
    // does not split; e.g. (a TEXT(10), b LONG) gives two parts. The closing parenthesis at depth
    // 0 ends the last part; without one, that part is not returned.
    std::vector<std::pair<std::size_t, std::size_t>> out;
    int depth = 0;
    std::size_t start = open + 1;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (isPunct(t, i, "("))
            ++depth;
        else if (isPunct(t, i, ")")) {
            if (--depth == 0) {
                out.emplace_back(start, i);
                break;
            }
        } else if (isPunct(t, i, ",") && depth == 1) {
            out.emplace_back(start, i);
            start = i + 1;
        }
    }
    return out;
}

// The names of the objects a named index and a relation add besides the index: each
// made and dropped by the functions below.
constexpr const char* kNullCheckEvents[] = {"INSERT", "UPDATE"};
// A required index's two null-check triggers are named after its SQLite name plus ":INSERT" or
// ":UPDATE".
std::string nullCheckTrigger(const std::string& sqliteName, const char* event) { return sqliteName + ":" + event; }
constexpr const char* kRelationTriggerKinds[] = {"ci", "cu", "pd", "pu"};
// Relation triggers are named fu_rel:relation:kind, where ci and cu guard child inserts and
// updates and pd and pu guard parent deletes and updates.
std::string relationTrigger(const std::string& relation, const char* kind) { return "fu_rel:" + relation + ":" + kind; }

}  // namespace

// Expects CREATE TABLE, then the name at token 2 and the body's '(' at token 3. Each body part,
// optionally named by CONSTRAINT, is a table-level PRIMARY KEY, UNIQUE or FOREIGN KEY, or else an
// unnamed column definition; a named part of any other kind is a syntax error.
CreateTableStatement parseCreateTable(const std::string& sql) {
    const auto t = tokens(sql);
    if (!isWord(t, 0, "CREATE") || !isWord(t, 1, "TABLE") || t.size() < 4) syntax(sql);
    CreateTableStatement out;
    out.table.name = t[2].text;
    for (auto [b, e] : parts(t, 3)) {
        std::size_t i = b;
        std::string name;
        if (isWord(t, i, "CONSTRAINT")) {
            name = t[i + 1].text;
            i += 2;
        }
        if (isWord(t, i, "PRIMARY") && isWord(t, i + 1, "KEY")) {
            i += 2;
            out.table.indexes.push_back(
                IndexDef{name.empty() ? "PrimaryKey" : name, nameList(t, i), true, true, true, false});
        } else if (isWord(t, i, "UNIQUE")) {
            ++i;
            auto fields = nameList(t, i);
            out.table.indexes.push_back(
                IndexDef{name.empty() ? fields[0].name : name, fields, false, true, false, false});
        } else if (isWord(t, i, "FOREIGN") && isWord(t, i + 1, "KEY")) {
            i += 2;
            auto mine = nameList(t, i);
            if (!isWord(t, i, "REFERENCES")) syntax("REFERENCES");
            RelationDef r;
            // The table after REFERENCES is the parent side and goes in r.table; the table being
            // created is the child side, r.foreignTable.
            r.table = t[i + 1].text;
            i += 2;
            // With no list after REFERENCES, each parent field takes the child field's own name,
            // so FOREIGN KEY (a) REFERENCES P pairs a with a.
            auto theirs = isPunct(t, i, "(") ? nameList(t, i) : std::vector<IndexField>{};
            r.foreignTable = out.table.name;
            // An unnamed relation is named parent then child, e.g. REFERENCES Orders from Lines
            // gives OrdersLines.
            r.name = name.empty() ? r.table + out.table.name : name;
            for (std::size_t k = 0; k < mine.size(); ++k) {
                // Each field pairs the parent's name with the child's, the order relationTriggers
                // reads back as name and foreignName.
                r.fields.push_back(RelationField{k < theirs.size() ? theirs[k].name : mine[k].name, mine[k].name});
            }
            out.relations.push_back(r);
        } else if (name.empty() && i < e) {
            out.table.columns.push_back(column(t, i, e, &out.table));
        } else {
            syntax(sql);
        }
    }
    return out;
}

// Skips to ADD and an optional COLUMN, then reads the rest as one column without a table, so
// PRIMARY KEY or UNIQUE there adds no index. With no ADD, i runs past the end and the size check
// raises a syntax error.
ColumnDef parseAddColumn(const std::string& sql) {
    const auto t = tokens(sql);
    std::size_t i = 0;
    while (i < t.size() && !isWord(t, i, "ADD")) ++i;
    ++i;
    if (isWord(t, i, "COLUMN")) ++i;
    if (i >= t.size()) syntax(sql);
    return column(t, i, t.size(), nullptr);
}

// Reads [UNIQUE] INDEX name ON table (fields) starting at token 1, past CREATE. The options come
// only from the Jet text and are searched anywhere in it: WITH PRIMARY makes the index primary and
// unique, DISALLOW NULL makes it required and IGNORE NULL sets ignoreNulls.
CreateIndexStatement parseCreateIndex(const std::string& sql, const std::string& jetSql) {
    const auto t = tokens(sql);
    std::size_t i = 1;
    CreateIndexStatement out;
    if (isWord(t, i, "UNIQUE")) {
        out.index.unique = true;
        ++i;
    }
    // The name must sit between INDEX and ON, and the table directly after ON.
    if (!isWord(t, i, "INDEX") || !isWord(t, i + 2, "ON")) syntax(sql);
    out.index.name = t[i + 1].text;
    out.table = t[i + 3].text;
    i += 4;
    out.index.fields = nameList(t, i);
    const auto jet = tokens(jetSql);
    for (std::size_t k = 0; k < jet.size(); ++k) {
        if (isWord(jet, k, "PRIMARY") && k > 0 && isWord(jet, k - 1, "WITH"))
            out.index.primary = out.index.unique = true;
        if (isWord(jet, k, "DISALLOW") && isWord(jet, k + 1, "NULL")) out.index.required = true;
        if (isWord(jet, k, "IGNORE") && isWord(jet, k + 1, "NULL")) out.index.ignoreNulls = true;
    }
    return out;
}

// Builds one CREATE INDEX. When nulls are ignored it is partial, WHERE every field IS NOT NULL, so
// a row with a Null in any field stays out of the index. E.g. fields a and b DESC give ("a", "b"
// DESC) WHERE "a" IS NOT NULL AND "b" IS NOT NULL. A required index also gets BEFORE INSERT and
// BEFORE UPDATE triggers that abort with fu_nullidx when any field is Null, which throwSqlite
// reports as NullInIndex.
std::vector<std::string> indexStatements(const std::string& table, const IndexDef& ix, const std::string& sqliteName) {
    std::vector<std::string> out;
    std::string sql = std::string("CREATE ") + (ix.unique ? "UNIQUE " : "") + "INDEX " + quoteIdent(sqliteName) +
                      " ON " + quoteIdent(table) + " (";
    std::string notNull;
    for (std::size_t i = 0; i < ix.fields.size(); ++i) {
        sql += (i ? ", " : "") + quoteIdent(ix.fields[i].name) + (ix.fields[i].descending ? " DESC" : "");
        notNull += (i ? " AND " : "") + quoteIdent(ix.fields[i].name) + " IS NOT NULL";
    }
    sql += ")";
    if (ix.ignoreNulls) sql += " WHERE " + notNull;
    out.push_back(sql);
    if (ix.required) {
        std::string anyNull;
        for (std::size_t i = 0; i < ix.fields.size(); ++i) {
            anyNull += (i ? " OR " : "") + std::string("NEW.") + quoteIdent(ix.fields[i].name) + " IS NULL";
        }
        for (const char* when : kNullCheckEvents) {
            out.push_back("CREATE TRIGGER " + quoteIdent(nullCheckTrigger(sqliteName, when)) + " BEFORE " + when +
                          " ON " + quoteIdent(table) + " WHEN " + anyNull +
                          " BEGIN SELECT RAISE(ABORT, 'fu_nullidx'); END");
        }
    }
    return out;
}

// Every drop uses IF EXISTS, so the same list serves indexes with or without their null-check
// triggers.
std::vector<std::string> dropIndexStatements(const std::string& sqliteName) {
    std::vector<std::string> out{"DROP INDEX IF EXISTS " + quoteIdent(sqliteName)};
    for (const char* when : kNullCheckEvents)
        out.push_back("DROP TRIGGER IF EXISTS " + quoteIdent(nullCheckTrigger(sqliteName, when)));
    return out;
}

// Returns no triggers when bit 2 of attributes is set; otherwise exactly four. ci and cu refuse a
// child key with no matching parent, raising fu_relreq: plus the parent table. pd and pu either
// cascade to the children or refuse, raising fu_relex: plus the child table.
std::vector<std::string> relationTriggers(const RelationDef& rel) {
    std::vector<std::string> out;
    if ((rel.attributes & 2) != 0) return out;
    std::vector<std::string> pf, cf;
    for (const auto& f : rel.fields) {
        pf.push_back(f.name);
        cf.push_back(f.foreignName);
    }
    const std::string P = quoteIdent(rel.table), C = quoteIdent(rel.foreignTable);
    // The children of the parent row a trigger names by prefix.
    auto match = [&](const std::string& parentPrefix) {
        std::string where;
        for (std::size_t i = 0; i < pf.size(); ++i) {
            where += (i ? " AND " : "") + C + "." + quoteIdent(cf[i]) + " = " + parentPrefix + quoteIdent(pf[i]);
        }
        return where;
    };
    // Built together for each field pair; e.g. parent field a with child field x gives
    // parentExists SELECT 1 FROM P WHERE P.a = NEW.x.
    std::string childHasKey, parentExists = "SELECT 1 FROM " + P + " WHERE ", childCols, parentCols, keyChanged;
    for (std::size_t i = 0; i < pf.size(); ++i) {
        // The parent check applies only when every child key field is non-Null, so a child with
        // any Null key field needs no parent.
        childHasKey += (i ? " AND " : "") + std::string("NEW.") + quoteIdent(cf[i]) + " IS NOT NULL";
        parentExists += (i ? " AND " : "") + P + "." + quoteIdent(pf[i]) + " = NEW." + quoteIdent(cf[i]);
        childCols += (i ? ", " : "") + quoteIdent(cf[i]);
        parentCols += (i ? ", " : "") + quoteIdent(pf[i]);
        // IS NOT treats Null as a value, so a key changing to or from Null counts as changed.
        keyChanged += (i ? " OR " : "") + std::string("OLD.") + quoteIdent(pf[i]) + " IS NOT NEW." + quoteIdent(pf[i]);
    }
    const std::string required = quoteText("fu_relreq:" + rel.table);
    const std::string exists = quoteText("fu_relex:" + rel.foreignTable);
    out.push_back("CREATE TRIGGER " + quoteIdent(relationTrigger(rel.name, "ci")) + " BEFORE INSERT ON " + C +
                  " WHEN " + childHasKey + " AND NOT EXISTS (" + parentExists + ") BEGIN SELECT RAISE(ABORT, " +
                  required + "); END");
    // UPDATE OF limits this trigger to updates whose SET list names a child key column.
    out.push_back("CREATE TRIGGER " + quoteIdent(relationTrigger(rel.name, "cu")) + " BEFORE UPDATE OF " + childCols +
                  " ON " + C + " WHEN " + childHasKey + " AND NOT EXISTS (" + parentExists +
                  ") BEGIN SELECT RAISE(ABORT, " + required + "); END");
    const std::string children = "SELECT 1 FROM " + C + " WHERE " + match("OLD.");
    // Bit 4096 cascades deletes: after a parent row goes, its children are deleted. Without it,
    // deleting a parent that still has children aborts first.
    if (rel.attributes & 4096) {
        out.push_back("CREATE TRIGGER " + quoteIdent(relationTrigger(rel.name, "pd")) + " AFTER DELETE ON " + P +
                      " BEGIN DELETE FROM " + C + " WHERE " + match("OLD.") + "; END");
    } else {
        out.push_back("CREATE TRIGGER " + quoteIdent(relationTrigger(rel.name, "pd")) + " BEFORE DELETE ON " + P +
                      " WHEN EXISTS (" + children + ") BEGIN SELECT RAISE(ABORT, " + exists + "); END");
    }
    // Bit 256 cascades key changes: the children take the parent's new key values. Without it,
    // changing a key that has children aborts.
    if (rel.attributes & 256) {
        std::string set;
        for (std::size_t i = 0; i < pf.size(); ++i)
            set += (i ? ", " : "") + quoteIdent(cf[i]) + " = NEW." + quoteIdent(pf[i]);
        // WHEN keyChanged skips the cascade when an update writes the same key values back.
        out.push_back("CREATE TRIGGER " + quoteIdent(relationTrigger(rel.name, "pu")) + " AFTER UPDATE OF " +
                      parentCols + " ON " + P + " WHEN " + keyChanged + " BEGIN UPDATE " + C + " SET " + set +
                      " WHERE " + match("OLD.") + "; END");
    } else {
        out.push_back("CREATE TRIGGER " + quoteIdent(relationTrigger(rel.name, "pu")) + " BEFORE UPDATE OF " +
                      parentCols + " ON " + P + " WHEN (" + keyChanged + ") AND EXISTS (" + children +
                      ") BEGIN SELECT RAISE(ABORT, " + exists + "); END");
    }
    return out;
}

// Drops all four kinds with IF EXISTS, so it also serves a relation that never had triggers.
std::vector<std::string> dropRelationTriggers(const std::string& relation) {
    std::vector<std::string> out;
    for (const char* kind : kRelationTriggerKinds)
        out.push_back("DROP TRIGGER IF EXISTS " + quoteIdent(relationTrigger(relation, kind)));
    return out;
}

}  // namespace fu::db
