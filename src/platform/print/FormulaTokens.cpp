/*
 * Splits a formula's text into tokens, each marked with the 1-based character where it starts, for
 * the parser to read in order. Whitespace, including a no-break space, only separates tokens and
 * never becomes one. Field names in braces, quoted texts, numbers, words and operators each become
 * one token. A token left at its defaults, placed one past the last character, always ends the
 * list, so the parser can report an error at the end of the text. Unclosed braces or quotes,
 * malformed or too-large numbers and unknown characters throw FormulaError at the token's
 * position.
 */
#include "platform/print/FormulaTokens.h"

#include <cctype>

#include "platform/print/FormulaError.h"
#include "platform/system/NumberRead.h"

namespace fu::print::formula {
namespace {

// Reports through `width` how many bytes the space takes, so the caller can skip a two-byte UTF-8
// no-break space whole. A lone 0xA0 byte is taken as the Latin-1 no-break space.
bool isSpaceAt(const std::string& s, std::size_t i, std::size_t& width) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    if (c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f') {
        width = 1;
        return true;
    }
    // A no-break space pasted from elsewhere (U+00A0 in UTF-8, or Latin-1).
    if (c == 0xC2 && i + 1 < s.size() && static_cast<unsigned char>(s[i + 1]) == 0xA0) {
        width = 2;
        return true;
    }
    if (c == 0xA0) {
        width = 1;
        return true;
    }
    return false;
}

bool isWordChar(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; }

}  // namespace

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    std::size_t i = 0;
    while (i < s.size()) {
        std::size_t w = 0;
        if (isSpaceAt(s, i, w)) {
            i += w;
            continue;
        }
        Token t;
        // Positions are 1-based to match the character numbers that FormulaError reports.
        t.pos = i + 1;
        const char c = s[i];
        if (c == '{') {
            // The name ends at the first '}' and has no escape, so a name cannot hold '}'. For
            // example, "{@Total}" gives a FormulaRef token "Total", and "{Orders.Date}" gives a
            // Field token "Orders.Date" that is left whole for the parser to split.
            const auto end = s.find('}', i + 1);
            if (end == std::string::npos) throw FormulaError("a '{' field name is not closed with '}'", t.pos);
            std::string inner = s.substr(i + 1, end - i - 1);
            if (!inner.empty() && inner[0] == '@') {
                t.kind = Tok::FormulaRef;
                t.text = inner.substr(1);
            } else {
                t.kind = Tok::Field;
                t.text = inner;
            }
            i = end + 1;
        } else if (c == '\'' || c == '"') {
            std::string value;
            std::size_t j = i + 1;
            bool closed = false;
            while (j < s.size()) {
                // Only the quote that opened the text closes it; the other kind is kept as an
                // ordinary character. A doubled quote stands for one: 'it''s' reads as it's.
                if (s[j] == c) {
                    if (j + 1 < s.size() && s[j + 1] == c) {
                        value += c;
                        j += 2;
                        continue;
                    }
                    closed = true;
                    ++j;
                    break;
                }
                value += s[j++];
            }
            if (!closed) throw FormulaError("a text value that starts here is not closed", t.pos);
            t.kind = Tok::Text;
            t.text = std::move(value);
            i = j;
        } else if (std::isdigit(static_cast<unsigned char>(c)) ||
                   (c == '.' && i + 1 < s.size() && std::isdigit(static_cast<unsigned char>(s[i + 1])))) {
            std::size_t j = i;
            while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            if (j < s.size() && s[j] == '.') {
                ++j;
                while (j < s.size() && std::isdigit(static_cast<unsigned char>(s[j]))) ++j;
            }
            // A letter, digit, '_' or second '.' directly after a number refuses it, and the
            // message shows the number with that character: "12a" gives '12a', and "1.2.3" gives
            // '1.2.'.
            if (j < s.size() && (isWordChar(s[j]) || s[j] == '.'))
                throw FormulaError("'" + s.substr(i, j - i + 1) + "' is not a number", t.pos);
            t.kind = Tok::Number;
            t.text = s.substr(i, j - i);
            // readNumber gives nothing when the text cannot be held as a number, which is reported
            // here as too large.
            const auto number = fu::sys::readNumber(t.text);
            if (!number) throw FormulaError("the number " + t.text + " is too large", t.pos);
            t.number = *number;
            i = j;
        } else if (isWordChar(c)) {
            std::size_t j = i;
            while (j < s.size() && isWordChar(s[j])) ++j;
            // Keywords such as AND, True and Date come out as plain words, and the parser tells
            // them apart without regard to case.
            t.kind = Tok::Word;
            t.text = s.substr(i, j - i);
            i = j;
        } else {
            // Two-character operators are recognised by looking one character ahead: "<>", "<="
            // and ">=" each become one token.
            auto two = [&](char next) { return i + 1 < s.size() && s[i + 1] == next; };
            std::size_t len = 1;
            switch (c) {
                case '(':
                    t.kind = Tok::LParen;
                    break;
                case ')':
                    t.kind = Tok::RParen;
                    break;
                case ',':
                    t.kind = Tok::Comma;
                    break;
                case '=':
                    t.kind = Tok::Eq;
                    break;
                case '+':
                    t.kind = Tok::Plus;
                    break;
                case '-':
                    t.kind = Tok::Minus;
                    break;
                case '*':
                    t.kind = Tok::Star;
                    break;
                case '/':
                    t.kind = Tok::Slash;
                    break;
                case '&':
                    t.kind = Tok::Amp;
                    break;
                case '<':
                    if (two('>'))
                        t.kind = Tok::Ne, len = 2;
                    else if (two('='))
                        t.kind = Tok::Le, len = 2;
                    else
                        t.kind = Tok::Lt;
                    break;
                case '>':
                    if (two('='))
                        t.kind = Tok::Ge, len = 2;
                    else
                        t.kind = Tok::Gt;
                    break;
                default: {
                    // One whole UTF-8 character in the message, not a broken byte.
                    std::size_t n = 1;
                    while (i + n < s.size() && (static_cast<unsigned char>(s[i + n]) & 0xC0) == 0x80 && n < 4) ++n;
                    throw FormulaError("the character '" + s.substr(i, n) + "' has no meaning in a formula", t.pos);
                }
            }
            t.text = s.substr(i, len);
            i += len;
        }
        out.push_back(std::move(t));
    }
    Token end;
    end.pos = s.size() + 1;
    out.push_back(end);
    return out;
}

// An empty text counts as blank. The same space test as tokenize means a text is blank exactly
// when tokenize would find nothing in it but the end token.
bool isBlank(const std::string& text) {
    for (std::size_t i = 0; i < text.size();) {
        std::size_t w = 0;
        if (!isSpaceAt(text, i, w)) return false;
        i += w;
    }
    return true;
}

}  // namespace fu::print::formula
