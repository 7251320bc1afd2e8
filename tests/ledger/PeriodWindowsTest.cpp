// The fiscal-period windows: the list read again at every activation and its Delete
// that deletes nothing, the period window's end date and its refusals, and the new-year
// set-up with its checks, its re-run and its refusal of a year that would overlap
// another.
#include <gtest/gtest.h>

#include <QTimer>

#include "LedgerTestSupport.h"
#include "ledger/PeriodWindows.h"
#include "ledger/frmFiscalYearSetup.h"
#include "ledger/frmPeriodsList.h"
#include "ledger/frmPeriodsMaint.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/TextBox.h"
#include "rules/FiscalPeriods.h"

namespace ledger_test {
namespace {

using namespace fu::forms;

// Another workstation saving periods: it holds the calendar as the period windows do.
//   hold PATH   -> "ok" or "error N"
//   release     -> "ok"
const bool calendarHolderRegistered = fu::test::registerHelperMode("calendar holder", [](fu::test::HelperIO& io) {
    // The hold lives in the helper process from "hold" until "release", which resets it. A
    // CalendarHold that throws while taking the hold is answered "error N".
    std::unique_ptr<fu::rules::CalendarHold> hold;
    return fu::test::serveLines(io, [&](const std::string& line) -> std::string {
        try {
            // rfind at position 0 is a prefix test; substr(5) drops "hold " and leaves the path.
            if (line.rfind("hold ", 0) == 0) {
                hold = std::make_unique<fu::rules::CalendarHold>(line.substr(5), "Admin");
                return "ok";
            }
            if (line == "release") {
                hold.reset();
                return "ok";
            }
        } catch (const fu::sys::RuntimeError& e) {
            return "error " + std::to_string(e.number());
        }
        return "unknown " + line;
    });
});

// Opens the three period windows the way the program does and reads the Fiscal Periods table
// directly from the database, so window state can be checked against what was stored.
class PeriodWindows : public LedgerTest {
protected:
    frmPeriodsList& showPeriods() {
        auto& list = Forms::get<frmPeriodsList>();
        list.Show();
        settle();
        return list;
    }
    // Same order as openTransaction: load, set add mode and ID, then show. With addMode true and
    // id -1 the window makes its own placeholder row, whose ID is in DataID.
    frmPeriodsMaint& openPeriod(bool addMode, long id) {
        auto& maint = Forms::get<frmPeriodsMaint>();
        maint.Load();
        maint.setAddMode(addMode);
        maint.setDataID(id);
        maint.Show();
        settle();
        return maint;
    }
    frmFiscalYearSetup& showSetup() {
        auto& setup = Forms::get<frmFiscalYearSetup>();
        setup.Show();
        settle();
        return setup;
    }
    // KeyDown takes the key code by reference, so a local copy is passed. settle() lets any window
    // the key opens appear before the test looks for it.
    void press(frmPeriodsList& list, int key) {
        int code = key;
        emit list.grdPeriods->KeyDown(code, 0);
        settle();
    }
    // Text3 is the fiscal year, Text8 the period, Text1 the start date and Text2 the end date.
    void fill(frmPeriodsMaint& w, const char* year, const char* period, const char* start, const char* end) {
        w.Text3->setText(year);
        w.Text8->setText(period);
        w.Text1->setText(start);
        w.Text2->setText(end);
    }
    long periods() { return std::stol(scalar(mainPath, "SELECT COUNT(*) FROM [Fiscal Periods]")); }
    // A year's periods as "period:start-end;" by period.
    std::string year(int y) {
        // rows() joins columns with "|" and ends each row with ";", as the expected strings show:
        // "1|1/1/2027|1/31/2027;".
        return rows(mainPath,
                    "SELECT [Period], Format([Start Date], 'm/d/yyyy'), Format([End Date], 'm/d/yyyy') FROM "
                    "[Fiscal Periods] WHERE [Fiscal Year] = " +
                        std::to_string(y) + " ORDER BY [Period]");
    }
    std::string idOf(int y, int p) {
        return scalar(mainPath, "SELECT ID FROM [Fiscal Periods] WHERE [Fiscal Year] = " + std::to_string(y) +
                                    " AND [Period] = " + std::to_string(p));
    }
};

// The registry is cleared before and after, so the test sees only what registerPeriodWindows adds
// and leaves nothing registered for later tests.
TEST_F(PeriodWindows, RegisteredUnderTheirClassNames) {
    Forms::clearRegistry();
    Ledger::registerPeriodWindows();
    for (const char* name : {"frmPeriodsList", "frmPeriodsMaint", "frmFiscalYearSetup"})
        EXPECT_TRUE(Forms::isRegistered(name)) << name;
    Forms::clearRegistry();
}

// The delivered data holds the twelve periods of 2026. The added December 2025 period makes 13,
// and it comes first because the list is ordered by start date.
TEST_F(PeriodWindows, TheListShowsEveryPeriodByStartDateAndIsReadAgainAtEveryActivation) {
    // A period stored out of date order comes first by its start date.
    execute(mainPath,
            "INSERT INTO [Fiscal Periods] ([Fiscal Year], [Period], [Start Date], [End Date]) VALUES (2025, 12, "
            "#12/1/2025#, #12/31/2025#)");
    auto& list = showPeriods();
    auto& g = *list.grdPeriods;
    const char* const fields[] = {"ID",           "Fiscal Year", "Period",       "Start Date", "End Date",
                                  "Date Created", "Created By",  "Last Updated", "Updated By"};
    ASSERT_EQ(g.ColumnCount(), static_cast<int>(std::size(fields)));
    for (int c = 0; c < g.ColumnCount(); ++c) EXPECT_EQ(g.column(c).caption, fields[c]) << c;
    ASSERT_EQ(g.RowCount(), 13);
    g.setRow(0);
    EXPECT_EQ(g.ColumnText(1), "2025");
    g.setRow(1);
    EXPECT_EQ(g.ColumnText(1) + "/" + g.ColumnText(2), "2026/1");
    // Another workstation adds a period: it shows when the user comes back to the list.
    execute(mainPath,
            "INSERT INTO [Fiscal Periods] ([Fiscal Year], [Period], [Start Date], [End Date]) VALUES (2027, 1, "
            "#1/1/2027#, #1/31/2027#)");
    // Still 13: the grid has not read the table again. Opening and cancelling another window, then
    // activating the list, makes it read again, giving 14 with 2027/1 last at row 13.
    EXPECT_EQ(g.RowCount(), 13);
    auto& other = openPeriod(false, 1);
    other.CancelButton_Click();
    settle();
    list.activateWindow();
    settle();
    EXPECT_EQ(g.RowCount(), 14);
    g.setRow(13);
    EXPECT_EQ(g.ColumnText(1) + "/" + g.ColumnText(2), "2027/1");
}

// The Delete key only shows the not-implemented message; both the table and the grid stay at 12
// periods.
TEST_F(PeriodWindows, DeleteInTheListDeletesNothing) {
    auto& list = showPeriods();
    list.grdPeriods->setRow(2);
    dialogs->expectMsgBox("This function not yet implemented.", MbCritical, IdOK);
    press(list, KeyDelete);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(periods(), 12);
    EXPECT_EQ(list.grdPeriods->RowCount(), 12);
}

// The set-up is modal, so click() returns only once it closes. The zero-delay timer runs inside
// the modal loop, fills in the year 2027 and proceeds, after which the list shows 12 + 12 = 24
// periods.
TEST_F(PeriodWindows, NewYearRunsTheSetUpModalAndTheListShowsItsPeriodsAfterwards) {
    auto& list = showPeriods();
    ASSERT_EQ(list.grdPeriods->RowCount(), 12);
    bool ran = false;
    QTimer::singleShot(0, [&] {
        settle();  // the set-up window becomes the active one, as the user sees it
        auto* setup = Forms::existing<frmFiscalYearSetup>();
        ASSERT_NE(setup, nullptr);
        ran = true;
        setup->Text1->setText("2027");
        setup->Text2->setText("1/1/2027");
        setup->cmdProceed_Click();
    });
    list.SSCommand1->click();
    settle();
    EXPECT_TRUE(ran);
    EXPECT_EQ(Forms::existing<frmFiscalYearSetup>(), nullptr);
    EXPECT_EQ(periods(), 24);
    EXPECT_EQ(list.grdPeriods->RowCount(), 24);
}

// Insert opens the period window in add mode with empty boxes. Its placeholder row is removed by
// Cancel, so the count goes back to 12. Space on zero-based row 4 opens May 2026, the fifth
// period.
TEST_F(PeriodWindows, InsertOpensANewPeriodAndSpaceTheCurrentOne) {
    auto& list = showPeriods();
    press(list, KeyInsert);
    auto* added = Forms::existing<frmPeriodsMaint>();
    ASSERT_NE(added, nullptr);
    EXPECT_TRUE(added->AddMode);
    EXPECT_EQ(added->Text3->Text(), "");
    added->CancelButton_Click();
    settle();
    EXPECT_EQ(periods(), 12) << "the cancelled placeholder is gone";
    list.activateWindow();
    settle();
    list.grdPeriods->setRow(4);
    press(list, KeySpace);
    auto* edited = Forms::existing<frmPeriodsMaint>();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->Text3->Text() + "/" + edited->Text8->Text(), "2026/5");
    EXPECT_EQ(edited->Text1->Text(), "5/1/2026");
    EXPECT_EQ(edited->Text2->Text(), "5/31/2026");
    edited->CancelButton_Click();
}

// An empty end date is filled with the start date plus one month less a day. 1/31/2027 plus a
// month is 2/28/2027 (February has no 31st), and one day less gives 2/27/2027. That is the same
// end the set-up gives a period starting that day.
TEST_F(PeriodWindows, LeavingTheStartDateFillsAnEmptyEndDateOnly) {
    auto& w = openPeriod(true, -1);
    w.Text1->setText("1/31/2027");
    leave(w.Text1, w.Text2);
    EXPECT_EQ(w.Text2->Text(), "2/27/2027");
    w.Text1->setText("7/1/2027");
    leave(w.Text1, w.Text3);
    EXPECT_EQ(w.Text2->Text(), "2/27/2027") << "a filled end date is left alone";
    w.Text2->setText("");
    // A start that is not a date shows the message and fills nothing, so the end date stays empty.
    w.Text1->setText("not a date");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    leave(w.Text1, w.Text3);
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(w.Text2->Text(), "");
    // A mouse-down on Cancel comes before the click, the order a real press gives.
    emit w.CancelButton->MouseDown(1, 0, 0, 0);
    w.CancelButton_Click();
}

// Keystrokes are filtered: the letter and the minus sign are dropped, and only the digit stays.
TEST_F(PeriodWindows, TheYearAndPeriodBoxesTakeDigitsOnly) {
    auto& w = openPeriod(true, -1);
    for (TextBox* box : {w.Text3, w.Text8}) {
        box->setText("");
        typeKey(box, 'x');
        typeKey(box, '2');
        typeKey(box, '-');
        EXPECT_EQ(box->Text(), "2");
    }
    // Pasted text passes no key: OK refuses it.
    fill(w, "2O27", "1", "1/1/2027", "1/31/2027");
    // The year contains the letter O, not a zero. OK refuses it with this message and leaves the
    // window open.
    dialogs->expectMsgBox("The Fiscal Year must be a number, such as 125. Please check.", MbExclamation, IdOK);
    w.OKButton_Click();
    EXPECT_TRUE(dialogs->verifyAllShown());
    ASSERT_NE(Forms::existing<frmPeriodsMaint>(), nullptr);
    w.CancelButton_Click();
}

// In each case, message nullptr means the row is stored, and focus names the box the focus goes
// back to after a refusal. Dates count inclusively: 12/1/2025 to 1/1/2026 shares only 1/1/2026
// with period 1 of 2026, and that single day is already a clash.
TEST_F(PeriodWindows, OkRefusesWhatWouldPutADateInTwoPeriodsOrNameTwoRowsAlike) {
    // The delivered fiscal year 2026 is the calendar year, one period a month.
    const struct {
        const char* name;
        const char* year;
        const char* period;
        const char* start;
        const char* end;
        const char* message;  // nullptr: stored
        const char* focus;    // the box the focus goes back to
    } cases[] = {
        {"an end before the start", "2027", "1", "1/10/2027", "1/9/2027",
         "The end date cannot be before the start date. Please check.", "Text2"},
        {"a year and period on file", "2026", "3", "1/1/2027", "1/31/2027",
         "Fiscal year 2026 already has a period 3. Please check.", "Text8"},
        {"days of another period", "2027", "1", "12/15/2026", "1/14/2027",
         "These dates overlap period 12 of fiscal year 2026 (12/1/2026 to 12/31/2026). Please check.", "Text1"},
        {"one shared day", "2025", "12", "12/1/2025", "1/1/2026",
         "These dates overlap period 1 of fiscal year 2026 (1/1/2026 to 1/31/2026). Please check.", "Text1"},
        {"the day after the last period", "2027", "1", "1/1/2027", "1/31/2027", nullptr, ""},
    };
    // Each case opens a new add-mode window, and its DataID is the placeholder row's ID. A refusal
    // leaves that row with a Null start date, and Cancel removes it, so the count goes back to
    // before.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const long before = periods();
        auto& w = openPeriod(true, -1);
        const long id = w.DataID;
        fill(w, c.year, c.period, c.start, c.end);
        if (c.message) dialogs->expectMsgBox(c.message, MbExclamation, IdOK);
        w.OKButton_Click();
        settle();
        EXPECT_TRUE(dialogs->verifyAllShown());
        if (!c.message) {
            EXPECT_EQ(Forms::existing<frmPeriodsMaint>(), nullptr);
            EXPECT_EQ(rows(mainPath,
                           "SELECT [Fiscal Year], [Period], Format([Start Date], 'm/d/yyyy'), Format([End Date], "
                           "'m/d/yyyy'), [Created By], [Date Created] FROM [Fiscal Periods] WHERE ID = " +
                               std::to_string(id)),
                      std::string(c.year) + "|" + c.period + "|" + c.start + "|" + c.end + "|ann|" + nowIso() + ";");
            continue;
        }
        // Nothing written: the window stays with the user's edits for a correction.
        ASSERT_NE(Forms::existing<frmPeriodsMaint>(), nullptr);
        EXPECT_EQ(w.Text1->Text(), c.start);
        // findChild looks the box up by its object name, such as "Text2", so each case can name
        // its box as text.
        EXPECT_TRUE(w.findChild<TextBox*>(c.focus)->editor()->hasFocus());
        EXPECT_EQ(scalar(mainPath, "SELECT [Start Date] FROM [Fiscal Periods] WHERE ID = " + std::to_string(id)),
                  "Null");
        w.CancelButton_Click();
        settle();
        EXPECT_EQ(periods(), before);
    }
}

