// The statements that write: INSERT, UPDATE (also through a join) and DELETE; and
// the table and index statements CREATE, ALTER and DROP.
#include "platform/db/sql/JetTranslator.h"

namespace fu::db::sql::translator {

// --- INSERT, UPDATE, DELETE -------------------------------------------------------

namespace {

// A target column: [F], F, T.F, [T].[F] -> "F".
std::string columnTarget(const std::vector<Token>& t, std::size_t b, std::size_t e, bool& ok) {
    // Only one name token, or name, "." or "!", name, is a target; the qualifier is dropped and
    // the column quoted alone. Anything else, including [T.F] as one bracketed token or an empty
    // range, sets ok to false and returns "", which each caller turns into an error or handles
    // itself.
    ok = true;
    auto nameLike = [&](std::size_t i) { return t[i].type == TokenType::Name || t[i].type == TokenType::Word; };
    if (e == b + 1 && nameLike(b)) {
        const std::string& n = t[b].text;
        return quoteName(n);
    }
    if (e == b + 3 && nameLike(b) && t[b + 1].type == TokenType::Op && (t[b + 1].text == "." || t[b + 1].text == "!") &&
        nameLike(b + 2))
        return quoteName(t[b + 2].text);
    ok = false;
    return {};
}

}  // namespace

// Token 0 is INSERT and e is one past the last token; the form is INTO T, an optional column list,
// then VALUES (...) or a SELECT. The table is pushed as the only scope while the column list is
// read and popped before the rows are translated.
Translation Translator::insertStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::Insert;
    std::size_t i = 1;
    if (!isWord(i, "INTO")) throw makeError(err::kInsertSyntax);
    ++i;
    if (!isNameLike(i)) throw makeError(err::kInsertSyntax);
    tr.table = t_[i].text;
    ++i;
    // A table in another database (T IN ...) is refused as not supported.
    if (isWord(i, "IN")) throw makeError(err::kNotSupported);
    std::vector<TableRef> self{{tr.table, tr.table, std::nullopt}};
    scopes_.push_back(&self);
    std::string sql = "INSERT INTO " + quoteName(tr.table);
    // A "(" followed by SELECT is the row source, not a column list, so INSERT INTO T (SELECT ...)
    // falls through to the SELECT branch.
    if (isOp(i, "(") && !isWord(i + 1, "SELECT")) {
        const std::size_t close = match_[i];
        std::string cols;
        // Every comma part must be one column target; an empty part, as in "(A,,B)", gives ok
        // false and kInsertSyntax.
        for (auto [cb, ce] : splitCommas(i + 1, close)) {
            bool ok = false;
            std::string c = columnTarget(t_, cb, ce, ok);
            if (!ok) throw makeError(err::kInsertSyntax);
            if (!cols.empty()) cols += ", ";
            cols += c;
        }
        tr.insertColumns = "(" + cols + ")";
        sql += " " + tr.insertColumns;
        i = close + 1;
    }
    scopes_.pop_back();
    if (isWord(i, "VALUES")) {
        // VALUES must be followed by a single parenthesised list that ends the statement, so
        // "VALUES (1, 2) x" fails because the matching ")" is not the last token.
        if (!isOp(i + 1, "(") || match_[i + 1] + 1 != e) throw makeError(err::kInsertSyntax);
        const std::size_t close = match_[i + 1];
        std::string vals;
        for (auto [vb, ve] : splitCommas(i + 2, close)) {
            if (vb >= ve) throw makeError(err::kInsertSyntax);
            if (!vals.empty()) vals += ", ";
            vals += expression(vb, ve, false);
        }
        tr.insertSource = " VALUES (" + vals + ")";
    } else if (isWord(i, "SELECT") || (isOp(i, "(") && isWord(i + 1, "SELECT"))) {
        // The SELECT source, bracketed or not, runs to e; its result names are dropped and only
        // its SQL is kept.
        tr.insertSource = " " + select(i, e).sql;
    } else {
        throw makeError(err::kInsertSyntax);
    }
    sql += tr.insertSource;
    tr.sql = std::move(sql);
    return tr;
}

