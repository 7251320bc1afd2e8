// The transaction window's controls: where they sit, what they take, and what happens
// when one gets or loses the focus.
#include <cctype>

#include "ledger/frmTransactionMaint.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;
using namespace DetailControls;

namespace {

// The cost frames: a column of row captions, then the quantity and the cost columns.
constexpr int kFrameTop = 2700;
// Each cost frame is 4300 wide. The external frame starts 120 past the internal one's right edge,
// so kExternalLeft = 120 + 4300 + 120 = 4540.
constexpr int kFrameWidth = 4300;
constexpr int kInternalLeft = 120;
constexpr int kExternalLeft = kInternalLeft + kFrameWidth + 120;
// Row tops are relative to the frame, because the captions and boxes are the frame's children. Row
// 0 sits at 540, leaving room for the Quantity and Cost headings at 240, and each later row is 380
// lower.
constexpr int kFrameRow0 = 540;
constexpr int kFrameRowHeight = 380;
constexpr int kQuantityLeft = 1300;
constexpr int kCostLeft = 2700;
// The internal frame holds four rows (Fuel, Oil, Labor, Other Costs): 540 + 4·380 + 120 = 2180.
// The external frame holds three: 540 + 3·380 + 120 = 1800. A row added in CreateCostFrames needs
// the multiplier raised here too.
constexpr int kInternalHeight = kFrameRow0 + 4 * kFrameRowHeight + 120;
constexpr int kExternalHeight = kFrameRow0 + 3 * kFrameRowHeight + 120;
// The notes frame goes under the shorter external frame at the same left edge: 2700 + 1800 + 60 =
// 4560.
constexpr int kNotesTop = kFrameTop + kExternalHeight + 60;
// The buttons' column, right of the cost frames.
constexpr int kButtonsLeft = 9200;

// Gives the top of a frame row's caption and boxes; for example, FrameRow(2) = 540 + 2·380 = 1300.
constexpr int FrameRow(int row) { return kFrameRow0 + row * kFrameRowHeight; }

// clang-format off
constexpr Place kPlaces[] = {
    // control                left                top                width            height
    TabStop("Text1"),
    TabStop("txtAssetID"),
    {"lblAssetSerial",        kBoxLeft + 1920,    RowTop(1),         4200,            300},
    TabStop("Text8"),
    TabStop("Text11"),
    {"Text10",                kBoxLeft + 900,     RowTop(3),         500,             kBoxHeight},
    TabStop("Text9"),
    {"lblWhenPostedPrompt",   kBoxLeft + 1920,    RowTop(4),         1500,            300},
    {"lblWhenPosted",         kBoxLeft + 3480,    RowTop(4),         3000,            300},
    {"MaskEdBox3",            kBoxLeft,           RowTop(5),         1200,            kBoxHeight},

    {"fraTab(1)",             kInternalLeft,      kFrameTop,         kFrameWidth,     kInternalHeight},
    {"lblInternals(0)",       kQuantityLeft,      240,               1150,            300},
    {"lblInternals(1)",       kCostLeft,          240,               1150,            300},
    {"lblInternals(2)",       120,                FrameRow(0),       1150,            300},
    {"lblInternals(3)",       120,                FrameRow(1),       1150,            300},
    {"lblInternals(4)",       120,                FrameRow(2),       1150,            300},
    {"lblInternals(5)",       120,                FrameRow(3),       1150,            300},
    {"MaskedEdit5",           kQuantityLeft,      FrameRow(0),       1250,            kBoxHeight},
    {"edtUnleadedCost",       kCostLeft,          FrameRow(0),       1450,            kBoxHeight},
    {"txtOilUnits",           kQuantityLeft,      FrameRow(1),       1250,            kBoxHeight},
    {"MaskedEdit9",           kCostLeft,          FrameRow(1),       1450,            kBoxHeight},
    {"MaskEdBox2",            kQuantityLeft,      FrameRow(2),       1250,            kBoxHeight},
    {"MaskEdBox1",            kCostLeft,          FrameRow(2),       1450,            kBoxHeight},
    {"MaskedEdit3",           kCostLeft,          FrameRow(3),       1450,            kBoxHeight},

    {"fraTab(0)",             kExternalLeft,      kFrameTop,         kFrameWidth,     kExternalHeight},
    {"lblExternals(0)",       kQuantityLeft,      240,               1150,            300},
    {"lblExternals(1)",       kCostLeft,          240,               1150,            300},
    {"lblExternals(2)",       120,                FrameRow(0),       1150,            300},
    {"lblExternals(3)",       120,                FrameRow(1),       1150,            300},
    {"lblExternals(4)",       120,                FrameRow(2),       1150,            300},
    {"MaskedEdit16",          kQuantityLeft,      FrameRow(0),       1250,            kBoxHeight},
    {"MaskedEdit1",           kCostLeft,          FrameRow(0),       1450,            kBoxHeight},
    {"txtOutsideOil",         kQuantityLeft,      FrameRow(1),       1250,            kBoxHeight},
    {"MaskedEdit2",           kCostLeft,          FrameRow(1),       1450,            kBoxHeight},
    {"MaskedEdit18",          kCostLeft,          FrameRow(2),       1450,            kBoxHeight},

    {"Frame1",                kExternalLeft,      kNotesTop,         kFrameWidth,     1380},
    {"Text2",                 120,                260,               kFrameWidth - 240, 1000},
    {"lblTasks",              kPromptLeft,        6850,              4000,            300},
    {"grdTasks",              kPromptLeft,        7150,              10000,           2200},
    {"OKButton",              kButtonsLeft,       kTop,              1100,            375},
    {"CancelButton",          kButtonsLeft,       kTop + 480,        1100,            375},
    {"cmdUnpost",             kButtonsLeft,       kTop + 960,        1100,            375},
};
// clang-format on

void caption(Form& form, Frame* frame, const std::string& name, int index, const std::string& text) {
    // Every caption in a frame shares one name and is told apart by its index. That is why kPlaces
    // refers to them as "lblInternals(3)" and so on, so a new caption needs a matching indexed
    // entry there.
    auto* label = form.add<Label>(name, frame);
    label->setIndex(index);
    label->setCaption(text);
}

TextBox* textIn(Form& form, Frame* frame, const std::string& name, int maxLength) {
    auto* box = form.add<TextBox>(name, frame);
    // A maxLength of zero or less leaves the box's length unset. txtOilUnits passes 0 and
    // txtOutsideOil passes 4.
    if (maxLength > 0) box->setMaxLength(maxLength);
    return box;
}

}  // namespace

