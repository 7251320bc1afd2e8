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
#include "platform/forms/MaskedBox.h"
#include "platform/forms/TextBox.h"
#include "shared/DetailControls.h"
#include "shared/GenericTools.h"

using namespace fu::forms;
using namespace DetailControls;

namespace {

constexpr const char* kMoneyFormat = "$#,##0.00;($#,##0.00)";

// The cost frames: a column of row captions, then the quantity and the cost columns.
constexpr int kFrameTop = 2700;
constexpr int kFrameWidth = 4300;
constexpr int kInternalLeft = 120;
constexpr int kExternalLeft = kInternalLeft + kFrameWidth + 120;
constexpr int kFrameRow0 = 540;
constexpr int kFrameRowHeight = 380;
constexpr int kQuantityLeft = 1300;
constexpr int kCostLeft = 2700;
constexpr int kInternalHeight = kFrameRow0 + 4 * kFrameRowHeight + 120;
constexpr int kExternalHeight = kFrameRow0 + 3 * kFrameRowHeight + 120;
constexpr int kNotesTop = kFrameTop + kExternalHeight + 60;

Label* caption(Form& form, Frame* frame, const std::string& name, int index, const std::string& text, int left,
               int top) {
    auto* label = form.add<Label>(name, frame);
    label->setIndex(index);
    label->setCaption(text);
    label->Move(left, top, 1150, 300);
    return label;
}

MaskedBox* maskedIn(Form& form, Frame* frame, const std::string& name, int left, int row, int tabIndex,
                    const std::string& format) {
    auto* box = form.add<MaskedBox>(name, frame);
    box->Move(left, kFrameRow0 + row * kFrameRowHeight, left == kCostLeft ? 1450 : 1250, 315);
    box->setFormat(format);
    box->setTabIndex(tabIndex);
    return box;
}

TextBox* textIn(Form& form, Frame* frame, const std::string& name, int row, int tabIndex, int maxLength) {
    auto* box = form.add<TextBox>(name, frame);
    box->Move(kQuantityLeft, kFrameRow0 + row * kFrameRowHeight, 1250, 315);
    if (maxLength > 0) box->setMaxLength(maxLength);
    box->setTabIndex(tabIndex);
    return box;
}

}  // namespace

void frmTransactionMaint::CreateControls() {
    setCaption("Transaction Detail");
    resize(700, 650);
    Text1 = AddBox(*this, "Text1", "Database ID", 0, 0, 0, 1200);
    Text1->setEnabled(false);
    txtAssetID = AddBox(*this, "txtAssetID", "Asset ID", 1, 1, 12, 1800);
    lblAssetSerial = add<Label>("lblAssetSerial");
    lblAssetSerial->Move(kBoxLeft + 1920, RowTop(1), 4200, 300);
    Text8 = AddBox(*this, "Text8", "Date", 2, 2, 12, 1500);
    Text11 = AddBox(*this, "Text11", "Fiscal Yr/Per", 3, 3, 4, 800);
    Text10 = add<TextBox>("Text10");
    Text10->Move(kBoxLeft + 900, RowTop(3), 500, 315);
    Text10->setMaxLength(2);
    Text10->setTabIndex(4);
    Text9 = AddBox(*this, "Text9", "Work Order", 4, 5, 6, 1000);
    auto* postedPrompt = add<Label>("lblWhenPostedPrompt");
    postedPrompt->setCaption("When Posted:");
    postedPrompt->Move(kBoxLeft + 1920, RowTop(4), 1500, 300);
    lblWhenPosted = add<Label>("lblWhenPosted");
    lblWhenPosted->Move(kBoxLeft + 3480, RowTop(4), 3000, 300);
    AddPrompt(*this, "lblMileage", "Mileage", 5);
    MaskEdBox3 = add<MaskedBox>("MaskEdBox3");
    MaskEdBox3->Move(kBoxLeft, RowTop(5), 1200, 315);
    MaskEdBox3->setFormat("###0.0");
    MaskEdBox3->setTabIndex(6);

    CreateCostFrames();
    Text2 = AddNotes(*this, "Frame1", "Notes ", "Text2", 0, 19, 0, &Frame1);
    Frame1->Move(kExternalLeft, kNotesTop, kFrameWidth, 1380);
    Text2->Move(120, 260, kFrameWidth - 240, 1000);

    Label4 = AddAuditLabels(*this, 14, AuditOrder::DateFirst);
    // A date with its time of day needs more room than the kit's columns give: the
    // last-update column moves right and every label widens.
    constexpr int kAuditShift = 1300;
    for (auto* prompt : findChildren<Label*>(QStringLiteral("lblAudit")))
        if (prompt->Index() == 1) prompt->setLeft(prompt->Left() + kAuditShift);
    for (std::size_t i = 0; i < Label4.size(); ++i) {
        if (i >= 2) Label4[i]->setLeft(Label4[i]->Left() + kAuditShift);
        Label4[i]->setWidth(2700);
    }
    auto* tasksCaption = add<Label>("lblTasks");
    tasksCaption->setCaption("Fixed Recurring Maintenance Items");
    tasksCaption->Move(kPromptLeft, 6850, 4000, 300);
    adoSchedule = add<AdoDataControl>("adoSchedule");
    adoSchedule->setVisible(false);
    grdTasks = add<DataGrid>("grdTasks");
    grdTasks->Move(kPromptLeft, 7150, 10000, 2200);
    grdTasks->setTabIndex(20);
    grdTasks->addColumn("Database ID", "Maintenance_Performed.ID");
    grdTasks->addColumn("Maintenance Entry ID", "Maintenance_Entry_ID");
    grdTasks->addColumn("Description", "Description");
    grdTasks->addColumn("Cost", "Cost", "\"$\"#,##0.00");
    grdTasks->addColumn("Notes", "Notes");
    for (const char* audit : {"Date_Created", "Created_By", "Last_Updated", "Updated_By"})
        grdTasks->addColumn(audit, audit);

    AddButtons(*this, OKButton, CancelButton, {9200, kTop, 1100, 375, 9200, kTop + 480});
    OKButton->setTabIndex(21);
    CancelButton->setTabIndex(22);
    cmdUnpost = add<CommandButton>("cmdUnpost");
    cmdUnpost->setCaption("&Unpost");
    cmdUnpost->Move(9200, kTop + 960, 1100, 375);
    cmdUnpost->setTabIndex(23);
    cmdUnpost->setEnabled(false);
    SetDetailButtons(OKButton, CancelButton);
}