// An edited period is compared only with the other rows. Saving it unchanged is not a clash, and
// the save stamps Updated By with the user.
TEST_F(PeriodWindows, AnEditedPeriodIsCheckedAgainstTheOthersOnly) {
    const std::string march = idOf(2026, 3);
    auto& w = openPeriod(false, std::stol(march));
    // Its own days and its own year and period are no clash.
    w.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmPeriodsMaint>(), nullptr);
    EXPECT_EQ(rows(mainPath, "SELECT [Updated By] FROM [Fiscal Periods] WHERE ID = " + march), "ann;");
    // Stretched into April, or renumbered as April, it is refused; shortened, it is stored.
    auto& again = openPeriod(false, std::stol(march));
    // An end of 4/5/2026 reaches into April, which runs 4/1 to 4/30, so OK is refused and nothing
    // is written.
    again.Text2->setText("4/5/2026");
    dialogs->expectMsgBox("These dates overlap period 4 of fiscal year 2026 (4/1/2026 to 4/30/2026). Please check.",
                          MbExclamation, IdOK);
    again.OKButton_Click();
    // Ending on 3/30 fixes the dates, but renumbering to 4 clashes with April's year and period.
    // Putting the period back to 3 lets the save go through with the shorter end.
    again.Text2->setText("3/30/2026");
    again.Text8->setText("4");
    dialogs->expectMsgBox("Fiscal year 2026 already has a period 4. Please check.", MbExclamation, IdOK);
    again.OKButton_Click();
    EXPECT_TRUE(dialogs->verifyAllShown());
    again.Text8->setText("3");
    again.OKButton_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmPeriodsMaint>(), nullptr);
    EXPECT_EQ(rows(mainPath,
                   "SELECT [Fiscal Year], [Period], Format([Start Date], 'm/d/yyyy'), Format([End Date], "
                   "'m/d/yyyy') FROM [Fiscal Periods] WHERE ID = " +
                       march),
              "2026|3|3/1/2026|3/30/2026;");
}

