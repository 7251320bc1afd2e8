/*
 * Lists the divisions and allows a delete only when no vehicle names the division's code.
 */
#include "reference/frmDivisionList.h"

#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "reference/frmDivisionMaint.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

frmDivisionList::frmDivisionList() : ReferenceListForm("frmDivisionList", "Divisions", "grdDivisions", "adoDivisions") {
    SetColumns(
        {"ID", "Division ID", "Description", "Notes", "Date Created", "Created By", "Last Updated", "Updated By"});
}

Form& frmDivisionList::DetailWindow() { return Forms::get<frmDivisionMaint>(); }

bool frmDivisionList::DeleteGuardsAllow(long) {
    // The code, not the numeric ID, is what an asset names; codes compare without case.
    const std::string code = grid()->ColumnText(1);
    // Column 1 is Division ID in the column list, so the current row's code is what is looked up.
    const auto used = AnyRow("SELECT * FROM [Vehicles] WHERE [Division ID] = '" + GenericTools::SqlQuote(code) + "'");
    // A failed connection yields no value and stops the delete silently; a matching vehicle stops
    // it with a message.
    if (!used) return false;
    if (*used) {
        MsgBox("Cannot delete a division ID assigned inventory.", MbExclamation);
        return false;
    }
    return true;
}
