#pragma once

#include <optional>
#include <string>

#include "shared/DetailProperties.h"
#include "shared/ListFormBase.h"

namespace fu::ado {
class Recordset;
}
namespace fu::forms {
class AdoDataControl;
class CommandButton;
class DataGrid;
}  // namespace fu::forms

// "Select and Sort Definitions": the saved queries made for the primary table of the
// report being requested. Insert, Space (or a double-click) and Delete add, edit and
// delete queries; Use turns the chosen query into the report request's selection
// formula, sort list and query in use, and closes the list. Close leaves the request as
// it is.
class frmCriteriaList : public ListFormBase, public DetailProperties {
public:
    frmCriteriaList();

    fu::forms::DataGrid* QueryGrid;
    fu::forms::AdoDataControl* QueryData;
    fu::forms::CommandButton* UseButton;
    fu::forms::CommandButton* CloseButton;

    // The report file of the request; passed on to the query editor.
    std::string ReportID;
    void setReportID(const std::string& reportPath) override { ReportID = reportPath; }

    void UseButton_Click();
    void CloseButton_Click();

    // The answer to a line that asks for its value when the query is used, in the
    // formula's form by the field's type; nothing when the user cancelled.
    std::optional<std::string> GetRuntimeValue(fu::ado::Recordset& line);

protected:
    void Form_Initialize() override;
    void Form_Load() override;

    std::string ListQuery() const override;
    void RequeryList(const std::string& sql) override;
    long RecordsUpTo(long limit) const override;
    fu::forms::Form& DetailWindow() override;
    void OpenDetail(bool addMode, long id, bool hasRecords) override;
    bool DeleteGuardsAllow(long id) override;
    bool DeleteRecord(long id) override;
    std::string DeleteTable() const override { return "Select and Sort Queries"; }
    std::string& ListConnectString() const override;

private:
    void InitListData();
    // The request the query gives (selection formula and sort list); nothing when the
    // user cancelled a question or the query cannot be used (said already).
    struct Built {
        std::string selection;
        std::string sortFields;
    };
    std::optional<Built> BuildQuery(long queryId);

    std::string primaryTable_;
};