// The set-up checks each box when the focus leaves it, with Information or Exclamation boxes. It
// checks both again on Proceed, with Critical boxes. A typed letter is dropped before any check.
TEST_F(PeriodWindows, TheSetUpChecksTheYearAndTheStartOnLeavingAndOnProceed) {
    auto& setup = showSetup();
    setup.Text2->setText("1/1/2027");
    typeKey(setup.Text1, 'y');
    EXPECT_EQ(setup.Text1->Text(), "") << "a typed letter is refused";
    dialogs->expectMsgBox("Year must be a four digit number. Please re-enter.", MbInformation, IdOK);
    leave(setup.Text1, setup.Text2);
    EXPECT_TRUE(dialogs->verifyAllShown());
    setup.Text1->setText("202");
    dialogs->expectMsgBox("Year must be four digits long. Please re-enter.", MbInformation, IdOK);
    leave(setup.Text1, setup.Text2);
    EXPECT_TRUE(dialogs->verifyAllShown());
    setup.Text1->setText("2027");
    // February has no 30th, so leaving the start box refuses this date.
    setup.Text2->setText("2/30/2027");
    dialogs->expectMsgBox("That is not a valid date. Please try again.", MbExclamation, IdOK);
    leave(setup.Text2, setup.Text1);
    EXPECT_TRUE(dialogs->verifyAllShown());
    const struct {
        const char* year;
        const char* start;
        const char* message;
    } refusals[] = {
        {"", "1/1/2027", "The fiscal year must be numeric. Please check"},
        {"20x7", "1/1/2027", "The fiscal year must be numeric. Please check"},
        {"207", "1/1/2027", "The fiscal year must be 4 digits long. Please check."},
        {"2027", "", "The start date is not a real date. Please check"},
        {"2027", "2/30/2027", "The start date is not a real date. Please check"},
    };
    // Every refused Proceed leaves the window open and writes nothing; the count stays at the
    // delivered 12.
    for (const auto& r : refusals) {
        setup.Text1->setText(r.year);
        setup.Text2->setText(r.start);
        dialogs->expectMsgBox(r.message, MbCritical, IdOK);
        setup.cmdProceed_Click();
        EXPECT_TRUE(dialogs->verifyAllShown()) << r.year << " " << r.start;
        ASSERT_NE(Forms::existing<frmFiscalYearSetup>(), nullptr);
    }
    EXPECT_EQ(periods(), 12);
    // Cancel on the way out: no check of the box being left.
    emit setup.cmdCancel->MouseDown(1, 0, 0, 0);
    // After the mouse-down the window reports that it is cancelling, so leaving the box below
    // expects no message.
    EXPECT_TRUE(setup.Cancelling());
    leave(setup.Text1, setup.Text2);
    setup.cmdCancel_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmFiscalYearSetup>(), nullptr);
}

