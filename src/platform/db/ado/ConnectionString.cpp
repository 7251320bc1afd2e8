/*
 * Parses connection text into keyword/value pairs, kept in the order each keyword first appeared.
 * get, set and remove find a keyword by comparing normalKey forms: trimmed, lower-cased ASCII,
 * with runs of spaces folded to one. A repeated keyword overwrites the value in place, so the last
 * value wins but the first position stays. text() writes the pairs back in that order.
 * textWithoutSecrets() first drops the password keywords from a copy, and isOurProvider tells
 * whether a provider name is one of the Jet OLE DB names.
 */
#include "platform/db/ado/ConnectionString.h"

#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::ado {

namespace {

using fu::sys::trim;

// Blanks inside a keyword count as one ("Data  Source" = "Data Source").
std::string normalKey(const std::string& k) {
    std::string out;
    // Only the space character is folded, not tabs. Example: "  Data   Source " becomes "data
    // source".
    for (char c : fu::sys::lowerAscii(trim(k))) {
        if (c == ' ' && !out.empty() && out.back() == ' ') continue;
        out += c;
    }
    return out;
}

bool isSecret(const std::string& key) {
    const std::string k = normalKey(key);
    // Keys are compared after normalKey, so "PWD" and " Password " both count as secret.
    return k == "password" || k == "pwd" || k == "jet oledb:database password";
}
}  // namespace

ConnectionString::ConnectionString(const std::string& text) {
    std::size_t i = 0;
    while (i < text.size()) {
        const auto eq = text.find('=', i);
        const auto semi = text.find(';', i);
        // A part ends at its first ';' unless an '=' comes before it. In "a;b=1", semi=1 is before
        // eq=3, so "a" is skipped and parsing resumes at "b=1".
        if (eq == std::string::npos || (semi != std::string::npos && semi < eq)) {
            // a part without "=": nothing to take (an empty part between ";;" too)
            if (semi == std::string::npos) break;
            i = semi + 1;
            continue;
        }
        const std::string key = trim(text.substr(i, eq - i));
        std::size_t j = eq + 1;
        while (j < text.size() && text[j] == ' ') ++j;
        std::string value;
        // A quoted value runs to the next matching quote, so a ';' inside it is kept. Anything
        // between the closing quote and the next ';' is dropped, and an unclosed quote takes the
        // rest of the text. Example: a="x;y" z;b=1 gives a = x;y and b = 1.
        if (j < text.size() && (text[j] == '"' || text[j] == '\'')) {
            const char q = text[j];
            const auto close = text.find(q, j + 1);
            value = text.substr(j + 1, close == std::string::npos ? std::string::npos : close - j - 1);
            j = close == std::string::npos ? text.size() : close + 1;
            const auto next = text.find(';', j);
            i = next == std::string::npos ? text.size() : next + 1;
        } else {
            const auto next = text.find(';', j);
            // An unquoted value ends at the next ';' and is trimmed, so it may hold '=': "k=a=b"
            // gives k = "a=b".
            value = trim(text.substr(j, next == std::string::npos ? std::string::npos : next - j));
            i = next == std::string::npos ? text.size() : next + 1;
        }
        // A part with an empty key, such as "=x", is dropped. Going through set makes a repeated
        // keyword replace the earlier value.
        if (!key.empty()) set(key, value);
    }
}

std::optional<std::string> ConnectionString::get(const std::string& keyword) const {
    const std::string k = normalKey(keyword);
    for (const auto& [key, value] : items_) {
        // Each stored key is normalised again on every lookup, which makes the search linear in
        // the number of pairs.
        if (normalKey(key) == k) return value;
    }
    return std::nullopt;
}

std::string ConnectionString::value(const std::string& keyword, const std::string& fallback) const {
    return get(keyword).value_or(fallback);
}

void ConnectionString::set(const std::string& keyword, const std::string& value) {
    const std::string k = normalKey(keyword);
    for (auto& item : items_) {
        if (normalKey(item.first) == k) {
            item.second = value;
            return;
        }
    }
    // A new keyword keeps its own spelling and case, trimmed, and is appended at the end.
    items_.emplace_back(trim(keyword), value);
}

void ConnectionString::remove(const std::string& keyword) {
    const std::string k = normalKey(keyword);
    // Removes every pair whose normalised key matches, not just the first.
    std::erase_if(items_, [&](const auto& item) { return normalKey(item.first) == k; });
}

std::string ConnectionString::text() const {
    std::string out;
    for (const auto& [key, value] : items_) {
        // Only values that contain ';' are wrapped in double quotes. Example: {"Data
        // Source","a;b"} is written as Data Source="a;b";
        const bool quote = value.find(';') != std::string::npos;
        out += key + "=" + (quote ? "\"" + value + "\"" : value) + ";";
    }
    return out;
}

std::string ConnectionString::textWithoutSecrets() const {
    // Works on a copy, so this object keeps its password.
    ConnectionString copy = *this;
    std::erase_if(copy.items_, [](const auto& item) { return isSecret(item.first); });
    return copy.text();
}

bool ConnectionString::isOurProvider(const std::string& provider) {
    const std::string p = fu::sys::lowerAscii(trim(provider));
    // rfind at position 0 tests for a prefix: "Microsoft.Jet.OLEDB.4.0" lower-cases to a match,
    // and so does the bare name.
    return p.rfind("microsoft.jet.oledb.", 0) == 0 || p == "microsoft.jet.oledb";
}

}  // namespace fu::ado