// SET is looked for at the statement's own depth; pSet of 1 means no table stands between UPDATE
// and SET.
Translation Translator::updateStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::Update;
    const std::size_t pSet = findWord(1, e, "SET");
    if (pSet == e || pSet == 1) throw makeError(err::kUpdateSyntax);
    // With no WHERE, pWhere is e, so the SET list runs to the end.
    const std::size_t pWhere = findWord(pSet + 1, e, "WHERE");

    std::vector<TableRef> tables;
    // With emit false, fromClause only collects the tables; the join's SQL is read again with emit
    // true further down.
    fromClause(1, pSet, tables, false);
    if (tables.empty() || tables[0].name.empty()) throw makeError(err::kUpdateSyntax);
    const bool joined = tables.size() > 1;
    scopes_.push_back(&tables);
    // Pops the scope on every way out, thrown errors included, so scopes_ never keeps a pointer to
    // this local vector.
    struct ScopeGuard {
        std::vector<const std::vector<TableRef>*>& s;
        ~ScopeGuard() { s.pop_back(); }
    } guard{scopes_};

    // SET list; with a join the target is the table the assigned columns are qualified
    // with (else the first table).
    std::string target = tables[0].name, targetQualifier = tables[0].qualifier;
    std::vector<std::pair<std::string, std::string>> sets;
    for (auto [sb, se] : splitCommas(pSet + 1, pWhere)) {
        std::size_t eq = sb;
        while (eq < se && !isOp(eq, "=")) eq = skip(eq);
        // eq == sb means "= value" with no target; eq >= se means the part holds no "=".
        if (eq == sb || eq >= se) throw makeError(err::kUpdateSyntax);
        bool ok = false;
        std::string col = columnTarget(t_, sb, eq, ok);
        if (!ok) {
            // [Table.Field]
            if (eq == sb + 1 && t_[sb].type == TT::Name) {
                const std::string sql = nameSql(t_[sb]);
                const auto dot = sql.find("\".\"");
                if (dot == std::string::npos) throw makeError(err::kUpdateSyntax);
                col = sql.substr(dot + 2);
            } else {
                throw makeError(err::kUpdateSyntax);
            }
        }
        // With a join, a target written as three tokens T.F makes the table qualified T the
        // target; the last such assignment wins, and [T.F] or a bare F leaves the target
        // unchanged.
        if (joined && eq == sb + 3) {
            for (const auto& t : tables)
                if (ieq(t.qualifier, t_[sb].text) && !t.name.empty()) {
                    target = t.name;
                    targetQualifier = t.qualifier;
                }
        }
        // Values are translated in SET-list order, keeping the "?" parameters in source order.
        sets.emplace_back(col, expression(eq + 1, se, false));
    }
    tr.table = target;
    std::string setSql;
    for (const auto& [c, v] : sets) setSql += (setSql.empty() ? "" : ", ") + c + " = " + v;
    // A WHERE with nothing after it already fails inside expression with kMissingOperator.
    const std::string cond = pWhere != e ? expression(pWhere + 1, e, true) : std::string();
    if (pWhere != e && pWhere + 1 >= e) fail(err::kMissingOperator, pWhere + 1, e);

    if (!joined) {
        tr.whereSql = cond;
        // Counts the "?" before WHERE, those of the SET list: UPDATE T SET A = ?, B = ? WHERE C =
        // ? gives 2.
        tr.whereParamOffset = countParams(0, pWhere);
        tr.sql = "UPDATE " + quoteName(target) + " SET " + setSql + (cond.empty() ? "" : " WHERE " + cond);
        return tr;
    }
    // UPDATE a INNER JOIN b ON c SET ... WHERE w: SQLite's UPDATE a SET ... FROM b
    // WHERE c AND w. Only inner joins read this way; the ON conditions may hold no
    // parameter (Jet binds them before the SET list, SQLite after it).
    if (countParams(1, pSet) > 0) throw makeError(err::kNotSupported);
    std::vector<std::string> onConds;
    for (std::size_t k = 1; k < pSet; ++k) {
        // Any join word other than INNER or JOIN, and OUTER, is refused, so only inner joins get
        // this far.
        if ((isJoinWord(k) && !isWord(k, "INNER") && !isWord(k, "JOIN")) || isWord(k, "OUTER"))
            throw makeError(err::kNotSupported);
        if (isWord(k, "ON")) {
            std::size_t ce = k + 1;
            while (ce < pSet && !isOp(ce, ")") && !isOp(ce, ",") && !isJoinWord(ce)) ce = skip(ce);
            onConds.push_back(expression(k + 1, ce, true));
            // ce - 1, so the loop's ++k resumes at the token that ended the condition.
            k = ce - 1;
        }
    }
    const std::string joinSql = fromClause(1, pSet, tables, true);
    // Picks the target's rowids through the whole join and the WHERE condition, using the target's
    // alias as its qualifier.
    tr.whereSql = "rowid IN (SELECT " + quoteName(targetQualifier) + ".rowid FROM " + joinSql +
                  (cond.empty() ? "" : " WHERE " + cond) + ")";
    tr.whereParamOffset = countParams(pSet, pWhere);
    std::string others, allConds;
    // The FROM list holds every table except the target, each with its alias; a subquery (empty
    // name) in the join is not supported.
    for (const auto& t : tables) {
        if (ieq(t.qualifier, targetQualifier)) continue;
        if (!others.empty()) others += ", ";
        others += t.name.empty()
                      ? throw makeError(err::kNotSupported)
                      : quoteName(t.name) + (ieq(t.name, t.qualifier) ? "" : " AS " + quoteName(t.qualifier));
    }
    // Each ON condition and the WHERE condition are put in parentheses and joined with AND, "(c1)
    // AND (c2) AND (w)", so an OR inside one keeps its grouping.
    for (const auto& c : onConds) allConds += (allConds.empty() ? "(" : " AND (") + c + ")";
    if (!cond.empty()) allConds += (allConds.empty() ? "(" : " AND (") + cond + ")";
    // The target gets "AS alias" when its alias differs from its name, so SET values and
    // conditions written with the alias still resolve.
    tr.sql = "UPDATE " + quoteName(target) + (ieq(target, targetQualifier) ? "" : " AS " + quoteName(targetQualifier)) +
             " SET " + setSql + " FROM " + others + (allConds.empty() ? "" : " WHERE " + allConds);
    return tr;
}

