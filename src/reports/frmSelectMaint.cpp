/*
 * Builds the window that edits one selection line of a saved query and keeps its value in a form
 * the report's selection formula can read. The constructor lays out the boxes, binds each to its
 * column through kFields, places them by kPlaces and hooks key, change and focus handlers. The
 * chosen field's column type, held in fieldType_, is reset to 0 on initialize, looked up when a
 * record is shown or set through FieldChecked. It then steers both the value's formatting on
 * leaving the box and the final check in ValidateFields, which normalizes operator, connector and
 * value before a save.
 */
#include "reports/frmSelectMaint.h"

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/TextTrim.h"
#include "reports/SavedQueries.h"
#include "shared/DetailControls.h"
#include "shared/FieldTable.h"
#include "shared/FieldValues.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using namespace DetailControls;
using FieldValues::EmptyBox;

namespace {

// A combo on its row with its prompt; its place and TabIndex are the layout table's.
ComboBox* addCombo(Form& form, const char* name, const char* prompt, int row, int index) {
    DetailControls::AddPrompt(form, "lblPrompts", prompt, row, index);
    return new ComboBox(form.client(), name, ComboBox::DropDownCombo);
}

// Only c, Tab and Enter pass; every other character is dropped with a beep.
void acceptOnly(TextBox* box, char c) {
    // Setting the by-reference key code to 0 is what drops the character.
    QObject::connect(box, &TextBox::KeyPress, box, [c](int& keyAscii) {
        if (keyAscii == c || keyAscii == 9 || keyAscii == 13) return;
        keyAscii = 0;
        Beep();
    });
}

// clang-format off
constexpr FieldLine kFields[] = {
    // control  column                  kind
    {"Text4",   "Line Number",          FieldKind::Whole(fu::sys::kLongMin, fu::sys::kLongMax, EmptyBox::Keep)},
    {"Combo4",  "Table Name",           FieldKind::Text(EmptyBox::EmptyText)},
    {"Combo1",  "Field Name",           FieldKind::Text(EmptyBox::EmptyText)},
    {"Text2",   "Open Parentheses",     FieldKind::Text(EmptyBox::EmptyText)},
    {"Combo2",  "Comparison Operator",  FieldKind::Text(EmptyBox::EmptyText)},
    {"Text1",   "Value",                FieldKind::Text(EmptyBox::EmptyText)},
    {"Check1",  "Get Value at Runtime", FieldKind::Flag()},
    {"Text5",   "Runtime Value Prompt", FieldKind::Text(EmptyBox::EmptyText)},
    {"Text3",   "Close Parentheses",    FieldKind::Text(EmptyBox::EmptyText)},
    {"Combo3",  "Connector",            FieldKind::Text(EmptyBox::EmptyText)},
    {"Combo5",  "Field Function",       FieldKind::Text(EmptyBox::EmptyText)},
};

// The row boxes already got their row and width from AddRowBox, so here they only take a tab stop;
// the combos and the checkbox, made without a place, get their rectangle here.
constexpr Place kPlaces[] = {
    // control         left      top         width  height
    TabStop("Text4"),
    TabStop("Text2"),
    {"Combo4",        kBoxLeft, RowTop(2),   3600,  kBoxHeight},
    {"Combo1",        kBoxLeft, RowTop(3),   3600,  kBoxHeight},
    {"Combo2",        kBoxLeft, RowTop(4),   1200,  kBoxHeight},
    TabStop("Text1"),
    {"Check1",        kBoxLeft, RowTop(6),   1800,  300},
    TabStop("Text5"),
    TabStop("Text3"),
    {"Combo3",        kBoxLeft, RowTop(9),   1200,  kBoxHeight},
    OKButtonPlace(),
    CancelButtonPlace(),
    {"Combo5",        kBoxLeft, RowTop(10),  3600,  kBoxHeight},
};
// clang-format on

}  // namespace

