#include "platform/db/sql/JetTokens.h"

#include <cctype>
#include <cstdio>

#include "platform/db/sql/JetSqlErrors.h"
#include "platform/system/DateTime.h"

namespace fu::db::sql {

namespace {

bool isWordStart(unsigned char c) { return std::isalpha(c) || c == '_' || c >= 0x80; }
bool isWordChar(unsigned char c) { return std::isalnum(c) || c == '_' || c == '$' || c >= 0x80; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

std::string trimmed(const std::string& s) {
    std::size_t b = 0, e = s.size();
    while (b < e && std::isspace(static_cast<unsigned char>(s[b]))) ++b;
    while (e > b && std::isspace(static_cast<unsigned char>(s[e - 1]))) --e;
    return s.substr(b, e - b);
}

// A small cursor over the text of a date literal.
struct Cursor {
    const std::string& s;
    std::size_t i = 0;
    bool end() const { return i >= s.size(); }
    void skipSpace() {
        while (!end() && std::isspace(static_cast<unsigned char>(s[i]))) ++i;
    }
    // Reads 1..maxDigits digits; returns -1 when none; `count` gets how many.
    int number(int maxDigits, int* count = nullptr) {
        int v = 0, n = 0;
        while (!end() && isDigit(s[i]) && n < maxDigits) {
            v = v * 10 + (s[i] - '0');
            ++i;
            ++n;
        }
        if (count) *count = n;
        if (n == 0) return -1;
        if (!end() && isDigit(s[i])) return -1;  // too many digits
        return v;
    }
    bool take(char c) {
        if (!end() && s[i] == c) {
            ++i;
            return true;
        }
        return false;
    }
};

}  // namespace

std::optional<std::string> parseJetDateLiteral(const std::string& raw) {
    const std::string text = trimmed(raw);
    if (text.empty()) return std::nullopt;
    Cursor c{text};
    int year = 1899, month = 12, day = 30;
    bool haveDate = false;

    // Date part: three numbers with "/" or "-" between them.
    {
        const std::size_t save = c.i;
        int n1digits = 0;
        const int a = c.number(4, &n1digits);
        char sep = 0;
        if (a >= 0 && !c.end() && (text[c.i] == '/' || text[c.i] == '-')) {
            sep = text[c.i++];
            const int b = c.number(2);
            if (b < 0 || !c.take(sep)) return std::nullopt;
            int n3digits = 0;
            const int d = c.number(4, &n3digits);
            if (d < 0) return std::nullopt;
            if (n1digits == 4) {  // yyyy-mm-dd
                year = a;
                month = b;
                day = d;
            } else if (n1digits <= 2) {  // m/d/yyyy, month first
                month = a;
                day = b;
                if (n3digits == 4) {
                    year = d;
                } else if (n3digits <= 2) {
                    year = d < 30 ? 2000 + d : 1900 + d;
                } else {
                    return std::nullopt;
                }
            } else {
                return std::nullopt;
            }
            haveDate = true;
        } else {
            c.i = save;
        }
    }

    int hour = 0, minute = 0, second = 0;
    c.skipSpace();
    if (!c.end()) {
        // Time part: h[:mm[:ss]] [AM|PM]; a bare hour needs AM or PM.
        hour = c.number(2);
        if (hour < 0) return std::nullopt;
        bool haveMinutes = false;
        if (c.take(':')) {
            minute = c.number(2);
            if (minute < 0) return std::nullopt;
            haveMinutes = true;
            if (c.take(':')) {
                second = c.number(2);
                if (second < 0) return std::nullopt;
            }
        }
        c.skipSpace();
        bool ampm = false;
        if (!c.end()) {
            std::string rest = text.substr(c.i);
            for (auto& ch : rest) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
            if (rest == "AM" || rest == "A" || rest == "PM" || rest == "P") {
                if (hour < 1 || hour > 12) return std::nullopt;
                const bool pm = rest[0] == 'P';
                if (hour == 12) hour = 0;
                if (pm) hour += 12;
                ampm = true;
                c.i = text.size();
            } else {
                return std::nullopt;
            }
        }
        if (!haveMinutes && !ampm) return std::nullopt;
        if (hour > 23 || minute > 59 || second > 59) return std::nullopt;
    } else if (!haveDate) {
        return std::nullopt;
    }
    if (!c.end()) return std::nullopt;
    if (year < 100 || year > 9999 || !fu::sys::DateTime::isValidDate(year, month, day)) return std::nullopt;
    char buf[64];
    std::snprintf(buf, sizeof buf, "%04d-%02d-%02d %02d:%02d:%02d", year, month, day, hour, minute, second);
    return std::string(buf);
}

std::vector<Token> tokenize(const std::string& s) {
    std::vector<Token> out;
    out.reserve(s.size() / 4 + 4);
    const std::size_t n = s.size();
    std::size_t i = 0;
    bool space = false;
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(s[i]);
        if (std::isspace(c)) {
            space = true;
            ++i;
            continue;
        }
        Token t{TokenType::Op, {}, i, i, space};
        space = false;
        if (c == '[' || c == '`') {
            const char close = c == '[' ? ']' : '`';
            const std::size_t j = s.find(close, i + 1);
            if (j == std::string::npos) throw makeError(err::kInvalidBracketing, s.substr(i));
            t.type = TokenType::Name;
            t.text = s.substr(i + 1, j - i - 1);
            if (c == '[' && t.text.find('[') != std::string::npos) throw makeError(err::kInvalidBracketing, s.substr(i, j - i + 1));
            i = j + 1;
        } else if (c == '\'' || c == '"') {
            t.type = TokenType::String;
            std::size_t j = i + 1;
            bool closed = false;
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
                static const std::string single = "=<>(),.!*+-/\\&^;";
                if (single.find(static_cast<char>(c)) == std::string::npos) throw makeError(err::kMissingOperator, s.substr(i));
                t.text = std::string(1, static_cast<char>(c));
                ++i;
            }
        }
        t.end = i;
        out.push_back(std::move(t));
    }
    return out;
}

}  // namespace fu::db::sql
