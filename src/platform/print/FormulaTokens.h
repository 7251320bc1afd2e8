#pragma once

#include <cstddef>
#include <string>
#include <vector>

// The formula language's words and signs, as the parser reads them. Only the formula
// parser uses this header.
namespace fu::print::formula {

enum class Tok {
    End,
    Field,
    FormulaRef,
    Text,
    Number,
    Word,
    LParen,
    RParen,
    Comma,
    Eq,
    Ne,
    Lt,
    Le,
    Gt,
    Ge,
    Plus,
    Minus,
    Star,
    Slash,
    Amp
};

struct Token {
    Tok kind = Tok::End;
    std::string text;  // field: "Table.Field" as written; text: the value; word: as written
    double number = 0;
    std::size_t pos = 1;  // 1-based
};

// Whether the text holds nothing but spaces (no-break spaces counted).
bool isBlank(const std::string& text);

// The tokens of a formula, ending with one of kind End; FormulaError on a character or
// literal the language does not have.
std::vector<Token> tokenize(const std::string& s);

}  // namespace fu::print::formula
