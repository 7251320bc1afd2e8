#pragma once

// The translator's own parts, shared by the files that make it up: JetSql.cpp (the
// entry point and the statement dispatch), JetExpressions.cpp (expressions and the
// text helpers), JetSelect.cpp (SELECT, FROM and ORDER BY) and JetStatements.cpp
// (INSERT, UPDATE, DELETE and the table and index statements). Not for use outside
// this folder.
#include <cstddef>
#include <map>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/sql/JetFunctionTable.h"
#include "platform/db/sql/JetSqlErrors.h"
#include "platform/db/sql/JetTokens.h"
#include "platform/db/sql/JetTranslation.h"
#include "platform/system/TextCase.h"

namespace fu::db::sql::translator {

using TT = TokenType;

// Text helpers (JetExpressions.cpp); keywords and names fold as ASCII.
inline std::string upper(const std::string& s) { return fu::sys::upperAscii(s); }
inline bool ieq(const std::string& a, const std::string& b) { return fu::sys::equalsIgnoringAsciiCase(a, b); }
std::string quoteName(const std::string& name);
std::string quoteString(const std::string& value);
// Appends a piece of SQL, with a blank before it where the source had one or where
// the two would otherwise run together.
void append(std::string& out, const std::string& piece, bool space);
// Whether the token is a word of the dialect's grammar (any other bare word is a name,
// or a function when "(" follows).
bool isKeyword(const Token& t);

struct TableRef {
    std::string name;                                        // as written, brackets removed ("" for a subquery)
    std::string qualifier;                                   // alias, or the name
    std::optional<std::vector<std::string>> derivedColumns;  // a subquery's result names
};

struct SelectOut {
    std::string sql;
    std::vector<std::string> names;
};

class Translator {
public:
    Translator(const std::string& text, const ColumnLookup& lookup) : src_(text), lookup_(lookup) {}

    Translation run();

private:
    // --- tokens -------------------------------------------------------------------
    bool isWord(std::size_t i, const char* w) const {
        return i < t_.size() && t_[i].type == TT::Word && ieq(t_[i].text, w);
    }
    bool isOp(std::size_t i, const char* op) const { return i < t_.size() && t_[i].type == TT::Op && t_[i].text == op; }
    bool isNameLike(std::size_t i) const {
        return i < t_.size() && (t_[i].type == TT::Name || (t_[i].type == TT::Word && !isKeyword(t_[i])));
    }
    // A function call: a word that is no keyword (or one of the functions that share a
    // keyword's name) followed by "(".
    bool isCall(std::size_t i) const {
        if (i >= t_.size() || t_[i].type != TT::Word || !isOp(i + 1, "(")) return false;
        return !isKeyword(t_[i]) || ieq(t_[i].text, "LEFT") || ieq(t_[i].text, "RIGHT");
    }
    // A word that starts or makes a join (Left( and Right( are functions).
    bool isJoinWord(std::size_t i) const {
        if (isWord(i, "INNER") || isWord(i, "JOIN") || isWord(i, "FULL") || isWord(i, "CROSS")) return true;
        return (isWord(i, "LEFT") || isWord(i, "RIGHT")) && !isOp(i + 1, "(");
    }
    // The index just past the token at i, skipping a whole parenthesised group.
    std::size_t skip(std::size_t i) const { return isOp(i, "(") ? match_[i] + 1 : i + 1; }
    // The first token at or after b (before e), at the depth of b, that is the word w.
    std::size_t findWord(std::size_t b, std::size_t e, const char* w) const {
        for (std::size_t i = b; i < e; i = skip(i))
            if (isWord(i, w)) return i;
        return e;
    }
    std::string sourceText(std::size_t b, std::size_t e) const {
        if (b >= e) return {};
        return src_.substr(t_[b].begin, t_[e - 1].end - t_[b].begin);
    }
    [[noreturn]] void fail(const JetSqlError& e, std::size_t b, std::size_t end) const {
        throw makeError(e, sourceText(b, end));
    }
    // Splits [b, e) at the commas of its own depth.
    std::vector<std::pair<std::size_t, std::size_t>> splitCommas(std::size_t b, std::size_t e) const {
        std::vector<std::pair<std::size_t, std::size_t>> parts;
        std::size_t start = b;
        for (std::size_t i = b; i < e; i = skip(i)) {
            if (isOp(i, ",")) {
                parts.emplace_back(start, i);
                start = i + 1;
            }
        }
        parts.emplace_back(start, e);
        return parts;
    }
    int countParams(std::size_t b, std::size_t e) const {
        int n = 0;
        for (std::size_t i = b; i < e; ++i)
            if (t_[i].type == TT::Param) ++n;
        return n;
    }

