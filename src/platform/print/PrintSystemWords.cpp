/*
 * Turns CUPS state keywords and driver messages into reasons in plain words. Two tables map job
 * and printer keywords to phrases, an empty phrase meaning the keyword is not mentioned; a third
 * maps known messages. jobReasonWords and printerReasonWords collect phrases in order, drop
 * empties and repeats through addOnce and join them with "; ", while sentence and withDetail shape
 * a reason into one sentence ending in a full stop, with its detail in brackets.
 */
#include "platform/print/PrintSystemWords.h"

#include <algorithm>
#include <string_view>

namespace fu::print {
namespace {

// An entry with empty words is still found, so its keyword is dropped rather than spelled out with
// blanks by dashesToBlanks.
struct Words {
    std::string_view keyword;
    std::string_view words;  // empty: says nothing the clerk needs
};

// A job's state reasons (RFC 8011 and CUPS's own).
constexpr Words kJobReasons[] = {
    {"none", ""},
    {"job-incoming", ""},
    {"job-queued", ""},
    {"job-printing", ""},
    {"job-transforming", ""},
    {"job-interpreting", ""},
    {"job-outgoing", ""},
    {"job-fetchable", ""},
    {"job-restartable", ""},
    {"job-resuming", ""},
    {"queued-in-device", ""},
    {"job-completed-successfully", ""},
    // Said by the job's state itself (stopped, cancelled) when nothing else is known.
    {"processing-to-stop-point", ""},
    {"job-canceled-by-user", "someone cancelled it in the print queue"},
    {"job-canceled-by-operator", "the print system's keeper cancelled it"},
    {"job-canceled-at-device", "it was cancelled at the printer"},
    {"aborted-by-system", "the print system gave it up"},
    {"job-aborted-by-system", "the print system gave it up"},
    {"job-completed-with-errors", "errors came up while it was printed"},
    {"job-completed-with-warnings", "warnings came up while it was printed"},
    {"document-format-error", "the printer could not read its pages"},
    {"document-unprintable-error", "the printer cannot print its pages"},
    {"unsupported-document-format", "the printer does not take pages of this kind"},
    {"unsupported-compression", "the printer cannot unpack it"},
    {"compression-error", "it could not be unpacked"},
    {"document-access-error", "the print file could not be read"},
    {"job-data-insufficient", "it reached the print system incomplete"},
    {"submission-interrupted", "it did not reach the print system whole"},
    {"printer-stopped", "the printer is stopped"},
    {"printer-stopped-partly", "the printer is partly stopped"},
    {"job-hold-until-specified", "it is held until a set time"},
    {"job-held-for-review", "it is held for someone to look at"},
    {"cups-held-for-authentication", "the printer asks for a password"},
    {"job-password-wait", "the printer asks for a password"},
    {"resources-are-not-ready", "the printer is not ready"},
    {"service-off-line", "the printer is off line"},
    {"account-closed", "the printing account is closed"},
    {"account-limit-reached", "the printing account's limit is reached"},
    {"account-authorization-failed", "the printing account was refused"},
    {"account-info-needed", "the printing account must be given"},
};

// A printer's state reasons, without their "-error", "-warning" or "-report" ending.
constexpr Words kPrinterReasons[] = {
    {"none", ""},
    {"paused", ""},  // the stop itself
    {"media-empty", "it is out of paper"},
    {"media-needed", "it needs paper"},
    {"media-jam", "the paper is jammed"},
    {"media-low", "its paper runs low"},
    {"toner-empty", "it is out of toner"},
    {"toner-low", "its toner runs low"},
    {"marker-supply-empty", "it is out of ink or toner"},
    {"marker-supply-low", "its ink or toner runs low"},
    {"door-open", "a door is open"},
    {"cover-open", "a cover is open"},
    {"input-tray-missing", "a paper tray is missing"},
    {"output-area-full", "its output tray is full"},
    {"offline", "it is off line"},
    {"shutdown", "it is switched off"},
    {"connecting-to-device", "the print system cannot reach it yet"},
    {"timed-out", "it does not answer"},
    {"other", "it reports a fault"},
    {"moving-to-paused", ""},
    {"stopping", ""},
    {"cups-missing-filter", "its driver is missing a part"},
    {"cups-insecure-filter", "its driver is refused as unsafe"},
};

// The messages the print system gives in a few words of its own, as a clerk reads them.
constexpr Words kMessages[] = {
    {"Filter failed", "the printer's driver failed on it"},
};

// Fallback for keywords no table knows: "media-jam" becomes "media jam".
std::string dashesToBlanks(std::string_view keyword) {
    std::string text(keyword);
    std::replace(text.begin(), text.end(), '-', ' ');
    return text;
}

// Linear, exact and case-sensitive match; null when the key is absent, which sends callers to the
// fallback text.
template <std::size_t N>
const Words* find(const Words (&table)[N], std::string_view key) {
    for (const Words& w : table)
        if (w.keyword == key) return &w;
    return nullptr;
}

// Keeps first-seen order and says identical text once: "aborted-by-system" and
// "job-aborted-by-system" map to the same words, so both together yield one phrase.
void addOnce(std::vector<std::string>& said, std::string words) {
    if (!words.empty() && std::find(said.begin(), said.end(), words) == said.end()) said.push_back(std::move(words));
}

// {"a", "b"} gives "a; b"; an empty list gives "".
std::string joined(const std::vector<std::string>& said) {
    std::string text;
    for (const std::string& s : said) text += (text.empty() ? "" : "; ") + s;
    return text;
}

// "media-jam-error" gives "media-jam". Only one ending is removed, and the size check leaves a
// keyword that is nothing but "-error" as it is.
std::string_view withoutSeverity(std::string_view keyword) {
    for (std::string_view end : {"-error", "-warning", "-report"})
        if (keyword.size() > end.size() && keyword.substr(keyword.size() - end.size()) == end)
            return keyword.substr(0, keyword.size() - end.size());
    return keyword;
}

// "Filter failed.\n" becomes "Filter failed", so it can match a kMessages key exactly.
std::string trimmedMessage(std::string message) {
    while (!message.empty() && (message.back() == ' ' || message.back() == '\n' || message.back() == '.'))
        message.pop_back();
    return message;
}

}  // namespace

// Only trailing blanks and newlines are stripped; "Filter failed" becomes "Filter failed." and ""
// becomes "no reason was given.".
std::string sentence(std::string text) {
    while (!text.empty() && (text.back() == ' ' || text.back() == '\n')) text.pop_back();
    if (text.empty()) text = "no reason was given";
    if (text.back() != '.' && text.back() != '!' && text.back() != '?') text += '.';
    return text;
}

// After sentence() the last character is always '.', '!' or '?', so pop_back removes that mark:
// ("the printer is stopped", "the paper is jammed") gives "the printer is stopped (the paper is
// jammed).".
std::string withDetail(std::string reason, const std::string& detail) {
    reason = sentence(std::move(reason));
    if (detail.empty()) return reason;
    reason.pop_back();
    return reason + " (" + detail + ").";
}

std::string jobReasonWords(const std::vector<std::string>& keywords, const std::string& message) {
    std::vector<std::string> said;
    // The message comes first, so it leads the joined text ahead of any keyword phrases.
    const std::string text = trimmedMessage(message);
    if (!text.empty()) {
        const Words* known = find(kMessages, text);
        addOnce(said, known ? std::string(known->words) : text);
    }
    // Message "Filter failed" with keyword "job-completed-with-errors" gives only "the printer's
    // driver failed on it", since the errors keyword is skipped once a message explains them.
    const bool explained = !said.empty();
    for (const std::string& k : keywords) {
        // Errors that came up are what the message explains, when there is one.
        if (explained && (k == "job-completed-with-errors" || k == "job-completed-with-warnings")) continue;
        const Words* known = find(kJobReasons, k);
        addOnce(said, known ? std::string(known->words) : dashesToBlanks(k));
    }
    return joined(said);
}

// A non-empty message wins outright and keywords are ignored; with none, {"paused",
// "media-jam-error"} gives "the paper is jammed", as "paused" has empty words.
std::string printerReasonWords(const std::string& message, const std::vector<std::string>& keywords) {
    const std::string text = trimmedMessage(message);
    if (!text.empty()) return text;
    std::vector<std::string> said;
    for (const std::string& k : keywords) {
        const Words* known = find(kPrinterReasons, withoutSeverity(k));
        addOnce(said, known ? std::string(known->words) : dashesToBlanks(withoutSeverity(k)));
    }
    return joined(said);
}

}  // namespace fu::print
