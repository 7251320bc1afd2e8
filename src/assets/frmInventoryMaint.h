#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/forms/ControlArray.h"
#include "shared/DetailFormBase.h"

namespace fu::ado {
class Connection;
class Recordset;
}  // namespace fu::ado

namespace fu::forms {
class AdoDataControl;
class CheckBox;
class CommandButton;
class DataCombo;
class DataGrid;
class Frame;
class ImageBox;
class Label;
class TabControl;
class TextBox;
}  // namespace fu::forms

class frmInventoryMaint;

// What the picture window implements to be handed the asset window it works for
// (GetPhoto); it later sets Photo or RemovePhoto on it.
class PhotoCaller {
public:
    virtual ~PhotoCaller() = default;
    virtual void setCallingForm(frmInventoryMaint* form) = 0;
};

// The asset window: one row of `Vehicles` in its fields, and below them the tabs
// Maintenance Due, Maintenance Performed, Maintenance Schedule, Notes and Odometer
// Readings. In add mode a placeholder row is written and committed at once, so the
// asset has its ID from the start. While the window is open for editing it holds the
// row's lock and a transaction on the row's connection; a row held elsewhere leaves
// the window for reading only. Before any child window opens (and after a photograph
// is chosen) the window saves the row, commits and lets the lock go, and reads the
// row again, locked, at its next activation.
class frmInventoryMaint : public DetailFormBase {
public:
    frmInventoryMaint();
    ~frmInventoryMaint() override;

    // --- Members the openers and the picture window set by name.
    // DataID (-1 from the opener for a new asset, then the placeholder's ID) and
    // AddMode are the base's.
    bool RemovePhoto() const { return removePhoto_; }
    void setRemovePhoto(bool remove) { removePhoto_ = remove; }
    const std::string& Photo() const { return photo_; }
    void setPhoto(const std::string& path) { photo_ = path; }

    // Saves the asset row (audit pair, date boxes), commits the held transaction and
    // lets the row go. False when the save failed: nothing was committed, the edit and
    // its lock are kept, and the window stays as it was.
    bool AddAsset();
    // Saves, then opens the odometer reading window for a new reading of this asset.
    void AddOdometer();
    // The history tabs: open a transaction, a schedule line or a reading (after saving
    // the asset) and remove one.
    void AddMaintenanceEntry();
    void ShowMaintenanceEntry();
    void RemoveMaintenanceEntry();
    void AddScheduleEntry();
    void ShowScheduleEntry();
    void RemoveScheduleEntry();
    void ShowOdometerEntry();
    void RemoveOdometerEntry();

    void OKButton_Click() override;
    void CancelButton_Click() override;
    // Rename: saves the asset, asks for its new Asset ID and rewrites it wherever the
    // asset is referred to, then reads the asset again.
    void cmdRename_Click();
    // Unpost: takes each of the asset's posted transactions out of the cost roll-ups and
    // marks it unposted, then requeries the history grids.
    void cmdUnpost_Click();

    // --- State, for the windows that plug in and for tests.
    bool LoadDone() const { return loadDone_; }
    bool RecordReady() const { return recordReady_; }
    bool Cancelling() const { return cancelling_; }
    int FocusTabIndex() const { return focusTabIndex_; }
    bool HoldsTransaction() const { return assetConnection_ != nullptr; }
    bool ReadOnly() const;
    long MaintenanceRow = 0;
    long OdometerRow = 0;
    long ScheduleRow = 0;

    // --- Controls, by their given names.
    fu::forms::TextBox* IDText;
    fu::forms::TextBox* AssetText;
    fu::forms::CommandButton* cmdRename;
    fu::forms::TextBox* Text3;
    fu::forms::DataCombo* dcDivisions;
    fu::forms::TextBox* Text13;
    fu::forms::DataCombo* dcClasses;
    fu::forms::TextBox* Text15;
    fu::forms::TextBox* Text16;
    fu::forms::TextBox* Text1;
    fu::forms::TextBox* Text17;
    fu::forms::CheckBox* chkNotInService;
    fu::forms::DataCombo* dcFuelTypes;
    fu::forms::TextBox* Text20;
    fu::forms::TextBox* Text14;
    fu::forms::TextBox* Text9;
    fu::forms::TextBox* Text12;
    fu::forms::TabControl* SSIndexTab1;
    fu::forms::Frame* Frame1;
    fu::forms::Frame* Frame2;
    fu::forms::Frame* Frame3;
    fu::forms::Frame* Frame4;
    fu::forms::Frame* Frame5;
    fu::forms::ControlArray<fu::forms::Label> lblPrompts{"lblPrompts"};
    fu::forms::TextBox* txtUsage;
    fu::forms::TextBox* txtDueBy;
    fu::forms::CommandButton* cmdDue;
    fu::forms::TextBox* txtDue;
    fu::forms::CheckBox* chkNonFuelOnly;
    fu::forms::CommandButton* cmdPrint;
    fu::forms::DataGrid* grdMaintenance;
    fu::forms::DataGrid* grdSchedule;
    fu::forms::TextBox* Text8;
    fu::forms::DataGrid* OdometerGrid;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::CommandButton* cmdUnpost;
    fu::forms::ControlArray<fu::forms::CommandButton> cmdPicture{"cmdPicture"};
    fu::forms::ControlArray<fu::forms::Label> Label4{"Label4"};
    fu::forms::ImageBox* imgAsset;
    fu::forms::AdoDataControl* adoFuelTypes;
    fu::forms::AdoDataControl* adoClasses;
    fu::forms::AdoDataControl* adoDivisions;
    fu::forms::AdoDataControl* adoData1;
    fu::forms::AdoDataControl* adoOdometers;
    fu::forms::AdoDataControl* adoSchedule;
    fu::forms::AdoDataControl* adoMaintenance;