    // --- names --------------------------------------------------------------------
    const std::optional<std::vector<std::string>>& columnsOf(const TableRef& t) {
        if (t.derivedColumns) return t.derivedColumns;
        const std::string key = upper(t.name);
        auto it = cache_.find(key);
        if (it == cache_.end()) it = cache_.emplace(key, lookup_ ? lookup_(t.name) : std::nullopt).first;
        return it->second;
    }
    // The stored spelling of column `name` of table t, or nullopt.
    std::optional<std::string> findColumn(const TableRef& t, const std::string& name) {
        const auto& cols = columnsOf(t);
        if (!cols) return std::nullopt;
        for (const auto& c : *cols)
            if (ieq(c, name)) return c;
        return std::nullopt;
    }
    const TableRef* findTable(const std::string& qualifier) const {
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
            for (const auto& t : **s)
                if (ieq(t.qualifier, qualifier)) return &t;
        return nullptr;
    }
    // A bracketed name as SQLite reads it: [Table.Field] -> "Table"."Field" when the
    // part before the dot is an input table and the whole is no column of one.
    std::string nameSql(const Token& tok) {
        if (tok.type == TT::Name) {
            const auto dot = tok.text.find('.');
            if (dot != std::string::npos && dot > 0 && dot + 1 < tok.text.size()) {
                if (const TableRef* t = findTable(tok.text.substr(0, dot))) {
                    bool isColumn = false;
                    for (auto s = scopes_.rbegin(); s != scopes_.rend() && !isColumn; ++s)
                        for (const auto& other : **s)
                            if (findColumn(other, tok.text)) isColumn = true;
                    if (!isColumn) return quoteName(t->qualifier) + "." + quoteName(tok.text.substr(dot + 1));
                }
            }
        }
        return quoteName(tok.text);
    }

    // Whether [b, e) is a plain reference to a column of an input table: F, [F],
    // [T.F], T.F.
    bool isColumnRef(std::size_t b, std::size_t e) {
        std::string qualifier, field;
        if (e == b + 1 && isNameLike(b) && !isCall(b)) {
            field = t_[b].text;
            const std::string sql = nameSql(t_[b]);
            if (t_[b].type == TT::Name && sql.find("\".\"") != std::string::npos) {
                const auto dot = field.find('.');
                qualifier = field.substr(0, dot);
                field = field.substr(dot + 1);
            }
        } else if (e == b + 3 && isNameLike(b) && (isOp(b + 1, ".") || isOp(b + 1, "!")) && isNameLike(b + 2)) {
            qualifier = t_[b].text;
            field = t_[b + 2].text;
        } else {
            return false;
        }
        for (auto s = scopes_.rbegin(); s != scopes_.rend(); ++s)
            for (const auto& t : **s)
                if ((qualifier.empty() || ieq(t.qualifier, qualifier)) && findColumn(t, field)) return true;
        return false;
    }

    // An unqualified name that more than one table of the innermost FROM clause has
    // (ORDER BY may also name a result column).
    void checkAmbiguous(const std::string& name) {
        if (scopes_.empty() || scopes_.back()->size() < 2) return;
        if (orderByNames_)
            for (const auto& n : *orderByNames_)
                if (ieq(n, name)) return;
        int owners = 0;
        for (const auto& t : *scopes_.back())
            if (findColumn(t, name)) ++owners;
        if (owners > 1) throw makeError(err::kAmbiguousField, name);
    }

    // --- expressions --------------------------------------------------------------
    void validate(std::size_t b, std::size_t e, std::size_t whole_b, std::size_t whole_e) const;
    void validateList(std::size_t b, std::size_t e, std::size_t wb, std::size_t we) const {
        for (auto [pb, pe] : splitCommas(b, e)) {
            if (pb == pe) fail(err::kMissingOperator, wb, we);
            validate(pb, pe, wb, we);
        }
    }
    // Checks and translates one expression.
    std::string expression(std::size_t b, std::size_t e, bool collate) {
        if (b >= e) fail(err::kMissingOperator, b, e);
        validate(b, e, b, e);
        return expr(b, e, collate);
    }
    std::string expr(std::size_t b, std::size_t e, bool collate);
    std::string linear(std::size_t b, std::size_t e, bool collate);
    std::string concatSegment(std::size_t b, std::size_t e, bool collate);
    std::string functionCall(std::size_t i, bool collate);
    void checkLiteralKind(std::size_t b, std::size_t e, ArgKind kind) const;

    // --- statements ---------------------------------------------------------------
    SelectOut select(std::size_t b, std::size_t e);
    SelectOut selectCore(std::size_t b, std::size_t e);
    std::string fromClause(std::size_t b, std::size_t e, std::vector<TableRef>& tables, bool emit);
    std::string orderBy(std::size_t b, std::size_t e);
    Translation insertStatement(std::size_t e);
    Translation updateStatement(std::size_t e);
    Translation deleteStatement(std::size_t e);
    Translation alterStatement(std::size_t e);
    Translation dropStatement(std::size_t e);
    Translation createStatement(std::size_t e);
    std::string ddlTokens(std::size_t b, std::size_t e);

    const std::string& src_;
    const ColumnLookup& lookup_;
    std::vector<Token> t_;
    std::vector<std::size_t> match_;  // for "(" and ")": the index of the other one
    std::map<std::string, std::optional<std::vector<std::string>>> cache_;
    std::vector<const std::vector<TableRef>*> scopes_;
    std::map<std::size_t, SelectOut> derived_;                // subqueries in FROM, by the index of their "("
    const std::vector<std::string>* orderByNames_ = nullptr;  // result names while ORDER BY is read
};

}  // namespace fu::db::sql::translator