// Twelve monthly periods start on 1/1/2027, each ending the day before the next begins, the last
// on 12/31/2027. DISTINCT returning one row shows that all twelve share creator ann, the same
// creation time, and Null update fields.
TEST_F(PeriodWindows, TheSetUpAddsTwelvePeriodsEachStartingAMonthAfterTheOneBefore) {
    auto& setup = showSetup();
    setup.Text1->setText("2027");
    setup.Text2->setText("1/1/2027");
    setup.cmdProceed_Click();
    settle();
    EXPECT_EQ(Forms::existing<frmFiscalYearSetup>(), nullptr);
    EXPECT_EQ(year(2027),
              "1|1/1/2027|1/31/2027;2|2/1/2027|2/28/2027;3|3/1/2027|3/31/2027;4|4/1/2027|4/30/2027;"
              "5|5/1/2027|5/31/2027;6|6/1/2027|6/30/2027;7|7/1/2027|7/31/2027;8|8/1/2027|8/31/2027;"
              "9|9/1/2027|9/30/2027;10|10/1/2027|10/31/2027;11|11/1/2027|11/30/2027;12|12/1/2027|12/31/2027;");
    EXPECT_EQ(rows(mainPath,
                   "SELECT DISTINCT [Created By], [Date Created], [Updated By], [Last Updated] FROM [Fiscal Periods] "
                   "WHERE [Fiscal Year] = 2027"),
              "ann|" + nowIso() + "|Null|Null;");
}

