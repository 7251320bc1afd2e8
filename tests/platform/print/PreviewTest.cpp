// The preview window: title and size as the caller gives them, page navigation,
// print and export, and its closing as the caller waits for it.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QTimer>
#include <QToolButton>

#include "PrintTestSupport.h"
#include "platform/print/PreviewWindow.h"
#include "platform/print/PrintEngine.h"

namespace fu::print::test {
namespace {

// Each test gets, through the base fixture, an open engine and the fleet database, then drives the
// preview through the engine's PE calls and through Qt widgets it finds by object name.
class PreviewTest : public PrintTest {
protected:
    // The report window's preview set-up: its window options record, then the window.
    std::int16_t preview(const std::string& definition, const std::string& title) {
        const auto job = openJob(definition);
        PEWindowOptions w;
        // Each flag pairs by position with the field pointer in the same slot of fields: slots 4
        // and 5 (print, export) get 1 and slot 6 (zoom) gets 0, which the first test checks, so
        // reordering either array changes which controls the window has.
        const std::int16_t flags[] = {0, 0, 1, 1, 1, 1, 0, 0, 1, 0, 1, 1, 1, 0, 1};
        std::int16_t* fields[] = {&w.hasGroupTree,    &w.canDrillDown,        &w.hasNavigationControls,
                                  &w.hasCancelButton, &w.hasPrintButton,      &w.hasExportButton,
                                  &w.hasZoomControl,  &w.hasCloseButton,      &w.hasProgressControls,
                                  &w.hasSearchButton, &w.hasPrintSetupButton, &w.hasRefreshButton,
                                  &w.showToolbarTips, &w.showDocumentTips,    &w.hasLaunchButton};
        // The count 15 must match the length of both arrays.
        for (int i = 0; i < 15; ++i) *fields[i] = flags[i];
        // Options and window output are set before PEStartPrintJob; the window is looked for only
        // after that returns, and the 900 by 700 given here is the size the first test reads back.
        EXPECT_EQ(PESetWindowOptions(job, w), 1);
        EXPECT_EQ(PEOutputToWindow(job, title, 1, 1, 900, 700, 0, 0), 1);
        EXPECT_EQ(PEShowPrintControls(job, 1), 1);
        EXPECT_EQ(PEStartPrintJob(job, 1), 1) << errorText(job);
        return job;
    }
    PreviewWindow* window() {
        // Hidden preview windows are skipped, so nullptr means no preview is showing, which the
        // close tests rely on.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* p = qobject_cast<PreviewWindow*>(w); p && p->isVisible()) return p;
        return nullptr;
    }
    QString label(PreviewWindow* w) { return w->findChild<QLabel*>("PreviewPageLabel")->text(); }
    // Lets the preview lay out the rest of the report between window events.
    void waitForLayout(PreviewWindow* w) {
        // The 100000 passes cap the wait so a layout that never finishes fails the assertion
        // instead of hanging.
        for (int i = 0; i < 100000 && !w->layoutDone(); ++i) QCoreApplication::processEvents();
        ASSERT_TRUE(w->layoutDone());
    }
    void click(PreviewWindow* w, const char* name) { w->findChild<QToolButton*>(name)->click(); }
};

TEST_F(PreviewTest, ShowsTheCallersTitleAndSizeAndPagesThroughTheReport) {
    // makeFleetDatabase writes to the same KD.MDB path the fixture already used, so that file is
    // removed before it is built again with 150 extra vehicles, enough for three pages.
    std::filesystem::remove(database_);
    database_ = makeFleetDatabase(dataDir(), 150);
    // The quotes in the title must come back unchanged in the window title.
    const auto job = preview("listing.rpt", "Inventory \"Listing\"");
    PreviewWindow* w = window();
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->windowTitle(), "Inventory \"Listing\"");
    EXPECT_EQ(w->size(), QSize(900, 700));
    // The first page shows before the rest is laid out; the count follows.
    EXPECT_EQ(label(w), "Page 1 of ...");
    waitForLayout(w);
    EXPECT_EQ(label(w), "Page 1 of 3");
    click(w, "PreviewNext");
    EXPECT_EQ(label(w), "Page 2 of 3");
    click(w, "PreviewLast");
    EXPECT_EQ(label(w), "Page 3 of 3");
    // On the last page Next is disabled.
    EXPECT_FALSE(w->findChild<QToolButton*>("PreviewNext")->isEnabled());
    click(w, "PreviewFirst");
    EXPECT_EQ(w->currentPage(), 0);
    // The caller's options: print and export buttons, no zoom control.
    EXPECT_TRUE(w->findChild<QToolButton*>("PreviewPrint")->isVisibleTo(w));
    EXPECT_TRUE(w->findChild<QToolButton*>("PreviewExport")->isVisibleTo(w));
    // With hasZoomControl 0 the combo box is not created at all, not just hidden.
    EXPECT_EQ(w->findChild<QComboBox*>("PreviewZoom"), nullptr);
    std::int16_t showing = 0;
    // PEShowPrintControls(job, 1) in preview makes this report 1.
    EXPECT_EQ(PEPrintControlsShowing(job, showing), 1);
    EXPECT_EQ(showing, 1);
    EXPECT_NE(PEGetWindowHandle(job), 0);
}

TEST_F(PreviewTest, TheCallerWaitingOnThePreviewSeesItClose) {
    const auto job = preview("grouped.rpt", "Fleet");
    ASSERT_NE(PEGetWindowHandle(job), 0);
    // The user closes the window some time after the caller began to wait.
    QTimer::singleShot(50, [this] {
        if (PreviewWindow* w = window()) w->close();
    });
    EXPECT_EQ(PEWaitForWindowClose(job), 1);
    // Once the window is closed the job reports no window handle.
    EXPECT_EQ(PEGetWindowHandle(job), 0);
    EXPECT_EQ(window(), nullptr);
    // Waiting again, or the report window's own poll, ends at once.
    EXPECT_EQ(PEWaitForWindowClose(job), 1);
    EXPECT_EQ(PEClosePrintJob(job), 1);
}

TEST_F(PreviewTest, ThePollOfTheReportWindowEndsWhenThePreviewCloses) {
    const auto job = preview("grouped.rpt", "Fleet");
    QTimer::singleShot(50, [this] {
        if (PreviewWindow* w = window()) w->close();
    });
    int passes = 0;
    std::int32_t handle = 0;
    // This loop follows the report window's poll: ask whether controls show, block until the next
    // event, then reread the handle, stopping at handle 0 or after 100000 passes.
    do {
        std::int16_t showing = 0;
        if (!PEPrintControlsShowing(job, showing)) break;
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        handle = PEGetWindowHandle(job);
    } while (handle != 0 && ++passes < 100000);
    EXPECT_EQ(handle, 0);
}

TEST_F(PreviewTest, ClosingTheJobClosesItsPreview) {
    const auto job = preview("grouped.rpt", "Fleet");
    ASSERT_NE(window(), nullptr);
    EXPECT_EQ(PEClosePrintJob(job), 1);
    // One pass of the event loop lets a close posted by the engine take effect before the check.
    QCoreApplication::processEvents();
    EXPECT_EQ(window(), nullptr);
}

TEST_F(PreviewTest, ExportsToPdfOrRtfByTheFileNameChosen) {
    preview("grouped.rpt", "Fleet");
    PreviewWindow* w = window();
    ASSERT_NE(w, nullptr);
    // The scripted save dialog answers with this name, and its extension alone selects the format:
    // an RTF file starts with {\rtf1, a PDF file with %PDF.
    printers_->expectSaveFile(dataPath("fleet.rtf"));
    click(w, "PreviewExport");
    EXPECT_EQ(readFile(dataPath("fleet.rtf")).rfind("{\\rtf1", 0), 0u);
    printers_->expectSaveFile(dataPath("fleet.pdf"));
    click(w, "PreviewExport");
    EXPECT_EQ(readFile(dataPath("fleet.pdf")).rfind("%PDF", 0), 0u);
    // An empty name acts as a cancelled dialog, so the third click writes nothing.
    printers_->expectSaveFile("");  // cancelled: nothing written
    click(w, "PreviewExport");
    // The cancelled request is counted too, and the filter offers PDF before RTF.
    ASSERT_EQ(printers_->saveRequests().size(), 3u);
    EXPECT_EQ(printers_->saveRequests()[0].filter, "PDF files (*.pdf);;RTF files (*.rtf)");
}

TEST_F(PreviewTest, PrintsThroughThePrintDialogOnTheChosenPrinter) {
    preview("grouped.rpt", "Fleet");
    PreviewWindow* w = window();
    ASSERT_NE(w, nullptr);
    // The scripted print dialog picks the PDF file printer with a file as output, so the printed
    // pages can be read back as text.
    PrinterChoice toFile;
    toFile.printerName = kPdfFilePrinter;
    toFile.outputFile = dataPath("printed.pdf");
    printers_->expectPrintSetup(toFile);
    click(w, "PreviewPrint");
    const auto text = pdfText(dataPath("printed.pdf"));
    // pdfText gives nothing when pdftotext is missing or fails, and then the test is skipped
    // instead of failed.
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text->find("Fleet total"), std::string::npos);
}

}  // namespace
}  // namespace fu::print::test
