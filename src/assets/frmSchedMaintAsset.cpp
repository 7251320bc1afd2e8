#include "assets/frmSchedMaintAsset.h"

#include "platform/db/dao/Dao.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DaoDataControl.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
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

namespace {

// A box of the window: its prompt is lblPrompts(row), its tab stop its row.
TextBox* AddLineBox(Form& form, const std::string& name, const std::string& prompt, int row, int maxLength, int width) {
    return AddBox(form, name, prompt, row, row, maxLength, width, {"lblPrompts", row});
}

// The number in a digits-only box, when it is one the field can hold.
std::optional<std::int64_t> WholeNumberIn(const std::string& text, std::int64_t most) {
    if (!FieldValues::IsDigits(text)) return std::nullopt;
    return fu::sys::readWholeNumber(text, 0, most);
}

// Reads the schedule lines of one asset through a read-only session of its own.
template <class Fn>
void ReadLines(const std::string& sql, Fn&& fn) {
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    auto& rs = objects.rs;
    if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, true, objects))
        throw fu::sys::RuntimeError(3051, "The main database could not be opened.");
    rs = db->OpenRecordset(sql, fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
    fn(*rs);
}

}  // namespace

frmSchedMaintAsset::frmSchedMaintAsset() : DaoDetailForm("frmSchedMaintAsset") {
    setCaption("Scheduled Maintenance Line Item");
    resize(520, 420);
    Text1 = AddLineBox(*this, "Text1", "Database ID", 0, 8, 1200);
    Text1->setEnabled(false);
    Text8 = AddLineBox(*this, "Text8", "Line Item Number", 1, 4, 800);
    AddPrompt(*this, "lblPrompts", "Maintenance Type", 2, 2);
    DBCombo1 = add<DataCombo>("DBCombo1");
    DBCombo1->Move(kBoxLeft, RowTop(2), 3600, 315);
    DBCombo1->setTabIndex(2);
    Text2 = AddLineBox(*this, "Text2", "Description", 3, 30, 3600);
    Text11 = AddLineBox(*this, "Text11", "Usage Frequency", 4, 6, 1000);
    Text10 = AddLineBox(*this, "Text10", "Monthly Frequency", 5, 4, 800);
    AddPrompt(*this, "lblPrompts", "Estimated Cost", 6, 6);
    MaskEdBox1 = add<MaskedBox>("MaskEdBox1");
    MaskEdBox1->Move(kBoxLeft, RowTop(6), 1500, 315);
    MaskEdBox1->setFormat("$#,##0.00;($#,##0.00);#");
    MaskEdBox1->setTabIndex(6);
    Text9 = AddNotes(*this, "Frame1", "Notes ", "Text9", 7, 7, 0, &Frame1);
    Label4 = AddAuditLabels(*this, 10, AuditOrder::DateFirst);
    AddButtons(*this, OKButton, CancelButton);
    Data2 = add<DaoDataControl>("Data2");
    Data2->setVisible(false);
    DBCombo1->ListField = "Description";
    DBCombo1->BoundColumn = "ID";
    DBCombo1->setRowSource(Data2);

    SetDetailButtons(OKButton, CancelButton);
    WatchNotesBox(Text9);
    for (auto* box : {Text8, Text10, Text11}) FilterNumberKeys(box, NumberKeys::Digits);
    connect(Text8, &TextBox::GotFocus, this, [this] { GenericTools::SelectAllText(*Text8); });
    for (auto* box : {Text10, Text11})
        connect(box, &TextBox::GotFocus, this, [box] {
            if (box->Text().empty()) box->setText("0");
            GenericTools::SelectAllText(*box);
        });
    connect(MaskEdBox1, &MaskedBox::GotFocus, this, [this] {
        if (MaskEdBox1->Text().empty()) MaskEdBox1->setText("0.00");
        GenericTools::SelectAllText(*MaskEdBox1);
    });
    connect(Text8, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateLineItem();
    });
    connect(Text11, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateUsageFrequency();
    });
    connect(Text10, &TextBox::LostFocus, this, [this] {
        if (!Cancelling()) ValidateMonthlyFrequency();
    });
    connect(Text2, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text2); });
}

void frmSchedMaintAsset::Form_Load() {
    DaoDetailForm::Form_Load();
    Data2->setDatabaseName(TollbrakenGlobals::MainDBPath);
    Data2->setRecordSource("SELECT * FROM [Maintenance Types] ORDER BY [Description]");
    Data2->Refresh();
}

void frmSchedMaintAsset::NextLineItem(const std::string& assetId, short& lineItem) {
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
    ReadLines("SELECT * FROM [Maintenance Schedule] WHERE [Asset ID] = '" + GenericTools::SqlQuote(assetId) +
                  "' AND [Line Item] = " + std::to_string(lineItem) + " AND [ID] <> " + std::to_string(rowId),
              [&inUse](fu::dao::Recordset& rs) { inUse = !rs.Eof(); });
}

