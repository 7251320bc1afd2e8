#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace fu::ado {

// A connection string: "keyword=value" pairs separated by ";", keywords without
// regard to case, blanks around them ignored, a trailing ";" allowed, the last of a
// repeated keyword wins; a value may be quoted with " or '.
class ConnectionString {
public:
    ConnectionString() = default;
    explicit ConnectionString(const std::string& text);

    std::optional<std::string> get(const std::string& keyword) const;
    std::string value(const std::string& keyword, const std::string& fallback = "") const;
    void set(const std::string& keyword, const std::string& value);
    void remove(const std::string& keyword);
    bool has(const std::string& keyword) const { return get(keyword).has_value(); }

    // The text again, in the order the keywords came.
    std::string text() const;
    // The text without the password, as the program may show or keep it.
    std::string textWithoutSecrets() const;

    // Whether the provider names our embedded engine (the Jet provider's names).
    static bool isOurProvider(const std::string& provider);

private:
    std::vector<std::pair<std::string, std::string>> items_;
};

}  // namespace fu::ado
