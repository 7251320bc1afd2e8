// The transaction window: reading and holding the row, showing and storing its values,
// the checks, internal pricing and the asset's serial number.
#include "ledger/frmTransactionMaint.h"

#include <cmath>

#include "platform/db/ado/Ado.h"
#include "platform/db/dao/Database.h"
#include "platform/db/dao/Recordset.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Frame.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/ValueFormat.h"
#include "shared/DetailControls.h"
#include "shared/FieldValues.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;
using FieldValues::EmptyBox;

namespace {

constexpr const char* kTaskSource =
    "SELECT * FROM Maintenance_Performed LEFT JOIN [Maintenance Types] ON Maintenance_Performed.Maintenance_Type_ID = "
    "[Maintenance Types].ID WHERE Maintenance_Performed.Maintenance_Entry_ID = ";

constexpr const char* kMoneyFormat = "$#,##0.00;($#,##0.00)";

// Shown and stored in this order: the boxes' change handlers see the values as before.
// Hidden boxes too: every amount and quantity is stored, and an empty one as 0. The
// checks' messages name what each box holds; each box's value is checked (what was
// typed), not the text its format shows. A posted transaction's year and period are the
// keys its amounts were posted under: the boxes still hold them as read (the date check
// leaves them alone).
// clang-format off
constexpr FieldLine kFields[] = {
    // control          column                 kind
    {"Text1",           "ID",                  FieldKind::Shown()},
    {"txtAssetID",      "Asset ID",            FieldKind::Text(EmptyBox::EmptyText), {},
                                               {"You must specify an Asset ID"}},
    {"Text8",           "Transaction Date",    FieldKind::Date()},
    {"Text11",          "Year",                FieldKind::Whole(fu::sys::kIntegerMin, fu::sys::kIntegerMax), {}, {},
                                               {"The year is not numeric. Please check."}},
    {"Text10",          "Period",              FieldKind::Whole(fu::sys::kIntegerMin, fu::sys::kIntegerMax)},
    {"Text9",           "Work Order Number",   FieldKind::Text()},
    {"MaskEdBox3",      "Mileage",             FieldKind::Quantity(EmptyBox::Null), "###0.0", {},
                                               {"The mileage is not numeric. Please check."}},
    {"MaskedEdit5",     "Internal Fuel Units", FieldKind::Quantity(EmptyBox::Zero), "###0.0", {},
                                               {"The unleaded gas units are not numeric. Please check."}},
    {"edtUnleadedCost", "Internal Fuel Cost",  FieldKind::Money(), kMoneyFormat, {},
                                               {"The unleaded gas cost is not numeric. Please check."}},
    {"txtOilUnits",     "Oil",                 FieldKind::Quantity(EmptyBox::Zero), {}, {},
                                               {"The oil units are not numeric. Please check."}},
    {"MaskedEdit9",     "Oil Cost",            FieldKind::Money(), kMoneyFormat, {},
                                               {"The oil cost is not numeric. Please check."}},
    {"MaskEdBox2",      "Time",                FieldKind::Quantity(EmptyBox::Zero), "###0.00", {},
                                               {"The labor hours are not numeric. Please check."}},
    {"MaskEdBox1",      "Internal Time Cost",  FieldKind::Money(), kMoneyFormat, {},
                                               {"The labor costs are not numeric. Please check."}},
    {"MaskedEdit3",     "Parts Cost",          FieldKind::Money(), kMoneyFormat, {},
                                               {"The internal cost is not numeric. Please check."}},
    {"MaskedEdit16",    "Outside Fuel Units",  FieldKind::Quantity(EmptyBox::Zero), "###0.0", {},
                                               {"The outside fuel units are not numeric. Please check."}},
    {"MaskedEdit1",     "Outside Fuel Cost",   FieldKind::Money(), kMoneyFormat, {},
                                               {"The outside fuel cost is not numeric. Please check."}},
    {"txtOutsideOil",   "Outside Oil Units",   FieldKind::Quantity(EmptyBox::Zero), {}, {},
                                               {"The outside oil units are not numeric. Please check."}},
    {"MaskedEdit2",     "Outside Oil Cost",    FieldKind::Money(), kMoneyFormat, {},
                                               {"The outside oil cost is not numeric. Please check."}},
    {"MaskedEdit18",    "Outside Cost",        FieldKind::Money(), kMoneyFormat, {},
                                               {"The outside costs are not numeric. Please check."}},
    {"Text2",           "Notes",               FieldKind::Text()},
    {"lblWhenPosted",   "When Posted",         FieldKind::Shown()},
    {"Label4(0)",       "Date Created",        FieldKind::Shown()},
    {"Label4(1)",       "Created By",          FieldKind::Shown()},
    {"Label4(2)",       "Last Updated",        FieldKind::Shown()},
    {"Label4(3)",       "Updated By",          FieldKind::Shown()},
};
// clang-format on

}  // namespace

