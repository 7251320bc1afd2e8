// The asset window's field rules while typing and on leaving a field, the checks
// before the asset is saved, and the memory of the control that had the focus.
#include <cctype>

#include "assets/AssetRename.h"
#include "assets/frmInventoryMaint.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Layout.h"
#include "platform/forms/Services.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsGrid.h"

using namespace fu::forms;

void frmInventoryMaint::connectEvents() {
    auto upperCase = [](int& key) {
        if (key > 0 && key < 128) key = std::toupper(key);
    };
    connect(AssetText, &TextBox::KeyPress, this, upperCase);
    connect(Text12, &TextBox::KeyPress, this, upperCase);
    connect(Text9, &TextBox::Change, this, [this] { GenericTools::CapitalizeWords(*Text9); });
    DetailControls::FilterNumberKeys(Text14, DetailControls::NumberKeys::Digits);
    WatchTextField(Text1);
    WatchTextField(Text14);
    for (TextBox* box : {Text3, Text16, Text17})
        connect(box, &TextBox::LostFocus, this, [this, box] { dateBoxLostFocus(box); });
    WatchNotesBox(Text8);
    connect(Text8, &TextBox::GotFocus, this, [this] { SSIndexTab1->setTab(3); });
    connect(CancelButton, &CommandButton::MouseDown, this, [this](int, int, int, int) { cancelling_ = true; });
    connect(CancelButton, &CommandButton::KeyDown, this, [this](int&, int) { cancelling_ = true; });
    connect(cmdRename, &CommandButton::Click, this, [this] { cmdRename_Click(); });
    connect(cmdUnpost, &CommandButton::Click, this, [this] { cmdUnpost_Click(); });

    // The Maintenance Due page.
    connect(cmdDue, &CommandButton::Click, this, [this] { RecalcMaintenanceDue(); });
    connect(txtUsage, &TextBox::LostFocus, this, [this] {
        if (!cancelling_ && !ValidateUsage()) txtUsage->SetFocus();
    });
    connect(txtDueBy, &TextBox::LostFocus, this, [this] {
        if (!cancelling_) ValidateDueBy();
    });
    connect(txtUsage, &TextBox::GotFocus, this, [this] { SSIndexTab1->setTab(0); });
    connect(txtDue, &TextBox::GotFocus, this, [this] { SSIndexTab1->setTab(0); });

    // The history grids.
    connect(chkNonFuelOnly, &CheckBox::Click, this, [this] {
        if (loadDone_) SetMaintenanceSource();
    });
    connect(chkNonFuelOnly, &CheckBox::GotFocus, this, [this] { SSIndexTab1->setTab(1); });
    connect(cmdPrint, &CommandButton::GotFocus, this, [this] { SSIndexTab1->setTab(1); });
    connect(cmdPrint, &CommandButton::Click, this, [this] { PrintCostReport(); });
    for (DataGrid* grid : {grdMaintenance, grdSchedule, OdometerGrid}) {
        GenericTools::WatchGridFocus(*grid, true);
    }
    connect(grdSchedule, &DataGrid::GotFocus, this, [this] { SSIndexTab1->setTab(2); });
    connect(OdometerGrid, &DataGrid::GotFocus, this, [this] { SSIndexTab1->setTab(4); });
    connect(OdometerGrid, &DataGrid::KeyDown, this, [this](int& keyCode, int) {
        if (keyCode != KeyInsert || !FeatureAvailable(Feature::OdometerEntry)) return;
        keyCode = 0;
        if (AssetText->Text().empty()) {
            MsgBox("You cannot add maintenance items until you assign an Asset ID.", MbExclamation);
            return;
        }
        AddOdometer();
    });
    connectHistoryOpeners();

    // The data controls keep the two messages of theirs that the program ignores.
    // Of the failures met while the record's sources are set, the first is shown: they
    // have one cause (the database refused), and the window then closes.
    for (AdoDataControl* d :
         {adoFuelTypes, adoClasses, adoDivisions, adoData1, adoOdometers, adoSchedule, adoMaintenance}) {
        GenericADO::WatchAdodcErrors(*d);
        connect(d, &DataControl::Error, this, [this](long number, const std::string&, bool& cancelDisplay) {
            if (GenericADO::IsIgnoredAdodcError(number)) return;
            cancelDisplay = cancelDisplay || sourceFailed_;
            sourceFailed_ = true;
        });
    }

    // Photographs.
    connect(cmdPicture(0), &CommandButton::Click, this, [this] { ViewPhoto(); });
    connect(cmdPicture(1), &CommandButton::Click, this, [this] { GetPhoto(); });
}

