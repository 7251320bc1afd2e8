#pragma once

#include <optional>
#include <string>
#include <vector>

namespace fu::db::sql {

// The tokens of one Jet statement. A string literal, a [bracketed name] and a
// #date literal# are single tokens, so nothing inside them is ever rewritten.
enum class TokenType {
    Word,    // a bare word: keyword, function or unbracketed name (letters, digits, "_", "$")
    Name,    // [bracketed] or `back-quoted` name; text without the brackets
    String,  // '...' or "..." literal; text is the value (doubled quotes undone)
    Number,  // 12, 1.5, .5, 1E3; text as written
    Date,    // #...# literal; text is the stored form "yyyy-mm-dd hh:mm:ss"
    Param,   // ?
    Op,      // operators and punctuation: <> <= >= = < > ( ) , . ! * + - / \ & ^ ;
};

struct Token {
    TokenType type;
    std::string text;
    std::size_t begin = 0;  // offset of the token in the statement
    std::size_t end = 0;    // offset just past it
    bool spaceBefore = false;
};

// Splits a statement into tokens; throws RuntimeError (3075 string or date syntax,
// 3126 bracketing) on a literal or name it cannot read.
std::vector<Token> tokenize(const std::string& text);

// Reads the text between the "#" of a Jet date literal, month first
// (m/d/yyyy, m/d/yy, m-d-yyyy, yyyy-mm-dd, yyyy/mm/dd, each with an optional time
// h:mm[:ss] [AM|PM]; a time alone is on 1899-12-30, Jet's day zero) and gives the
// stored form "yyyy-mm-dd hh:mm:ss"; nullopt when it is no date.
std::optional<std::string> parseJetDateLiteral(const std::string& text);

}  // namespace fu::db::sql
