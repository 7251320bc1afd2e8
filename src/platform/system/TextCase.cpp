/*
 * Handles case in UTF-8 texts in two ways: Unicode upper-casing through QString, on which
 * whole-text equality rests, and byte-wise ASCII folding for comparisons and prefix and suffix
 * tests. foldedVariants lists every spelling that simple case folding makes equal to a text,
 * keeping one for each difference SQLite NOCASE can see. It relies on a reverse fold table that
 * foldedFrom builds on first use by scanning every code point.
 */
#include "platform/system/TextCase.h"

#include <QChar>
#include <QList>
#include <QString>

#include <unordered_map>

namespace fu::sys {

namespace {

// The code points that fold to another, by the fold: the folds more than one code point
// shares. Read once from Qt's tables (about 1,400 folds).
const std::unordered_map<char32_t, std::vector<char32_t>>& foldedFrom() {
    // A function-local static, so the scan of all code points runs only once, on the first call,
    // and the language guards its initialization.
    static const auto folds = [] {
        std::unordered_map<char32_t, std::vector<char32_t>> m;
        for (char32_t c = 0; c <= 0x10FFFF; ++c) {
            if (c >= 0xD800 && c <= 0xDFFF) continue;
            const char32_t f = QChar::toCaseFolded(c);
            // Keyed by the fold and listing only code points that change: 'K' and KELVIN SIGN both
            // fold to 'k', so m['k'] holds those two, and 'k' itself is not listed.
            if (f != c) m[f].push_back(c);
        }
        return m;
    }();
    return folds;
}

// What NOCASE tells apart: ASCII letters are one with their other case.
char32_t nocaseKey(char32_t c) { return c < 128 ? static_cast<char32_t>(lowerAscii(static_cast<char>(c))) : c; }

}  // namespace

std::string upperCase(const std::string& text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUpper().toStdString();
}

bool equalsIgnoringCase(const std::string& a, const std::string& b) { return upperCase(a) == upperCase(b); }

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = lowerAscii(c);
    return out;
}

std::string upperAscii(std::string_view text) {
    std::string out(text);
    for (char& c : out) c = upperAscii(c);
    return out;
}

// Folded bytes compare as unsigned, so UTF-8 bytes sort after ASCII. When one text is a prefix of
// the other, the shorter comes first: "ab" before "ABC".
int compareIgnoringAsciiCase(std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    for (std::size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(lowerAscii(a[i]));
        const auto y = static_cast<unsigned char>(lowerAscii(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

bool equalsIgnoringAsciiCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && lowerAscii(a[i]) != lowerAscii(b[i])) return false;
    }
    return true;
}

bool startsWithIgnoringAsciiCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && equalsIgnoringAsciiCase(text.substr(0, prefix.size()), prefix);
}

bool endsWithIgnoringAsciiCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && equalsIgnoringAsciiCase(text.substr(text.size() - suffix.size()), suffix);
}

std::optional<std::vector<std::string>> foldedVariants(const std::string& text, std::size_t limit) {
    const QList<uint> chars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
    // Each character's alternatives NOCASE tells apart, the character itself first.
    std::vector<std::vector<char32_t>> choices;
    // The product of the choice counts. It is checked after each character, so a text over the
    // limit is refused before any variant is built.
    std::size_t count = 1;
    for (const uint u : chars) {
        const auto c = static_cast<char32_t>(u);
        // A replacement character stands for any malformed UTF-8 as well, which no list
        // of texts can name.
        if (c == 0xFFFD) return std::nullopt;
        std::vector<char32_t> alternatives{c};
        // ASCII letters other than k and s have no alternative beyond their other case.
        const char lower = c < 128 ? lowerAscii(static_cast<char>(c)) : '\0';
        if (c >= 128 || lower == 'k' || lower == 's') {
            const char32_t f = QChar::toCaseFolded(c);
            std::vector<char32_t> same{f};
            if (auto it = foldedFrom().find(f); it != foldedFrom().end())
                same.insert(same.end(), it->second.begin(), it->second.end());
            for (const char32_t o : same) {
                bool known = false;
                // A candidate is kept only when NOCASE would tell it apart from every alternative
                // so far. For "k", same holds k, K and KELVIN SIGN. K matches k after the ASCII
                // fold and is dropped, while KELVIN SIGN is kept.
                for (const char32_t a : alternatives) known = known || nocaseKey(a) == nocaseKey(o);
                if (!known) alternatives.push_back(o);
            }
        }
        count *= alternatives.size();
        if (count > limit) return std::nullopt;
        choices.push_back(std::move(alternatives));
    }
    // Builds the product one character at a time, taking each alternative in order, so the first
    // result is the text itself. An empty text gives one empty string.
    std::vector<std::u32string> made{std::u32string()};
    for (const auto& alternatives : choices) {
        std::vector<std::u32string> next;
        next.reserve(made.size() * alternatives.size());
        for (const auto& m : made)
            for (const char32_t a : alternatives) next.push_back(m + a);
        made = std::move(next);
    }
    std::vector<std::string> out;
    out.reserve(made.size());
    for (const auto& m : made)
        out.push_back(QString::fromUcs4(m.data(), static_cast<qsizetype>(m.size())).toStdString());
    return out;
}

}  // namespace fu::sys
