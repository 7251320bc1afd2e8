/*
 * Gives reference detail windows their shared behaviour on top of DaoDetailForm. It binds the
 * field table and can add an ADO grid of the Vehicles rows that carry the record's code. It also
 * gives up a new or edited row when the window is closed by its frame. The grid starts on a query
 * matching no vehicle and is pointed at the row's code only once ShowRecord has marked the row as
 * read. rowRead_ gates the grid refreshes, and givenUp_ makes GiveUpRow run once.
 */
#include "reference/ReferenceDetailForm.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "shared/GenericADO.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/GenericToolsWindows.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

ReferenceDetailForm::ReferenceDetailForm(const std::string& name, const std::string& caption) : DaoDetailForm(name) {
    setCaption(caption);
    resize(520, 330);
}

// Only single-line text boxes are watched; multi-line notes boxes and other controls are skipped.
void ReferenceDetailForm::SetReferenceFields(std::span<const FieldLine> fields) {
    SetFields(fields);
    for (const FieldLine& f : fields)
        if (auto* box = qobject_cast<TextBox*>(Fields().control(f.control)->widget()); box && !box->isMultiLine())
            WatchTextField(box);
}

void ReferenceDetailForm::AddAssetGrid(const std::string& codeField, const std::vector<std::string>& columns) {
    assetCodeField_ = codeField;
    assetData_ = add<AdoDataControl>("adoInventory");
    assetGrid_ = add<DataGrid>("grdInventory");
    for (const auto& c : columns) assetGrid_->addColumn(c, c);
    // On a data-control error, the callback points the control back at the query matching no
    // vehicle.
    GenericADO::WatchAdodcErrors(*assetData_, [this] {
        GenericADO::ConfigureAdodc(*assetData_, TollbrakenGlobals::MainConnect,
                                   "SELECT * FROM Vehicles WHERE [ID] = -1", 3, 10);
    });
}

void ReferenceDetailForm::Form_Load() {
    // Windows that keep their close box skip the base Load and instead record their design size
    // and move to the bottom right.
    if (KeepsCloseBox()) {
        RecordDesignSize();
        GenericTools::PlaceFormBottomRight(*this);
    } else {
        DaoDetailForm::Form_Load();
    }
    if (assetData_) {
        GenericADO::ConfigureAdodc(*assetData_, TollbrakenGlobals::MainConnect,
                                   "SELECT * FROM Vehicles WHERE [ID] = -1", 3, 10);
        assetGrid_->setDataSource(assetData_);
    }
}

void ReferenceDetailForm::ShowVanished(long id) { MsgBox(RereadMessage(id), MbOKOnly); }

void ReferenceDetailForm::ShowRecord(fu::dao::Recordset& rs) {
    // Set before the base call, so the grid refreshes that follow may run.
    rowRead_ = true;
    DaoDetailForm::ShowRecord(rs);
}

void ReferenceDetailForm::FirstActivation() {
    DaoDetailForm::FirstActivation();
    if (RecordLoaded() && rowRead_ && assetData_) RefreshAssetGrid();
}

void ReferenceDetailForm::RefreshChildGrids() {
    if (rowRead_ && assetData_) RefreshAssetGrid();
}

void ReferenceDetailForm::RefreshAssetGrid() {
    setScreenPointer(PointerHourglass);
    std::string sql = "SELECT * FROM Vehicles WHERE [ID] = -1";
    // Without an open record on a row, the grid keeps the empty query. A null code becomes '', and
    // the code goes through SqlQuote before it is embedded.
    if (record() && record()->isOpen() && !record()->Eof()) {
        const fu::db::Variant code = record()->value(assetCodeField_);
        sql = "SELECT * FROM Vehicles WHERE [" + assetCodeField_ + "] = '" +
              GenericTools::SqlQuote(code.isNull() ? "" : code.toText()) + "'";
    }
    assetData_->setRecordSource(sql);
    assetData_->Refresh();
    setScreenPointer(PointerDefault);
}

void ReferenceDetailForm::GiveUpRow() {
    // Runs at most once per window, since givenUp_ is never cleared.
    if (givenUp_) return;
    givenUp_ = true;
    auto* rs = record();
    if (!rs || !rs->isOpen()) return;
    try {
        // New row: drop any pending edit, then delete the placeholder if the recordset still
        // stands on a row.
        if (AddMode) {
            if (rs->EditMode() != fu::dao::dbEditNone) rs->CancelUpdate();
            if (!rs->Eof()) GenericDAO::DaoDelete(*rs);
        } else if (okUsable() && rs->EditMode() != fu::dao::dbEditNone) {
            rs->CancelUpdate();
        }
    } catch (const fu::sys::RuntimeError& e) {
        GenericTools::ReportError(e);
    }
}

void ReferenceDetailForm::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    DaoDetailForm::Form_QueryUnload(cancel, mode);
    // Closed through the frame: what Cancel would do, so no placeholder stays behind.
    if (!cancel && mode == UnloadFromControlMenu && KeepsCloseBox()) GiveUpRow();
}
