#pragma once

#include <span>
#include <string>
#include <vector>

#include "shared/DaoDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class DataGrid;
}  // namespace fu::forms

// A detail window of a reference table or price log: its field table's boxes show the
// fields of the one row the window holds and OK writes them back; the four audit labels
// show who created and last changed the row. What differs between the windows are
// variation points here: the re-read message, a grid of the assets that name the row's
// code (divisions, classes), and a window that keeps its close box, where closing it by
// the frame acts as Cancel so that no placeholder row and no half-made edit is left behind.
class ReferenceDetailForm : public DaoDetailForm {
public:
    ReferenceDetailForm(const std::string& name, const std::string& caption);

protected:
    // The window's field table (see FieldTable.h); its single-line text boxes select their
    // whole text when they get the focus.
    void SetReferenceFields(std::span<const FieldLine> fields);
    // The grid of the assets that name the row's code in codeField of Vehicles
    // (grdInventory, placed by the window's layout table).
    void AddAssetGrid(const std::string& codeField, const std::vector<std::string>& columns);

    // The window's own re-read text for a vanished row (OK, no icon).
    virtual std::string RereadMessage(long id) const = 0;
    // Whether the window keeps its close box (closing it then acts as Cancel).
    virtual bool KeepsCloseBox() const { return false; }

    void ShowVanished(long id) override;
    void ShowRecord(fu::dao::Recordset& rs) override;
    void FirstActivation() override;
    void RefreshChildGrids() override;
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, fu::forms::UnloadMode mode) override;

    fu::forms::DataGrid* assetGrid() const { return assetGrid_; }
    fu::forms::AdoDataControl* assetData() const { return assetData_; }
    // Whether the window's row was found (so its asset grid may be refreshed).
    bool RowRead() const { return rowRead_; }
    // Gives up the row as Cancel does (placeholder deleted, edit dropped), without unloading.
    void GiveUpRow();
    virtual void RefreshAssetGrid();

private:
    std::string assetCodeField_;
    fu::forms::DataGrid* assetGrid_ = nullptr;
    fu::forms::AdoDataControl* assetData_ = nullptr;
    bool rowRead_ = false;
    bool givenUp_ = false;
};