void frmTransactionMaint::CreateCostFrames() {
    auto* internal = fraTab.add(1, add<Frame>("fraTab"));
    internal->setCaption("Internal Costs ");
    internal->Move(kInternalLeft, kFrameTop, kFrameWidth, kInternalHeight);
    caption(*this, internal, "lblInternals", 0, "Quantity", kQuantityLeft, 240);
    caption(*this, internal, "lblInternals", 1, "Cost", kCostLeft, 240);
    int index = 2;
    int row = 0;
    for (const char* name : {"Fuel", "Oil", "Labor", "Other Costs"})
        caption(*this, internal, "lblInternals", index++, name, 120, kFrameRow0 + kFrameRowHeight * row++);
    MaskedEdit5 = maskedIn(*this, internal, "MaskedEdit5", kQuantityLeft, 0, 7, "###0.0");
    edtUnleadedCost = maskedIn(*this, internal, "edtUnleadedCost", kCostLeft, 0, 8, kMoneyFormat);
    txtOilUnits = textIn(*this, internal, "txtOilUnits", 1, 9, 0);
    MaskedEdit9 = maskedIn(*this, internal, "MaskedEdit9", kCostLeft, 1, 10, kMoneyFormat);
    MaskEdBox2 = maskedIn(*this, internal, "MaskEdBox2", kQuantityLeft, 2, 11, "###0.00");
    MaskEdBox1 = maskedIn(*this, internal, "MaskEdBox1", kCostLeft, 2, 12, kMoneyFormat);
    MaskedEdit3 = maskedIn(*this, internal, "MaskedEdit3", kCostLeft, 3, 13, kMoneyFormat);

    auto* external = fraTab.add(0, add<Frame>("fraTab"));
    external->setCaption("External Costs ");
    external->Move(kExternalLeft, kFrameTop, kFrameWidth, kExternalHeight);
    externalLeft_ = kExternalLeft;
    caption(*this, external, "lblExternals", 0, "Quantity", kQuantityLeft, 240);
    caption(*this, external, "lblExternals", 1, "Cost", kCostLeft, 240);
    index = 2;
    row = 0;
    for (const char* name : {"Fuel", "Oil", "Other Costs"})
        caption(*this, external, "lblExternals", index++, name, 120, kFrameRow0 + kFrameRowHeight * row++);
    MaskedEdit16 = maskedIn(*this, external, "MaskedEdit16", kQuantityLeft, 0, 14, "###0.0");
    MaskedEdit1 = maskedIn(*this, external, "MaskedEdit1", kCostLeft, 0, 15, kMoneyFormat);
    txtOutsideOil = textIn(*this, external, "txtOutsideOil", 1, 16, 4);
    MaskedEdit2 = maskedIn(*this, external, "MaskedEdit2", kCostLeft, 1, 17, kMoneyFormat);
    MaskedEdit18 = maskedIn(*this, external, "MaskedEdit18", kCostLeft, 2, 18, kMoneyFormat);
}