// Creates every control first, then positions them all at once from kPlaces, then applies the
// audit-label adjustments. A control that is added without a kPlaces entry keeps whatever position
// it was given when it was created.
void frmTransactionMaint::CreateControls() {
    setCaption("Transaction Detail");
    resize(700, 650);
    Text1 = AddRowBox(*this, "Text1", "Database ID", 0, 0, 1200);
    // The database ID is only displayed; it cannot be typed into.
    Text1->setEnabled(false);
    txtAssetID = AddRowBox(*this, "txtAssetID", "Asset ID", 1, 12, 1800);
    lblAssetSerial = add<Label>("lblAssetSerial");
    Text8 = AddRowBox(*this, "Text8", "Date", 2, 12, 1500);
    Text11 = AddRowBox(*this, "Text11", "Fiscal Yr/Per", 3, 4, 800);
    // Text10 shares row 3 with Text11; kPlaces puts it 900 to the right of the box column.
    Text10 = add<TextBox>("Text10");
    Text10->setMaxLength(2);
    Text9 = AddRowBox(*this, "Text9", "Work Order", 4, 6, 1000);
    auto* postedPrompt = add<Label>("lblWhenPostedPrompt");
    postedPrompt->setCaption("When Posted:");
    lblWhenPosted = add<Label>("lblWhenPosted");
    // MaskEdBox3, the mileage box, carries no prompt of its own; this prompt at row 5 lines up
    // with RowTop(5) in kPlaces.
    AddPrompt(*this, "lblMileage", "Mileage", 5);
    MaskEdBox3 = add<MaskedBox>("MaskEdBox3");

    CreateCostFrames();
    Text2 = AddNotesFrame(*this, "Frame1", "Notes ", "Text2", 0, 0, &Frame1);

    Label4 = AddAuditLabels(*this, 14, AuditOrder::DateFirst);
    auto* tasksCaption = add<Label>("lblTasks");
    tasksCaption->setCaption("Fixed Recurring Maintenance Items");
    adoSchedule = add<AdoDataControl>("adoSchedule");
    // The data control stays hidden; the task grid's rows come through its recordset.
    adoSchedule->setVisible(false);
    grdTasks = add<DataGrid>("grdTasks");
    // Column 0 must stay the database ID, because CurrentTaskId reads the selected task's ID from
    // grdTasks->ColumnText(0).
    grdTasks->addColumn("Database ID", "Maintenance_Performed.ID");
    grdTasks->addColumn("Maintenance Entry ID", "Maintenance_Entry_ID");
    grdTasks->addColumn("Description", "Description");
    grdTasks->addColumn("Cost", "Cost", "\"$\"#,##0.00");
    grdTasks->addColumn("Notes", "Notes");
    // The audit columns use the field name as their heading.
    for (const char* audit : {"Date_Created", "Created_By", "Last_Updated", "Updated_By"})
        grdTasks->addColumn(audit, audit);

    CreateButtons(*this, OKButton, CancelButton);
    cmdUnpost = add<CommandButton>("cmdUnpost");
    cmdUnpost->setCaption("&Unpost");
    // Unpost starts disabled.
    cmdUnpost->setEnabled(false);
    // Runs after every control in kPlaces exists, so the table can set each one's position and
    // size.
    placeControls(*this, kPlaces);
    externalLeft_ = kExternalLeft;
    // A date with its time of day needs more room than the kit's columns give: the
    // last-update column moves right and every label widens.
    constexpr int kAuditShift = 1300;
    // Only the audit prompts with index 1 move right by 1300. Prompts with other indexes stay
    // where they were placed.
    for (auto* prompt : findChildren<Label*>(QStringLiteral("lblAudit")))
        if (prompt->Index() == 1) prompt->setLeft(prompt->Left() + kAuditShift);
    // Label4 entries from index 2 onward move right by 1300, and every entry is widened to 2700.
    // Both changes build on the positions in effect after placeControls.
    for (std::size_t i = 0; i < Label4.size(); ++i) {
        if (i >= 2) Label4[i]->setLeft(Label4[i]->Left() + kAuditShift);
        Label4[i]->setWidth(2700);
    }
    // Called last, once both buttons exist and have been placed.
    SetDetailButtons(OKButton, CancelButton);
}

