#pragma once

#include <memory>
#include <string>

#include "shared/AdoDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class ComboBox;
class CommandButton;
class TextBox;
}  // namespace fu::forms

// What the selection and sort line editors of a saved query share: the line's row in
// the queries database behind an ADO data control (a new line is written at once with
// its query and the next line number), the line number box, the table list of the
// report request and the field list of the chosen table in the main database, and the
// check that the field is a column of that table. Names typed by the user reach the
// schema catalogue as values, never as SQL. Each line editor's field table holds the
// line number box (a whole number; a box that holds none keeps the stored one) and the
// table and field boxes (an empty box stores the empty text) beside its own fields.
class QueryLineForm : public AdoDetailForm {
public:
    QueryLineForm(const std::string& name, const std::string& table);

    long QueryID = 0;
    std::string ReportID;
    void setQueryID(long id) override { QueryID = id; }
    void setReportID(const std::string& reportPath) override { ReportID = reportPath; }

    // The field box names a column of the table in the table box; otherwise says why
    // and puts the focus back into the field box.
    bool ValidateField();
    // The line number a new line of the query gets.
    long NextLineNumber() const;

    fu::forms::CommandButton* OKButton = nullptr;
    fu::forms::CommandButton* CancelButton = nullptr;

protected:
    // The controls the derived window created, in its own layout.
    void SetLineControls(fu::forms::AdoDataControl* data, fu::forms::TextBox* lineNumber, fu::forms::ComboBox* tables,
                         fu::forms::ComboBox* fields, bool sortedFields);
    // Fills the field list with the columns of the table (nothing for an empty name).
    void FillFieldList(const std::string& table);
    // After a successful field check: the field's column type (the selection editor
    // keeps it).
    virtual void FieldChecked(int /*fieldType*/) {}

    void Form_Load() override;
    std::string RecordSql(long id) const override;
    std::string& ConnectString() const override;
    std::string LockField() const override { return "Line Number"; }
    std::shared_ptr<fu::ado::Recordset> OpenRecordSource(const std::string& sql) override;
    void SetNeutralValues(fu::ado::Recordset& rs) override;
    void ShowRecord(fu::ado::Recordset& rs) override;
    bool ValidateFields() override;

    static std::string TextOf(fu::ado::Recordset& rs, const char* field);
    const std::string& LineTable() const { return table_; }

private:
    void InitRowData();

    std::string table_;
    fu::forms::AdoDataControl* data_ = nullptr;
    fu::forms::TextBox* lineNumber_ = nullptr;
    fu::forms::ComboBox* tables_ = nullptr;
    fu::forms::ComboBox* fields_ = nullptr;
    bool sortedFields_ = false;
};
