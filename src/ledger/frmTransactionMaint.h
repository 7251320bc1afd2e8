#pragma once

#include <string>
#include <vector>

#include "platform/forms/ControlArray.h"
#include "shared/DaoDetailForm.h"

class QWidget;

namespace fu::forms {
class AdoDataControl;
class CommandButton;
class DataGrid;
class Frame;
class Label;
class MaskedBox;
class TextBox;
}  // namespace fu::forms

// One maintenance or fuel transaction: its asset, date, fiscal year and period, work
// order, mileage, internal and outside quantities and costs, notes, and the grid of its
// task lines. Opened from the transaction list (any asset may be typed for a new one)
// and from the asset window (the asset is fixed). Internal costs are priced from the
// price logs when a quantity box is left; a cost that is not zero is never replaced. A
// posted transaction keeps its date, fiscal year and period and its amounts.
class frmTransactionMaint : public DaoDetailForm {
public:
    frmTransactionMaint();

    // Empty: the asset is typed in the window (the list's Insert).
    std::string AssetID;
    void setAssetID(const std::string& assetId) override { AssetID = assetId; }

    // Every check of the window's values, in order; the first that fails shows its
    // message, puts the focus into its box and gives false.
    bool ValidData();

    // The task grid's operations (Insert, Space, Delete, double-click).
    void AddTask();
    void EditTask();
    void DeleteTask();

    // The transaction has never been saved by OK: the close-out date guards its date,
    // also after a task line has saved it and put the window in edit mode.
    bool IsNewTransaction() const { return isNew_; }
    // The row was posted when it was read: its dates, period and amounts are locked.
    bool IsPosted() const { return posted_; }
    // Whether the posted state offers Unpost: a posted row that this window holds for
    // editing (Unpost clears the stamp of the row it holds).
    bool UnpostOffered() const;
    // Checks the values, takes the transaction out of the cost roll-ups on the window's
    // own session, saves the user's other edits and shows the row again, unposted.
    void cmdUnpost_Click();
    // The grid row last opened in the task-line window.
    long TaskRow = 0;

    fu::forms::TextBox* Text1;
    fu::forms::TextBox* txtAssetID;
    fu::forms::Label* lblAssetSerial;
    fu::forms::TextBox* Text8;
    fu::forms::TextBox* Text11;
    fu::forms::TextBox* Text10;
    fu::forms::TextBox* Text9;
    fu::forms::MaskedBox* MaskEdBox3;
    fu::forms::MaskedBox* MaskedEdit5;
    fu::forms::MaskedBox* edtUnleadedCost;
    fu::forms::TextBox* txtOilUnits;
    fu::forms::MaskedBox* MaskedEdit9;
    fu::forms::MaskedBox* MaskEdBox2;
    fu::forms::MaskedBox* MaskEdBox1;
    fu::forms::MaskedBox* MaskedEdit3;
    fu::forms::MaskedBox* MaskedEdit16;
    fu::forms::MaskedBox* MaskedEdit1;
    fu::forms::TextBox* txtOutsideOil;
    fu::forms::MaskedBox* MaskedEdit2;
    fu::forms::MaskedBox* MaskedEdit18;
    fu::forms::TextBox* Text2;
    fu::forms::ControlArray<fu::forms::Frame> fraTab{"fraTab"};
    fu::forms::Frame* Frame1;
    fu::forms::Label* lblWhenPosted;
    std::vector<fu::forms::Label*> Label4;
    fu::forms::DataGrid* grdTasks;
    fu::forms::AdoDataControl* adoSchedule;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;
    fu::forms::CommandButton* cmdUnpost;

protected:
    std::string RecordSql(long id) const override {
        return "SELECT * FROM [Maintenance Transactions] WHERE [ID] = " + std::to_string(id);
    }
    void SetNeutralValues(fu::dao::Recordset& rs) override;
    void ShowVanished(long id) override;
    void ShowRecord(fu::dao::Recordset& rs) override;
    bool ValidateFields() override { return ValidData(); }
    void FirstActivation() override;
    void RefreshChildGrids() override;
    void Form_Load() override;
    void Form_Activate() override;
    void Form_Resize() override;

private:
    // Layout (frmTransactionMaintLayout.cpp).
    void CreateControls();
    void CreateCostFrames();
    void ConnectBoxes();
    void ConnectTaskGrid();

    // The checks.
    bool ValidateAssetID();
    bool ValidateTransactionDate();
    bool ValidatePeriod();
    bool CheckCostBox(fu::forms::MaskedBox* box);

    // Pricing when a quantity box is left.
    enum class Priced { Fuel, Oil, Labour };
    void PriceInternalCost(Priced what);

    void ConfigureTaskGrid();
    void OpenTaskSource();
    void ShowAssetSerial();
    void SetPostedState();
    void PlaceCostFrames(bool internalPricing);
    void RememberTab(int tabIndex) { rememberedTab_ = tabIndex; }
    void RestoreFocus();

    // Task lines (frmTransactionMaintTasks.cpp).
    bool TaskRowsShown() const;
    long CurrentTaskId() const;
    // Saves the transaction before a line window opens; false when a check or the
    // save failed (the window stays as it was).
    bool SaveForTask();
    // False when no line window opened (its message has been shown).
    bool ShowTaskDetail(bool addMode, long dataId, bool hasRows, bool viewOnly);
    // The saved row read and locked again at once, when no line window took over.
    void ReloadNow();
    // The read-only view (no OK): lines are only looked at.
    void ViewTask();

    bool isNew_ = false;
    bool newDecided_ = false;
    bool posted_ = false;
    // The task-line window saved the transaction and let its lock go: the next
    // activation reads and locks it again.
    bool reloadPending_ = false;
    int rememberedTab_ = 0;
    int externalLeft_ = 0;
};