std::vector<QWidget*> frmTransactionMaint::TabOrder() const {
    return {Text1,           txtAssetID,  Text8,        Text11,     Text10,     Text9,       MaskEdBox3,   MaskedEdit5,
            edtUnleadedCost, txtOilUnits, MaskedEdit9,  MaskEdBox2, MaskEdBox1, MaskedEdit3, MaskedEdit16, MaskedEdit1,
            txtOutsideOil,   MaskedEdit2, MaskedEdit18, Text2,      grdTasks,   OKButton,    CancelButton, cmdUnpost};
}

void frmTransactionMaint::ConnectBoxes() {
    // Every box that is left is where the focus comes back to after the window is
    // activated again; the Asset ID box only once its value has passed.
    connect(txtAssetID, &TextBox::KeyPress, this, [](int& key) {
        if (key > 0 && key < 128) key = std::toupper(key);
    });
    connect(txtAssetID, &TextBox::LostFocus, this, [this] {
        if (Cancelling()) return;
        if (!ValidateAssetID()) return;
        RememberTab(txtAssetID->TabIndex());
        ShowAssetSerial();
    });
    for (TextBox* box : {Text8, Text11, Text10, Text9}) WatchTextField(box);
    connect(Text8, &TextBox::LostFocus, this, [this] {
        RememberTab(Text8->TabIndex());
        if (!Cancelling()) ValidateTransactionDate();
    });
    connect(Text10, &TextBox::LostFocus, this, [this] {
        RememberTab(Text10->TabIndex());
        if (!Cancelling()) ValidatePeriod();
    });
    for (TextBox* box : {Text11, Text9})
        connect(box, &TextBox::LostFocus, this, [this, box] { RememberTab(box->TabIndex()); });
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
        connect(box, &MaskedBox::GotFocus, this, [box, zero] {
            if (box->Text().empty()) box->setText(zero);
            GenericTools::SelectAllText(*box);
        });
    };
    zeroFirst(MaskedEdit16, "0.0");
    for (MaskedBox* box : {MaskedEdit3, MaskedEdit1, MaskedEdit2, MaskedEdit18}) zeroFirst(box, "0.00");
    for (MaskedBox* box : {MaskEdBox3, MaskedEdit5, MaskEdBox2, edtUnleadedCost, MaskedEdit9, MaskEdBox1})
        connect(box, &MaskedBox::GotFocus, this, [box] { GenericTools::SelectAllText(*box); });
    WatchTextField(txtOilUnits);
    connect(txtOutsideOil, &TextBox::GotFocus, this, [this] {
        if (txtOutsideOil->Text().empty()) txtOutsideOil->setText("0.00");
        GenericTools::SelectAllText(*txtOutsideOil);
    });

    for (MaskedBox* box : {MaskEdBox3, MaskedEdit16})
        connect(box, &MaskedBox::LostFocus, this, [this, box] { RememberTab(box->TabIndex()); });
    connect(txtOutsideOil, &TextBox::LostFocus, this, [this] { RememberTab(txtOutsideOil->TabIndex()); });

    // Leaving a quantity box prices its internal cost.
    connect(MaskedEdit5, &MaskedBox::LostFocus, this, [this] {
        RememberTab(MaskedEdit5->TabIndex());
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
            if (!Cancelling()) CheckCostBox(box);
        });

    WatchNotesBox(Text2);
    connect(Text2, &TextBox::LostFocus, this, [this] { RememberTab(Text2->TabIndex()); });
    for (CommandButton* button : {OKButton, CancelButton, cmdUnpost})
        connect(button, &CommandButton::LostFocus, this, [this, button] { RememberTab(button->TabIndex()); });
    connect(cmdUnpost, &CommandButton::Click, this, [this] { cmdUnpost_Click(); });
}
