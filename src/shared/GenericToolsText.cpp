/*
 * Text helpers: SQL quoting, bracket stripping, select-all for fields and word capitalising.
 * Capitalising counts QString characters from 1, as a field's cursor does. It upper-cases the
 * first character and every character that follows a space.
 */
#include <QString>

#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "shared/GenericTools.h"

namespace GenericTools {

// Only doubles each apostrophe ("O'Brien" gives "O''Brien"); the caller adds the enclosing quotes.
std::string SqlQuote(std::string Text) {
    std::string out;
    out.reserve(Text.size() + 8);
    for (char c : Text) {
        out += c;
        if (c == '\'') out += '\'';
    }
    return out;
}

std::string StripBrackets(const std::string& Name) {
    if (Name.empty()) return "";
    std::string s = Name;
    // Removes at most one bracket at each end: "[Name]" gives "Name", "[" gives "".
    if (s.front() == '[') s.erase(0, 1);
    if (!s.empty() && s.back() == ']') s.pop_back();
    return s;
}

void SelectAllText(fu::forms::TextBox& Ctl) {
    Ctl.setSelStart(0);
    Ctl.setSelLength(static_cast<int>(Ctl.qText().size()));
}

void SelectAllText(fu::forms::MaskedBox& Ctl) {
    Ctl.setSelStart(0);
    Ctl.setSelLength(static_cast<int>(Ctl.text().size()));
}

namespace {

// Positions count characters (not bytes) from 1, as the field's cursor does.
QString capitalizedAt(const QString& text, int i) {
    // For "abc" and i 1: left(0) + "A" + "bc" gives "Abc".
    return text.left(i - 1) + text.mid(i - 1, 1).toUpper() + text.mid(i);
}

QString capitalized(QString text) {
    const int n = static_cast<int>(text.size());
    for (int i = 1; i <= n; ++i) {
        // Only a space starts a word: "ann  lee" gives "Ann  Lee", but after a tab nothing
        // changes.
        if (i == 1 || text.at(i - 2) == QChar(' ')) text = capitalizedAt(text, i);
    }
    return text;
}

}  // namespace

void CapitalizeAt(long position, std::string& text, long /*length*/) {
    const QString t = QString::fromStdString(text);
    // A position outside 1 to the text's length leaves the text unchanged; the length argument is
    // not used.
    if (position < 1 || position > t.size()) return;
    text = capitalizedAt(t, static_cast<int>(position)).toStdString();
}

std::string CapitalizedWords(const std::string& text) {
    return capitalized(QString::fromStdString(text)).toStdString();
}

void CapitalizeWords(fu::forms::TextBox& Ctl) {
    const int start = Ctl.SelStart();
    const QString before = Ctl.qText();
    const QString after = capitalized(before);
    // Putting the same text back would only run the field's Change again.
    if (after != before) Ctl.setQText(after);
    // The cursor goes back to where it was before the text was replaced.
    Ctl.setSelStart(start);
}

}  // namespace GenericTools
