// The print system's reasons in a clerk's words: the keywords of a job's or a printer's
// state and the print system's own short messages become words; keywords that only say
// where a job is say nothing; an unknown keyword is at least not hyphenated code.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/print/PrintSystemWords.h"

namespace fu::print::test {
namespace {

TEST(PrintSystemWords, AJobsReasonsAreSaidInWords) {
    const struct {
        std::vector<std::string> keywords;
        const char* message;
        const char* said;
    } cases[] = {
        // A filter that fails: the message says why, the errors it brought add nothing.
        {{"job-completed-with-errors"}, "Filter failed", "the printer's driver failed on it"},
        {{"job-canceled-by-user"}, "", "someone cancelled it in the print queue"},
        {{"processing-to-stop-point", "job-canceled-by-operator"}, "", "the print system's keeper cancelled it"},
        {{"job-canceled-at-device"}, "", "it was cancelled at the printer"},
        {{"aborted-by-system"}, "", "the print system gave it up"},
        {{"job-completed-with-errors"}, "", "errors came up while it was printed"},
        {{"document-format-error", "job-completed-with-errors"},
         "",
         "the printer could not read its pages; errors came up while it was printed"},
        {{"printer-stopped"}, "", "the printer is stopped"},
        {{"cups-held-for-authentication", "job-password-wait"}, "", "the printer asks for a password"},
        // Where the job is says nothing; a message in sentences of its own stays as it is.
        {{"none", "job-printing", "job-queued"}, "", ""},
        {{"job-completed-with-errors"}, "Job stopped due to filter errors.", "Job stopped due to filter errors"},
        {{"job-fetchable"}, "", ""},
        // A keyword the program does not know: its words, without the hyphens.
        {{"job-spooled-somewhere-odd"}, "", "job spooled somewhere odd"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(jobReasonWords(c.keywords, c.message), c.said);
    }
}

TEST(PrintSystemWords, APrintersReasonsAreItsKeepersNoteElseItsStateInWords) {
    const struct {
        const char* message;
        std::vector<std::string> keywords;
        const char* said;
    } cases[] = {
        {"Paper jam", {"paused"}, "Paper jam"},
        {"", {"paused"}, ""},
        {"", {"media-empty-error"}, "it is out of paper"},
        {"", {"media-jam-warning", "cover-open-report"}, "the paper is jammed; a cover is open"},
        {"", {"toner-low-report"}, "its toner runs low"},
        {"", {"marker-supply-empty-error"}, "it is out of ink or toner"},
        {"", {"offline-report", "connecting-to-device"}, "it is off line; the print system cannot reach it yet"},
        {"", {"cups-odd-thing-warning"}, "cups odd thing"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.said);
        EXPECT_EQ(printerReasonWords(c.message, c.keywords), c.said);
    }
}

TEST(PrintSystemWords, AReasonEndsAsASentenceWithWhatExplainsItInBrackets) {
    EXPECT_EQ(sentence("the printer is stopped"), "the printer is stopped.");
    EXPECT_EQ(sentence("  \n"), "no reason was given.");
    EXPECT_EQ(withDetail("the print system stopped the job", "the printer's driver failed on it"),
              "the print system stopped the job (the printer's driver failed on it).");
    EXPECT_EQ(withDetail("the job was cancelled.", ""), "the job was cancelled.");
}

}  // namespace
}  // namespace fu::print::test
