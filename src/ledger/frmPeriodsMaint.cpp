#include "ledger/frmPeriodsMaint.h"

#include <optional>

#include "ledger/CalendarWait.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "rules/FiscalPeriods.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;
using namespace DetailControls;

namespace {

// A year or period box's number: nothing for an empty box; a box that holds something
// other than digits (pasted, since typing takes digits only) is refused.
struct BoxNumber {
    bool readable = true;
    std::optional<int> value;
};

BoxNumber boxNumber(const std::string& text) {
    if (text.empty()) return {};
    const auto n = fu::sys::readWholeNumber(text, 0, fu::sys::kIntegerMax);
    if (!n) return {false, std::nullopt};
    return {true, static_cast<int>(*n)};
}

std::string dateText(const fu::db::Variant& v) { return v.isNull() ? std::string() : v.toDate().toShortDate(); }

}  // namespace

frmPeriodsMaint::frmPeriodsMaint() : DaoDetailForm("frmPeriodsMaint") {
    setCaption("Fiscal Period Definition");
    resize(520, 240);
    IDText = AddBox(*this, "IDText", "Database ID", 0, 0, 0, 1200);
    IDText->setEnabled(false);
    Text3 = AddBox(*this, "Text3", "Year", 1, 1, 4, 800);
    Text8 = AddBox(*this, "Text8", "Period", 2, 2, 2, 800);
    Text1 = AddBox(*this, "Text1", "Start Date", 3, 3, 12, 1500);
    Text2 = AddBox(*this, "Text2", "End Date", 4, 4, 12, 1500);
    Label4 = AddAuditLabels(*this, 5, AuditOrder::DateFirst);
    AddButtons(*this, OKButton, CancelButton);
    OKButton->setTabIndex(5);
    CancelButton->setTabIndex(6);
    SetDetailButtons(OKButton, CancelButton);
    for (TextBox* box : {Text3, Text8, Text1, Text2}) WatchTextField(box);
    FilterNumberKeys(Text3, NumberKeys::Digits);
    FilterNumberKeys(Text8, NumberKeys::Digits);
    connect(Text1, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) StartDateLeft();
    });
    connect(Text2, &TextBox::LostFocus, this, [this] {
        if (Cancelling()) return;
        if (!GenericTools::ValidateDate(Text2->Text(), true)) Text2->SetFocus();
    });
}

void frmPeriodsMaint::OKButton_Click() {
    auto hold = Ledger::TakeCalendar();
    if (!hold) return;
    const bool saved = SaveRecord();
    hold.reset();
    if (saved) Unload();
}

void frmPeriodsMaint::StartDateLeft() {
    if (!GenericTools::ValidateDate(Text1->Text(), true)) {
        Text1->SetFocus();
        return;
    }
    if (!Text2->Text().empty()) return;
    if (const auto start = GenericTools::ParseTypedDate(Text1->Text()))
        Text2->setText(fu::rules::periodEndFrom(*start).toShortDate());
}

void frmPeriodsMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Fiscal Period #" + std::to_string(id) + "'s record.", MbOKOnly);
}

void frmPeriodsMaint::ShowRecord(fu::dao::Recordset& rs) {
    const auto text = [&rs](const char* field) {
        const fu::db::Variant v = rs.value(field);
        return v.isNull() ? std::string() : v.toText();
    };
    IDText->setText(text("ID"));
    Text3->setText(text("Fiscal Year"));
    Text8->setText(text("Period"));
    Text1->setText(dateText(rs.value("Start Date")));
    Text2->setText(dateText(rs.value("End Date")));
    ShowAudit(Label4, rs, AuditOrder::DateFirst);
}

bool frmPeriodsMaint::ValidateFields() {
    if (!GenericTools::ValidateDate(Text1->Text(), true)) {
        Text1->SetFocus();
        return false;
    }
    if (!GenericTools::ValidateDate(Text2->Text(), true)) {
        Text2->SetFocus();
        return false;
    }
    for (auto [box, field] : {std::pair{Text3, "Fiscal Year"}, std::pair{Text8, "Period"}}) {
        if (boxNumber(box->Text()).readable) continue;
        MsgBox(NotANumberMessage(field, true), MbExclamation);
        box->SetFocus();
        return false;
    }
    return KeepsCalendarValid();
}

bool frmPeriodsMaint::KeepsCalendarValid() {
    const auto start = GenericTools::ParseTypedDate(Text1->Text());
    const auto end = GenericTools::ParseTypedDate(Text2->Text());
    if (!start || !end) return false;  // refused by the date checks already
    if (*end < *start) {
        MsgBox("The end date cannot be before the start date. Please check.", MbExclamation);
        Text2->SetFocus();
        return false;
    }
    if (!database()) return false;
    fu::db::Session& session = database()->session();
    const std::optional<int> year = boxNumber(Text3->Text()).value;
    const std::optional<int> period = boxNumber(Text8->Text()).value;
    if (year && period && fu::rules::findNamedPeriod(session, *year, *period, DataID)) {
        MsgBox("Fiscal year " + std::to_string(*year) + " already has a period " + std::to_string(*period) +
                   ". Please check.",
               MbExclamation);
        Text8->SetFocus();
        return false;
    }
    if (const auto other = fu::rules::findOverlappingPeriod(session, {*start, *end}, DataID)) {
        MsgBox("These dates overlap period " + std::to_string(other->period) + " of fiscal year " +
                   std::to_string(other->year) + " (" + fu::rules::spanText(other->days) + "). Please check.",
               MbExclamation);
        Text1->SetFocus();
        return false;
    }
    return true;
}

void frmPeriodsMaint::StoreFields(fu::dao::Recordset& rs) {
    const auto number = [](TextBox* box) {
        const auto n = boxNumber(box->Text()).value;
        return n ? fu::db::Variant(*n) : fu::db::Variant();
    };
    rs.Fields("Fiscal Year").setValue(number(Text3));
    rs.Fields("Period").setValue(number(Text8));
    const auto start = GenericTools::ParseTypedDate(Text1->Text());
    const auto end = GenericTools::ParseTypedDate(Text2->Text());
    rs.Fields("Start Date").setValue(start ? fu::db::Variant(*start) : fu::db::Variant());
    rs.Fields("End Date").setValue(end ? fu::db::Variant(*end) : fu::db::Variant());
}
