/*
 * Lists inventory classes and refuses to delete a class whose code appears in any vehicle's Class
 * ID.
 */
#include "reference/frmClassList.h"

#include "platform/forms/DataGrid.h"
#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "reference/frmClassMaint.h"
#include "shared/GenericTools.h"

using namespace fu::forms;

frmClassList::frmClassList() : ReferenceListForm("frmClassList", "Inventory Classes", "grdClasses", "adoClasses") {
    SetColumns({"ID", "Class ID", "Description", "Notes", "Date Created", "Created By", "Last Updated", "Updated By"});
}

Form& frmClassList::DetailWindow() { return Forms::get<frmClassMaint>(); }

bool frmClassList::DeleteGuardsAllow(long) {
    // Column 1 is Class ID in the column list, so the current row's code is checked, not its
    // numeric ID.
    const std::string code = grid()->ColumnText(1);
    const auto used = AnyRow("SELECT * FROM [Vehicles] WHERE [Class ID] = '" + GenericTools::SqlQuote(code) + "'");
    // With no answer (the connection failed), the delete stops without a message.
    if (!used) return false;
    if (*used) {
        MsgBox("This class is being used by assets. Cannot remove.", MbInformation);
        return false;
    }
    return true;
}
