// The Jet-to-SQLite translator.
//
// What it reads (every form found in the program's own SQL texts, plus the general
// dialect around them):
//   Statements  SELECT [ALL|DISTINCT|DISTINCTROW] [TOP n] ... FROM ... [WHERE] [GROUP BY]
//               [HAVING] [ORDER BY] [UNION [ALL] SELECT ...];
//               INSERT INTO t [(cols)] VALUES (...) | SELECT ...;
//               UPDATE t SET ... [WHERE]  (and UPDATE with a JOIN in the table part);
//               DELETE [*|t.*] FROM t [WHERE]  (and DELETE t.* FROM a JOIN);
//               ALTER TABLE t DROP [COLUMN] c | ADD [COLUMN] c type;
//               CREATE TABLE, CREATE [UNIQUE] INDEX ... ON t (...), DROP TABLE, DROP INDEX i ON t.
//   Names       [bracketed names] and `back-quoted` names -> "double-quoted";
//               bare names are double-quoted too; T!F reads as T.F;
//               [Table.Field] (a bracketed name whose part before the dot is an input
//               table and that is no column) -> "Table"."Field".
//   Literals    'text' and "text" -> 'text' (never rewritten inside);
//               #m/d/yyyy [h:mm[:ss] [AM|PM]]# (month first), #yyyy-mm-dd ...# ->
//               'yyyy-mm-dd hh:mm:ss'; TRUE/FALSE -> 1/0 (kept as words after IS / IS NOT,
//               where SQLite reads them: x IS TRUE means x <> 0);
//               numbers as written; ? parameters kept in order.
//   Operators   = <> < > <= >= + - * / AND OR NOT IS [NOT] NULL BETWEEN IN EXISTS;
//               MOD -> %; \ -> integer division; & -> jet_concat(...) (Null counts as "");
//               [NOT] LIKE with * ? # [list] [!list] -> jet_like(x, pattern).
//   Functions   IIf -> CASE; Nz -> ifnull; Count Sum Avg Min Max (aggregates), First, Last;
//               Abs UCase LCase Len Trim LTrim RTrim Left Right Mid InStr Replace Space
//               String Val Str CStr CLng CInt CDbl CSng CCur CBool CDate DateValue IsNull
//               Int Fix Round Sgn Sqr Year Month Day Hour Minute Second Weekday Date Now
//               Time DateSerial DateAdd DateDiff DatePart Format, each with or without "$"
//               (see registerJetFunctions, JetFunctions.cpp).
//   Text compare: string literals in conditions (WHERE, ON, HAVING) carry COLLATE NOCASE,
//               and every ORDER BY term sorts COLLATE NOCASE, so literals and function
//               results compare and sort without regard to case, as Jet's do.
//   Result names: after * and T.* are expanded, a column whose name occurs more than
//               once among the result columns is named "Table.Field", every other keeps
//               its bare name; an unnamed expression is "Expr1000", "Expr1001", ...
//               Each result column is given its name with AS.
//   TOP n       -> LIMIT n (ties with the last row are not added; the program's TOP
//               statements order by a unique key or by nothing).
// Not read (RuntimeError 3251): TOP n PERCENT, SELECT ... INTO, FROM t IN 'other.mdb',
// XOR/EQV/IMP, ^.
#include "platform/db/sql/JetSql.h"

#include "platform/db/sql/JetSqlErrors.h"
#include "platform/db/sql/JetTokens.h"
#include "platform/db/sql/JetTranslator.h"

namespace fu::db::sql {

namespace translator {

Translation Translator::run() {
    t_ = tokenize(src_);
    while (!t_.empty() && t_.back().type == TT::Op && t_.back().text == ";") t_.pop_back();
    if (t_.empty()) throw makeError(err::kInvalidStatement);
    for (const auto& t : t_)
        if (t.type == TT::Op && t.text == ";") throw makeError(err::kCharactersAfterEnd);

    // Parentheses.
    match_.assign(t_.size(), 0);
    std::vector<std::size_t> stack;
    for (std::size_t i = 0; i < t_.size(); ++i) {
        if (isOp(i, "(")) {
            stack.push_back(i);
            if (stack.size() > 256) throw makeError(err::kTooComplex);
        } else if (isOp(i, ")")) {
            if (stack.empty()) throw makeError(err::kMissingOperator, src_);
            match_[i] = stack.back();
            match_[stack.back()] = i;
            stack.pop_back();
        }
    }
    if (!stack.empty()) throw makeError(err::kMissingOperator, src_);

    const std::size_t e = t_.size();
    const std::string first = t_[0].type == TT::Word ? upper(t_[0].text) : std::string();
    if (first == "SELECT" || (isOp(0, "(") && isWord(1, "SELECT"))) {
        Translation tr;
        tr.kind = StatementKind::Select;
        SelectOut s = select(0, e);
        tr.sql = std::move(s.sql);
        tr.resultNames = std::move(s.names);
        return tr;
    }
    if (first == "INSERT") return insertStatement(e);
    if (first == "UPDATE") return updateStatement(e);
    if (first == "DELETE") return deleteStatement(e);
    if (first == "ALTER") return alterStatement(e);
    if (first == "DROP") return dropStatement(e);
    if (first == "CREATE") return createStatement(e);
    throw makeError(err::kInvalidStatement);
}

}  // namespace translator

Translation translate(const std::string& jetSql, const ColumnLookup& columns) {
    translator::Translator t(jetSql, columns);
    return t.run();
}

}  // namespace fu::db::sql
