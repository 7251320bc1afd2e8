/*
 * Sets up a fiscal year's periods from a typed year and start date. Each box checks itself as
 * focus leaves it unless a press on Cancel has set cancelling_. Proceed repeats the year checks,
 * parses the start date and calls SetUpYear. SetUpYear opens its own connection, takes the
 * calendar hold and asks the fiscal-period rules for a plan; it refuses the whole year on a clash,
 * otherwise adds each missing period with its dates from fiscalYearSpans. The window unloads after
 * a full run or a reported error, and stays open after a refusal or a failed open.
 */
#include "ledger/frmFiscalYearSetup.h"

#include <algorithm>
#include <memory>

#include "ledger/CalendarWait.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "rules/FiscalPeriods.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

// The year box takes digits only; pasted text may hold anything else.
bool allDigits(const std::string& text) {
    // Empty text fails this test, so an empty year box gets the "number" message rather than the
    // "length" one.
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// clang-format off
constexpr Place kPlaces[] = {
    // control       left   top  width height
    {"Label1",        120,   150,  1700,   300},
    {"Text1",        1900,   120,   800,   315},
    {"Label2",        120,   570,  1700,   300},
    {"Text2",        1900,   540,  1500,   315},
    {"Label3",        120,  1020,  4200,  1250},
    {"cmdProceed",   4900,   120,  1300,   375},
    {"cmdCancel",    4900,   570,  1300,   375},
};
// clang-format on

}  // namespace

frmFiscalYearSetup::frmFiscalYearSetup() : PatternForm("frmFiscalYearSetup") {
    setCaption("New Fiscal Year Setup");
    resize(440, 170);
    Label1 = add<Label>("Label1");
    Label1->setCaption("New Fiscal Year");
    Text1 = add<TextBox>("Text1");
    // The box stops at four characters, matching the length check made on leaving it and on
    // Proceed.
    Text1->setMaxLength(4);
    Label2 = add<Label>("Label2");
    Label2->setCaption("Start of Year");
    Text2 = add<TextBox>("Text2");
    Text2->setMaxLength(12);
    Label3 = add<Label>("Label3");
    Label3->setCaption(
        "This option lets you define a 12 period fiscal year starting at the date you enter. There will be 12 periods "
        "set up for the specified fiscal year.");
    Label3->setWordWrap(true);
    cmdProceed = add<CommandButton>("cmdProceed");
    cmdProceed->setCaption("&Proceed");
    cmdProceed->setDefault(true);
    cmdCancel = add<CommandButton>("cmdCancel");
    cmdCancel->setCaption("Cancel");
    cmdCancel->setCancel(true);

    DetailControls::FilterNumberKeys(Text1, DetailControls::NumberKeys::Digits);
    connect(Text1, &TextBox::LostFocus, this, [this] {
        if (!cancelling_) YearLeft();
    });
    connect(Text2, &TextBox::LostFocus, this, [this] {
        if (!cancelling_) StartLeft();
    });
    connect(cmdProceed, &CommandButton::Click, this, [this] { cmdProceed_Click(); });
    connect(cmdCancel, &CommandButton::Click, this, [this] { cmdCancel_Click(); });
    // Pressing Cancel by key or by mouse sets the flag that both LostFocus handlers test, so
    // leaving a half-typed box for Cancel raises no message.
    connect(cmdCancel, &CommandButton::KeyDown, this, [this](int&, int) { cancelling_ = true; });
    connect(cmdCancel, &CommandButton::MouseDown, this, [this](int, int, int, int) { cancelling_ = true; });
    placeControls(*this, kPlaces);
}

// Each new instance starts with the focus checks on; within this class only the Cancel press
// handlers set the flag and only this clears it.
void frmFiscalYearSetup::Form_Initialize() { cancelling_ = false; }

// Two separate refusals: non-digit or empty text first, then a digit string of the wrong length,
// e.g. "202" passes the digit test and fails the length test. Focus goes back to the year box
// either way.
void frmFiscalYearSetup::YearLeft() {
    const std::string year = Text1->Text();
    if (!allDigits(year)) {
        MsgBox("Year must be a four digit number. Please re-enter.", MbInformation);
        Text1->SetFocus();
    } else if (year.size() != 4) {
        MsgBox("Year must be four digits long. Please re-enter.", MbInformation);
        Text1->SetFocus();
    }
}

// Whenever GenericTools::ValidateDate refuses the text, focus goes back to the start box.
void frmFiscalYearSetup::StartLeft() {
    if (!GenericTools::ValidateDate(Text2->Text(), true)) Text2->SetFocus();
}

void frmFiscalYearSetup::cmdCancel_Click() { Unload(); }

