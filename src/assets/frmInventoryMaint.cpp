// The asset window's record life cycle: loading, reading and locking the row, the
// held edit transaction, saving, cancelling, the save-and-reload step before child
// windows, and the focus memory.
#include "assets/frmInventoryMaint.h"

#include <algorithm>

#include "assets/AssetLookups.h"
#include "platform/db/TransactionScope.h"
#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CheckBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataCombo.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "platform/forms/ImageBox.h"
#include "platform/forms/Label.h"
#include "platform/forms/Services.h"
#include "platform/forms/TabControl.h"
#include "platform/forms/TextBox.h"
#include "platform/imaging/Picture.h"
#include "platform/system/RuntimeError.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsOpeners.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

namespace {

constexpr const char* kData1Empty = "SELECT * FROM Vehicles WHERE ID = -1";

}  // namespace

frmInventoryMaint::~frmInventoryMaint() {
    try {
        endHeldTransaction(false);
    } catch (...) {
    }
}

std::shared_ptr<fu::ado::Recordset> frmInventoryMaint::assetRecord() const {
    auto rs = adoData1->Recordset();
    return rs && rs->State() == fu::ado::adStateOpen ? rs : nullptr;
}

bool frmInventoryMaint::ReadOnly() const { return OKButton->isHidden(); }

// ---------------------------------------------------------------- Load

void frmInventoryMaint::Form_Load() {
    // No close box, design size, bottom-right corner of the work area.
    DetailFormBase::Form_Load();
    // The internal fuel columns of the transaction grid only where fuel is drawn from
    // the organisation's own tanks (or where the settings row cannot tell).
    const std::optional<bool> internalFuel = Assets::ReadInternalFuelAvailable(&databaseRefused_);
    const bool showInternal = !internalFuel || *internalFuel;
    grdMaintenance->setColumnVisible(3, showInternal);
    grdMaintenance->setColumnVisible(4, showInternal);

    std::string& connect = TollbrakenGlobals::MainConnect;
    GenericADO::ConfigureAdodc(*adoFuelTypes, connect, "SELECT ID, Description FROM [Fuel Types] WHERE ID = -1",
                               fu::ado::adUseClient, 10);
    GenericADO::ConfigureAdodc(*adoClasses, connect,
                               "SELECT [Class ID], Description FROM [Inventory Classes] WHERE ID = -1",
                               fu::ado::adUseClient, 10);
    GenericADO::ConfigureAdodc(*adoDivisions, connect, "SELECT [Division ID], Description FROM Divisions WHERE ID = -1",
                               fu::ado::adUseClient, 10);
    GenericADO::ConfigureAdodc(*adoData1, connect, kData1Empty, fu::ado::adUseServer, 1);
    GenericADO::ConfigureAdodc(*adoOdometers, connect, "SELECT * FROM [Odometer Entries] WHERE ID = -1",
                               fu::ado::adUseClient, 10);
    GenericADO::ConfigureAdodc(*adoSchedule, connect,
                               "SELECT * FROM [Maintenance Schedule] LEFT JOIN [Maintenance Types] ON [Maintenance "
                               "Schedule].[Type ID] = [Maintenance Types].ID WHERE [Maintenance Schedule].ID = -1",
                               fu::ado::adUseClient, 10);
    GenericADO::ConfigureAdodc(*adoMaintenance, connect, "SELECT * FROM [Maintenance Transactions] WHERE [ID] = -1",
                               fu::ado::adUseClient, 10);
    // The asset row is locked while edited; the lists and grids are only read.
    adoData1->setLockType(fu::ado::adLockPessimistic);
    for (AdoDataControl* d : {adoFuelTypes, adoClasses, adoDivisions, adoOdometers, adoSchedule, adoMaintenance})
        d->setLockType(fu::ado::adLockReadOnly);
    BindAssetControls();
    SSIndexTab1->setFontBold(true);
}

void frmInventoryMaint::BindAssetControls() {
    const struct {
        DataCombo* combo;
        AdoDataControl* list;
        const char* bound;
    } combos[] = {{dcDivisions, adoDivisions, "Division ID"},
                  {dcClasses, adoClasses, "Class ID"},
                  {dcFuelTypes, adoFuelTypes, "ID"}};
    for (const auto& c : combos) {
        c.combo->ListField = "Description";
        c.combo->BoundColumn = c.bound;
        c.combo->setRowSource(c.list);
    }
    Fields().Bind(*adoData1);
}

