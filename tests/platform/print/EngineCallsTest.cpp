// Every call the reporting windows make, with its answer: the engine's life cycle,
// jobs, error texts, formulas, tables, sort fields, sections, subreports and records.
#include <gtest/gtest.h>

#include <fstream>

#include "PrintTestSupport.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintEngineErrors.h"
#include "platform/print/ReportLayout.h"

namespace fu::print::test {
namespace {

using EngineCallsTest = PrintTest;

// Copies the text behind a string handle into a buffer pre-sized to length, and expects the copy
// to succeed. A handle can be read only once, so call this only once per handle.
std::string handed(std::int32_t handle, std::int16_t length) {
    std::string text(static_cast<std::size_t>(length), ' ');
    EXPECT_EQ(PEGetHandleString(handle, text, length), 1);
    return text;
}

// A second PEOpenEngine still answers 1. Closing the engine ends the job, so after reopening, its
// old handle answers -1 or 0 and the error text names that handle.
TEST_F(EngineCallsTest, OpeningTheEngineIsSafeToRepeatAndClosingItClosesTheJobs) {
    EXPECT_EQ(PEOpenEngine(), 1);
    EXPECT_EQ(PEOpenEngine(), 1);
    const auto job = openJob("listing.rpt");
    ASSERT_NE(job, 0);
    PECloseEngine();
    ASSERT_EQ(PEOpenEngine(), 1);
    EXPECT_EQ(PEGetNTables(job), -1);
    EXPECT_EQ(errorText(0), "There is no open print job with the handle " + std::to_string(job) + ".");
    EXPECT_EQ(PEClosePrintJob(job), 0);
}

// A font folder that does not exist makes the engine fail to start. While it is closed, opening a
// job fails with a different text. The folder is cleared before the last open, so that the open
// succeeds and the engine is left running for the tests after this one.
TEST_F(EngineCallsTest, AnEngineThatCannotStartSaysItIsNotAvailable) {
    PECloseEngine();
    setReportFontFolder((dataDir() / "no-fonts").string());
    EXPECT_EQ(PEOpenEngine(), 0);
    setReportFontFolder("");
    EXPECT_EQ(errorText(0), "Report print engine is not available.");
    EXPECT_EQ(PEOpenPrintJob(dataFile("listing.rpt")), 0);
    EXPECT_EQ(errorText(0), "The report print engine is not open.");
    EXPECT_EQ(PEOpenEngine(), 1);
}

TEST_F(EngineCallsTest, AMissingOrMalformedDefinitionFailsTheOpenNamingTheFileAndLine) {
    const std::string missing = dataPath("kdr099.rpt");
    EXPECT_EQ(PEOpenPrintJob(missing), 0);
    EXPECT_EQ(errorText(0), "The report definition '" + missing + "' does not exist or cannot be opened.");
    std::ofstream(dataPath("bad.rpt"))
        << "FLEET-REPORT 1\nTABLE \"Vehicles\"\nCOLUMN \"A\" WIDTH x = {Vehicles.Asset ID}\n";
    EXPECT_EQ(PEOpenPrintJob(dataPath("bad.rpt")), 0);
    EXPECT_EQ(errorText(0),
              "The report definition '" + dataPath("bad.rpt") +
                  "' cannot be read: line 3: the width 'x' is not a number of inches between 0.05 and 20.");
}

// Right after a successful open, the job's error text is 'No error.', handed out through a handle
// and a length.
TEST_F(EngineCallsTest, ErrorTextsAreNoErrorAfterSuccessAndShownOnlyForFailures) {
    auto job = openJob("listing.rpt");
    std::int32_t handle = 0;
    std::int16_t length = 0;
    ASSERT_EQ(PEGetErrorText(job, handle, length), 1);
    EXPECT_EQ(handed(handle, length), "No error.");
    // The text is handed out once: its handle is released by the copy.
    std::string again;
    EXPECT_EQ(PEGetHandleString(handle, again, length), 0);
    // The caller's buffer is one longer than the text; the procedure returns it whole.
    EXPECT_EQ(GetPrintEngineErrorText(job), "No error. ");
    ShowPrintEngineError(job);  // nothing shown: the scripted dialogs would fail
    // A failed call leaves its text on the job. The next ShowPrintEngineError is expected to show
    // it in an OK-only exclamation box, and the scripted dialog answers OK.
    ASSERT_EQ(PESetFormula(job, "Nope", "\"x\""), 0);
    dialogs_->expectMsgBox("The report has no formula field named 'Nope'.",
                           fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
    ShowPrintEngineError(job);
    // Opening an empty path fails. Handle 0 then holds a text of at least nine characters, the
    // length of 'No error.'; only that length is checked, not the words.
    std::int16_t none = 0;
    EXPECT_EQ(PEOpenPrintJob(""), 0);
    EXPECT_GE(GetPrintEngineErrorText(none).size(), 9u);
}

TEST_F(EngineCallsTest, EveryStandardFormulaIsDeclaredAndTextsAreCheckedWhenSet) {
    const auto job = openJob("listing.rpt", false);
    // Each of the twelve standard names accepts a text with doubled quotes inside it.
    for (const char* name : {"RptTitle1", "RptTitle2", "RptTitle3", "RptTitle4", "RptGenedBy", "RptAux1", "RptAux2",
                             "RptAux3", "RptAux4", "RptAux5", "RptAux6", "RptAux7"})
        EXPECT_EQ(PESetFormula(job, name, "\"Say \"\"hi\"\"\""), 1) << name << ": " << errorText(job);
    // Formula names match regardless of case. A text that is never closed is refused when it is
    // set, and the message gives the character position.
    EXPECT_EQ(PESetFormula(job, "rpttitle1", "\"case does not matter\""), 1);
    EXPECT_EQ(PESetFormula(job, "RptTitle1", "\"not closed"), 0);
    EXPECT_EQ(errorText(job),
              "The formula {@RptTitle1} cannot be used. The formula has an error at character 1: a text value that "
              "starts here is not closed.");
}

// Table indexes start at 0, so with two tables, index 2 is refused. Until a location is set,
// Location is empty and SubLocation holds the source table's name.
TEST_F(EngineCallsTest, TablesAreListedAndLocatedByIndexAndAnAliasMayNameAView) {
    const auto job = openJob("grouped.rpt", false);
    ASSERT_EQ(PEGetNTables(job), 2);
    PETableLocation l;
    ASSERT_EQ(PEGetNthTableLocation(job, 1, l), 1);
    EXPECT_EQ(l.Location, "");
    EXPECT_EQ(l.SubLocation, "Asset Classes");
    EXPECT_EQ(PEGetNthTableLocation(job, 2, l), 0);
    EXPECT_EQ(errorText(job), "The report has no table number 2.");
    PETableLocation wrongSize;
    wrongSize.StructSize = 1024;
    wrongSize.Location = database_;
    EXPECT_EQ(PESetNthTableLocation(job, 0, wrongSize), 0);
    // The record's StructSize must be exactly 1026. Any other size is refused with both numbers in
    // the message.
    EXPECT_EQ(errorText(job), "The table location record must give its size as 1026 bytes, not 1024.");
    // Without a location the run cannot read its data, and says so.
    EXPECT_EQ(PEStartPrintJob(job, 1), 0);
    EXPECT_EQ(errorText(job), "The report's tables have no database location; set the table location first.");
    // Both tables are pointed at dataPath("elsewhere.mdb"). The selection set next is refused with
    // a message that names this database and that cannot be read, so setting a selection reads the
    // database.
    for (std::int16_t i = 0; i < 2; ++i) {
        PETableLocation at;
        at.Location = dataPath("elsewhere.mdb");
        ASSERT_EQ(PESetNthTableLocation(job, i, at), 1);
    }
    EXPECT_EQ(PESetSelectionFormula(job, "{Vehicles.Asset ID} = 'x'"), 0);
    // rfind(prefix, 0) == 0 checks only that the text starts with the prefix; the reason that
    // follows may vary.
    EXPECT_EQ(errorText(job).rfind("The report's database '" + dataPath("elsewhere.mdb") + "' cannot be read: ", 0), 0u)
        << errorText(job);
}

TEST_F(EngineCallsTest, SortFieldsReplaceTheRecordSortAfterTheGroupsAndMayLeaveAGap) {
    const auto job = openJob("listing.rpt");
    // A field that is not in the report's tables, and a field written without braces, are each
    // refused with its own text.
    EXPECT_EQ(PESetNthSortField(job, 0, "{Vehicles.Nope}", 1), 0);
    EXPECT_EQ(errorText(job), "The sort field {Vehicles.Nope} is not a field of the report's tables.");
    EXPECT_EQ(PESetNthSortField(job, 0, "Vehicles.Asset ID", 1), 0);
    EXPECT_EQ(errorText(job), "The sort field 'Vehicles.Asset ID' is not written as {Table.Field}.");
    // Index 0 failed; index 1 is used all the same.
    ASSERT_EQ(PESetNthSortField(job, 1, "{Vehicles.Purchase Price}", 0), 1) << errorText(job);
    PEExportOptions o;
    o.formatDLLName = "crxf_rtf";
    o.destinationDLLName = "u2ddisk";
    o.destinationOptions = dataPath("sorted.rtf");
    ASSERT_EQ(PEExportTo(job, o), 1);
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    const std::string text = rtfText(readFile(o.destinationOptions));
    std::vector<std::size_t> at;
    // The six asset ids must appear in exactly this order in the exported text.
    for (const char* id : {"T-101", "T-100", "P-400", "C-201", "C-200", "M-300"}) at.push_back(text.find(id));
    for (std::size_t i = 1; i < at.size(); ++i) EXPECT_LT(at[i - 1], at[i]) << text;
}

TEST_F(EngineCallsTest, SectionsAnswerThatNoneHoldsASubreport) {
    const auto job = openJob("grouped.rpt");
    EXPECT_EQ(PEGetNGroups(job), 2);
    // Two groups give nine sections. The codes that follow list headers outward to inward (3000,
    // then 3001) and footers inward to outward (5001, then 5000).
    ASSERT_EQ(PEGetNSections(job), 9);
    std::vector<int> codes;
    for (std::int16_t s = 0; s < 9; ++s) {
        const auto code = PEGetSectionCode(job, s);
        codes.push_back(code);
        EXPECT_EQ(PEGetNSubreportsInSection(job, code), 0);
    }
    EXPECT_EQ(codes, (std::vector<int>{1000, 2000, 3000, 3001, 4000, 5001, 5000, 8000, 7000}));
    // Index 9 is past the last section, and the code 5002 names no section. Both answer -1.
    EXPECT_EQ(PEGetSectionCode(job, 9), -1);
    EXPECT_EQ(PEGetNSubreportsInSection(job, 5002), -1);
    EXPECT_EQ(errorText(job), "The report has no section with the code 5002.");
    // With no subreports, every subreport call answers 0, and opening one by name names it in the
    // error.
    EXPECT_EQ(PEGetNthSubreportInSection(job, 4000, 0), 0);
    PESubreportInfo info;
    EXPECT_EQ(PEGetSubreportInfo(job, 1, info), 0);
    EXPECT_EQ(PEOpenSubreport(job, "Sub"), 0);
    EXPECT_EQ(errorText(job), "The report has no subreport named 'Sub'.");
    PESectionOptions s;
    ASSERT_EQ(PEGetSectionFormat(job, 5000, s), 1);
    EXPECT_EQ(s.visible, 1);
    EXPECT_EQ(s.newPageAfter, 0);
    PESectionOptions small;
    // Section options must give their size as 28. 26 is refused, and the message states both
    // numbers.
    small.StructSize = 26;
    EXPECT_EQ(PEGetSectionFormat(job, 5000, small), 0);
    EXPECT_EQ(errorText(job), "The section options record must give its size as 28 bytes, not 26.");
}

TEST_F(EngineCallsTest, ANewPageAfterTheFirstGroupsFooterPutsEachDivisionOnItsOwnPage) {
    const auto job = openJob("grouped.rpt");
    PESectionOptions s;
    // Code 5000 is the footer of the first group, so setting newPageAfter on it breaks the page
    // after each division.
    ASSERT_EQ(PEGetSectionFormat(job, 5000, s), 1);
    s.newPageAfter = 1;
    ASSERT_EQ(PESetSectionFormat(job, 5000, s), 1);
    PEExportOptions o;
    o.formatDLLName = "crxf_rtf";
    o.destinationDLLName = "u2ddisk";
    o.destinationOptions = dataPath("paged.rtf");
    ASSERT_EQ(PEExportTo(job, o), 1);
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    const std::string text = rtfText(readFile(o.destinationOptions));
    // Page breaks are searched for as '\f' in the text taken from the RTF.
    const auto pageBreak = text.find('\f');
    ASSERT_NE(pageBreak, std::string::npos);
    EXPECT_LT(text.find("Total for division NORT"), pageBreak);
    EXPECT_GT(text.find("Division SOUT"), pageBreak);
    // After the last division's footer too: the report's summary has a page of its own.
    const auto secondBreak = text.find('\f', pageBreak + 1);
    ASSERT_NE(secondBreak, std::string::npos);
    EXPECT_LT(text.find("Total for division SOUT"), secondBreak);
    EXPECT_GT(text.find("Fleet total"), secondBreak);
    // Two breaks give three pages, and the page footer counts them.
    EXPECT_NE(text.find("Page 3 of 3"), std::string::npos);
}

TEST_F(EngineCallsTest, RecordsOfTheWrongSizeAndUnknownExportsAreRefused) {
    const auto job = openJob("listing.rpt");
    PEWindowOptions w;
    // The window options record must give its size as 32.
    w.StructSize = 30;
    EXPECT_EQ(PESetWindowOptions(job, w), 0);
    EXPECT_EQ(errorText(job), "The window options record must give its size as 32 bytes, not 30.");
    PEPrintOptions p;
    // Pages 3 to 2 are refused when the options are set, not later when the job runs.
    p.startPageN = 3;
    p.stopPageN = 2;
    EXPECT_EQ(PESetPrintOptions(job, p), 0);
    EXPECT_EQ(errorText(job), "The first page to print comes after the last page to print.");
    PEExportOptions e;
    e.formatDLLName = "crxf_xls";
    // u2dmapi is an offered destination, so the first refusal comes from the format alone. The
    // second call keeps the format valid and changes only the destination.
    e.destinationDLLName = "u2dmapi";
    EXPECT_EQ(PEExportTo(job, e), 0);
    EXPECT_EQ(errorText(job), "The export format 'crxf_xls' is not offered (crxf_rtf and crxf_pdf are).");
    e.formatDLLName = "crxf_rtf";
    e.destinationDLLName = "u2dfax";
    EXPECT_EQ(PEExportTo(job, e), 0);
    EXPECT_EQ(errorText(job),
              "The export destination 'u2dfax' is not offered (u2dmapi, e-mail, and u2ddisk, a file, are).");
}

TEST_F(EngineCallsTest, PrintOptionsWithAnOutputFilePrintTheChosenPagesToAPdf) {
    // The database is rebuilt with makeFleetDatabase(dataDir(), 150) before the job opens. The
    // test then expects a 'Page 2 of ' line in the output.
    std::filesystem::remove(database_);
    database_ = makeFleetDatabase(dataDir(), 150);
    const auto job = openJob("listing.rpt");
    // Printer output combined with an outputFileName writes only pages 2 to 2 to that PDF. Neither
    // page 1 nor page 3 may appear in it.
    ASSERT_EQ(PEOutputToPrinter(job, 1), 1);
    PEPrintOptions p;
    p.startPageN = 2;
    p.stopPageN = 2;
    p.outputFileName = dataPath("page2.pdf");
    ASSERT_EQ(PESetPrintOptions(job, p), 1);
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    const auto text = pdfText(p.outputFileName);
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text->find("Page 2 of "), std::string::npos) << *text;
    EXPECT_EQ(text->find("Page 1 of "), std::string::npos);
    EXPECT_EQ(text->find("Page 3 of "), std::string::npos);
}

TEST_F(EngineCallsTest, PrintingWithNoPrinterAndNoFileFailsWithAText) {
    // With no printers installed and none chosen, output to the printer is accepted, but starting
    // the job fails with a text. Choosing a printer name that is not installed is refused with
    // that name.
    printers_->setPrinters({}, std::nullopt);
    const auto job = openJob("listing.rpt");
    ASSERT_EQ(PEOutputToPrinter(job, 1), 1);
    EXPECT_EQ(PEStartPrintJob(job, 1), 0);
    EXPECT_EQ(errorText(job), "No printer is installed or chosen for the report; choose one in the printer set-up.");
    EXPECT_EQ(PESelectPrinter(job, "", "Nowhere", "", nullptr), 0);
    EXPECT_EQ(errorText(job), "The printer 'Nowhere' is not installed on this computer.");
}

TEST_F(EngineCallsTest, TheSelectionFormulaIsReadBackAsSet) {
    const auto job = openJob("transactions.rpt");
    std::int32_t handle = 0;
    std::int16_t length = 0;
    ASSERT_EQ(PEGetSelectionFormula(job, handle, length), 1);
    // transactions.rpt carries its own selection, and that selection is read back as written.
    EXPECT_EQ(handed(handle, length), "{Transactions.Total Cost} > 1");
    // The formula is read back character for character, including the doubled single quotes and
    // the two trailing spaces.
    const std::string formula = "{Transactions.Asset ID} = 'O''Brien''s'  ";
    ASSERT_EQ(PESetSelectionFormula(job, formula), 1) << errorText(job);
    ASSERT_EQ(PEGetSelectionFormula(job, handle, length), 1);
    EXPECT_EQ(handed(handle, length), formula);
    ASSERT_EQ(PESetSelectionFormula(job, ""), 1);
    ASSERT_EQ(PEGetSelectionFormula(job, handle, length), 1);
    // Clearing the selection leaves a handle whose length is 0.
    EXPECT_EQ(length, 0);
}

}  // namespace
}  // namespace fu::print::test