// The periods start a month apart counting from each previous start, not from the first. From 1/31
// the next starts on 2/28, because February has no 31st, and after that on 3/28, not 3/31. So the
// twelfth period runs from 12/28/2025 to 1/27/2026.
TEST_F(PeriodWindows, ARerunAddsOnlyTheMissingPeriodsWithTheDatesACompleteRunGives) {
    // A year started on 31 January whose set-up stopped after period 3; period 2 was
    // moved by hand since and keeps its dates.
    execute(mainPath, "DELETE FROM [Fiscal Periods]");
    auto& first = showSetup();
    first.Text1->setText("2025");
    first.Text2->setText("1/31/2025");
    first.cmdProceed_Click();
    settle();
    const std::string complete = year(2025);
    EXPECT_EQ(complete,
              "1|1/31/2025|2/27/2025;2|2/28/2025|3/27/2025;3|3/28/2025|4/27/2025;4|4/28/2025|5/27/2025;"
              "5|5/28/2025|6/27/2025;6|6/28/2025|7/27/2025;7|7/28/2025|8/27/2025;8|8/28/2025|9/27/2025;"
              "9|9/28/2025|10/27/2025;10|10/28/2025|11/27/2025;11|11/28/2025|12/27/2025;12|12/28/2025|1/27/2026;");
    const std::string kept = rows(mainPath, "SELECT ID FROM [Fiscal Periods] WHERE [Period] <= 3 ORDER BY [Period]");
    execute(mainPath, "DELETE FROM [Fiscal Periods] WHERE [Period] > 3");
    // Period 2 is changed by hand to end on 3/20 with creator bob. The re-run must keep those
    // values and must not recompute period 2.
    execute(mainPath, "UPDATE [Fiscal Periods] SET [End Date] = #3/20/2025#, [Created By] = 'bob' WHERE [Period] = 2");
    auto& again = showSetup();
    again.Text1->setText("2025");
    again.Text2->setText("1/31/2025");
    again.cmdProceed_Click();
    settle();
    EXPECT_EQ(periods(), 12);
    // The first three rows keep their IDs: the re-run adds rows and does not replace the ones
    // already there.
    EXPECT_EQ(rows(mainPath, "SELECT ID FROM [Fiscal Periods] WHERE [Period] <= 3 ORDER BY [Period]"), kept);
    std::string expected = complete;
    // 21 is the length of "2|2/28/2025|3/27/2025"; only period 2's end date differs from the
    // complete run. Period 4 still starts on 4/28 rather than the day after 3/20.
    expected.replace(expected.find("2|2/28/2025|3/27/2025"), 21, "2|2/28/2025|3/20/2025");
    EXPECT_EQ(year(2025), expected);
    EXPECT_EQ(scalar(mainPath, "SELECT [Created By] FROM [Fiscal Periods] WHERE [Period] = 2"), "bob");
    // A complete year: a third run adds nothing.
    auto& third = showSetup();
    third.Text1->setText("2025");
    third.Text2->setText("1/31/2025");
    third.cmdProceed_Click();
    settle();
    EXPECT_EQ(periods(), 12);
}

