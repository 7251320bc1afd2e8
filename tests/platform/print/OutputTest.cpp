// A report run to PDF and RTF files: grouped totals, formula fields, Summary Only and
// page numbers, read back as text and held against the expected texts.
#include <gtest/gtest.h>

#include <fstream>
#include <utility>

#include "PrintTestSupport.h"
#include "platform/print/PrintEngine.h"

namespace fu::print::test {
namespace {

// Exports go through exportTo, which sets the file options with PEExportTo before PEStartPrintJob
// runs the job, since the run writes wherever the options then point; each later export of the
// same job replaces those options.
class OutputTest : public PrintTest {
protected:
    // Exports the job to a file; the file's path.
    std::string exportTo(std::int16_t job, const std::string& format, const std::string& name) {
        PEExportOptions o;
        o.formatDLLName = format;
        o.destinationDLLName = "u2ddisk";
        o.destinationOptions = dataPath(name);
        EXPECT_EQ(PEExportTo(job, o), 1) << errorText(job);
        EXPECT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
        // The path is returned so the caller can read back the file the run just wrote.
        return o.destinationOptions;
    }
    // Compares with an expected file; a missing one is written beside the test's data
    // folder for review and the test fails.
    void expectText(const std::string& actual, const std::string& expectedName) {
        const std::string expected = readFile(dataFile(expectedName));
        // An empty expected text is taken as no expected file: the actual text is written to /tmp
        // under the same name, and FAIL() returns, so the comparison below is skipped.
        if (expected.empty()) {
            std::ofstream("/tmp/" + expectedName) << actual;
            FAIL() << "no expected text " << expectedName << "; the actual one is in /tmp/" << expectedName;
        }
        EXPECT_EQ(actual, expected) << "expected file " << expectedName;
    }
    void setSummaryOnly(std::int16_t job) {
        PESectionOptions s;
        // The section's current format is read first, so only its visibility changes when the
        // options are written back.
        ASSERT_EQ(PEGetSectionFormat(job, 4000, s), 1) << errorText(job);
        s.visible = 0;
        ASSERT_EQ(PESetSectionFormat(job, 4000, s), 1) << errorText(job);
    }
};

TEST_F(OutputTest, GroupedReportToRtfMatchesItsExpectedText) {
    const auto job = openJob("grouped.rpt");
    // Both grouped tests set the same formulas, so the RTF and PDF expected texts show the same
    // title and author lines.
    ASSERT_EQ(PESetFormula(job, "RptTitle2", "\"Demo \"\"Fleet\"\" Co.\""), 1) << errorText(job);
    ASSERT_EQ(PESetFormula(job, "RptGenedBy", "\"Admin\""), 1) << errorText(job);
    const auto file = exportTo(job, "crxf_rtf", "grouped.rtf");
    expectText(rtfText(readFile(file)), "grouped.rtf.txt");
}

TEST_F(OutputTest, GroupedReportToPdfMatchesItsExpectedText) {
    const auto job = openJob("grouped.rpt");
    ASSERT_EQ(PESetFormula(job, "RptTitle2", "\"Demo \"\"Fleet\"\" Co.\""), 1) << errorText(job);
    ASSERT_EQ(PESetFormula(job, "RptGenedBy", "\"Admin\""), 1) << errorText(job);
    const auto file = exportTo(job, "crxf_pdf", "grouped.pdf");
    const auto text = pdfText(file);
    // Without pdftotext there is no text to compare, so the test is skipped rather than failed.
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    expectText(*text, "grouped.pdf.txt");
}

TEST_F(OutputTest, SummaryOnlyKeepsHeadersFootersAndTotalsAndDropsDetails) {
    const auto job = openJob("grouped.rpt");
    setSummaryOnly(job);
    const auto rtf = rtfText(readFile(exportTo(job, "crxf_rtf", "summary.rtf")));
    expectText(rtf, "summary.rtf.txt");
    // The same job runs again to PDF; Summary Only still holds, and the RTF text has already been
    // checked.
    const auto pdf = pdfText(exportTo(job, "crxf_pdf", "summary.pdf"));
    if (!pdf) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    expectText(*pdf, "summary.pdf.txt");
}

TEST_F(OutputTest, EveryPageOfALongReportSaysPageNOfM) {
    std::filesystem::remove(database_);
    // 150 extra rows make the listing run to at least three pages.
    database_ = makeFleetDatabase(dataDir(), 150);
    const auto job = openJob("listing.rpt");
    const auto rtf = rtfText(readFile(exportTo(job, "crxf_rtf", "long.rtf")));
    const auto pdf = pdfText(exportTo(job, "crxf_pdf", "long.pdf"));
    // Without pdftotext the RTF text stands in for the PDF one, so the loop checks the RTF text
    // twice instead of skipping.
    for (const std::string& text : {rtf, pdf.value_or(rtf)}) {
        // Pages are separated by form feeds in both texts.
        std::vector<std::string> pages;
        std::string page;
        for (char c : text) {
            if (c == '\f')
                pages.push_back(std::exchange(page, ""));
            else
                page += c;
        }
        // Text after the last form feed is a page only if it holds more than spaces and newlines,
        // so "a\fb\f\n" gives two pages, a and b.
        if (page.find_first_not_of(" \n") != std::string::npos) pages.push_back(page);
        ASSERT_GE(pages.size(), 3u);
        // With 4 pages, page 3 must contain "Page 3 of 4".
        const std::string m = std::to_string(pages.size());
        for (std::size_t i = 0; i < pages.size(); ++i)
            EXPECT_NE(pages[i].find("Page " + std::to_string(i + 1) + " of " + m), std::string::npos) << pages[i];
        // The six vehicles and the 150 extra ones (1.0000, 1.0001, ...), summed exactly.
        EXPECT_NE(pages.back().find("Report Total"), std::string::npos);
        EXPECT_NE(pages.back().find("$279,608.03"), std::string::npos) << pages.back();
    }
}

TEST_F(OutputTest, CurrencyTotalsAreExactToFourDecimals) {
    {
        // The block ends the session before the report opens the same database.
        auto s = fu::db::Session::open(database_);
        fu::db::TableDef t;
        t.name = "Amounts";
        fu::db::ColumnDef c;
        c.name = "Amount";
        c.type = fu::db::JetType::Currency;
        t.columns = {c};
        s->createTable(t);
        s->beginTrans();
        // Summed in floating point, a thousand of these come to 12,345,678,901.3003.
        for (int i = 0; i < 1000; ++i)
            s->insertRow("Amounts", {{"Amount", fu::db::Variant::currencyFromScaled(123456789013LL)}});
        s->commitTrans();
    }
    const auto job = openJob("exact.rpt");
    const auto text = rtfText(readFile(exportTo(job, "crxf_rtf", "exact.rtf")));
    // The total line holds the label, the exact sum and the row count of 1,000, separated by tabs.
    EXPECT_NE(text.find("Report Total\n\t12,345,678,901.3000\t1,000\n"), std::string::npos) << text;
}

}  // namespace
}  // namespace fu::print::test
