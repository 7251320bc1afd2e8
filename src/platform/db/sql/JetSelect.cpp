// SELECT: UNION, the select list (with "*" and "T.*" expanded and every result
// column named), the FROM clause with its joins and subqueries, and ORDER BY.
#include <unordered_map>

#include "platform/db/sql/JetTranslator.h"

namespace fu::db::sql::translator {

// Splits the range at each UNION or UNION ALL found at this depth and translates every part with
// selectCore. The result names come from the first part only; each later part adds just its SQL
// after its joiner. For example, "SELECT a FROM t UNION ALL SELECT b FROM u" gives two parts and
// the single joiner "UNION ALL".
SelectOut Translator::select(std::size_t b, std::size_t e) {
    // UNION [ALL] at this depth joins whole selects.
    std::vector<std::pair<std::size_t, std::size_t>> parts;
    std::vector<std::string> joins;
    std::size_t start = b;
    for (std::size_t i = b; i < e; i = skip(i)) {
        if (isWord(i, "UNION")) {
            parts.emplace_back(start, i);
            std::size_t next = i + 1;
            std::string how = "UNION";
            if (isWord(next, "ALL")) {
                how = "UNION ALL";
                ++next;
            }
            joins.push_back(how);
            start = next;
            // Set one short of the token after the joiner so that the loop's skip step resumes
            // exactly there; ALL, when present, is consumed along with UNION.
            i = next - 1;
        }
    }
    // The last part runs from the last joiner to the end; with no UNION it is the whole range.
    parts.emplace_back(start, e);
    SelectOut out;
    for (std::size_t k = 0; k < parts.size(); ++k) {
        auto [pb, pe] = parts[k];
        // a part may stand in parentheses
        if (pb < pe && isOp(pb, "(") && match_[pb] == pe - 1) {
            ++pb;
            --pe;
        }
        // An empty part, such as one after a trailing UNION, or a part not starting with SELECT
        // fails with the whole statement's range.
        if (pb >= pe || !isWord(pb, "SELECT")) fail(err::kSelectSyntax, b, e);
        SelectOut part = selectCore(pb, pe);
        if (k == 0) {
            out = std::move(part);
        } else {
            out.sql += " " + joins[k - 1] + " " + part.sql;
        }
    }
    return out;
}

// b points at SELECT. The modifiers are read first, then the clause keywords are located, the FROM
// tables are built, and the result columns are named. The SQL is then assembled in SQLite's clause
// order, with TOP becoming a trailing LIMIT.
SelectOut Translator::selectCore(std::size_t b, std::size_t e) {
    std::size_t i = b + 1;
    bool distinct = false;
    std::optional<std::string> top;
    for (;;) {
        // ALL and DISTINCTROW are read and dropped, so DISTINCTROW yields a plain SELECT.
        if (isWord(i, "ALL") || isWord(i, "DISTINCTROW")) {
            ++i;
        } else if (isWord(i, "DISTINCT")) {
            distinct = true;
            ++i;
        } else if (isWord(i, "TOP")) {
            // TOP needs a number token made only of digits, so "TOP 1.5" fails as a syntax error.
            if (i + 1 >= e || t_[i + 1].type != TT::Number ||
                t_[i + 1].text.find_first_not_of("0123456789") != std::string::npos)
                fail(err::kSelectSyntax, b, e);
            top = t_[i + 1].text;
            i += 2;
            if (isWord(i, "PERCENT")) throw makeError(err::kNotSupported);
        } else {
            break;
        }
    }

    // Clause positions at this depth.
    std::size_t pFrom = e, pWhere = e, pGroup = e, pHaving = e, pOrder = e;
    // The first occurrence of each clause keyword wins. FROM counts only before any WHERE, and an
    // INTO seen before FROM is rejected.
    for (std::size_t k = i; k < e; k = skip(k)) {
        if (t_[k].type != TT::Word) continue;
        const std::string w = upper(t_[k].text);
        if (w == "FROM" && pFrom == e && pWhere == e)
            pFrom = k;
        else if (w == "WHERE" && pWhere == e)
            pWhere = k;
        else if (w == "GROUP" && isWord(k + 1, "BY") && pGroup == e)
            pGroup = k;
        else if (w == "HAVING" && pHaving == e)
            pHaving = k;
        else if (w == "ORDER" && isWord(k + 1, "BY") && pOrder == e)
            pOrder = k;
        else if (w == "INTO" && pFrom == e)
            throw makeError(err::kNotSupported);
    }
    // Returns the nearest clause keyword after `from`, or e, which gives each clause's end
    // whatever order the clauses appear in. For example, with pFrom = 5 and pWhere = 9, next(5) is
    // 9.
    auto next = [&](std::size_t from) {
        std::size_t n = e;
        for (std::size_t p : {pFrom, pWhere, pGroup, pHaving, pOrder})
            if (p > from && p < n) n = p;
        return n;
    };
    // Passing i - 1 lets a clause keyword sitting right at i count, which makes listEnd equal to
    // i; that empty select list is then rejected.
    const std::size_t listEnd = next(i - 1 < b ? b : i - 1);
    if (listEnd <= i) fail(err::kSelectSyntax, b, e);
    if (pFrom == e && pWhere != e) fail(err::kSelectSyntax, b, e);

    std::vector<TableRef> tables;
    std::string fromSql;
    if (pFrom != e) {
        // fromClause runs twice. The first pass collects the tables and translates subqueries.
        // Only then is this scope pushed, so the ON conditions of the emitting pass resolve names
        // against every table of the clause.
        const std::size_t fe = next(pFrom);
        fromClause(pFrom + 1, fe, tables, false);
        scopes_.push_back(&tables);
        fromSql = fromClause(pFrom + 1, fe, tables, true);
    } else {
        scopes_.push_back(&tables);
    }
    // Pops the scope on every exit, including throws, so scopes_ stays balanced for an enclosing
    // select.
    struct ScopeGuard {
        std::vector<const std::vector<TableRef>*>& s;
        ~ScopeGuard() { s.pop_back(); }
    } guard{scopes_};

    // Result columns.
    struct Col {
        std::string sql;
        std::string name;
        std::string qualifier;  // for the "Table.Field" rule; "" when aliased or no column
    };
    std::vector<Col> cols;
    // Restarts at 1000 for each select core, so every UNION part numbers its own unnamed
    // expressions from Expr1000.
    int exprNumber = 1000;
    // An unknown table behind * or T.* is reported by its name, or by its alias when the name is
    // empty, as it is for a subquery. Each column is qualified by the table's alias.
    auto expand = [&](const TableRef& t, std::size_t ib, std::size_t ie) {
        const auto& c = columnsOf(t);
        if (!c) throw makeError(err::kInputTableNotFound, t.name.empty() ? t.qualifier : t.name);
        (void)ib;
        (void)ie;
        for (const auto& name : *c) cols.push_back({quoteName(t.qualifier) + "." + quoteName(name), name, t.qualifier});
    };
    for (auto [ib, ie] : splitCommas(i, listEnd)) {
        if (ib >= ie) fail(err::kSelectSyntax, b, e);
        // * and T.*
        if (ie == ib + 1 && isOp(ib, "*")) {
            if (tables.empty()) fail(err::kSelectSyntax, b, e);
            for (const auto& t : tables) expand(t, ib, ie);
            continue;
        }
        // T.* and T!* find their table by a case-insensitive qualifier match; if two tables share
        // a qualifier, the last one wins.
        if (ie == ib + 3 && (t_[ib].type == TT::Name || t_[ib].type == TT::Word) &&
            (isOp(ib + 1, ".") || isOp(ib + 1, "!")) && isOp(ib + 2, "*")) {
            const TableRef* t = nullptr;
            for (const auto& x : tables)
                if (ieq(x.qualifier, t_[ib].text)) t = &x;
            if (!t) throw makeError(err::kInputTableNotFound, t_[ib].text);
            expand(*t, ib, ie);
            continue;
        }
        std::optional<std::string> alias;
        std::size_t xe = ie;
        // An alias needs at least one expression token before AS, and it may be a name, a word or
        // a string literal.
        if (ie >= ib + 3 && isWord(ie - 2, "AS") &&
            (t_[ie - 1].type == TT::Name || t_[ie - 1].type == TT::Word || t_[ie - 1].type == TT::String)) {
            alias = t_[ie - 1].text;
            xe = ie - 2;
        }
        Col col;
        col.sql = expression(ib, xe, false);
        // A column reference keeps its column's name.
        std::optional<std::string> field, qualifier;
        // A single Name token holding a dot is split into qualifier and field only when nameSql
        // renders it as two quoted parts (the [Table.Field] rule). Otherwise its whole text is the
        // field name.
        if (xe == ib + 1 && isNameLike(ib)) {
            const std::string sql = nameSql(t_[ib]);
            const auto dot = t_[ib].type == TT::Name ? t_[ib].text.find('.') : std::string::npos;
            if (dot != std::string::npos && sql.find("\".\"") != std::string::npos) {
                qualifier = t_[ib].text.substr(0, dot);
                field = t_[ib].text.substr(dot + 1);
            } else {
                field = t_[ib].text;
            }
        } else if (xe == ib + 3 && isNameLike(ib) && (isOp(ib + 1, ".") || isOp(ib + 1, "!")) && isNameLike(ib + 2)) {
            qualifier = t_[ib].text;
            field = t_[ib + 2].text;
        }
        if (field) {
            const TableRef* owner = nullptr;
            std::optional<std::string> stored;
            // With a qualifier, only that table is searched. Without one, the first FROM table
            // that has the column owns it. The stored spelling replaces the written one when it is
            // found.
            if (qualifier) {
                for (const auto& x : tables)
                    if (ieq(x.qualifier, *qualifier)) owner = &x;
                if (owner) stored = findColumn(*owner, *field);
            } else {
                for (const auto& x : tables) {
                    if (auto s = findColumn(x, *field)) {
                        owner = &x;
                        stored = s;
                        break;
                    }
                }
            }
            col.name = stored ? *stored : *field;
            if (owner)
                col.qualifier = owner->qualifier;
            else if (qualifier)
                col.qualifier = *qualifier;
        } else if (!alias) {
            // Only unaliased expressions that are not column references consume an Expr number.
            col.name = "Expr" + std::to_string(exprNumber++);
        }
        // An alias replaces the name and clears the qualifier, so an aliased column is never
        // renamed "Table.Field".
        if (alias) {
            col.name = *alias;
            col.qualifier.clear();
        }
        cols.push_back(std::move(col));
    }

    // The naming rule: a name that occurs more than once is "Table.Field".
    std::unordered_map<std::string, int> counts;
    // Names are counted without regard to case. For "SELECT a.ID, b.ID" each ID counts 2, giving
    // "a.ID" and "b.ID"; a duplicate with an empty qualifier keeps its bare name.
    for (const auto& c : cols) ++counts[upper(c.name)];
    SelectOut out;
    std::string sql = distinct ? "SELECT DISTINCT " : "SELECT ";
    for (std::size_t k = 0; k < cols.size(); ++k) {
        std::string name = cols[k].name;
        if (counts[upper(name)] > 1 && !cols[k].qualifier.empty()) name = cols[k].qualifier + "." + name;
        if (k) sql += ", ";
        sql += cols[k].sql + " AS " + quoteName(name);
        out.names.push_back(std::move(name));
    }
    if (pFrom != e) sql += " FROM " + fromSql;
    if (pWhere != e) sql += " WHERE " + expression(pWhere + 1, next(pWhere), true);
    if (pGroup != e) {
        const std::size_t ge = next(pGroup);
        std::string g;
        // pGroup + 2 steps over GROUP BY. Grouping terms are translated with the non-condition
        // flag, unlike WHERE and HAVING.
        for (auto [gb, gEnd] : splitCommas(pGroup + 2, ge)) {
            if (!g.empty()) g += ", ";
            g += expression(gb, gEnd, false);
        }
        sql += " GROUP BY " + g;
    }
    if (pHaving != e) sql += " HAVING " + expression(pHaving + 1, next(pHaving), true);
    if (pOrder != e) {
        // The pointer to this local name list is set only while orderBy runs and is cleared on
        // both normal and thrown exits, so it never outlives out.
        orderByNames_ = &out.names;
        std::string o;
        try {
            o = orderBy(pOrder + 2, next(pOrder));
        } catch (...) {
            orderByNames_ = nullptr;
            throw;
        }
        orderByNames_ = nullptr;
        sql += " ORDER BY " + o;
    }
    // The LIMIT goes last because SQLite requires it after ORDER BY.
    if (top) sql += " LIMIT " + *top;
    out.sql = std::move(sql);
    return out;
}

// Each comma item may end in ASC or DESC. An empty item fails, and so does an item that is only a
// direction, such as "ORDER BY DESC".
std::string Translator::orderBy(std::size_t b, std::size_t e) {
    std::string s;
    for (auto [ib, ie] : splitCommas(b, e)) {
        if (ib >= ie) throw makeError(err::kOrderBySyntax);
        std::string dir;
        if (isWord(ie - 1, "ASC") || isWord(ie - 1, "DESC")) {
            dir = " " + upper(t_[ie - 1].text);
            --ie;
        }
        if (ib >= ie) throw makeError(err::kOrderBySyntax);
        std::string term = expression(ib, ie, false);
        // A column sorts by its declared collation (so an index can serve the order);
        // anything else (an expression, a function result, an alias of one) sorts
        // without regard to case. A number is a column position and stays bare.
        if (!(ie == ib + 1 && t_[ib].type == TT::Number) && !isColumnRef(ib, ie)) term += " COLLATE NOCASE";
        if (!s.empty()) s += ", ";
        s += term + dir;
    }
    return s;
}

// The FROM clause: tables, aliases, joins (parenthesised as Jet writes them) and
// subqueries. The first pass (emit = false) only collects the tables, so that the
// ON conditions of the second pass can name any of them.
std::string Translator::fromClause(std::size_t b, std::size_t e, std::vector<TableRef>& tables, bool emit) {
    std::string out;
    bool expectTable = true;
    int open = 0;
    std::string joinWords;
    bool needOn = false;  // a join other than CROSS JOIN waits for its ON
    if (b >= e) throw makeError(err::kFromClause);
    // "AS x" consumes two tokens and a bare name-like token consumes one. Anything else yields no
    // alias and consumes nothing.
    auto aliasAt = [&](std::size_t k, std::size_t& consumed) -> std::optional<std::string> {
        consumed = 0;
        if (isWord(k, "AS")) {
            if (!isNameLike(k + 1) || k + 1 >= e) throw makeError(err::kFromClause);
            consumed = 2;
            return t_[k + 1].text;
        }
        if (k < e && isNameLike(k)) {
            consumed = 1;
            return t_[k].text;
        }
        return std::nullopt;
    };
    for (std::size_t k = b; k < e;) {
        if (expectTable) {
            // A subquery is translated only in the first pass and is stored in derived_ under its
            // "(" position, which the emitting pass reuses. scopes_ is swapped out empty during
            // the translation and restored afterwards.
            if (isOp(k, "(") && isWord(k + 1, "SELECT")) {
                const std::size_t close = match_[k];
                if (!emit) {
                    // a subquery sees no sibling tables
                    std::vector<const std::vector<TableRef>*> saved;
                    saved.swap(scopes_);
                    derived_[k] = select(k + 1, close);
                    saved.swap(scopes_);
                }
                std::size_t used = 0;
                auto alias = aliasAt(close + 1, used);
                if (!alias) throw makeError(err::kFromClause);
                // A derived table has an empty name and takes its columns from the subquery's
                // result names; its alias is required.
                if (!emit) tables.push_back({"", *alias, derived_[k].names});
                if (emit) append(out, "(" + derived_[k].sql + ") AS " + quoteName(*alias), true);
                k = close + 1 + used;
                expectTable = false;
            } else if (isOp(k, "(")) {
                if (emit) append(out, "(", true);
                ++open;
                ++k;
            } else if (isNameLike(k)) {
                const std::string name = t_[k].text;
                // A table followed by IN and a string names another database file, which is
                // rejected.
                if (isWord(k + 1, "IN") && k + 2 < e && t_[k + 2].type == TT::String)
                    throw makeError(err::kNotSupported);
                std::size_t used = 0;
                auto alias = aliasAt(k + 1, used);
                // A table without an alias is qualified by its own name.
                if (!emit) tables.push_back({name, alias ? *alias : name, std::nullopt});
                if (emit) append(out, quoteName(name) + (alias ? " AS " + quoteName(*alias) : std::string()), true);
                k = k + 1 + used;
                expectTable = false;
            } else {
                throw makeError(err::kFromClause);
            }
            continue;
        }
        // After the table of a non-CROSS join, the next token must be ON.
        if (needOn && !isWord(k, "ON")) throw makeError(err::kFromClause);
        if (isOp(k, ",")) {
            if (emit) out += ",";
            expectTable = true;
            ++k;
        } else if (isOp(k, ")")) {
            if (open == 0) throw makeError(err::kFromClause);
            --open;
            if (emit) out += ")";
            ++k;
        } else if (isWord(k, "INNER") || isWord(k, "LEFT") || isWord(k, "RIGHT") || isWord(k, "OUTER") ||
                   isWord(k, "FULL") || isWord(k, "CROSS")) {
            // Join words accumulate, for example "LEFT OUTER", and are written in front of JOIN.
            // Only exactly "CROSS" skips the ON requirement.
            joinWords += (joinWords.empty() ? "" : " ") + upper(t_[k].text);
            ++k;
        } else if (isWord(k, "JOIN")) {
            if (emit) append(out, (joinWords.empty() ? "" : joinWords + " ") + "JOIN", true);
            needOn = joinWords != "CROSS";
            joinWords.clear();
            expectTable = true;
            ++k;
        } else if (isWord(k, "ON")) {
            // The condition runs to the next join word, comma or closing parenthesis
            // of this depth.
            std::size_t ce = k + 1;
            while (ce < e && !isOp(ce, ")") && !isOp(ce, ",") && !isJoinWord(ce)) ce = skip(ce);
            if (ce == k + 1) throw makeError(err::kFromClause);
            // An ON after a comma, a CROSS JOIN or an ON already used is rejected.
            if (!needOn) throw makeError(err::kFromClause);
            needOn = false;
            if (emit) append(out, "ON " + expression(k + 1, ce, true), true);
            k = ce;
        } else {
            throw makeError(err::kFromClause);
        }
    }
    // The clause must end after a table, with no ON pending, no unused join words and no open
    // parenthesis, so "a LEFT JOIN b" fails.
    if (expectTable || needOn || open != 0 || !joinWords.empty()) throw makeError(err::kFromClause);
    return out;
}

}  // namespace fu::db::sql::translator