Translation Translator::deleteStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::Delete;
    const std::size_t pFrom = findWord(1, e, "FROM");
    if (pFrom == e) throw makeError(err::kFromClause);
    const std::size_t pWhere = findWord(pFrom + 1, e, "WHERE");
    // What stands between DELETE and FROM: nothing, *, T.*, or field names.
    std::optional<std::string> targetQualifier;
    // DELETE T.* FROM ...: exactly three tokens before FROM name the table to delete from by its
    // qualifier.
    if (pFrom == 4 && (t_[1].type == TT::Name || t_[1].type == TT::Word) && (isOp(2, ".") || isOp(2, "!")) &&
        isOp(3, "*"))
        targetQualifier = t_[1].text;
    else if (!(pFrom == 1 || (pFrom == 2 && isOp(1, "*")))) {
        // Other than DELETE FROM and DELETE * FROM, a list of names, dots, "!", "*" and commas is
        // accepted and ignored ("DELETE A, B FROM T"); any other token, as in "DELETE 1 FROM T",
        // fails, quoting the text between DELETE and FROM.
        for (std::size_t k = 1; k < pFrom; ++k)
            if (!(isNameLike(k) || isOp(k, ",") || isOp(k, ".") || isOp(k, "!") || isOp(k, "*")))
                fail(err::kMissingOperator, 1, pFrom);
    }
    std::vector<TableRef> tables;
    fromClause(pFrom + 1, pWhere, tables, false);
    // The first table must be a named table, not a subquery.
    if (tables.empty() || tables[0].name.empty()) throw makeError(err::kFromClause);
    scopes_.push_back(&tables);
    struct ScopeGuard {
        std::vector<const std::vector<TableRef>*>& s;
        ~ScopeGuard() { s.pop_back(); }
    } guard{scopes_};
    const TableRef* target = &tables[0];
    if (targetQualifier) {
        target = nullptr;
        // The last table whose qualifier matches wins; none gives kInputTableNotFound naming the
        // qualifier.
        for (const auto& t : tables)
            if (ieq(t.qualifier, *targetQualifier) && !t.name.empty()) target = &t;
        if (!target) throw makeError(err::kInputTableNotFound, *targetQualifier);
    }
    tr.table = target->name;
    if (pWhere != e && pWhere + 1 >= e) fail(err::kMissingOperator, pWhere, e);
    const std::string cond = pWhere != e ? expression(pWhere + 1, e, true) : std::string();
    // A single table without an alias uses the condition as written; an alias or a join goes
    // through a rowid subquery so that alias-qualified names resolve, e.g. DELETE FROM T AS x
    // WHERE x.F = 1 selects x.rowid from the FROM clause under that condition.
    if (tables.size() == 1) {
        if (!ieq(target->qualifier, target->name)) {
            // DELETE FROM T AS x WHERE x.F ...: the condition through the alias
            tr.whereSql = "rowid IN (SELECT " + quoteName(target->qualifier) + ".rowid FROM " +
                          fromClause(pFrom + 1, pWhere, tables, true) + (cond.empty() ? "" : " WHERE " + cond) + ")";
        } else {
            tr.whereSql = cond;
        }
    } else {
        tr.whereSql = "rowid IN (SELECT " + quoteName(target->qualifier) + ".rowid FROM " +
                      fromClause(pFrom + 1, pWhere, tables, true) + (cond.empty() ? "" : " WHERE " + cond) + ")";
    }
    tr.whereParamOffset = 0;
    // The statement names the table itself; any alias or join lives only inside whereSql.
    tr.sql = "DELETE FROM " + quoteName(tr.table) + (tr.whereSql.empty() ? "" : " WHERE " + tr.whereSql);
    return tr;
}

