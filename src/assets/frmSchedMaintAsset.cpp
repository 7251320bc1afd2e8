/*
 * Edits one Maintenance Schedule row through DaoDetailForm, with kFields binding controls to
 * columns and saying how each value is read and checked. DBCombo1 lists Maintenance Types by
 * Description from the hidden Data2 control and stores the chosen ID as Type ID. Line numbers are
 * kept per asset: NextLineItem reads the asset's largest Line Item and adds one, and LineItemInUse
 * looks for another row of the asset with a given number. Both run their query through ReadLines
 * on a separate read-only session. The number boxes are checked as each loses focus, and all
 * together through ValidateFields.
 */
#include "assets/frmSchedMaintAsset.h"

#include "platform/db/dao/Dao.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;
using FieldValues::EmptyBox;

namespace {

// A box of the window: its prompt is lblPrompts(row).
TextBox* AddLineBox(Form& form, const std::string& name, const std::string& prompt, int row, int maxLength, int width) {
    // The prompt label's index equals the row, so row 4 uses lblPrompts(4).
    return AddRowBox(form, name, prompt, row, maxLength, width, {"lblPrompts", row});
}

// Text may arrive in the number boxes by pasting, past the key check: only digits are a
// number there, and only as many as the field holds; a box without one stores 0.
constexpr FieldKind Digits(std::int64_t most) {
    // Values from 0 to most are accepted. Line Item and the monthly value are bounded by
    // kIntegerMax, while Type ID and Usage Frequency are bounded by kLongMax.
    return FieldKind::Whole(0, most, EmptyBox::Zero, FieldKind::Reads::Digits);
}

// clang-format off
constexpr FieldLine kFields[] = {
    // control     column               kind
    {"Text1",      "ID",                 FieldKind::Shown()},
    {"Text8",      "Line Item",          Digits(fu::sys::kIntegerMax), {}, {},
                                         {"The Line Number is not numeric. Please check."}},
    {"DBCombo1",   "Type ID",            Digits(fu::sys::kLongMax)},
    {"Text2",      "Description",        FieldKind::Text()},
    {"Text11",     "Usage Frequency",    Digits(fu::sys::kLongMax), {}, {},
                                         {"The Usage Frequency is not numeric. Please check."}},
    {"Text10",     "Monthly Frequently", Digits(fu::sys::kIntegerMax), {}, {},
                                         {"The Monthly Frequency is not numeric. Please check."}},
    // A cost of blanks only is 0; an empty box stores nothing.
    {"MaskEdBox1", "Estimated Cost",     FieldKind::Number(6, EmptyBox::Null, FieldKind::Reads::Amount),
                                         "$#,##0.00;($#,##0.00);#", {},
                                         {"The Estimated Cost is not numeric. Please check."}},
    {"Text9",      "Notes",              FieldKind::Text()},
    {"Label4(0)",  "Date Created",       FieldKind::Shown()},
    {"Label4(1)",  "Created By",         FieldKind::Shown()},
    {"Label4(2)",  "Last Updated",       FieldKind::Shown()},
    {"Label4(3)",  "Updated By",         FieldKind::Shown()},
};

constexpr Place kPlaces[] = {
    // control       left      top         width  height
    TabStop("Text1"),
    TabStop("Text8"),
    {"DBCombo1",     kBoxLeft, RowTop(2),  3600,  kBoxHeight},
    TabStop("Text2"),
    TabStop("Text11"),
    TabStop("Text10"),
    {"MaskEdBox1",   kBoxLeft, RowTop(6),  1500,  kBoxHeight},
    TabStop("Text9"),
    OKButtonPlace(),
    CancelButtonPlace(),
};
// clang-format on

// Reads the schedule lines of one asset through a read-only session of its own.
template <class Fn>
void ReadLines(const std::string& sql, Fn&& fn) {
    // objects owns the database and recordset for the whole call, so the recordset given to fn is
    // only valid inside fn.
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, true, objects))
        throw fu::sys::RuntimeError(3051, "The main database could not be opened.");
    // A recordset with no rows is at Eof, and the callbacks test for that before reading.
    rs = db->OpenRecordset(sql, fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
    fn(*rs);
}

}  // namespace

