// What the engine writes to a file (an export to PDF or RTF, a print to a PDF file, an
// export from the preview) never leaves a broken file and never destroys a good one: a
// disk that runs out of room keeps the file that was there and the engine says why; a
// link planted at the chosen name is replaced, not written through. And a printer that
// does not take the pages is a failure, not a printout.
#include <gtest/gtest.h>

#include <QApplication>
#include <QPaintEngine>
#include <QPrintEngine>
#include <QPrinter>
#include <QToolButton>

#include <filesystem>
#include <fstream>

#include "PrintTestSupport.h"
#include "SmallFileSystem.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintEngine.h"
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

// A printer whose paint engine does not take the pages at the end, as a queue that
// refuses the job: the printout is reported as failed.
class RefusingPaintEngine : public QPaintEngine {
public:
    bool begin(QPaintDevice*) override { return true; }
    bool end() override { return false; }
    void updateState(const QPaintEngineState&) override {}
    void drawPixmap(const QRectF&, const QPixmap&, const QRectF&) override {}
    void drawTextItem(const QPointF&, const QTextItem&) override {}
    Type type() const override { return QPaintEngine::User; }
};

class RefusingPrintEngine : public QPrintEngine {
public:
    bool newPage() override { return true; }
    bool abort() override { return true; }
    int metric(QPaintDevice::PaintDeviceMetric m) const override {
        switch (m) {
            case QPaintDevice::PdmWidth:
                return 850;
            case QPaintDevice::PdmHeight:
                return 1100;
            case QPaintDevice::PdmDpiX:
            case QPaintDevice::PdmDpiY:
            case QPaintDevice::PdmPhysicalDpiX:
            case QPaintDevice::PdmPhysicalDpiY:
                return 100;
            case QPaintDevice::PdmWidthMM:
                return 216;
            case QPaintDevice::PdmHeightMM:
                return 279;
            case QPaintDevice::PdmDepth:
                return 32;
            case QPaintDevice::PdmDevicePixelRatio:
                return 1;
            case QPaintDevice::PdmDevicePixelRatioScaled:
                return static_cast<int>(QPaintDevice::devicePixelRatioFScale());
            default:
                return 0;
        }
    }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }
    void setProperty(PrintEnginePropertyKey, const QVariant&) override {}
    QVariant property(PrintEnginePropertyKey key) const override {
        if (key == PPK_PrinterName) return QStringLiteral("Refusing");
        if (key == PPK_Resolution) return 100;
        return QVariant();
    }
};

class RefusingPrinter : public QPrinter {
public:
    RefusingPrinter() { setEngines(&print_, &paint_); }

private:
    RefusingPrintEngine print_;
    RefusingPaintEngine paint_;
};

TEST_F(PrintTest, APrinterThatDoesNotTakeThePagesIsAFailedPrintout) {
    ReportJob job(readDefinition(dataFile("grouped.rpt")));
    job.setTableLocation(0, database_, "");
    job.setTableLocation(1, database_, "");
    const ReportDocument doc = layoutReport(job.run(), fu::sys::DateTime::fromParts(2026, 6, 15, 9));
    RefusingPrinter printer;
    std::string error;
    EXPECT_FALSE(printDocument(doc, printer, 0, 0, error));
    EXPECT_EQ(error, "The report could not be printed on the printer 'Refusing'.");
}

}  // namespace
}  // namespace fu::print::test