// --- DDL ---------------------------------------------------------------------------

// Column definitions and index lists: names quoted, Jet type names kept (the engine
// reads them back), text types made case-insensitive.
std::string Translator::ddlTokens(std::size_t b, std::size_t e) {
    // Tokens are copied one by one with their source spacing.
    std::string out;
    for (std::size_t i = b; i < e; ++i) {
        const Token& t = t_[i];
        if (t.type == TT::Name) {
            append(out, quoteName(t.text), t.spaceBefore);
        } else if (t.type == TT::Word) {
            // Type names are compared in upper case; only text types are written upper-cased,
            // other words as written.
            const std::string w = upper(t.text);
            static const char* const kTextTypes[] = {"TEXT",         "VARCHAR", "CHAR",     "CHARACTER", "STRING",
                                                     "ALPHANUMERIC", "MEMO",    "LONGTEXT", "NOTE",      "NVARCHAR"};
            bool isText = false;
            for (const char* tt : kTextTypes)
                if (w == tt) isText = true;
            if (isText) {
                std::string piece = w;
                // A size is taken only as "(", one token, ")", so TEXT(50) becomes TEXT(50)
                // COLLATE NOCASE; i += 3 skips the size and the loop's ++i passes the ")".
                if (isOp(i + 1, "(") && match_[i + 1] == i + 3) {
                    piece += "(" + t_[i + 2].text + ")";
                    i += 3;
                }
                append(out, piece + " COLLATE NOCASE", t.spaceBefore);
            } else {
                append(out, t.text, t.spaceBefore);
            }
        } else if (t.type == TT::String) {
            append(out, quoteString(t.text), t.spaceBefore);
        } else if (t.type == TT::Date) {
            append(out, quoteString(t.text), t.spaceBefore);
        } else if (t.type == TT::Param) {
            // A "?" cannot stand in a table definition; it fails with kCreateTableSyntax even
            // under ALTER or CREATE INDEX.
            throw makeError(err::kCreateTableSyntax);
        } else {
            append(out, t.text, t.spaceBefore);
        }
    }
    return out;
}