// ---------------------------------------------------------------- Activate

void frmInventoryMaint::Form_Activate() {
    for (int guard = 0; guard < 2; ++guard) {
        if (!loadDone_) FirstActivation();
        if (!isLoaded() || IsMinimized() || !recordReady_) return;
        if (photo_.empty()) break;
        if (ReadOnly()) {
            // The row is another's: nothing of this window may be stored.
            photo_.clear();
            break;
        }
        // A picture was chosen: it is stored at once, then the asset is read again.
        if (!ValidateAsset()) return;
        takeOverChosenPhoto();
        photo_.clear();
        if (!AddAsset()) return;
        // A Remove after a click in the file list hands over both; the reset must not
        // lose the removal, which follows the take-over.
        const bool removeAfter = removePhoto_;
        ResetWindowState(true);
        removePhoto_ = removeAfter;
        AddMode = false;
    }
    if (removePhoto_) {
        // Into the pending edit only: the next save writes it, Cancel drops it.
        if (!ReadOnly()) imgAsset->clearPicture();
        removePhoto_ = false;
    }
    const int tab = SSIndexTab1->Tab();
    const int focusBefore = focusTabIndex_;
    refreshHistoryGrids();
    SSIndexTab1->setTab(tab);
    focusTabIndex_ = focusBefore;
    updatePhotoButtons();
    RestoreFocus();
}

void frmInventoryMaint::takeOverChosenPhoto() {
    // A metafile is stored drawn as a picture every image box can show.
    std::string reason;
    try {
        if (imgAsset->setPictureData(fu::imaging::readPhotographFile(photo_))) return;
    } catch (const fu::sys::RuntimeError& e) {
        // Only a reason the user can act on is added: fonts missing for a metafile.
        if (const std::string fonts = fu::imaging::metafileProblem();
            !fonts.empty() && e.description().find(fonts) != std::string::npos)
            reason = "\n\nIt cannot be drawn: " + fonts + ".";
    }
    MsgBox("The picture file " + photo_ + " could not be read." + reason, MbExclamation);
}

void frmInventoryMaint::refreshHistoryGrids() {
    bool reposition = loadDone_;
    const struct {
        DataGrid* grid;
        AdoDataControl* data;
        long* row;
    } grids[] = {{OdometerGrid, adoOdometers, &OdometerRow},
                 {grdSchedule, adoSchedule, &ScheduleRow},
                 {grdMaintenance, adoMaintenance, &MaintenanceRow}};
    for (const auto& g : grids) {
        auto rs = g.data->Recordset();
        if (!rs || rs->State() != fu::ado::adStateOpen) continue;
        reposition = loadDone_;
        GenericADO::AdoGridRefreshKeepRow(*g.grid, *rs, reposition, *g.row, false);
    }
}

void frmInventoryMaint::updatePhotoButtons() {
    const bool picture = imgAsset->hasPicture();
    cmdPicture(1)->setCaption(picture ? "&Update Photo" : "&Add Photo");
    cmdPicture(0)->setEnabled(picture && FeatureAvailable(Feature::ViewPhoto));
    // Choosing a photograph is an edit: a read-only window offers it no more than its fields.
    cmdPicture(1)->setEnabled(FeatureAvailable(Feature::GetPhoto) && !ReadOnly());
}

// ---------------------------------------------------------------- LoadAssetRecord

void frmInventoryMaint::SetAssetSources(long& dataId) {
    HourglassScope hourglass;
    sourceFailed_ = false;
    adoFuelTypes->setRecordSource("SELECT ID, Description FROM [Fuel Types] ORDER BY Description");
    adoFuelTypes->Refresh();
    adoClasses->setRecordSource("SELECT [Class ID], Description FROM [Inventory Classes] ORDER BY Description");
    adoClasses->Refresh();
    adoDivisions->setRecordSource("SELECT [Division ID], Description FROM Divisions ORDER BY Description");
    adoDivisions->Refresh();
    adoData1->setRecordSource("SELECT * FROM Vehicles WHERE ID = " + std::to_string(dataId));
    adoData1->Refresh();
    const std::string key = GenericTools::SqlQuote(assetKey());
    adoOdometers->setRecordSource("SELECT * FROM [Odometer Entries] WHERE [Asset ID] = '" + key +
                                  "' ORDER BY [Mileage] DESC");
    adoOdometers->Refresh();
    SetMaintenanceSource();
    adoSchedule->setRecordSource(
        "SELECT * FROM [Maintenance Schedule] LEFT JOIN [Maintenance Types] ON [Maintenance Schedule].[Type ID] = "
        "[Maintenance Types].[ID] WHERE [Asset ID] = '" +
        key + "'");
    adoSchedule->Refresh();
}

