#include "reference/ReferenceDetailForm.h"

#include "platform/db/dao/Recordset.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Label.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/RuntimeError.h"
#include "reference/ReferenceValues.h"
#include "shared/DetailControls.h"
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

void ReferenceDetailForm::BindBox(TextBox* box, const std::string& field, FieldKind kind) {
    bindings_.push_back({box, field, kind});
    if (!box->isMultiLine()) WatchTextField(box);
}

void ReferenceDetailForm::BindBox(MaskedBox* box, const std::string& field, FieldKind kind) {
    bindings_.push_back({box, field, kind});
}

void ReferenceDetailForm::BindAuditLabels(const std::vector<Label*>& labels) { audit_ = labels; }

void ReferenceDetailForm::AddAssetGrid(const std::string& codeField, const std::vector<std::string>& columns) {
    assetCodeField_ = codeField;
    assetData_ = add<AdoDataControl>("adoInventory");
    assetGrid_ = add<DataGrid>("grdInventory");
    // Below the audit labels' two rows.
    assetGrid_->Move(120, 3480, 7000, 1320);
    for (const auto& c : columns) assetGrid_->addColumn(c, c);
    GenericADO::WatchAdodcErrors(*assetData_, [this] {
        GenericADO::ConfigureAdodc(*assetData_, TollbrakenGlobals::MainConnect,
                                   "SELECT * FROM Vehicles WHERE [ID] = -1", 3, 10);
    });
}

void ReferenceDetailForm::Form_Load() {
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

std::string ReferenceDetailForm::FieldText(fu::dao::Recordset& rs, const std::string& field, FieldKind kind) {
    const fu::db::Variant v = rs.value(field);
    if (v.isNull()) return "";
    if (kind == FieldKind::Date) return ReferenceValues::ShortDate(v.toDate());
    if (kind == FieldKind::Number) return ReferenceValues::NumberText(v);
    return v.toText();
}

void ReferenceDetailForm::ShowRecord(fu::dao::Recordset& rs) {
    rowRead_ = true;
    for (const auto& b : bindings_) {
        const std::string text = FieldText(rs, b.field, b.kind);
        if (auto* t = qobject_cast<TextBox*>(b.box)) t->setText(text);
        if (auto* m = qobject_cast<MaskedBox*>(b.box)) m->setText(text);
    }
    DetailControls::ShowAudit(audit_, rs, DetailControls::AuditOrder::UserFirst);
}

void ReferenceDetailForm::StoreFields(fu::dao::Recordset& rs) {
    for (const auto& b : bindings_) {
        std::string text;
        if (auto* t = qobject_cast<TextBox*>(b.box)) text = t->Text();
        if (auto* m = qobject_cast<MaskedBox*>(b.box)) text = m->Text();
        if (b.kind == FieldKind::Display) continue;
        fu::db::Variant v;
        switch (b.kind) {
            case FieldKind::Display:
            case FieldKind::Code:
                v = fu::db::Variant(text);
                break;
            case FieldKind::Text:
                if (!text.empty()) v = fu::db::Variant(text);
                break;
            case FieldKind::Date:
                if (auto d = GenericTools::ParseTypedDate(text)) v = fu::db::Variant(*d);
                break;
            case FieldKind::Number:
                if (auto n = ReferenceValues::ParseNumber(text)) v = fu::db::Variant(*n);
                break;
        }
        rs.Fields(b.field).setValue(v);
    }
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
    if (givenUp_) return;
    givenUp_ = true;
    auto* rs = record();
    if (!rs || !rs->isOpen()) return;
    try {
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
