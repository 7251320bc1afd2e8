#pragma once

#include <memory>
#include <string>

#include "shared/AdoDetailForm.h"

namespace fu::forms {
class AdoDataControl;
class CheckBox;
class CommandButton;
class DataGrid;
class TextBox;
}  // namespace fu::forms

// "Select and Sort Criteria": one saved query, its description and whether it is kept,
// with its selection and sort lines in two grids (Insert adds a line, Space or a
// double-click edits one in its line editor, Delete deletes one). A new query's row is
// written at once, so its lines have a query to belong to; Cancel removes a new query
// with its lines.
class frmCriteriaMaint : public AdoDetailForm {
public:
    frmCriteriaMaint();

    fu::forms::TextBox* Text2;  // the query's ID
    fu::forms::TextBox* Text1;  // Description
    fu::forms::CheckBox* Check1;
    fu::forms::DataGrid* SelectGrid;
    fu::forms::DataGrid* SortGrid;
    fu::forms::AdoDataControl* QueryData;
    fu::forms::AdoDataControl* SelectData;
    fu::forms::AdoDataControl* SortData;
    fu::forms::CommandButton* OKButton;
    fu::forms::CommandButton* CancelButton;

    // The report file of the request; passed on to the selection line editor.
    std::string ReportID;
    void setReportID(const std::string& reportPath) override { ReportID = reportPath; }

    long RowOfSelect = 0;
    long RowOfSort = 0;

    void RemoveItSelect();
    void RemoveItSort();
    void UpdateSelect();
    void UpdateSort();
    void AddSelect();
    void AddSort();

    void OKButton_Click() override;
    void CancelButton_Click() override;

    // Whether this program's query editor holds the query id, and whether one of its
    // line editors holds a line of it.
    static bool EditorOpenFor(long id);
    static bool LineEditorOpenFor(long id);

protected:
    void Form_Initialize() override;
    void Form_Load() override;
    void Form_Resize() override;

    std::string RecordSql(long id) const override;
    std::string& ConnectString() const override;
    std::string LockField() const override { return "Description"; }
    std::shared_ptr<fu::ado::Recordset> OpenRecordSource(const std::string& sql) override;
    void SetNeutralValues(fu::ado::Recordset& rs) override;
    void FirstActivation() override;
    void RefreshChildGrids() override;

private:
    void InitData();
    void ConnectLineGrid(fu::forms::DataGrid* grid, bool selection);
    void RemoveLine(const std::string& table, fu::forms::AdoDataControl& data, fu::forms::DataGrid& grid);
    long LineKey(fu::forms::DataGrid& grid) const;
    static long Rows(fu::forms::AdoDataControl& data);

    std::string primaryTable_;
    // The query's row was written by this window: Cancel removes it, also after a line
    // was deleted (which makes OK stamp the update instead of the creation).
    bool created_ = false;
};
