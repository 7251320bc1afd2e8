// What the engine writes to a file (an export to PDF or RTF, a print to a PDF file, an
// export from the preview) never leaves a broken file and never destroys a good one: a
// disk that runs out of room keeps the file that was there and the engine says why; a
// link planted at the chosen name is replaced, not written through. And pages that cannot
// be written for a printer are a failure, not a printout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "PrintTestSupport.h"
#include "SmallFileSystem.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintEngine.h"
#include "platform/print/PrintQueue.h"
#include "platform/print/ReportLayout.h"
#include "platform/print/ReportOutput.h"

namespace fu::print::test {
namespace {

namespace fs = std::filesystem;

const char* kGoodOldFile = "the report exported yesterday, whole";

struct Format {
    const char* dll;
    const char* file;
    const char* starts;
};

void PrintTo(const Format& f, std::ostream* os) { *os << f.dll; }

class ExportFiles : public PrintTest, public ::testing::WithParamInterface<Format> {
protected:
    void SetUp() override {
        PrintTest::SetUp();
        // Enough rows that no file of the report fits in a few pages of room.
        fs::remove(database_);
        database_ = makeFleetDatabase(dataDir(), 150);
    }
    std::int16_t exportJob(const std::string& format, const std::string& path) {
        const auto job = openJob("grouped.rpt");
        PEExportOptions o;
        o.formatDLLName = format;
        o.destinationDLLName = "u2ddisk";
        o.destinationOptions = path;
        EXPECT_EQ(PEExportTo(job, o), 1) << errorText(job);
        return job;
    }
};

TEST_P(ExportFiles, ADiskThatRunsOutOfRoomKeepsTheFileThatWasThereAndSaysWhy) {
    fu::test::SmallFileSystem small(dataDir() / "small", 96 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    const std::string target = small.file(GetParam().file).string();
    std::ofstream(target) << kGoodOldFile;
    // No room at all, and room for only part of the file.
    for (std::size_t room : {std::size_t{0}, std::size_t{8192}}) {
        SCOPED_TRACE("room " + std::to_string(room));
        small.leaveFree(room);
        const auto job = exportJob(GetParam().dll, target);
        EXPECT_EQ(PEStartPrintJob(job, 1), 0);
        EXPECT_EQ(errorText(job), "The report could not be written to " + target + " : the disk is full.");
        EXPECT_EQ(readFile(target), kGoodOldFile);
        EXPECT_EQ(small.files(), std::vector<std::string>{GetParam().file});
        PEClosePrintJob(job);
        small.makeRoom();
    }
    // With room again the same export replaces the file.
    const auto job = exportJob(GetParam().dll, target);
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    EXPECT_EQ(readFile(target).rfind(GetParam().starts, 0), 0u);
    EXPECT_EQ(small.files(), std::vector<std::string>{GetParam().file});
}

TEST_P(ExportFiles, ALinkPlantedAtTheChosenNameIsReplacedNotWrittenThrough) {
    const fs::path victim = dataDir() / "victim.txt";
    std::ofstream(victim) << kGoodOldFile;
    const fs::path target = dataDir() / GetParam().file;
    fs::create_symlink(victim, target);
    const auto job = exportJob(GetParam().dll, target.string());
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    EXPECT_FALSE(fs::is_symlink(target));
    EXPECT_EQ(readFile(target.string()).rfind(GetParam().starts, 0), 0u);
    EXPECT_EQ(readFile(victim.string()), kGoodOldFile);
}

INSTANTIATE_TEST_SUITE_P(PdfAndRtf, ExportFiles,
                         ::testing::Values(Format{"crxf_pdf", "fleet.pdf", "%PDF"},
                                           Format{"crxf_rtf", "fleet.rtf", "{\\rtf1"}),
                         [](const ::testing::TestParamInfo<Format>& info) { return std::string(info.param.dll); });

// The rows a large report keeps while it is laid out go to the temporary folder; when
// that is full the run stops saying so, and the export's target is left alone.
TEST_P(ExportFiles, AFullTemporaryFolderStopsTheRunWithItsReason) {
    fu::test::SmallFileSystem small(dataDir() / "tmp", 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    small.leaveFree(0);
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(small.path().string()));
    fs::remove(database_);
    database_ = makeFleetDatabase(dataDir(), 1500);
    const std::string target = (dataDir() / GetParam().file).string();
    std::ofstream(target) << kGoodOldFile;
    const auto job = exportJob(GetParam().dll, target);
    EXPECT_EQ(PEStartPrintJob(job, 1), 0);
    EXPECT_EQ(errorText(job), "The report's rows cannot be kept while it is laid out: the disk is full.");
    EXPECT_EQ(readFile(target), kGoodOldFile);
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
}

// Printing to a PDF file writes the file as an export does.
TEST_F(PrintTest, APrintToAPdfFileOnAFullDiskFailsAndKeepsTheOldFile) {
    fu::test::SmallFileSystem small(dataDir() / "small", 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    const std::string target = small.file("printed.pdf").string();
    std::ofstream(target) << kGoodOldFile;
    small.leaveFree(0);
    const auto job = openJob("grouped.rpt");
    ASSERT_EQ(PESelectPrinter(job, "", kPdfFilePrinter, target, nullptr), 1) << errorText(job);
    ASSERT_EQ(PEOutputToPrinter(job, 1), 1);
    EXPECT_EQ(PEStartPrintJob(job, 1), 0);
    EXPECT_EQ(errorText(job), "The report could not be written to " + target + " : the disk is full.");
    EXPECT_EQ(readFile(target), kGoodOldFile);
    EXPECT_EQ(small.files(), std::vector<std::string>{"printed.pdf"});
}

// The preview's Export says what went wrong and keeps the old file.
TEST_F(PrintTest, AnExportFromThePreviewOnAFullDiskSaysSoAndKeepsTheOldFile) {
    fu::test::SmallFileSystem small(dataDir() / "small", 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    const std::string target = small.file("fleet.pdf").string();
    std::ofstream(target) << kGoodOldFile;
    small.leaveFree(0);
    const auto job = openJob("grouped.rpt");
    ASSERT_EQ(PEOutputToWindow(job, "Fleet", 0, 0, 800, 600, 0, 0), 1);
    ASSERT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
    PreviewWindow* w = nullptr;
    for (QWidget* top : QApplication::topLevelWidgets())
        if (auto* p = qobject_cast<PreviewWindow*>(top); p && p->isVisible()) w = p;
    ASSERT_NE(w, nullptr);
    printers_->expectSaveFile(target);
    dialogs_->expectMsgBox("The report could not be written to " + target + " : the disk is full.",
                           fu::forms::MbOKOnly | fu::forms::MbExclamation, fu::forms::IdOK);
    w->findChild<QToolButton*>("PreviewExport")->click();
    EXPECT_EQ(readFile(target), kGoodOldFile);
    EXPECT_EQ(small.files(), std::vector<std::string>{"fleet.pdf"});
    PEClosePrintJob(job);
}

// Printing on a printer goes through a PDF work file in the temporary folder; pages that
// cannot be written there are a failed printout with its reason, and nothing is handed
// to the print system (which would answer for the printer instead).
TEST_F(PrintTest, PagesThatCannotBeWrittenForThePrinterAreAFailedPrintout) {
    fu::test::SmallFileSystem small(dataDir() / "tmp", 64 * 1024);
    if (!small.mounted()) GTEST_SKIP() << small.reason();
    ReportJob job(readDefinition(dataFile("grouped.rpt")));
    job.setTableLocation(0, database_, "");
    job.setTableLocation(1, database_, "");
    const ReportDocument doc = layoutReport(job.run(), fu::sys::DateTime::fromParts(2026, 6, 15, 9));
    small.leaveFree(0);
    const QByteArray before = qgetenv("TMPDIR");
    qputenv("TMPDIR", QByteArray::fromStdString(small.path().string()));
    PrintSettings settings;
    settings.printer = "Office";
    std::string error;
    const bool printed = printDocument(doc, settings, {}, error);
    if (before.isNull())
        qunsetenv("TMPDIR");
    else
        qputenv("TMPDIR", before);
    EXPECT_FALSE(printed);
    const std::string start = "The report could not be written to " + small.path().string() + "/fleet-upkeep-print-";
    EXPECT_EQ(error.substr(0, start.size()), start) << error;
    const std::string end = "/print.pdf : the disk is full.";
    ASSERT_GE(error.size(), end.size());
    EXPECT_EQ(error.substr(error.size() - end.size()), end) << error;
    // The work file and its folder go with the failure.
    EXPECT_TRUE(small.files().empty());
}

}  // namespace
}  // namespace fu::print::test