    // The Asset ID that no asset has: the grids' key while the asset has none.
    static constexpr const char* kNoAssetKey = "~~~~~~~~~~~~";
    // The refusal of an Asset ID the asset may not have.
    static constexpr const char* kUniqueAssetIdMessage = "You must assign a unique Asset ID to this entry.";

protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;
    void Form_Unload(bool& cancel) override;
    void FirstActivation() override { LoadAssetRecord(); }
    bool ValidateFields() override { return ValidateAsset(); }

    // --- What the later parts of the window plug into. Each returns whether its
    // control may be used; a part that is not there yet leaves its control disabled.
    enum class Feature { Rename, Unpost, Print, ViewPhoto, GetPhoto, MaintenanceEntry, ScheduleEntry, OdometerEntry };
    virtual bool FeatureAvailable(Feature feature) const;
    // The child window of a history grid (and of AddOdometer), opened by class name:
    // saves first, then ShowAssetDetailForm with this asset's ID and the grid's row slot.
    bool OpenChildWindow(const std::string& className, fu::forms::DataGrid& grid, bool addMode, long dataId,
                         long& rowSlot, bool hasRecords);
    // The photograph buttons: the picture window and the picture viewer.
    virtual void ViewPhoto();
    virtual void GetPhoto();
    // Print: the asset's cost report, through its date window.
    void PrintCostReport();

    // --- The record's life cycle.
    void LoadAssetRecord();
    void SetAssetSources(long& dataId);
    void SetMaintenanceSource();
    // Validates, saves and resets, so the next activation reads the row again. In a
    // read-only window it only resets. False when the validation or the save failed.
    bool SaveAndReset();
    void RestoreFocus();
    // The tab page of the control at that tab index; -1 for one outside the tab control.
    int PageOfTabIndex(int tabIndex) const;
    bool ValidateAsset();
    void BindAssetControls();
    // Initialize run again as a reset (keeping the tab position when asked).
    void ResetWindowState(bool keepFocusTabIndex);

    // --- The Maintenance Due page.
    void EstimateExtraUsage();
    void RecalcMaintenanceDue();
    bool ValidateDueBy();
    bool ValidateUsage();

private:
    void createFields();
    void createTabs();
    void createButtons();
    void setUpGrids();
    void connectEvents();
    void connectFocusMemory();
    void connectHistoryOpeners();
    void showGridEntry(const std::string& className, fu::forms::DataGrid& grid, fu::forms::AdoDataControl& data,
                       long& rowSlot);
    // The refusals of a new Asset ID before anything is written; false after the message.
    bool acceptNewAssetId(const std::string& newId);
    void reloadAfterRename();
    void showEditable();
    bool writePlaceholder();
    void updatePostingState();
    void updatePhotoButtons();
    void takeOverChosenPhoto();
    void refreshHistoryGrids();
    void endHeldTransaction(bool commit);
    std::shared_ptr<fu::ado::Recordset> assetRecord() const;
    std::string assetKey() const;
    void dateBoxLostFocus(fu::forms::TextBox* box);

    bool loadDone_ = false;
    bool recordReady_ = false;
    bool cancelling_ = false;
    bool removePhoto_ = false;
    std::string photo_;
    int focusTabIndex_ = 0;
    bool postedTransactions_ = false;
    std::shared_ptr<fu::ado::Connection> assetConnection_;
    // The edit controls the lock probe disabled, enabled again when the row is free.
    std::vector<QWidget*> disabledByProbe_;
    // The database could not be reached (reported once, by the first failure): the window
    // then closes without a message for each data control and for the record it could
    // not read.
    bool databaseRefused_ = false;
    bool sourceFailed_ = false;
};