// A start of 12/1/2026 puts period 1 of 2027 on top of December 2026. The message names the first
// clash, nothing is written, and the focus goes back to the start box.
TEST_F(PeriodWindows, ASetUpThatWouldOverlapAnotherYearWritesNothing) {
    auto& setup = showSetup();
    setup.Text1->setText("2027");
    setup.Text2->setText("12/1/2026");
    dialogs->expectMsgBox(
        "Period 1 of fiscal year 2027 (12/1/2026 to 12/31/2026) would overlap period 12 of fiscal year 2026 "
        "(12/1/2026 to 12/31/2026).\nNo periods have been set up.",
        MbExclamation, IdOK);
    setup.cmdProceed_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(periods(), 12);
    // The window stays for another start date.
    ASSERT_NE(Forms::existing<frmFiscalYearSetup>(), nullptr);
    EXPECT_TRUE(setup.Text2->editor()->hasFocus());
    // A year ending inside the next one is refused at its last period.
    setup.Text1->setText("2025");
    setup.Text2->setText("1/15/2025");
    dialogs->expectMsgBox(
        "Period 12 of fiscal year 2025 (12/15/2025 to 1/14/2026) would overlap period 1 of fiscal year 2026 "
        "(1/1/2026 to 1/31/2026).\nNo periods have been set up.",
        MbExclamation, IdOK);
    setup.cmdProceed_Click();
    settle();
    EXPECT_TRUE(dialogs->verifyAllShown());
    EXPECT_EQ(periods(), 12);
    setup.cmdCancel_Click();
}

