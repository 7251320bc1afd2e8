#pragma once

#include <string>

#include "platform/system/RuntimeError.h"

namespace fu::db::sql {

// Every error number and description the SQL translator raises, in one place, in
// Jet's words ("%s" stands for the text quoted in the message). The engine keeps the
// engine-wide error table; these are the translator's share of it.
struct JetSqlError {
    long number;
    const char* description;
};

namespace err {
// An expression that cannot be read: an operator or operand missing, an unbalanced
// parenthesis, a stray token.
inline constexpr JetSqlError kMissingOperator{3075, "Syntax error (missing operator) in query expression '%s'."};
// A string literal without its closing quote.
inline constexpr JetSqlError kStringSyntax{3075, "Syntax error in string in query expression '%s'."};
// A date literal (#...#) that is not a date, or has no closing "#".
inline constexpr JetSqlError kDateSyntax{3075, "Syntax error in date in query expression '%s'."};
// A function called with too few or too many arguments.
inline constexpr JetSqlError kWrongArgumentCount{
    3075, "Wrong number of arguments used with function in query expression '%s'."};
// A [bracketed name] without its closing bracket, or with a bracket inside.
inline constexpr JetSqlError kInvalidBracketing{3126, "Invalid bracketing of name '%s'."};
// A statement that begins with none of the words the dialect knows.
inline constexpr JetSqlError kInvalidStatement{
    3129, "Invalid SQL statement; expected 'DELETE', 'INSERT', 'PROCEDURE', 'SELECT', or 'UPDATE'."};
// A FROM clause (or the table part of UPDATE/DELETE) that cannot be read.
inline constexpr JetSqlError kFromClause{3131, "Syntax error in FROM clause."};
// An INSERT INTO statement that cannot be read.
inline constexpr JetSqlError kInsertSyntax{3134, "Syntax error in INSERT INTO statement."};
// An ORDER BY clause that cannot be read.
inline constexpr JetSqlError kOrderBySyntax{3138, "Syntax error in ORDER BY clause."};
// A SELECT statement with a misspelled or missing word or wrong punctuation.
inline constexpr JetSqlError kSelectSyntax{
    3141,
    "The SELECT statement includes a reserved word or an argument name that is misspelled or missing, or the "
    "punctuation is incorrect."};
// An UPDATE statement that cannot be read.
inline constexpr JetSqlError kUpdateSyntax{3144, "Syntax error in UPDATE statement."};
// Text after the end of a statement.
inline constexpr JetSqlError kCharactersAfterEnd{3142, "Characters found after end of SQL statement."};
// "*" or "Table.*" over a table or query the engine does not have.
inline constexpr JetSqlError kInputTableNotFound{
    3078,
    "The database engine cannot find the input table or query '%s'. Make sure it exists and that "
    "its name is spelled correctly."};
// A function the translator does not know.
inline constexpr JetSqlError kUndefinedFunction{3085, "Undefined function '%s' in expression."};
// A column named without its table where more than one input table has it.
inline constexpr JetSqlError kAmbiguousField{
    3079,
    "The specified field '%s' could refer to more than one table listed in the FROM clause of your SQL statement."};
// CREATE TABLE, ALTER TABLE, DROP and CREATE INDEX that cannot be read.
inline constexpr JetSqlError kCreateTableSyntax{3290, "Syntax error in CREATE TABLE statement."};
inline constexpr JetSqlError kAlterTableSyntax{3293, "Syntax error in ALTER TABLE statement."};
inline constexpr JetSqlError kDropSyntax{3295, "Syntax error in DROP TABLE or DROP INDEX."};
inline constexpr JetSqlError kCreateIndexSyntax{3289, "Syntax error in CONSTRAINT clause."};
// Parentheses nested deeper than the translator follows (256 levels).
inline constexpr JetSqlError kTooComplex{3360, "Query is too complex."};
// A dialect form the translator reads but cannot run on the engine (TOP n PERCENT,
// SELECT ... INTO, TRANSFORM, a Jet form with no SQLite equivalent).
inline constexpr JetSqlError kNotSupported{3251, "Operation is not supported for this type of object."};
// Raised while a statement runs, by the Jet functions (registerJetFunctions), as
// SQLite function errors whose message is the description: a value of the wrong
// type (Year('x'), CLng('abc')), and a bad interval or result (DateAdd('z', ...)).
inline constexpr JetSqlError kTypeMismatchInCriteria{3464, "Data type mismatch in criteria expression."};
inline constexpr JetSqlError kInvalidProcedureCall{5, "Invalid procedure call or argument."};
}  // namespace err

// The error with "%s" in its description replaced by `subject`.
inline fu::sys::RuntimeError makeError(const JetSqlError& e, const std::string& subject = {}) {
    std::string d = e.description;
    if (auto p = d.find("%s"); p != std::string::npos) d.replace(p, 2, subject);
    return fu::sys::RuntimeError(e.number, d);
}

}  // namespace fu::db::sql