frmTransactionMaint::frmTransactionMaint() : DaoDetailForm("frmTransactionMaint") {
    CreateControls();
    SetFields(kFields);
    ConnectBoxes();
    ConnectTaskGrid();
}

// ---------------------------------------------------------------- the row

void frmTransactionMaint::Form_Load() {
    HourglassScope hourglass;
    DaoDetailForm::Form_Load();
    ConfigureTaskGrid();
}

void frmTransactionMaint::ConfigureTaskGrid() {
    GenericADO::ConfigureAdodc(*adoSchedule, TollbrakenGlobals::MainConnect, std::string(kTaskSource) + "-1", 3, 30);
    GenericADO::WatchAdodcErrors(*adoSchedule);
    grdTasks->setDataSource(adoSchedule);
}

void frmTransactionMaint::OpenTaskSource() {
    HourglassScope hourglass;
    adoSchedule->setRecordSource(std::string(kTaskSource) + std::to_string(DataID) +
                                 " ORDER BY [Maintenance Types.Description]");
    adoSchedule->Refresh();
}

void frmTransactionMaint::Form_Activate() {
    const bool reading = !Activated() || reloadPending_;
    if (reloadPending_) {
        reloadPending_ = false;
        setRecordLoaded(true);
        FirstActivation();
    } else {
        DaoDetailForm::Form_Activate();
    }
    // After the row is read the grid shows the line last opened, and the focus goes
    // back where it was.
    if (reading && RecordLoaded() && !IsMinimized()) RefreshChildGrids();
}

void frmTransactionMaint::RefreshChildGrids() {
    Reported([this] {
        if (auto rs = adoSchedule->Recordset()) {
            bool reposition = true;
            GenericADO::AdoGridRefreshKeepRow(*grdTasks, *rs, reposition, TaskRow);
        }
        return true;
    });
    RestoreFocus();
}

void frmTransactionMaint::FirstActivation() {
    if (!newDecided_) {
        // New until its first OK, whatever the task lines do to AddMode meanwhile.
        isNew_ = AddMode;
        newDecided_ = true;
    }
    DaoDetailForm::FirstActivation();
    if (!RecordLoaded()) return;
    Reported([this] {
        OpenTaskSource();
        return true;
    });
    // The asset of a transaction opened for an asset, or opened from the list's row,
    // stays.
    txtAssetID->setEnabled(AssetID.empty());
    SetPostedState();
    PlaceCostFrames(KDGlobals::IsInternalFuelAvailable());
    ShowAssetSerial();
}

void frmTransactionMaint::SetNeutralValues(fu::dao::Recordset& rs) {
    rs.Fields("Asset ID").setValue(fu::db::Variant(AssetID));
    rs.Fields("Transaction Date").setValue(fu::db::Variant(Now().date()));
    // Every amount and quantity starts at 0, never Null (see docs/architecture.md, D4).
    for (const char* field :
         {"Internal Fuel Cost", "Internal Fuel Units", "Outside Fuel Cost", "Outside Fuel Units", "Outside Oil Cost",
          "Oil Cost", "Parts Cost", "Outside Cost", "Internal Time Cost", "Total Internal Cost", "Total Outside Cost"})
        rs.Fields(field).setValue(fu::rules::Money().toVariant());
    for (const char* field : {"Outside Oil Units", "Time", "Oil"}) rs.Fields(field).setValue(fu::db::Variant(0.0));
    rs.Fields("Type_ID").setValue(fu::db::Variant(0L));
}

void frmTransactionMaint::ShowVanished(long id) {
    MsgBox("Internal Error. Unable to re-read Transaction #" + std::to_string(id) + "'s record.", MbOKOnly);
}

void frmTransactionMaint::ShowRecord(fu::dao::Recordset& rs) {
    DaoDetailForm::ShowRecord(rs);
    posted_ = !rs.value("When Posted").isNull();
}