Translation Translator::alterStatement(std::size_t e) {
    Translation tr;
    tr.kind = StatementKind::AlterTable;
    // Only ALTER TABLE T ADD or DROP [COLUMN] c is read; any other form gives kAlterTableSyntax.
    if (!isWord(1, "TABLE") || !isNameLike(2)) throw makeError(err::kAlterTableSyntax);
    tr.table = t_[2].text;
    std::size_t i = 3;
    if (isWord(i, "DROP")) {
        ++i;
        if (isWord(i, "COLUMN")) ++i;
        // DROP must end at the column name.
        if (!isNameLike(i) || i + 1 != e) throw makeError(err::kAlterTableSyntax);
        tr.alterColumn = t_[i].text;
        tr.sql = "ALTER TABLE " + quoteName(tr.table) + " DROP COLUMN " + quoteName(tr.alterColumn);
    } else if (isWord(i, "ADD")) {
        ++i;
        if (isWord(i, "COLUMN")) ++i;
        // ADD needs at least a type after the column name; the rest of the statement goes through
        // ddlTokens.
        if (!isNameLike(i) || i + 1 >= e) throw makeError(err::kAlterTableSyntax);
        tr.alterColumn = t_[i].text;
        tr.sql = "ALTER TABLE " + quoteName(tr.table) + " ADD COLUMN " + quoteName(tr.alterColumn) + " " +
                 ddlTokens(i + 1, e);
    } else {
        throw makeError(err::kAlterTableSyntax);
    }
    return tr;
}

Translation Translator::dropStatement(std::size_t e) {
    Translation tr;
    if (isWord(1, "TABLE")) {
        // Exact token counts: DROP TABLE T is 3 tokens and DROP INDEX i ON T is 5.
        if (!isNameLike(2) || e != 3) throw makeError(err::kDropSyntax);
        tr.kind = StatementKind::DropTable;
        tr.table = t_[2].text;
        tr.sql = "DROP TABLE " + quoteName(tr.table);
    } else if (isWord(1, "INDEX")) {
        if (!isNameLike(2) || !isWord(3, "ON") || !isNameLike(4) || e != 5) throw makeError(err::kDropSyntax);
        tr.kind = StatementKind::DropIndex;
        // The indexed table is recorded, but SQLite's DROP INDEX takes only the index name.
        tr.table = t_[4].text;
        tr.sql = "DROP INDEX " + quoteName(t_[2].text);
    } else {
        throw makeError(err::kDropSyntax);
    }
    return tr;
}

Translation Translator::createStatement(std::size_t e) {
    Translation tr;
    std::size_t i = 1;
    if (isWord(i, "TABLE")) {
        // The "(" after the name must close at the last token, so nothing may follow the column
        // list.
        if (!isNameLike(i + 1) || !isOp(i + 2, "(") || match_[i + 2] + 1 != e) throw makeError(err::kCreateTableSyntax);
        tr.kind = StatementKind::CreateTable;
        tr.table = t_[i + 1].text;
        tr.sql = "CREATE TABLE " + quoteName(tr.table) + " (" + ddlTokens(i + 3, e - 1) + ")";
        return tr;
    }
    bool unique = false;
    if (isWord(i, "UNIQUE")) {
        unique = true;
        ++i;
    }
    if (!isWord(i, "INDEX") || !isNameLike(i + 1) || !isWord(i + 2, "ON") || !isNameLike(i + 3) || !isOp(i + 4, "("))
        throw makeError(err::kCreateIndexSyntax);
    tr.kind = StatementKind::CreateIndex;
    tr.table = t_[i + 3].text;
    const std::size_t close = match_[i + 4];
    // WITH PRIMARY / DISALLOW NULL / IGNORE NULL are Jet's; PRIMARY makes it unique.
    for (std::size_t k = close + 1; k < e; ++k)
        if (isWord(k, "PRIMARY")) unique = true;
    // After the column list only a WITH clause may follow; its options other than PRIMARY are left
    // out of the SQL.
    if (close + 1 < e && !isWord(close + 1, "WITH")) throw makeError(err::kCreateIndexSyntax);
    tr.sql = std::string("CREATE ") + (unique ? "UNIQUE " : "") + "INDEX " + quoteName(t_[i + 1].text) + " ON " +
             quoteName(tr.table) + " (" + ddlTokens(i + 5, close) + ")";
    return tr;
}

}  // namespace fu::db::sql::translator