void frmTransactionMaint::CreateCostFrames() {
    // fraTab is indexed: the internal frame is entry 1 and the external frame is entry 0, matching
    // "fraTab(1)" and "fraTab(0)" in kPlaces.
    auto* internal = fraTab.add(1, add<Frame>("fraTab"));
    internal->setCaption("Internal Costs ");
    caption(*this, internal, "lblInternals", 0, "Quantity");
    caption(*this, internal, "lblInternals", 1, "Cost");
    // Captions 0 and 1 are the column headings, so the row captions start at index 2. Caption
    // index n sits on FrameRow(n − 2).
    int index = 2;
    for (const char* name : {"Fuel", "Oil", "Labor", "Other Costs"})
        caption(*this, internal, "lblInternals", index++, name);
    // The internal boxes map to rows like this. Fuel: MaskedEdit5 (quantity) and edtUnleadedCost
    // (cost). Oil: txtOilUnits and MaskedEdit9. Labor: MaskEdBox2 and MaskEdBox1. Other Costs:
    // MaskedEdit3, which is a cost only.
    MaskedEdit5 = add<MaskedBox>("MaskedEdit5", internal);
    edtUnleadedCost = add<MaskedBox>("edtUnleadedCost", internal);
    txtOilUnits = textIn(*this, internal, "txtOilUnits", 0);
    MaskedEdit9 = add<MaskedBox>("MaskedEdit9", internal);
    MaskEdBox2 = add<MaskedBox>("MaskEdBox2", internal);
    MaskEdBox1 = add<MaskedBox>("MaskEdBox1", internal);
    MaskedEdit3 = add<MaskedBox>("MaskedEdit3", internal);

    auto* external = fraTab.add(0, add<Frame>("fraTab"));
    external->setCaption("External Costs ");
    caption(*this, external, "lblExternals", 0, "Quantity");
    caption(*this, external, "lblExternals", 1, "Cost");
    // The caption index restarts at 2 for the external frame's own captions.
    index = 2;
    for (const char* name : {"Fuel", "Oil", "Other Costs"}) caption(*this, external, "lblExternals", index++, name);
    // The external boxes map to rows like this. Fuel: MaskedEdit16 and MaskedEdit1. Oil:
    // txtOutsideOil and MaskedEdit2. Other Costs: MaskedEdit18, which is a cost only.
    MaskedEdit16 = add<MaskedBox>("MaskedEdit16", external);
    MaskedEdit1 = add<MaskedBox>("MaskedEdit1", external);
    txtOutsideOil = textIn(*this, external, "txtOutsideOil", 4);
    MaskedEdit2 = add<MaskedBox>("MaskedEdit2", external);
    MaskedEdit18 = add<MaskedBox>("MaskedEdit18", external);
}