void frmTransactionMaint::SetPostedState() {
    // The date, the fiscal year and period and every quantity and cost are the
    // posting's; the rest stays open to changes.
    for (QWidget* box : std::initializer_list<QWidget*>{
             Text8, Text11, Text10, MaskedEdit5, edtUnleadedCost, txtOilUnits, MaskedEdit9, MaskEdBox2, MaskEdBox1,
             MaskedEdit3, MaskedEdit16, MaskedEdit1, txtOutsideOil, MaskedEdit2, MaskedEdit18})
        box->setEnabled(!posted_);
    cmdUnpost->setEnabled(UnpostOffered());
}

bool frmTransactionMaint::UnpostOffered() const { return posted_ && okUsable(); }

void frmTransactionMaint::cmdUnpost_Click() {
    if (!UnpostOffered() || !record() || !database()) return;
    if (!ValidData()) return;
    bool unposted = false;
    // On this window's own session, which holds the row: the roll-ups, the stamp and
    // the audit fields change in one engine transaction, and every message (also
    // "Unable to unpost transaction.") is shown there.
    Reported([&] {
        KDGlobals::UnpostTransaction(database()->session(), DataID, unposted);
        return true;
    });
    HourglassScope hourglass(this);
    if (!unposted) return;
    // Unposted once only, even if what follows fails.
    cmdUnpost->setEnabled(false);
    // The user's other edits are saved too, and the row is read and held again, so
    // the window shows it unposted, its amounts open to changes.
    if (!SaveRecord()) return;
    reloadPending_ = true;
    ReloadNow();
    if (!RecordLoaded() || !okUsable()) MsgBox("Unable to retrieve transaction after unposting.", MbCritical);
}

void frmTransactionMaint::PlaceCostFrames(bool internalPricing) {
    // Without internal pricing the internal frame goes and the others take its place at
    // the left; their tops stay. Its boxes keep their values and are still checked.
    fraTab(1)->setVisible(internalPricing);
    const int left = internalPricing ? externalLeft_ : fraTab(1)->Left();
    fraTab(0)->setLeft(left);
    Frame1->setLeft(left);
}