// The asset's Asset ID, or the key no asset has when the row is missing or has none.
std::string frmInventoryMaint::assetKey() const {
    auto rs = assetRecord();
    if (!rs || rs->Eof() || rs->Bof()) return kNoAssetKey;
    try {
        const fu::db::Variant v = rs->Fields("Asset ID").Value();
        if (v.isNull() || v.toText().empty()) return kNoAssetKey;
        return v.toText();
    } catch (const fu::sys::RuntimeError&) {
        return kNoAssetKey;
    }
}

void frmInventoryMaint::SetMaintenanceSource() {
    HourglassScope hourglass;
    const std::string key = GenericTools::SqlQuote(assetKey());
    if (chkNonFuelOnly->Value() == Checked) {
        adoMaintenance->setRecordSource("SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] = '" + key +
                                        "' AND ([Internal Fuel Cost] + 0) = 0 AND ([Outside Fuel Cost] + 0) = 0 "
                                        "ORDER BY [Transaction Date] DESC");
    } else {
        adoMaintenance->setRecordSource("SELECT * FROM [Maintenance Transactions] WHERE [Asset ID] = '" + key +
                                        "' ORDER BY [Transaction Date] DESC");
    }
    adoMaintenance->Refresh();
}

// The placeholder of a new asset: written and committed at once, so the asset has
// its ID (and other workstations see the row) before the user types anything.
bool frmInventoryMaint::writePlaceholder() {
    const bool jet = TollbrakenGlobals::IsAccessDB;
    auto rs = assetRecord();
    if (!rs) return false;
    auto conn = rs->ActiveConnection();
    {
        fu::db::TransactionScope transaction(*conn);
        if (!GenericADO::AdoAutoAddRS(*rs) || !GenericADO::AdoUpdate(*rs, true, jet)) {
            GenericADO::AdoCancelUpdate(*rs);
            return false;
        }
        DataID = static_cast<long>(rs->Fields("ID").Value().toLong());
        transaction.commit();
    }
    GenericADO::RefreshJetCache(conn, jet);
    GenericTools::CloseObject(conn);
    return true;
}

void frmInventoryMaint::showEditable() {
    OKButton->setVisible(true);
    for (QWidget* w : disabledByProbe_) w->setEnabled(true);
    disabledByProbe_.clear();
}