// The year checks run again here because Proceed is the default button and can be pressed with
// Enter without the year box ever losing focus.
void frmFiscalYearSetup::cmdProceed_Click() {
    const std::string yearText = Text1->Text();
    if (!allDigits(yearText)) {
        MsgBox("The fiscal year must be numeric. Please check", MbCritical);
        Text1->SetFocus();
        return;
    }
    if (yearText.size() != 4) {
        MsgBox("The fiscal year must be 4 digits long. Please check.", MbCritical);
        Text1->SetFocus();
        return;
    }
    // The text is exactly four digits here, so stoi gets a value from 0 to 9999 and cannot go out
    // of range.
    const int year = std::stoi(yearText);
    // The date is parsed again rather than trusting StartLeft, which the Cancel flag may have
    // skipped.
    const auto start = GenericTools::ParseTypedDate(Text2->Text());
    if (!start) {
        MsgBox("The start date is not a real date. Please check", MbCritical);
        Text2->SetFocus();
        return;
    }
    bool done = false;
    try {
        done = SetUpYear(year, *start);
    } catch (const fu::sys::RuntimeError& e) {
        // What was stored before the failure stays; a second run adds the rest.
        GenericTools::ReportError(e);
        // An error counts as done, so the window unloads after the report just as after a full
        // run.
        done = true;
    }
    if (done) Unload();
}

// HourglassScope is a local, so it ends with the function on every return path, the early false
// ones included.
bool frmFiscalYearSetup::SetUpYear(int year, const fu::sys::DateTime& start) {
    HourglassScope hourglass;
    GenericTools::AdoObjects objects;
    objects.conn = std::make_shared<fu::ado::Connection>();
    // A failed open returns false with nothing written, which keeps the window open for another
    // try.
    if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
    // No other workstation saves a period between the plan and its periods' saves.
    const auto calendar = Ledger::TakeCalendar();
    // An empty hold ends the set-up with nothing written and the window still open.
    if (!calendar) return false;
    // The whole plan is read before any row is written, so a clash refuses the year as a whole
    // rather than part of it.
    const fu::rules::FiscalYearPlan plan = fu::rules::planFiscalYear(objects.conn->session(), year, start);
    if (plan.clash) {
        const auto& [added, stored] = *plan.clash;
        // The pointer is set back by hand so the message does not show under the hourglass, which
        // is still in scope.
        setScreenPointer(PointerDefault);
        MsgBox("Period " + std::to_string(added.period) + " of fiscal year " + std::to_string(year) + " (" +
                   fu::rules::spanText(added.days) + ") would overlap period " + std::to_string(stored.period) +
                   " of fiscal year " + std::to_string(stored.year) + " (" + fu::rules::spanText(stored.days) +
                   ").\nNo periods have been set up.",
               MbExclamation);
        Text2->SetFocus();
        return false;
    }
    // The spans are indexed from zero, so period p takes spans[p - 1]: period 1 takes spans[0],
    // period 12 takes spans[11].
    const std::vector<fu::rules::DaySpan> spans = fu::rules::fiscalYearSpans(start);
    for (int p = 1; p <= fu::rules::kPeriodsPerYear; ++p) {
        // A fresh recordset on each pass, opened with a keyset cursor and pessimistic locking on
        // just this year's row for period p.
        objects.rs = std::make_shared<fu::ado::Recordset>();
        objects.rs->Open("SELECT * FROM [Fiscal Periods] WHERE [Fiscal Year] = " + std::to_string(year) +
                             " AND [Period] = " + std::to_string(p),
                         objects.conn, fu::ado::adOpenKeyset, fu::ado::adLockPessimistic);
        // A period the year has already is left as it is.
        if (objects.rs->Eof() && GenericADO::AdoAutoAddRS(*objects.rs)) {
            const fu::rules::DaySpan& days = spans[static_cast<std::size_t>(p - 1)];
            auto& rs = *objects.rs;
            rs.Fields("Fiscal Year").setValue(fu::db::Variant(year));
            rs.Fields("Period").setValue(fu::db::Variant(p));
            rs.Fields("Start Date").setValue(fu::db::Variant(days.start));
            rs.Fields("End Date").setValue(fu::db::Variant(days.end));
            rs.Fields("Created By").setValue(fu::db::Variant(TollbrakenGlobals::CurrentUserName));
            rs.Fields("Date Created").setValue(fu::db::Variant(Now()));
            // A period that could not be stored was reported; the others are still set up.
            GenericADO::AdoUpdate(rs, false, TollbrakenGlobals::IsAccessDB);
        }
        // Closed on every pass, whether the row was kept, added or failed to store.
        GenericTools::CloseObject(objects.rs);
    }
    // True even when some AdoUpdate calls failed, so the window unloads; running again adds only
    // the periods still missing.
    return true;
}
