// The date-range prompt windows: their defaults, the selection formula each writes,
// the refused dates, Cancel, and a report window busy with its preview.

#include "ReportWindowTestSupport.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/TextBox.h"
#include "reports/frmRptKDR004.h"
#include "reports/frmRptKDR006.h"
#include "reports/frmRptKDR009.h"
#include "reports/frmRptKDR013.h"
#include "reports/frmRptKDR016.h"
#include "reports/frmRptKDR017.h"

namespace reports_test {
namespace {

using namespace fu::forms;
namespace RR = ReportRequest;

class DateRangePrompts : public ReportWindowTest {
protected:
    // Opens the window by name through the Forms registry, shows it modeless and lets queued
    // events run before returning it. The dynamic_cast to a reference throws std::bad_cast if the
    // named window is not a DateRangePrompt.
    DateRangePrompt& open(const std::string& name) {
        Form* f = Forms::open(name);
        EXPECT_NE(f, nullptr);
        f->Show(Modeless);
        settle();
        return dynamic_cast<DateRangePrompt&>(*f);
    }
};

// Every window fills its end box with today's date. The start date is 11/30/2026, fourteen days
// earlier, for the first five windows, and 9/14/2026, three months earlier, for frmRptKDR017, as
// the expected selections show.
TEST_F(DateRangePrompts, EachWindowWritesItsRequestFromTheDefaultDates) {
    // The clock stands at 12/14/2026.
    struct Case {
        const char* window;
        const char* caption;
        const char* file;
        const char* title;
        const char* tables;
        const char* selection;
        const char* sort;
    };
    const std::string mt =
        "{Maintenance Transactions.Transaction Date} >= Date(2026,11,30) AND "
        "{Maintenance Transactions.Transaction Date} <= Date(2026,12,14)";
    const std::string s004 = mt;
    const std::string s013 =
        "({Maintenance Transactions.Outside Fuel Cost} <> 0 OR {Maintenance Transactions.Internal Fuel Cost} <> 0) "
        "AND " +
        mt;
    // KDR016 appends its cost condition after the date range, whereas KDR013 and KDR017 put a
    // parenthesised OR condition in front of it.
    const std::string s016 = mt + " AND {Maintenance Transactions.Outside Fuel Cost} = 0";
    const std::string s017 =
        "({Maintenance Transactions.Outside Oil Units} <> 0 OR {Maintenance Transactions.Oil} <> 0) AND "
        "{Maintenance Transactions.Transaction Date} >= Date(2026,9,14) AND "
        "{Maintenance Transactions.Transaction Date} <= Date(2026,12,14)";
    // The tables text is bare for one table and a bracketed, comma-separated list for two. The two
    // windows that join Vehicles send no sort fields.
    const Case cases[] = {
        {"frmRptKDR004", "Equipment Costs by Divisition Listing Parameters", "kdr004.rpt",
         "Equipment Costs By Division Listing", "Maintenance Transactions", s004.c_str(),
         "[Asset ID],[Transaction Date]"},
        {"frmRptKDR006", "Equipment Costs Listing Parameters", "kdr006.rpt", "Equipment Costs By Class Listing",
         "Maintenance Transactions", s004.c_str(), "[Asset ID],[Transaction Date]"},
        {"frmRptKDR009", "Odometer Listing Parameters", "kdr009.rpt", "Odometer Listing by Asset", "Odometer Entries",
         "{Odometer Entries.Date} >= Date(2026,11,30) AND {Odometer Entries.Date} <= Date(2026,12,14)",
         "[Asset ID],[Date]"},
        {"frmRptKDR013", "Gas Mileage Parameters", "kdr013.rpt", "Gas Mileage Costs",
         "[Maintenance Transactions],[Vehicles]", s013.c_str(), ""},
        {"frmRptKDR016", "External Maintenance Equipment Costs Listing Parameters", "kdr016.rpt",
         "External Maintenance Costs By Class Listing", "Maintenance Transactions", s016.c_str(),
         "[Asset ID],[Transaction Date]"},
        {"frmRptKDR017", "Oil Usage Parameters", "kdr017.rpt", "Oil Usage Costs",
         "[Maintenance Transactions],[Vehicles]", s017.c_str(), ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.window);
        DateRangePrompt& w = open(c.window);
        EXPECT_EQ(w.Caption(), c.caption);
        EXPECT_EQ(w.txtEndDate->Text(), "12/14/2026");
        // A stale value planted here must come back as "", showing that Proceed clears the spare
        // field instead of leaving the previous request's value.
        RR::ReportSpare = "left over";
        w.cmdProceed_Click();
        settle();
        // After a good Proceed the prompt unloads itself.
        EXPECT_EQ(Forms::loadedByName(c.window), nullptr);
        EXPECT_EQ(RR::ReportFile, (programDir / c.file).string());
        EXPECT_EQ(RR::ReportTitle, c.title);
        EXPECT_EQ(RR::ReportTables, c.tables);
        EXPECT_EQ(RR::ReportSelection, c.selection);
        EXPECT_EQ(RR::ReportSortFields, c.sort);
        EXPECT_EQ(RR::ReportSpare, "");
        // A report window must be up and visible, captioned with the request's title, and the
        // mouse pointer must be back to the default once it is shown.
        ReportForm* report = Forms::existing<ReportForm>();
        ASSERT_NE(report, nullptr);
        EXPECT_TRUE(report->Visible());
        EXPECT_EQ(report->Caption(), c.title);
        EXPECT_EQ(screenPointer(), PointerDefault);
    }
}

// Dates are written as Date(year,month,day) with no leading zeros, whatever form was typed. ISO
// "2008-03-09" and "3/9/08" both give Date(2008,3,9), the two-digit year 99 becomes 1999, and 1800
// is the lowest year accepted.
TEST_F(DateRangePrompts, TypedDatesAreWrittenWithoutLeadingZeros) {
    struct Case {
        const char* start;
        const char* end;
        const char* clause;
    };
    const Case cases[] = {
        {"1/5/2008", "1/19/2008", "Date(2008,1,5) AND {Odometer Entries.Date} <= Date(2008,1,19)"},
        {"2008-03-09", "3/9/08", "Date(2008,3,9) AND {Odometer Entries.Date} <= Date(2008,3,9)"},
        {"1/1/1800", "12/31/99", "Date(1800,1,1) AND {Odometer Entries.Date} <= Date(1999,12,31)"},
        // A start after the end is taken as typed.
        {"6/1/2026", "5/1/2026", "Date(2026,6,1) AND {Odometer Entries.Date} <= Date(2026,5,1)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.start);
        DateRangePrompt& w = open("frmRptKDR009");
        w.txtStartDate->setText(c.start);
        w.txtEndDate->setText(c.end);
        w.cmdProceed_Click();
        settle();
        // Only the text after ">= " varies, so each clause above holds the start date, the joining
        // AND and the whole end comparison.
        EXPECT_EQ(RR::ReportSelection, std::string("{Odometer Entries.Date} >= ") + c.clause);
    }
}

TEST_F(DateRangePrompts, TheAssetClauseDoublesAnApostrophe) {
    // frmRptKDR006 can be given an asset, which adds an equality clause after the date range.
    auto& w = dynamic_cast<frmRptKDR006&>(open("frmRptKDR006"));
    w.setAssetID("PW'101");
    w.txtStartDate->setText("1/1/2026");
    w.txtEndDate->setText("12/14/2026");
    w.cmdProceed_Click();
    settle();
    // The apostrophe inside the single-quoted literal is written twice, so PW'101 becomes
    // 'PW''101'.
    EXPECT_EQ(RR::ReportSelection,
              "{Maintenance Transactions.Transaction Date} >= Date(2026,1,1) AND "
              "{Maintenance Transactions.Transaction Date} <= Date(2026,12,14) AND "
              "{Maintenance Transactions.Asset ID} = 'PW''101'");
    // A new opening starts again without an asset.
    auto& again = dynamic_cast<frmRptKDR006&>(open("frmRptKDR006"));
    EXPECT_EQ(again.AssetID, "");
}

// An empty box shows a critical icon, while an unreadable date or a year before 1800 shows an
// exclamation. A bare time such as "10:30" counts as not a date.
TEST_F(DateRangePrompts, BadDatesAreRefusedWithTheFocusLeftInTheBox) {
    struct Case {
        const char* start;
        const char* end;
        const char* message;
        int icon;
        bool inStart;
    };
    const Case cases[] = {
        {"", "12/14/2026", "A date is required for this field.", MbCritical, true},
        {"13/1/2026", "12/14/2026", "That is not a valid date. Please try again.", MbExclamation, true},
        {"12/31/1799", "12/14/2026", "Year cannot be less than 1800. Please try again.", MbExclamation, true},
        {"1/1/2026", "10:30", "That is not a valid date. Please try again.", MbExclamation, false},
        {"1/1/2026", "", "A date is required for this field.", MbCritical, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.start) + " / " + c.end);
        DateRangePrompt& w = open("frmRptKDR004");
        w.txtStartDate->setText(c.start);
        w.txtEndDate->setText(c.end);
        // Sentinel title: a refused Proceed must leave the request untouched, open no report
        // window and keep the prompt loaded.
        RR::ReportTitle = "unchanged";
        dialogs->expectMsgBox(c.message, MbOKOnly | c.icon, IdOK);
        w.cmdProceed_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        EXPECT_EQ(RR::ReportTitle, "unchanged");
        EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
        EXPECT_TRUE(w.isLoaded());
        // Focus must return to whichever box held the bad date, checked against the editor widget
        // inside the TextBox.
        TextBox* box = c.inStart ? w.txtStartDate : w.txtEndDate;
        EXPECT_EQ(QApplication::focusWidget(), box->editor());
        // Unloaded each round so that the next open starts from a fresh window with its default
        // dates.
        w.Unload();
        settle();
    }
}

TEST_F(DateRangePrompts, LeavingABadDateShowsTheMessageAndCancelClosesWithoutOne) {
    DateRangePrompt& w = open("frmRptKDR013");
    // The window is activated and the start box focused first, so that moving focus away below is
    // a real leave of that box.
    w.activateWindow();
    w.txtStartDate->SetFocus();
    settle();
    w.txtStartDate->setText("not a date");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbOKOnly | MbExclamation, IdOK);
    // Moving to the end box with a bad start date raises the exclamation message and sends focus
    // back to the start box.
    w.txtEndDate->SetFocus();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(QApplication::focusWidget(), w.txtStartDate->editor());