void frmInventoryMaint::LoadAssetRecord() {
    loadDone_ = true;
    recordReady_ = true;
    // A database that refused this window has been reported once: nothing more is shown.
    const auto refused = [this] {
        if (!databaseRefused_ && !sourceFailed_) return false;
        recordReady_ = false;
        Unload();
        return true;
    };
    try {
        if (refused()) return;
        showEditable();
        SetAssetSources(DataID);
        if (refused()) return;
        cmdPrint->setEnabled(FeatureAvailable(Feature::Print));
        if (AddMode) {
            if (!writePlaceholder()) {
                recordReady_ = false;
                Unload();
                return;
            }
            SetAssetSources(DataID);
            if (refused()) return;
        } else {
            // An asset's ID changes only through Rename.
            AssetText->setEnabled(false);
            cmdRename->setVisible(true);
        }
        auto rs = assetRecord();
        if (!rs || rs->Eof()) {
            MsgBox("Internal Error. Unable to re-read Inventory #" + std::to_string(DataID) + "'s record.", MbOKOnly);
            recordReady_ = false;
            Unload();
            return;
        }
        const int lock = GenericADO::CheckRecordLock(rs->Fields("Description"), true, *rs->ActiveConnection());
        if (lock == 2) {
            recordReady_ = false;
            Unload();
            return;
        }
        if (lock == 1) {
            OKButton->setVisible(false);
            std::vector<QWidget*> before;
            for (Control* c : controlsOf(client()))
                if (c->widget()->isEnabled()) before.push_back(c->widget());
            GenericTools::DisableEditControls(*this);
            for (QWidget* w : before)
                if (!w->isEnabled()) disabledByProbe_.push_back(w);
        }
        // A row held elsewhere is not this window's to rename.
        cmdRename->setEnabled(FeatureAvailable(Feature::Rename) && !ReadOnly());
        Fields().Show(*rs);
        const fu::db::Variant assetId = rs->Fields("Asset ID").Value();
        setCaption(assetId.isNull() ? "Detail for New Asset" : "Detail for Asset ID " + assetId.toText());
        HourglassScope hourglass;
        updatePostingState();
        // The first page, unless the focus goes back to a control of another page (the
        // history grid a child window was opened from).
        SSIndexTab1->setTab(std::max(0, PageOfTabIndex(focusTabIndex_)));
        SSIndexTab1->update();
        RestoreFocus();
        EstimateExtraUsage();
        txtDueBy->setText(Now().date().addDays(14).toShortDate());
        RecalcMaintenanceDue();
        if (!ReadOnly()) {
            assetConnection_ = rs->ActiveConnection();
            assetConnection_->BeginTrans();
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        recordReady_ = false;
        endHeldTransaction(false);
        Unload();
    }
}

// Unpost is offered while one of the asset's transactions is posted (and the window may
// change the asset); its fuel type is then fixed, since posting priced the fuel by it.
void frmInventoryMaint::updatePostingState() {
    postedTransactions_ = false;
    auto rs = adoMaintenance->Recordset();
    if (rs && rs->State() == fu::ado::adStateOpen && rs->RecordCount() > 0) {
        for (rs->MoveFirst(); !rs->Eof(); rs->MoveNext()) {
            if (!rs->Fields("When Posted").Value().isNull()) {
                postedTransactions_ = true;
                break;
            }
        }
        rs->MoveFirst();
    }
    cmdUnpost->setEnabled(postedTransactions_ && FeatureAvailable(Feature::Unpost) && !ReadOnly());
    dcFuelTypes->setEnabled(!postedTransactions_ && !ReadOnly());
}

// ---------------------------------------------------------------- saving

void frmInventoryMaint::endHeldTransaction(bool commit) {
    if (!assetConnection_) return;
    if (commit && assetConnection_->State() == fu::ado::adStateOpen) {
        // A commit that fails (the record's lock lost, say) keeps the transaction: the
        // window stays as it was, and Cancel rolls it back.
        assetConnection_->CommitTrans();
    }
    auto conn = std::move(assetConnection_);
    assetConnection_ = nullptr;
    if (conn->State() != fu::ado::adStateOpen) return;
    if (commit)
        GenericADO::RefreshJetCache(conn, TollbrakenGlobals::IsAccessDB);
    else
        conn->RollbackTrans();
    GenericTools::CloseObject(conn);
}

bool frmInventoryMaint::AddAsset() {
    auto rs = assetRecord();
    if (!rs || ReadOnly() || !assetConnection_) return false;
    try {
        const fu::db::Variant user(TollbrakenGlobals::CurrentUserName);
        const fu::db::Variant now(Now());
        rs->Fields(AddMode ? "Created By" : "Updated By").setValue(user);
        rs->Fields(AddMode ? "Date Created" : "Last Updated").setValue(now);
        Fields().Store(*rs);
        // A save that failed commits nothing: the edit, its lock and the window stay.
        if (!GenericADO::AdoUpdate(*rs, false, TollbrakenGlobals::IsAccessDB)) return false;
        endHeldTransaction(true);
        return true;
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        return false;
    }
}

void frmInventoryMaint::OKButton_Click() {
    if (!recordReady_ || ReadOnly()) return;
    if (!ValidateAsset()) return;
    if (!AddAsset()) return;
    Unload();
}

void frmInventoryMaint::CancelButton_Click() {
    try {
        auto rs = assetRecord();
        if (rs && recordReady_) {
            if (AddMode) {
                // The placeholder goes; in a read-only window it is another's to remove.
                if (!ReadOnly()) {
                    GenericADO::AdoCancelUpdate(*rs);
                    rs->Move(0);
                    if (GenericADO::AdoDelete(*rs, false, TollbrakenGlobals::IsAccessDB)) {
                        endHeldTransaction(true);
                    } else {
                        endHeldTransaction(false);
                    }
                }
            } else if (!ReadOnly()) {
                GenericADO::AdoCancelUpdate(*rs);
                endHeldTransaction(false);
            }
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
        endHeldTransaction(false);
    }
    Unload();
}

bool frmInventoryMaint::SaveAndReset() {
    if (!ReadOnly()) {
        if (!ValidateAsset()) return false;
        if (!AddAsset()) return false;
    }
    ResetWindowState(true);
    AddMode = false;
    return true;
}

void frmInventoryMaint::ResetWindowState(bool keepFocusTabIndex) {
    loadDone_ = false;
    cancelling_ = false;
    removePhoto_ = false;
    if (!keepFocusTabIndex) focusTabIndex_ = 0;
}

void frmInventoryMaint::Form_Unload(bool&) {
    // A window closed in the middle of an edit gives the edit and its transaction up.
    try {
        if (auto rs = assetRecord(); rs && rs->EditMode() != fu::ado::adEditNone) rs->CancelUpdate();
        endHeldTransaction(false);
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

// ---------------------------------------------------------------- child windows

bool frmInventoryMaint::FeatureAvailable(Feature feature) const {
    switch (feature) {
        case Feature::OdometerEntry:
            return Forms::isRegistered("frmOdometerMaint");
        case Feature::MaintenanceEntry:
            return Forms::isRegistered("frmTransactionMaint");
        case Feature::ScheduleEntry:
            return Forms::isRegistered("frmSchedMaintAsset");
        case Feature::Print:
            return Forms::isRegistered("frmRptKDR006");
        case Feature::ViewPhoto:
            return Forms::isRegistered("frmAssetPicture");
        case Feature::GetPhoto:
            return Forms::isRegistered("frmGetPictureFile");
        case Feature::Rename:
        case Feature::Unpost:
            return true;  // the window's own work over the shared ledger steps
    }
    return false;
}

bool frmInventoryMaint::OpenChildWindow(const std::string& className, DataGrid& grid, bool addMode, long dataId,
                                        long& rowSlot, bool hasRecords) {
    if (!SaveAndReset()) return false;
    Form* child = Forms::open(className);
    if (!child) return false;
    // The focus comes back to the grid when the child window closes.
    focusTabIndex_ = grid.TabIndex();
    GenericTools::ShowAssetDetailForm(grid, *child, addMode, dataId, AssetText->Text(), rowSlot, hasRecords);
    return true;
}

void frmInventoryMaint::AddOdometer() {
    if (!FeatureAvailable(Feature::OdometerEntry)) return;
    auto rs = adoOdometers->Recordset();
    const bool hasRecords = rs && rs->State() == fu::ado::adStateOpen && rs->RecordCount() > 0;
    OpenChildWindow("frmOdometerMaint", *OdometerGrid, true, -1, OdometerRow, hasRecords);
}

void frmInventoryMaint::ViewPhoto() {
    if (!imgAsset->hasPicture()) {
        MsgBox("No photograph available.  ", MbInformation);
        return;
    }
    HourglassScope hourglass;
    if (Form* viewer = Forms::open("frmAssetPicture")) {
        viewer->Load();
        if (auto* p = dynamic_cast<DetailProperties*>(viewer)) p->setDataID(DataID);
        viewer->Show();
    }
}

void frmInventoryMaint::PrintCostReport() {
    if (!FeatureAvailable(Feature::Print) || !SaveAndReset()) return;
    // The cost report's date window, limited to this asset; the user picks the dates there.
    if (Form* prompt = Forms::open("frmRptKDR006")) {
        prompt->Load();
        if (auto* p = dynamic_cast<DetailProperties*>(prompt)) p->setAssetID(AssetText->Text());
        prompt->Show();
    }
}

void frmInventoryMaint::GetPhoto() {
    HourglassScope hourglass;
    if (Form* picker = Forms::open("frmGetPictureFile")) {
        picker->Load();
        if (auto* caller = dynamic_cast<PhotoCaller*>(picker)) caller->setCallingForm(this);
        picker->Show();
    }
}