void frmSchedMaintAsset::SetNeutralValues(fu::dao::Recordset& rs) {
    short line = 1;
    NextLineItem(AssetID, line);
    rs.Fields("Asset ID").setValue(fu::db::Variant(AssetID));
    rs.Fields("Line Item").setValue(fu::db::Variant(static_cast<int>(line)));
    rs.Fields("Type ID").setValue(fu::db::Variant(0));
}

void frmSchedMaintAsset::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Maintenance Schedule line #" + std::to_string(id) + "'s record.",
           MbOKOnly);
}

void frmSchedMaintAsset::ShowRecord(fu::dao::Recordset& rs) {
    const auto text = [&rs](const char* field) {
        const fu::db::Variant v = rs.value(field);
        return v.isNull() ? std::string() : v.toText();
    };
    Text1->setText(text("ID"));
    Text8->setText(text("Line Item"));
    DBCombo1->setBoundText(text("Type ID"));
    Text2->setText(text("Description"));
    Text11->setText(text("Usage Frequency"));
    Text10->setText(text("Monthly Frequently"));
    const fu::db::Variant cost = rs.value("Estimated Cost");
    MaskEdBox1->setText(cost.isNull() ? "" : FieldValues::NumberText(cost, 6));
    Text9->setText(text("Notes"));
    ShowAudit(Label4, rs, AuditOrder::DateFirst);
}

bool frmSchedMaintAsset::ValidateLineItem() {
    auto* rs = record();
    if (!rs || !rs->isOpen() || rs->Eof()) return true;
    const std::string assetId = rs->value("Asset ID").isNull() ? "" : rs->value("Asset ID").toText();
    try {
        // An empty number is not refused: the line takes the asset's next free number.
        if (Text8->Text().empty()) {
            short next = 1;
            NextLineItem(assetId, next);
            Text8->setText(std::to_string(next));
        }
        const auto lineNumber = WholeNumberIn(Text8->Text(), fu::sys::kIntegerMax);
        if (!lineNumber) {
            MsgBox("The Line Number is not numeric. Please check.", MbCritical);
            Text8->SetFocus();
            return false;
        }
        const long rowId = static_cast<long>(rs->value("ID").toLong());
        const short line = static_cast<short>(*lineNumber);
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

bool frmSchedMaintAsset::ValidateFrequency(TextBox* box, const std::string& message, std::int64_t most) {
    if (box->Text().empty()) {
        box->setText("0");
        return true;
    }
    // Text may arrive by pasting, past the key check: only digits are a number here,
    // and only as many as the field holds.
    if (!WholeNumberIn(box->Text(), most)) {
        MsgBox(message, MbCritical);
        box->SetFocus();
        return false;
    }
    return true;
}

bool frmSchedMaintAsset::ValidateUsageFrequency() {
    return ValidateFrequency(Text11, "The Usage Frequency is not numeric. Please check.", fu::sys::kLongMax);
}

bool frmSchedMaintAsset::ValidateMonthlyFrequency() {
    return ValidateFrequency(Text10, "The Monthly Frequency is not numeric. Please check.", fu::sys::kIntegerMax);
}

bool frmSchedMaintAsset::ValidateCost() {
    if (FieldValues::TypedAmount(MaskEdBox1->Text())) return true;
    MsgBox("The Estimated Cost is not numeric. Please check.", MbCritical);
    MaskEdBox1->SetFocus();
    return false;
}

bool frmSchedMaintAsset::ValidateScheduleLine() {
    return ValidateLineItem() && ValidateUsageFrequency() && ValidateMonthlyFrequency() && ValidateCost();
}

void frmSchedMaintAsset::StoreFields(fu::dao::Recordset& rs) {
    rs.Fields("Line Item").setValue(fu::db::Variant(WholeNumberIn(Text8->Text(), fu::sys::kIntegerMax).value_or(0)));
    const std::string type = DBCombo1->BoundText();
    rs.Fields("Type ID").setValue(fu::db::Variant(WholeNumberIn(type, fu::sys::kLongMax).value_or(0)));
    const std::string description = Text2->Text();
    rs.Fields("Description").setValue(description.empty() ? fu::db::Variant() : fu::db::Variant(description));
    rs.Fields("Usage Frequency")
        .setValue(fu::db::Variant(WholeNumberIn(Text11->Text(), fu::sys::kLongMax).value_or(0)));
    rs.Fields("Monthly Frequently")
        .setValue(fu::db::Variant(WholeNumberIn(Text10->Text(), fu::sys::kIntegerMax).value_or(0)));
    const std::string costText = MaskEdBox1->Text();
    rs.Fields("Estimated Cost")
        .setValue(costText.empty() ? fu::db::Variant() : fu::db::Variant(*FieldValues::TypedAmount(costText)));
    const std::string notes = Text9->Text();
    rs.Fields("Notes").setValue(notes.empty() ? fu::db::Variant() : fu::db::Variant(notes));
}