// Two workstations saving periods take turns: while another holds the calendar the
// period window's OK and the set-up's Proceed wait (the notice after every eleventh
// second), then check against what the other saved meanwhile, so no date ends up in two
// periods.
TEST_F(PeriodWindows, SavesWaitWhileAnotherWorkstationHoldsTheCalendarAndThenSeeItsPeriods) {
    // The holder mode must be registered before a helper process can be started in it.
    ASSERT_TRUE(calendarHolderRegistered);
    const std::string heldNotice =
        "Could not update; currently locked by user 'Admin' on machine 'WS-B'.\nCheck other Fleet Upkeep "
        "workstations to make sure they exit their update.Then click OK to continue.";
    const struct {
        const char* name;
        std::function<void()> save;
        const char* refusal;
    } cases[] = {
        {"the period window",
         [&] {
             auto& w = openPeriod(true, -1);
             fill(w, "2027", "1", "1/1/2027", "1/31/2027");
             w.OKButton_Click();
         },
         "Fiscal year 2027 already has a period 1. Please check."},
        {"the new-year set-up",
         [&] {
             auto& setup = showSetup();
             setup.Text1->setText("2028");
             setup.Text2->setText("1/1/2027");
             setup.cmdProceed_Click();
         },
         "Period 1 of fiscal year 2028 (1/1/2027 to 1/31/2027) would overlap period 1 of fiscal year 2027 (1/1/2027 to "
         "1/31/2027).\nNo periods have been set up."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Removes the later years and any placeholder rows with a Null year left by add mode, so
        // each case starts with only 2026.
        execute(mainPath, "DELETE FROM [Fiscal Periods] WHERE [Fiscal Year] > 2026 OR [Fiscal Year] IS NULL");
        // The helper runs under the name WS-B, the machine the held notice names, and holds the
        // calendar as user Admin.
        fu::test::HelperProcess other("calendar holder", "WS-B");
        ASSERT_EQ(other.call("hold " + mainPath), "ok");
        const int sleepsBefore = fakeClock().sleepCount();
        // The waiting save sleeps through the fake clock. On the twelfth sleep after the start,
        // the other workstation stores January 2027 and lets go, so the save then checks against
        // that row and is refused. With twelve sleeps the held notice is shown once.
        fakeClock().onSleep([&](int count) {
            if (count - sleepsBefore == 12) {
                // The other workstation's save of January 2027, then it lets go.
                execute(mainPath,
                        "INSERT INTO [Fiscal Periods] ([Fiscal Year], [Period], [Start Date], [End Date]) VALUES "
                        "(2027, 1, #1/1/2027#, #1/31/2027#)");
                EXPECT_EQ(other.call("release"), "ok");
            }
        });
        dialogs->expectMsgBox(heldNotice, MbInformation, IdOK);
        dialogs->expectMsgBox(c.refusal, MbExclamation, IdOK);
        c.save();
        settle();
        // The callback is cleared before the loop ends: it captures `other`, which is destroyed
        // with this case, and later sleeps must not insert again.
        fakeClock().onSleep({});
        EXPECT_TRUE(dialogs->verifyAllShown());
        // Exactly twelve sleeps: the save kept waiting until the release, then went on without
        // sleeping further.
        EXPECT_EQ(fakeClock().sleepCount() - sleepsBefore, 12);
        // Placeholder rows have a Null start date, so this counts only real periods. The one left
        // is the other workstation's, which shows the refused save wrote nothing of its own.
        EXPECT_EQ(rows(mainPath,
                       "SELECT [Fiscal Year], [Period] FROM [Fiscal Periods] WHERE [Fiscal Year] > 2026 AND [Start "
                       "Date] IS NOT NULL"),
                  "2027|1;")
            << "only the other workstation's period";
        // Every window is unloaded so the next case opens fresh ones.
        Forms::unloadAll();
        settle();
    }
}

}  // namespace
}  // namespace ledger_test