void frmTransactionMaint::ShowAssetSerial() {
    const std::string asset = txtAssetID->Text();
    if (asset.empty()) {
        lblAssetSerial->setCaption("");
        return;
    }
    Reported([&] {
        GenericTools::AdoObjects objects;
        objects.conn = std::make_shared<fu::ado::Connection>();
        if (!GenericADO::OpenConnection(objects.conn, TollbrakenGlobals::MainConnect, false)) return false;
        objects.rs = std::make_shared<fu::ado::Recordset>();
        objects.rs->Open("SELECT * FROM [Vehicles] WHERE [Asset ID] = '" + GenericTools::SqlQuote(asset) + "'",
                         objects.conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
        if (objects.rs->Eof()) {
            lblAssetSerial->setCaption("ERROR: Reached End of File");
        } else {
            const auto serial = objects.rs->Fields("VIN/Serial Number").Value();
            lblAssetSerial->setCaption(serial.isNull() ? "No VIN/Serial Number on file." : serial.toText());
        }
        return true;
    });
}

void frmTransactionMaint::Form_Resize() {
    if (IsMinimized()) return;
    DaoDetailForm::Form_Resize();
    GenericTools::ResizeGridToForm(*grdTasks, *this);
}

void frmTransactionMaint::RestoreFocus() {
    QWidget* target = nullptr;
    switch (rememberedTab_) {
        case 0:
            target = txtAssetID->isEnabled() ? static_cast<QWidget*>(txtAssetID)
                     : Text8->isEnabled()    ? static_cast<QWidget*>(Text8)
                                             : static_cast<QWidget*>(Text9);
            break;
        case 1:
            target = txtAssetID->isEnabled() ? static_cast<QWidget*>(txtAssetID) : static_cast<QWidget*>(Text8);
            break;
        default:
            if (Control* c = tabStopAt(*this, rememberedTab_)) target = c->widget();
    }
    // A control that cannot take the focus now leaves it where it is.
    if (target && target->isEnabled() && target->isVisibleTo(this)) target->setFocus();
}

// ---------------------------------------------------------------- the checks

bool frmTransactionMaint::ValidateAssetID() { return Fields().Check("txtAssetID"); }

bool frmTransactionMaint::ValidateTransactionDate() {
    if (!GenericTools::ValidateDate(Text8->Text(), true)) {
        Text8->SetFocus();
        return false;
    }
    const auto date = GenericTools::ParseTypedDate(Text8->Text());
    if (!date) return false;  // ValidateDate has refused it already
    if (isNew_ && date->date() < KDGlobals::GetTransactionCloseOutDate().date()) {
        MsgBox("That date is before the transaction close out date.", MbCritical);
        Text8->SetFocus();
        return false;
    }
    // A posted transaction stays under the year and period it was posted with.
    if (posted_) return true;
    int year = 0;
    int period = 0;
    KDGlobals::GetFiscalPeriod(*date, year, period);
    if (year != 0 && period != 0) {
        Text11->setText(std::to_string(year));
        Text10->setText(std::to_string(period));
        Text11->setEnabled(false);
        Text10->setEnabled(false);
        return true;
    }
    MsgBox(
        "That date is not in a valid fiscal period. If you need to set up fiscal periods, go to Administration, "
        "Auxiliary Tables, and Fiscal Periods.",
        MbInformation);
    Text11->setEnabled(true);
    Text10->setEnabled(true);
    Text8->SetFocus();
    return false;
}

bool frmTransactionMaint::ValidatePeriod() {
    const auto period = fu::sys::readNumber(Text10->Text());
    const char* message = nullptr;
    if (!period)
        message = "Period must be a number between 1 and 13. Please check.";
    else if (const double whole = std::nearbyint(*period); whole < 1 || whole > 13)
        message = "Period must be between 1 and 13. Please check.";
    if (!message) return true;
    MsgBox(message, MbCritical);
    Text10->SetFocus();
    return false;
}

bool frmTransactionMaint::CheckCostBox(MaskedBox* box) {
    // An empty box is an amount of 0; anything else must read as an amount.
    if (box->Text().empty() || FieldValues::TypedMoney(box->Text())) return true;
    MsgBox("That is not a valid cost.", MbCritical);
    box->SetFocus();
    return false;
}

bool frmTransactionMaint::ValidData() {
    if (!ValidateAssetID()) return false;
    if (!ValidateTransactionDate()) return false;
    if (!ValidatePeriod()) return false;
    // The year, then the amounts, then mileage and labour hours (stored as numbers too).
    for (const char* box :
         {"Text11", "MaskedEdit1", "MaskEdBox1", "MaskedEdit2", "MaskedEdit3", "MaskedEdit5", "edtUnleadedCost",
          "txtOilUnits", "MaskedEdit9", "MaskedEdit16", "txtOutsideOil", "MaskedEdit18", "MaskEdBox3", "MaskEdBox2"})
        if (!Fields().Check(box)) return false;
    return true;
}

// ---------------------------------------------------------------- pricing

void frmTransactionMaint::PriceInternalCost(Priced what) {
    if (Cancelling()) return;
    Reported([this, what] {
        const auto quantityText = [&]() -> std::string {
            switch (what) {
                case Priced::Fuel:
                    return MaskedEdit5->Text();
                case Priced::Oil:
                    return txtOilUnits->Text();
                case Priced::Labour:
                    return MaskEdBox2->Text();
            }
            return {};
        };
        if (quantityText().empty()) {
            if (what == Priced::Oil)
                txtOilUnits->setText("0");
            else
                (what == Priced::Fuel ? MaskedEdit5 : MaskEdBox2)->setText("0");
        }
        // A quantity that is no number prices nothing (the checks refuse it at OK).
        const auto quantity = FieldValues::TypedDecimal(quantityText());
        if (!quantity || quantity->digits == 0) return true;
        MaskedBox* cost = what == Priced::Fuel ? edtUnleadedCost : what == Priced::Oil ? MaskedEdit9 : MaskEdBox1;
        // A cost that is already there, typed or priced before, is never replaced.
        if (!cost->Text().empty()) {
            const auto current = FieldValues::TypedMoney(cost->Text());
            if (!current || current->scaled() != 0) return true;
        }
        const std::string date = Text8->Text();
        fu::rules::Money price;
        switch (what) {
            case Priced::Fuel:
                price =
                    KDGlobals::GetInternalFuelCost(KDGlobals::GetAssetFuelType(txtAssetID->Text()), *quantity, date);
                break;
            case Priced::Oil:
                price = KDGlobals::GetInternalOilCost(*quantity, date);
                break;
            case Priced::Labour:
                price = KDGlobals::GetInternalLaborCost(*quantity, date);
                break;
        }
        cost->setText(FieldValues::MoneyText(price));
        return true;
    });
}