// Every control that the user can leave records its tab position, so the window can
// put the focus back there after it read the asset again.
void frmInventoryMaint::connectFocusMemory() {
    for (Control* c : controlsOf(client())) {
        QWidget* w = c->widget();
        auto remember = [this, c] { focusTabIndex_ = c->TabIndex(); };
        if (auto* t = qobject_cast<TextBox*>(w)) {
            // Before the field's own LostFocus check, which may put the focus back.
            connect(t, &TextBox::LostFocus, this, remember, Qt::DirectConnection);
        } else if (auto* d = qobject_cast<DataCombo*>(w)) {
            connect(d, &DataCombo::LostFocus, this, remember);
        } else if (auto* k = qobject_cast<CheckBox*>(w)) {
            connect(k, &CheckBox::LostFocus, this, remember);
        } else if (auto* b = qobject_cast<CommandButton*>(w)) {
            connect(b, &CommandButton::LostFocus, this, remember);
        } else if (auto* g = qobject_cast<DataGrid*>(w)) {
            connect(g, &DataGrid::LostFocus, this, remember);
        }
    }
}

void frmInventoryMaint::dateBoxLostFocus(TextBox* box) {
    if (cancelling_) return;
    if (!GenericTools::ValidateDate(box->Text(), false)) box->SetFocus();
}

int frmInventoryMaint::PageOfTabIndex(int tabIndex) const {
    const Control* c = tabStopAt(*this, tabIndex);
    if (!c) return -1;
    for (int tab = 0; tab < SSIndexTab1->Tabs(); ++tab)
        if (SSIndexTab1->TabVisible(tab) && SSIndexTab1->page(tab)->isAncestorOf(c->widget())) return tab;
    return -1;
}

void frmInventoryMaint::RestoreFocus() {
    Control* target = tabStopAt(*this, focusTabIndex_);
    if (focusTabIndex_ == 0) target = AssetText->isEnabled() ? static_cast<Control*>(AssetText) : Text3;
    if (focusTabIndex_ == 1 && !AssetText->isEnabled()) target = Text3;
    if (focusTabIndex_ == 2 && cmdRename->isHidden()) target = Text3;
    if (!target) return;
    QWidget* w = target->widget();
    if (!w->isEnabled() || w->isHidden()) return;
    // A control of a tab page (a history grid a child window was opened from) brings its
    // page to the front, where it can take the focus.
    if (const int page = PageOfTabIndex(focusTabIndex_); page >= 0) SSIndexTab1->setTab(page);
    target->SetFocus();
}

bool frmInventoryMaint::ValidateAsset() {
    const std::string assetId = AssetText->Text();
    auto refuse = [this] {
        MsgBox(kUniqueAssetIdMessage, MbInformation);
        if (!AssetText->isEnabled()) AssetText->setEnabled(true);
        AssetText->SetFocus();
        return false;
    };
    if (assetId.empty()) return refuse();
    // The key no asset may have (the grids use it while an asset has no ID).
    if (assetId == kNoAssetKey) return refuse();
    // A new asset's ID: a blank at either end would let it stand beside the same ID
    // without the blank (an existing asset's ID changes only through Rename).
    if (AddMode && Assets::HasBlankAtAnEnd(assetId)) {
        MsgBox("An Asset ID cannot begin or end with a blank.", MbInformation);
        AssetText->SetFocus();
        return false;
    }
    // Another asset with this ID, in add mode and in edit mode alike; the engine
    // compares text without regard to case.
    try {
        auto conn = adoData1->Recordset() ? adoData1->Recordset()->ActiveConnection() : nullptr;
        if (conn && conn->State() == fu::ado::adStateOpen) {
            auto rs = std::make_shared<fu::ado::Recordset>();
            rs->Open("SELECT ID FROM Vehicles WHERE [Asset ID] = '" + GenericTools::SqlQuote(assetId) + "' AND ID <> " +
                         std::to_string(DataID),
                     conn, fu::ado::adOpenForwardOnly, fu::ado::adLockReadOnly);
            const bool taken = !rs->Eof();
            rs->Close();
            if (taken) return refuse();
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
    // The model year, then the dates, as their field lines say.
    if (!Fields().Check()) return false;
    // The price has no check of its own: the engine would refuse letters there with its
    // bare conversion error.
    return DetailControls::CheckBoundNumbers(*adoData1);
}