frmSelectMaint::frmSelectMaint() : QueryLineForm("frmSelectMaint", "Selection Criteria") {
    setCaption("New Selection Row");
    Text4 = AddRowBox(*this, "Text4", "Line Number", 0, 0, 1200, {"lblPrompts", 0});
    Text2 = AddRowBox(*this, "Text2", "Open Parenthesis", 1, 0, 1200, {"lblPrompts", 1});
    Combo4 = addCombo(*this, "Combo4", "Table Name", 2, 2);
    Combo1 = addCombo(*this, "Combo1", "Field Name", 3, 3);
    Combo2 = addCombo(*this, "Combo2", "Compare with", 4, 4);
    Text1 = AddRowBox(*this, "Text1", "Value", 5, 0, 3600, {"lblPrompts", 5});
    Check1 = add<CheckBox>("Check1");
    Check1->setCaption("Prompt?");
    // Row 6 holds the checkbox with no prompt, so from here the label index runs one behind the
    // row: Runtime Prompt is row 7, label 6, and Connector row 9, label 8.
    Text5 = AddRowBox(*this, "Text5", "Runtime Prompt", 7, 0, 3600, {"lblPrompts", 6});
    Text3 = AddRowBox(*this, "Text3", "Close Parenthesis", 8, 0, 1200, {"lblPrompts", 7});
    Combo3 = addCombo(*this, "Combo3", "Connector", 9, 8);
    CreateButtons(*this, OKButton, CancelButton);
    Combo5 = addCombo(*this, "Combo5", "Field Function", 10, 9);
    // The client area plus the window's frame.
    Move(Left(), Top(), 7400, RowTop(11) + 480);
    SelectData = add<AdoDataControl>("SelectData");
    SetFields(kFields);
    placeControls(*this, kPlaces);

    // The operator and connector lists come from SavedQueries, the module whose checks
    // ValidateFields applies to the same boxes.
    for (const std::string& op : SavedQueries::ComparisonOperators()) Combo2->AddItem(op);
    for (const std::string& c : SavedQueries::Connectors()) Combo3->AddItem(c);

    SetDetailButtons(OKButton, CancelButton);
    SetLineControls(SelectData, Text4, Combo4, Combo1, true);
    acceptOnly(Text2, '(');
    acceptOnly(Text3, ')');
    // Runs on every change, so the prompt is recapitalized as it is typed.
    connect(Text5, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text5); });
    // Leaving the value box reformats it with fieldType_ as it stands then, which is 0 until a
    // field's type has been found.
    connect(Text1, &TextBox::LostFocus, this, [this] { FormatCriterionValue(); });
    connect(Combo4, &ComboBox::LostFocus, this, [this] {
        // Cancelling() lets a click on Cancel leave an empty table box without the message;
        // otherwise focus goes back until a table is chosen.
        if (Cancelling() || !Combo4->Text().empty()) return;
        MsgBox("You must enter a valid table from the list.", MbInformation);
        Combo4->SetFocus();
    });
    connect(Combo2, &ComboBox::LostFocus, this, [this] {
        // Only a warning: focus stays where it went, and the refusal itself comes from
        // ValidateFields.
        if (Cancelling() || !Combo2->Text().empty()) return;
        MsgBox("You must select a comparison operator.", MbCritical);
    });
}

// Back to 0 so the type of a line edited before does not format the next one.
void frmSelectMaint::Form_Initialize() { fieldType_ = 0; }

void frmSelectMaint::FormatCriterionValue() {
    Text1->setText(SavedQueries::FormatCriterionValue(Text1->Text(), fieldType_));
}

void frmSelectMaint::ShowRecord(fu::ado::Recordset& rs) {
    // After the base has filled the boxes, the table and field combos name the column whose type
    // is looked up in the main database into fieldType_.
    QueryLineForm::ShowRecord(rs);
    int failed = 0;
    GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, Combo4->Text(), Combo1->Text(), fieldType_, failed);
}

// Whatever order the boxes were filled in, the line stored is one the report's formula
// language can read: the value is formatted again with the field's type.
bool frmSelectMaint::ValidateFields() {
    // Each refusal below shows its message, moves the focus to its box and stops, so boxes after
    // it are left as typed.
    if (!QueryLineForm::ValidateFields()) return false;
    const std::string op = fu::sys::trim(Combo2->Text());
    if (!SavedQueries::IsComparisonOperator(op)) {
        MsgBox("You must select a comparison operator.", MbCritical);
        Combo2->SetFocus();
        return false;
    }
    // The trimmed operator is written back, so " = " is stored as "=".
    Combo2->setText(op);
    const std::optional<std::string> connector = SavedQueries::Connector(Combo3->Text());
    if (!connector) {
        MsgBox("You must select a connector from the list: none, AND or OR.", MbCritical);
        Combo3->SetFocus();
        return false;
    }
    // What SavedQueries::Connector returned replaces the typed text.
    Combo3->setText(*connector);
    // The key filter sees only typed keys; a loaded or pasted value is checked here.
    if (!SavedQueries::OnlyCharacters(Text2->Text(), '(')) {
        MsgBox("The Open Parenthesis box may hold only \"(\" characters.", MbCritical);
        Text2->SetFocus();
        return false;
    }
    if (!SavedQueries::OnlyCharacters(Text3->Text(), ')')) {
        MsgBox("The Close Parenthesis box may hold only \")\" characters.", MbCritical);
        Text3->SetFocus();
        return false;
    }
    const SavedQueries::CheckedValue value =
        SavedQueries::CheckCriterionValue(Text1->Text(), fieldType_, Check1->Value() == Checked);
    if (!value.value) {
        MsgBox(value.message, MbExclamation);
        Text1->SetFocus();
        return false;
    }
    Text1->setText(*value.value);
    return true;
}