frmSchedMaintAsset::frmSchedMaintAsset() : DaoDetailForm("frmSchedMaintAsset") {
    setCaption("Scheduled Maintenance Line Item");
    resize(520, 420);
    // The arguments are row, maximum length and width: the ID box sits on row 0, 8 long and 1200
    // wide.
    Text1 = AddLineBox(*this, "Text1", "Database ID", 0, 8, 1200);
    Text1->setEnabled(false);
    Text8 = AddLineBox(*this, "Text8", "Line Item Number", 1, 4, 800);
    AddPrompt(*this, "lblPrompts", "Maintenance Type", 2, 2);
    DBCombo1 = add<DataCombo>("DBCombo1");
    Text2 = AddLineBox(*this, "Text2", "Description", 3, 30, 3600);
    Text11 = AddLineBox(*this, "Text11", "Usage Frequency", 4, 6, 1000);
    Text10 = AddLineBox(*this, "Text10", "Monthly Frequency", 5, 4, 800);
    AddPrompt(*this, "lblPrompts", "Estimated Cost", 6, 6);
    MaskEdBox1 = add<MaskedBox>("MaskEdBox1");
    Text9 = AddNotesFrame(*this, "Frame1", "Notes ", "Text9", 7, 0, &Frame1);
    Label4 = AddAuditLabels(*this, 10, AuditOrder::DateFirst);
    CreateButtons(*this, OKButton, CancelButton);
    Data2 = add<DaoDataControl>("Data2");
    Data2->setVisible(false);
    DBCombo1->ListField = "Description";
    DBCombo1->BoundColumn = "ID";
    DBCombo1->setRowSource(Data2);
    SetFields(kFields);
    placeControls(*this, kPlaces);

    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text9);
    // Line Item and both frequencies take digit keys only; kFields still checks the whole text,
    // since pasted text skips the key filter.
    for (auto* box : {Text8, Text10, Text11}) FilterNumberKeys(box, NumberKeys::Digits);
    // The whole text is selected on entry, so a typed number replaces the old one.
    connect(Text8, &TextBox::GotFocus, this, [this] { GenericTools::SelectAllText(*Text8); });
    for (auto* box : {Text10, Text11})
        connect(box, &TextBox::GotFocus, this, [box] {
            // An empty frequency shows 0 on entry and is then selected, so typing replaces the 0.
            if (box->Text().empty()) box->setText("0");
            GenericTools::SelectAllText(*box);
        });
    connect(MaskEdBox1, &MaskedBox::GotFocus, this, [this] {
        // An empty cost shows 0.00 on entry in the same way.
        if (MaskEdBox1->Text().empty()) MaskEdBox1->setText("0.00");
        GenericTools::SelectAllText(*MaskEdBox1);
    });
    // Each number is checked as its box loses focus, but not while Cancel is under way.
    connect(Text8, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateLineItem();
    });
    connect(Text11, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateUsageFrequency();
    });
    connect(Text10, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateMonthlyFrequency();
    });
    // The description is re-capitalized word by word on every change.
    connect(Text2, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text2); });
}

void frmSchedMaintAsset::Form_Load() {
    DaoDetailForm::Form_Load();
    Data2->setDatabaseName(TollbrakenGlobals::MainDBPath);
    // Maintenance types are loaded once, at load time, ordered by description for the combo.
    Data2->setRecordSource("SELECT * FROM [Maintenance Types] ORDER BY [Description]");
    Data2->Refresh();
}