void frmTransactionMaint::ConnectBoxes() {
    // Every box that is left is where the focus comes back to after the window is
    // activated again; the Asset ID box only once its value has passed.
    connect(txtAssetID, &TextBox::KeyPress, this, [](int& key) {
        // Only key codes 1 to 127 are upper-cased; for example, 'a' (97) becomes 'A' (65). Other
        // codes pass through unchanged.
        if (key > 0 && key < 128) key = std::toupper(key);
    });
    connect(txtAssetID, &TextBox::LostFocus, this, [this] {
        // While the window is cancelling, leaving the box neither validates it nor shows the
        // serial number.
        if (Cancelling()) return;
        if (!ValidateAssetID()) return;
        RememberTab(txtAssetID->TabIndex());
        // The serial label is filled only for an Asset ID that passed validation.
        ShowAssetSerial();
    });
    for (TextBox* box : {Text8, Text11, Text10, Text9}) WatchTextField(box);
    connect(Text8, &TextBox::LostFocus, this, [this] {
        // Unlike the Asset ID box, the date box records its tab stop even while cancelling; only
        // the validation is skipped.
        RememberTab(Text8->TabIndex());
        if (!Cancelling()) ValidateTransactionDate();
    });
    connect(Text10, &TextBox::LostFocus, this, [this] {
        RememberTab(Text10->TabIndex());
        if (!Cancelling()) ValidatePeriod();
    });
    for (TextBox* box : {Text11, Text9})
        connect(box, &TextBox::LostFocus, this, [this, box] { RememberTab(box->TabIndex()); });
    // The fiscal year and period boxes take digits only.
    FilterNumberKeys(Text11, NumberKeys::Digits);
    FilterNumberKeys(Text10, NumberKeys::Digits);

    // Quantities and costs take digits and the decimal point, the two oil quantities
    // digits only.
    for (MaskedBox* box : {MaskEdBox3, MaskedEdit16, MaskedEdit5, MaskEdBox2, edtUnleadedCost, MaskedEdit9, MaskEdBox1,
                           MaskedEdit3, MaskedEdit1, MaskedEdit2, MaskedEdit18})
        FilterNumberKeys(box, NumberKeys::DigitsAndPoint);
    FilterNumberKeys(txtOilUnits, NumberKeys::Digits);
    FilterNumberKeys(txtOutsideOil, NumberKeys::Digits);

    // Some boxes show a zero first when they are entered empty.
    const auto zeroFirst = [this](MaskedBox* box, const char* zero) {
        // An empty box is given its zero, and then all of its text is selected, so the first digit
        // typed replaces the zero.
        connect(box, &MaskedBox::GotFocus, this, [box, zero] {
            if (box->Text().empty()) box->setText(zero);
            GenericTools::SelectAllText(*box);
        });
    };
    // The external fuel quantity starts at one decimal place ("0.0"); the cost boxes start at two
    // ("0.00").
    zeroFirst(MaskedEdit16, "0.0");
    for (MaskedBox* box : {MaskedEdit3, MaskedEdit1, MaskedEdit2, MaskedEdit18}) zeroFirst(box, "0.00");
    // These boxes get select-all on entry but no zero.
    for (MaskedBox* box : {MaskEdBox3, MaskedEdit5, MaskEdBox2, edtUnleadedCost, MaskedEdit9, MaskEdBox1})
        connect(box, &MaskedBox::GotFocus, this, [box] { GenericTools::SelectAllText(*box); });
    WatchTextField(txtOilUnits);
    connect(txtOutsideOil, &TextBox::GotFocus, this, [this] {
        if (txtOutsideOil->Text().empty()) txtOutsideOil->setText("0.00");
        GenericTools::SelectAllText(*txtOutsideOil);
    });

    // The mileage and external fuel quantity boxes only record their tab stop.
    for (MaskedBox* box : {MaskEdBox3, MaskedEdit16})
        connect(box, &MaskedBox::LostFocus, this, [this, box] { RememberTab(box->TabIndex()); });
    connect(txtOutsideOil, &TextBox::LostFocus, this, [this] { RememberTab(txtOutsideOil->TabIndex()); });

    // Leaving a quantity box prices its internal cost.
    connect(MaskedEdit5, &MaskedBox::LostFocus, this, [this] {
        RememberTab(MaskedEdit5->TabIndex());
        // These handlers have no Cancelling check, so pricing runs even while the window is
        // cancelling.
        PriceInternalCost(Priced::Fuel);
    });
    connect(txtOilUnits, &TextBox::LostFocus, this, [this] {
        RememberTab(txtOilUnits->TabIndex());
        PriceInternalCost(Priced::Oil);
    });
    connect(MaskEdBox2, &MaskedBox::LostFocus, this, [this] {
        RememberTab(MaskEdBox2->TabIndex());
        PriceInternalCost(Priced::Labour);
    });
    // Leaving a cost box checks that it holds an amount.
    for (MaskedBox* box :
         {edtUnleadedCost, MaskedEdit9, MaskEdBox1, MaskedEdit3, MaskedEdit1, MaskedEdit2, MaskedEdit18})
        connect(box, &MaskedBox::LostFocus, this, [this, box] {
            RememberTab(box->TabIndex());
            // The amount check is skipped while cancelling, so Cancel is not held up by an invalid
            // amount.
            if (!Cancelling()) CheckCostBox(box);
        });

    WatchNotesBox(Text2);
    connect(Text2, &TextBox::LostFocus, this, [this] { RememberTab(Text2->TabIndex()); });
    // The buttons record their tab stop as well, so the focus can return to the last button used.
    for (CommandButton* button : {OKButton, CancelButton, cmdUnpost})
        connect(button, &CommandButton::LostFocus, this, [this, button] { RememberTab(button->TabIndex()); });
    connect(cmdUnpost, &CommandButton::Click, this, [this] { cmdUnpost_Click(); });
}