    // Pressing Cancel sets the cancelling flag before the box is left: no message.
    int key = KeySpace;
    // The key is sent before Cancel takes focus, as with a real key press, so the start box, still
    // holding "not a date", is left with the flag already set.
    emit w.cmdCancel->KeyDown(key, 0);
    w.cmdCancel->SetFocus();
    settle();
    w.cmdCancel_Click();
    settle();
    // Cancel unloads the prompt and asks for no report.
    EXPECT_EQ(Forms::loadedByName("frmRptKDR013"), nullptr);
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
}

TEST_F(DateRangePrompts, ProceedWhileTheReportWindowWaitsOnItsPreviewChangesNothing) {
    // A report window opened through the launcher is the one whose preview will be running.
    ASSERT_TRUE(KDGlobals::RunReportLauncher("KD_RptDivisionCodes"));
    settle();
    ReportForm* report = Forms::existing<ReportForm>();
    ASSERT_NE(report, nullptr);
    DateRangePrompt& prompt = open("frmRptKDR017");
    // QPointer goes null if the prompt is destroyed, so the callback and the later steps check
    // that it still exists before using it.
    QPointer<DateRangePrompt> p(&prompt);
    // The callback runs while the preview window is up, that is, while the report window is still
    // inside ProceedButton_Click.
    onPreview([&](fu::print::PreviewWindow&) {
        ASSERT_TRUE(p);
        p->cmdProceed_Click();
        settle();
        // The request still holds the Division Codes values and an empty selection, so the prompt
        // wrote nothing.
        EXPECT_EQ(RR::ReportTitle, "Division Codes Listing");
        EXPECT_EQ(RR::ReportSelection, "");
        EXPECT_TRUE(p && p->isLoaded());
    });
    report->ProceedButton_Click();
    settle();
    // Closing the preview ends that report window.
    EXPECT_EQ(Forms::existing<ReportForm>(), nullptr);
    ASSERT_TRUE(p);
    // Once the preview is closed the same Proceed asks for the report.
    p->cmdProceed_Click();
    settle();
    // The title now comes from frmRptKDR017's own request, and a new report window is open.
    EXPECT_EQ(RR::ReportTitle, "Oil Usage Costs");
    EXPECT_NE(Forms::existing<ReportForm>(), nullptr);
}

}  // namespace
}  // namespace reports_test
