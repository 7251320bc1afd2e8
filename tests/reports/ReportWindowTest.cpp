// The report window: its title lines and their activation, the sort fields it builds,
// the three outputs, Summary Only, the preview wait, and the failures that end a run.

#include <QPointer>
#include <QUrl>
#include <QUrlQuery>
#include <fstream>

#include "PrivateDesktop.h"
#include "ReportWindowTestSupport.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/OptionButton.h"
#include "platform/forms/TextBox.h"
#include "platform/print/PrintEngineErrors.h"
#include "reports/frmRptKDR009.h"

namespace reports_test {
namespace {

using namespace fu::forms;
using fu::print::PreviewWindow;

class ReportWindow : public ReportWindowTest {
protected:
    // The inventory listing's request, as its menu item writes it.
    ReportForm& openInventory() {
        EXPECT_TRUE(KDGlobals::RunReportLauncher("KD_RptInventory"));
        settle();
        ReportForm* w = Forms::existing<ReportForm>();
        EXPECT_NE(w, nullptr);
        return *w;
    }
    // The text the engine gives for a definition it cannot open or a refused selection,
    // as the window shows it.
    static void activate(QWidget& w) {
        QEvent e(QEvent::WindowActivate);
        QApplication::sendEvent(&w, &e);
        settle();
    }
    std::string engineErrorAfter(const std::function<std::int16_t()>& failingCall) {
        std::int16_t job = failingCall();
        std::string text = fu::print::GetPrintEngineErrorText(job);
        // The box shows the text without the blank its buffer ends in.
        while (!text.empty() && (text.back() == ' ' || text.back() == '\0')) text.pop_back();
        return text;
    }
};

TEST_F(ReportWindow, SortFieldsFromTheSortListAndThePrimaryTable) {
    using SF = ReportForm::SortField;
    struct Case {
        const char* list;
        long query;
        const char* tables;
        std::vector<SF> expected;
    };
    const Case cases[] = {
        {"[Asset ID],[Transaction Date]",
         0,
         "Maintenance Transactions",
         {{"{Maintenance Transactions.Asset ID}", 1}, {"{Maintenance Transactions.Transaction Date}", 1}}},
        // Several tables: the first one is the primary table.
        {"[Transaction Date]",
         0,
         "[Maintenance Transactions],[Vehicles]",
         {{"{Maintenance Transactions.Transaction Date}", 1}}},
        {" [Description] ", 0, " [Divisions] ", {{"{Divisions.Description}", 1}}},
        {"{Vehicles.Asset ID} ASCENDING, {Vehicles.Model Year} DESCENDING",
         7,
         "Vehicles",
         {{"{Vehicles.Asset ID}", 1}, {"{Vehicles.Model Year}", 0}}},
        // A saved query's list left behind without the query sets nothing.
        {"{Vehicles.Asset ID} ASCENDING", 0, "Vehicles", {}},
        {"", 0, "Vehicles", {}},
        // The first empty item ends the list.
        {"[Asset ID],,[Date]", 0, "Odometer Entries", {{"{Odometer Entries.Asset ID}", 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.list);
        EXPECT_EQ(ReportForm::SortFields(c.list, c.query, c.tables), c.expected);
    }
}

TEST_F(ReportWindow, ActivationFillsCaptionAndTitleLinesAndAMessageBoxKeepsWhatWasTyped) {
    ReportForm& w = openInventory();
    EXPECT_EQ(w.Caption(), "Inventory Listing");
    EXPECT_EQ(w.Text1[0]->Text(), "Inventory Listing");
    EXPECT_EQ(w.Text1[1]->Text(), "Demonstration Fleet Services");
    EXPECT_EQ(w.Text1[2]->Text(), "");
    EXPECT_EQ(w.Text1[3]->Text(), "");
    EXPECT_TRUE(w.Option1->Value());
    EXPECT_EQ(w.Check1->Value(), Unchecked);
    EXPECT_TRUE(w.EngineOpen());
    // Select and Sort opens the saved-query list, which is part of the program.
    EXPECT_TRUE(w.SelectButton->isEnabled());

    // Coming back from a message box or another program is no activation: what the
    // user typed stays.
    w.Text1[2]->setText("Typed by the user");
    activate(w);
    EXPECT_EQ(w.Text1[2]->Text(), "Typed by the user");
    // Coming from another window of the program is one: the lines are filled again.
    Form& other = Forms::get<frmRptKDR009>();
    other.Show(Modeless);
    activate(other);
    activate(w);
    EXPECT_EQ(w.Text1[2]->Text(), "");
    EXPECT_EQ(w.Text1[0]->Text(), "Inventory Listing");
}

TEST_F(ReportWindow, ProceedToScreenWaitsOnThePreviewWithItsButtonsDisabledThenCloses) {
    ReportForm& w = openInventory();
    QPointer<ReportForm> window(&w);
    bool sawPreview = false;
    onPreview([&](PreviewWindow& p) {
        sawPreview = true;
        EXPECT_EQ(p.windowTitle().toStdString(), "Inventory Listing");
        ASSERT_GT(p.document().pageCount(), 0);
        ASSERT_TRUE(window);
        EXPECT_TRUE(window->WaitingOnPreview());
        EXPECT_FALSE(window->ProceedButton->isEnabled());
        EXPECT_FALSE(window->CancelButton->isEnabled());
        EXPECT_FALSE(window->Check1->isEnabled());
        // The close box waits too.
        window->close();
        settle();
        EXPECT_TRUE(window && window->isLoaded());
    });
    w.ProceedButton_Click();
    settle();
    EXPECT_TRUE(sawPreview);
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    EXPECT_TRUE(openPreviews().empty());
}

TEST_F(ReportWindow, ALauncherWhileThePreviewIsOpenRaisesItAndChangesNothing) {
    ReportForm& w = openInventory();
    QPointer<ReportForm> window(&w);
    onPreview([&](PreviewWindow& p) {
        EXPECT_TRUE(KDGlobals::RunReportLauncher("KD_RptDivisionCodes"));
        settle();
        EXPECT_EQ(ReportRequest::ReportTitle, "Inventory Listing");
        EXPECT_EQ(ReportRequest::ReportTables, "Vehicles");
        EXPECT_TRUE(window && window->isLoaded() && window->WaitingOnPreview());
        EXPECT_TRUE(p.isVisible());
    });
    w.ProceedButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
}

TEST_F(ReportWindow, TitleLinesGoToTheReportAndAQuoteIsPrintedOnce) {
    ReportForm& w = openInventory();
    w.Text1[0]->setText("Fleet \"Inventory\"");
    w.Text1[3]->setText("Fourth line");
    const auto text = normalisedPdfText(printToPdf(w, "titles.pdf"));
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text->find("Fleet \"Inventory\"\n"), std::string::npos) << *text;
    EXPECT_NE(text->find("Demonstration Fleet Services\n"), std::string::npos);
    EXPECT_NE(text->find("Fourth line\n"), std::string::npos);
    EXPECT_NE(text->find("Generated by: ann"), std::string::npos);
    EXPECT_EQ(ReportRequest::ReportTitle, "Fleet \"Inventory\"");
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
}

TEST_F(ReportWindow, SummaryOnlyKeepsTheTotalsAndHidesTheDetails) {
    ASSERT_TRUE(KDGlobals::RunReportLauncher("KD_RptInventoryClass"));
    settle();
    ReportForm* w = Forms::existing<ReportForm>();
    ASSERT_NE(w, nullptr);
    w->Check1->setValue(Checked);
    const auto text = normalisedPdfText(printToPdf(*w, "summary.pdf"));
    if (!text) GTEST_SKIP() << "pdftotext (poppler-utils) is not installed";
    EXPECT_NE(text->find("Class PU - Pickup Trucks"), std::string::npos) << *text;
    EXPECT_NE(text->find("Total for class PU"), std::string::npos);
    EXPECT_NE(text->find("Fleet total"), std::string::npos);
    EXPECT_EQ(text->find("Half Ton Pickup"), std::string::npos);
    EXPECT_EQ(text->find("PW-101"), std::string::npos);
}

// Mail through the desktop's real xdg-email, to a mail program registered as a desktop
// registers one; it is handed the report as an RTF attachment.
TEST_F(ReportWindow, EMailSendsTheReportAsAnRtfAttachment) {
    fu::test::PrivateDesktop desktop(dataDir() / "desktop");
    const auto args = desktop.registerHandler("x-scheme-handler/mailto", "fu-mail");
    fu::sys::installDesktopLauncher(nullptr);
    ASSERT_TRUE(KDGlobals::RunReportLauncher("KD_RptDivisionCodes"));
    settle();
    ReportForm* w = Forms::existing<ReportForm>();
    ASSERT_NE(w, nullptr);
    w->Option3->setValue(true);
    w->ProceedButton_Click();
    // The window closes as soon as the report is handed over; the mail program answers
    // after it.
    EXPECT_TRUE(fu::test::waitUntil([] { return fu::sys::handOffsWaiting() == 0; }));
    std::string link;
    std::getline(std::ifstream(args), link);
    const QUrlQuery query(QUrl(QString::fromStdString(link)));
    const std::string rtf = readFile(query.queryItemValue("attach", QUrl::FullyDecoded).toStdString());
    EXPECT_EQ(rtf.rfind("{\\rtf", 0), 0u) << link;
    EXPECT_NE(rtf.find("Water Utilities"), std::string::npos);
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
}

TEST_F(ReportWindow, AMissingReportFileShowsTheEnginesErrorAndTheWindowCloses) {
    ReportForm& w = openInventory();
    std::filesystem::remove(programDir / "kdr003.rpt");
    const std::string error =
        engineErrorAfter([] { return fu::print::PEOpenPrintJob(ReportRequest::ReportFilePath(3)); });
    ASSERT_NE(error.find("kdr003.rpt"), std::string::npos) << error;
    dialogs->expectMsgBox(error, MbOKOnly | MbExclamation, IdOK);
    w.ProceedButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    EXPECT_TRUE(openPreviews().empty());
}

TEST_F(ReportWindow, ARejectedSelectionEndsTheRunWithTheEnginesError) {
    ReportForm& w = openInventory();
    ReportRequest::ReportSelection = "{Vehicles.No Such Field} = 1";
    const std::string error = engineErrorAfter([] {
        const std::int16_t job = fu::print::PEOpenPrintJob(ReportRequest::ReportFilePath(3));
        fu::print::PETableLocation location;
        location.Location = TollbrakenGlobals::MainDBPath;
        for (std::int16_t i = 0; i < fu::print::PEGetNTables(job); ++i)
            fu::print::PESetNthTableLocation(job, i, location);
        EXPECT_EQ(fu::print::PESetSelectionFormula(job, ReportRequest::ReportSelection), 0);
        return job;
    });
    ASSERT_NE(error.find("No Such Field"), std::string::npos) << error;
    dialogs->expectMsgBox(error, MbOKOnly | MbExclamation, IdOK);
    w.ProceedButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    EXPECT_TRUE(openPreviews().empty());
}

TEST_F(ReportWindow, CancelClosesTheWindowWithoutAJob) {
    ReportForm& w = openInventory();
    w.CancelButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    EXPECT_TRUE(openPreviews().empty());
}

}  // namespace
}  // namespace reports_test