void frmSchedMaintAsset::NextLineItem(const std::string& assetId, short& lineItem) {
    // The number stays 1 when the asset has no rows or its first row's Line Item is Null.
    lineItem = 1;
    ReadLines("SELECT [Line Item] FROM [Maintenance Schedule] WHERE [Asset ID] = '" + GenericTools::SqlQuote(assetId) +
                  "' ORDER BY [Line Item] DESC",
              [&lineItem](fu::dao::Recordset& rs) {
                  if (!rs.Eof() && !rs.value("Line Item").isNull())
                      lineItem = static_cast<short>(rs.value("Line Item").toLong() + 1);
              });
}

void frmSchedMaintAsset::LineItemInUse(long rowId, const std::string& assetId, short lineItem, bool& inUse) {
    inUse = false;
    // Excluding the row's own ID means its current number never counts as a clash with itself.
    ReadLines("SELECT * FROM [Maintenance Schedule] WHERE [Asset ID] = '" + GenericTools::SqlQuote(assetId) +
                  "' AND [Line Item] = " + std::to_string(lineItem) + " AND [ID] <> " + std::to_string(rowId),
              [&inUse](fu::dao::Recordset& rs) { inUse = !rs.Eof(); });
}

void frmSchedMaintAsset::SetNeutralValues(fu::dao::Recordset& rs) {
    short line = 1;
    // NextLineItem may throw its open error; it is not caught here.
    NextLineItem(AssetID, line);
    rs.Fields("Asset ID").setValue(fu::db::Variant(AssetID));
    rs.Fields("Line Item").setValue(fu::db::Variant(static_cast<int>(line)));
    // Type ID starts at 0 until a maintenance type is chosen.
    rs.Fields("Type ID").setValue(fu::db::Variant(0));
}

void frmSchedMaintAsset::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Maintenance Schedule line #" + std::to_string(id) + "'s record.",
           MbOKOnly);
}

bool frmSchedMaintAsset::ValidateLineItem() {
    auto* rs = record();
    // With no open current record there is nothing to compare against, so the check passes.
    if (!rs || !rs->isOpen() || rs->Eof()) return true;
    // A Null Asset ID is read as "", and the queries below then match rows whose Asset ID equals
    // the empty text.
    const std::string assetId = rs->value("Asset ID").isNull() ? "" : rs->value("Asset ID").toText();
    try {
        // An empty number is not refused: the line takes the asset's next free number.
        if (Text8->Text().empty()) {
            short next = 1;
            NextLineItem(assetId, next);
            Text8->setText(std::to_string(next));
        }
        // kFields refuses text that is not a number, using the Line Number message.
        if (!Fields().Check("Text8")) return false;
        const long rowId = static_cast<long>(rs->value("ID").toLong());
        // The text has already passed Check, so value_or(0) does not come into play for accepted
        // text.
        const auto line =
            static_cast<short>(fu::sys::readWholeNumber(Text8->Text(), 0, fu::sys::kIntegerMax).value_or(0));
        bool inUse = false;
        LineItemInUse(rowId, assetId, line, inUse);
        if (inUse) {
            MsgBox("That line item is already in use. Assigning new line item number.", MbInformation);
            short next = 1;
            NextLineItem(assetId, next);
            Text8->setText(std::to_string(next));
            Text8->SetFocus();
            return false;
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
    return true;
}

bool frmSchedMaintAsset::ValidateFrequency(TextBox* box) {
    // An empty frequency is 0.
    if (box->Text().empty()) {
        // An empty box is filled with 0 and accepted without going through kFields.
        box->setText("0");
        return true;
    }
    // The box's name selects its kFields line, with that line's range and message.
    return Fields().Check(box->Name());
}

bool frmSchedMaintAsset::ValidateUsageFrequency() { return ValidateFrequency(Text11); }

bool frmSchedMaintAsset::ValidateMonthlyFrequency() { return ValidateFrequency(Text10); }

bool frmSchedMaintAsset::ValidateScheduleLine() {
    // && stops at the first failure, and ValidateLineItem may already have replaced the number.
    // The estimated cost is checked last, through kFields alone.
    return ValidateLineItem() && ValidateUsageFrequency() && ValidateMonthlyFrequency() && Fields().Check("MaskEdBox1");
}
