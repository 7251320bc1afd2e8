/*
 * Implements what the saved query line editors share. The derived window creates its controls and
 * hands them to SetLineControls, which wires the data control's error handling and the field box's
 * focus events. Form_Load then binds the data control to an empty row set of the line table in the
 * queries database. The AdoDetailForm base drives loading and saving through RecordSql,
 * OpenRecordSource, SetNeutralValues, ShowRecord and ValidateFields. Each field check opens its
 * own connection to the main database and closes it before showing any message.
 */
#include "reports/QueryLineForm.h"

#include <QLineEdit>

#include <algorithm>

#include "platform/db/ado/Ado.h"
#include "platform/forms/AdoDataControl.h"
#include "platform/forms/ComboBox.h"
#include "platform/forms/CommandButton.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Services.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "reports/ReportRequest.h"
#include "reports/SavedQueries.h"
#include "shared/DetailControls.h"
#include "shared/GenericADO.h"
#include "shared/GenericTools.h"
#include "shared/ReportTables.h"
#include "shared/TollbrakenGlobals.h"

using namespace fu::forms;

QueryLineForm::QueryLineForm(const std::string& name, const std::string& table) : AdoDetailForm(name), table_(table) {}

// Must run before Form_Load, because InitRowData uses data_ and the focus handlers use the boxes
// stored here.
void QueryLineForm::SetLineControls(AdoDataControl* data, TextBox* lineNumber, ComboBox* tables, ComboBox* fields,
                                    bool sortedFields) {
    data_ = data;
    lineNumber_ = lineNumber;
    tables_ = tables;
    fields_ = fields;
    sortedFields_ = sortedFields;
    data_->setVisible(false);
    // After an error on the data control, the control is bound again to the empty row set.
    GenericADO::WatchAdodcErrors(*data_, [this] { InitRowData(); });
    WatchTextField(lineNumber_);
    // On each entry to the field box, the list is rebuilt from whatever table the table box names
    // now.
    connect(fields_, &ComboBox::GotFocus, this, [this] {
        Reported([this] {
            // The list is read again each time; what the box holds stays.
            const std::string kept = fields_->Text();
            FillFieldList(tables_->Text());
            fields_->setText(kept);
            if (auto* edit = fields_->lineEdit()) edit->selectAll();
            return true;
        });
    });
    connect(fields_, &ComboBox::LostFocus, this, [this] {
        // While the window is cancelling, leaving the field box skips the check, so Cancel is not
        // stopped by a message about the field.
        if (Cancelling()) return;
        Reported([this] { return ValidateField(); });
    });
}

void QueryLineForm::Form_Load() {
    AdoDetailForm::Form_Load();
    InitRowData();
}

void QueryLineForm::InitRowData() {
    // The condition [ID] = -1 gives an empty row set, so the control is bound to the line table
    // before any real line is chosen.
    GenericADO::ConfigureAdodc(*data_, TollbrakenGlobals::QueriesConnect,
                               "SELECT * FROM [" + table_ + "] WHERE [ID] = -1", 2, 1);
    data_->setLockType(fu::ado::adLockPessimistic);
}

std::string QueryLineForm::RecordSql(long id) const {
    // Only the numeric id comes from the caller; the table name is the one the derived window
    // passed in.
    return "SELECT * FROM [" + table_ + "] WHERE [ID] = " + std::to_string(id);
}

std::string& QueryLineForm::ConnectString() const { return TollbrakenGlobals::QueriesConnect; }

std::shared_ptr<fu::ado::Recordset> QueryLineForm::OpenRecordSource(const std::string& sql) {
    HourglassScope hourglass;
    data_->setConnectionString(TollbrakenGlobals::QueriesConnect);
    data_->setRecordSource(sql);
    // Gives null when Refresh fails, so the base never receives a stale record set.
    return data_->Refresh() ? data_->Recordset() : nullptr;
}

long QueryLineForm::NextLineNumber() const { return SavedQueries::NextLineNumber(table_, QueryID); }

void QueryLineForm::SetNeutralValues(fu::ado::Recordset& rs) {
    // A new line is tied to the current query and gets the next free line number as soon as it is
    // created.
    rs.Fields("Query ID").setValue(fu::db::Variant(QueryID));
    rs.Fields("Line Number").setValue(fu::db::Variant(NextLineNumber()));
}

std::string QueryLineForm::TextOf(fu::ado::Recordset& rs, const char* field) {
    const fu::db::Variant v = rs.Fields(field).Value();
    return v.isNull() ? std::string() : v.toText();
}

// The table box takes only the report's tables: its list is filled before the row is
// shown in it.
void QueryLineForm::ShowRecord(fu::ado::Recordset& rs) {
    // The table list is filled before the base shows the row, so the stored table name can appear
    // in the box.
    ReportTables::GetReportTables(ReportID, ReportRequest::ReportTables, *tables_);
    AdoDetailForm::ShowRecord(rs);
}

bool QueryLineForm::ValidateFields() {
    if (!ValidateField()) return false;
    // The line number must read as a whole number within the long range; for example "12a" or an
    // empty box fails, and the focus returns to the box.
    if (!fu::sys::readWholeNumber(lineNumber_->Text(), fu::sys::kLongMin, fu::sys::kLongMax)) {
        MsgBox(DetailControls::NotANumberMessage("Line Number", true), MbExclamation);
        lineNumber_->SetFocus();
        return false;
    }
    return true;
}

void QueryLineForm::FillFieldList(const std::string& table) {
    // An empty table name returns before Clear, so the list keeps its old entries.
    if (table.empty()) return;
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    conn = std::make_shared<fu::ado::Connection>();
    // If the connection does not open, the list stays as it was.
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false)) return;
    const bool exists = GenericADO::AdoTableExists(conn, table);
    // The list is cleared only after the existence check. A missing table therefore leaves the
    // list empty and shows the internal error message after the connection is closed.
    fields_->Clear();
    if (exists) {
        std::vector<std::string> names = GenericADO::AdoFieldNames(conn, table);
        // std::sort compares names character by character, so upper-case names sort before
        // lower-case ones.
        if (sortedFields_) std::sort(names.begin(), names.end());
        for (const std::string& n : names) fields_->AddItem(n);
    }
    objects.Close();
    if (!exists) MsgBox("Internal Error: Unable to find the " + table + " table.", MbCritical);
}

bool QueryLineForm::ValidateField() {
    if (fields_->Text().empty()) {
        MsgBox("You must select a field.", MbCritical);
        fields_->SetFocus();
        return false;
    }
    GenericTools::AdoObjects objects;
    auto& conn = objects.conn;
    conn = std::make_shared<fu::ado::Connection>();
    // If the connection fails, the method returns false without a message of its own and without
    // moving the focus.
    if (!GenericADO::OpenConnection(conn, TollbrakenGlobals::MainConnect, false)) return false;
    const bool found = GenericADO::AdoFieldExists(conn, tables_->Text(), fields_->Text());
    objects.Close();
    if (!found) {
        MsgBox("The field name does not exist in the table. Select from the dropdown list.", MbInformation);
        fields_->SetFocus();
        return false;
    }
    // FieldChecked receives type as the lookup leaves it, starting from 0.
    int type = 0;
    int failed = 0;
    GenericADO::AdoxGetFieldType(TollbrakenGlobals::MainConnect, tables_->Text(), fields_->Text(), type, failed);
    FieldChecked(type);
    return true;
}
