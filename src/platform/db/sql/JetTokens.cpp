/*
 * Turns the text of one Jet statement into a flat list of tokens in a single left-to-right pass,
 * and reads the text of #date# literals into the stored "yyyy-mm-dd hh:mm:ss" form through the
 * system date reader. tokenize picks a token's kind by its first non-blank character: brackets or
 * back-quotes give names, quotes give strings with doubled quotes undone, "#" gives a date that is
 * checked at once, digits give numbers, letters give words, "?" gives a parameter, and anything
 * else is an operator. Each token keeps its byte offsets and whether blank space came before it,
 * so the translator can quote source text in errors and keep the spacing. An unreadable literal or
 * an unknown character throws the matching error, quoting the text from that point on.
 */
#include "platform/db/sql/JetTokens.h"

#include <cctype>
#include <cstdio>

#include "platform/db/sql/JetSqlErrors.h"
#include "platform/system/TypedDate.h"

namespace fu::db::sql {

namespace {

// Bytes from 0x80 up count as word characters, so the bytes of a multibyte UTF-8 letter stay
// inside one word instead of failing as unknown operators; "$" may continue a word but cannot
// start one.
bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<std::string> parseJetDateLiteral(const std::string& text) {
    // A literal takes more forms than a typed date: a time alone, m-d-yyyy and
    // yyyy/m/d, "3 PM".
    static constexpr fu::sys::DateTextRules kLiteral{true, true, true};
    const auto d = fu::sys::readDateTime(text, kLiteral);
    // Text that is no date gives nullopt, which tokenize turns into kDateSyntax.
    if (!d) return std::nullopt;
    return d->toIso();
}

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    // Sizing only, about one token for every four characters; the vector still grows past it.
    out.reserve(s.size() / 4 + 4);
    const std::size_t n = s.size();
    std::size_t i = 0;
    // Set by each blank character and cleared once a token takes it as spaceBefore, so it records
    // whether any blank came since the last token.
    bool space = false;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            space = true;
            ++i;
            continue;
        }
        // begin and end both start at the token's first character; end is set after the branch
        // below has moved i past the token.
        Token t{TokenType::Op, {}, i, i, space};
        space = false;
        if (c == '[' || c == '`') {
            const char close = c == '[' ? ']' : '`';
            // The name ends at the first closing character; a "[" inside a bracketed name is
            // refused, but a back-quoted name may contain brackets.
            const std::size_t j = s.find(close, i + 1);
            // The subject is the whole rest of the statement, so "[Name" gives "Invalid bracketing
            // of name '[Name'."
            if (j == std::string::npos) throw makeError(err::kInvalidBracketing, s.substr(i));
            t.type = TokenType::Name;
            t.text = s.substr(i + 1, j - i - 1);
            if (c == '[' && t.text.find('[') != std::string::npos)
                throw makeError(err::kInvalidBracketing, s.substr(i, j - i + 1));
            i = j + 1;
        } else if (c == '\'' || c == '"') {
            t.type = TokenType::String;
            std::size_t j = i + 1;
            bool closed = false;
            // A doubled quote of the opening kind is one quote in the value ('it''s' gives it's);
            // the other quote character is ordinary text here, so "a'b" keeps its apostrophe.
            while (j < n) {
                if (s[j] == static_cast<char>(c)) {
                    if (j + 1 < n && s[j + 1] == static_cast<char>(c)) {
                        t.text += static_cast<char>(c);
                        j += 2;
                        continue;
                    }
                    closed = true;
                    break;
                }
                t.text += s[j++];
            }
            if (!closed) throw makeError(err::kStringSyntax, s.substr(i));
            i = j + 1;
        } else if (c == '#') {
            // The literal runs to the next "#" and is read now, so a bad date fails before any
            // translation, and the token carries the stored form rather than the source text.
            const std::size_t j = s.find('#', i + 1);
            if (j == std::string::npos) throw makeError(err::kDateSyntax, s.substr(i));
            auto stored = parseJetDateLiteral(s.substr(i + 1, j - i - 1));
            if (!stored) throw makeError(err::kDateSyntax, s.substr(i, j - i + 1));
            t.type = TokenType::Date;
            t.text = *stored;
            i = j + 1;
        } else if (isDigit(static_cast<char>(c)) || (c == '.' && i + 1 < n && isDigit(s[i + 1]))) {
            std::size_t j = i;
            while (j < n && isDigit(s[j])) ++j;
            if (j < n && s[j] == '.') {
                ++j;
                while (j < n && isDigit(s[j])) ++j;
            }
            // The exponent is taken only when a digit follows "e" and its optional sign; otherwise
            // j stays before the "e", so "1e" gives number "1" and then word "e".
            if (j < n && (s[j] == 'e' || s[j] == 'E')) {
                std::size_t k = j + 1;
                if (k < n && (s[k] == '+' || s[k] == '-')) ++k;
                if (k < n && isDigit(s[k])) {
                    while (k < n && isDigit(s[k])) ++k;
                    j = k;
                }
            }
            t.type = TokenType::Number;
            t.text = s.substr(i, j - i);
            i = j;
        } else if (isWordStart(c)) {
            std::size_t j = i;
            while (j < n && isWordChar(static_cast<unsigned char>(s[j]))) ++j;
            t.type = TokenType::Word;
            t.text = s.substr(i, j - i);
            i = j;
        } else if (c == '?') {
            t.type = TokenType::Param;
            t.text = "?";
            ++i;
        } else {
            // Two-character operators are tried first so "<>" is not read as "<" then ">"; "=<"
            // and "=>" become "<=" and ">=", while "!=" is kept as written.
            static const char* const twoChar[] = {"<>", "<=", ">=", "!=", "=<", "=>"};
            bool done = false;
            if (i + 1 < n) {
                for (const char* op : twoChar) {
                    if (s[i] == op[0] && s[i + 1] == op[1]) {
                        t.text = op;
                        if (t.text == "=<") t.text = "<=";
                        if (t.text == "=>") t.text = ">=";
                        i += 2;
                        done = true;
                        break;
                    }
                }
            }
            if (!done) {
                // Any other character, such as "%" or "@", ends tokenizing with kMissingOperator
                // quoting the rest of the text.
                static const std::string single = "=<>(),.!*+-/\\&^;";
                if (single.find(static_cast<char>(c)) == std::string::npos)
                    throw makeError(err::kMissingOperator, s.substr(i));
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            }
        }
        // One past the last character consumed, including a closing bracket, quote or "#".
        t.end = i;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace fu::db::sql
