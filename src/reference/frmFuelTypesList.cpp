/*
 * Supplies the fuel types list with its detail window and with a delete guard that refuses to
 * remove a fuel type while any Vehicles row still names it.
 */
#include "reference/frmFuelTypesList.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "reference/frmFuelTypeMaint.h"

using namespace fu::forms;

frmFuelTypesList::frmFuelTypesList()
    : ReferenceListForm("frmFuelTypesList", "Fuel Types", "grdFuelTypes", "adoFuelTypes") {
    SetColumns({"ID", "Description", "Notes", "Created By", "Date Created", "Updated By", "Last Updated"});
}

Form& frmFuelTypesList::DetailWindow() { return Forms::get<frmFuelTypeMaint>(); }

// If AnyRow yields no value, the row lookup could not be made; the delete is then refused without
// a message from this method, while a found row is refused with one.
bool frmFuelTypesList::DeleteGuardsAllow(long id) {
    const auto used = AnyRow("SELECT * FROM [Vehicles] WHERE [Fuel Type] = " + std::to_string(id));
    if (!used) return false;
    if (*used) {
        MsgBox("This fuel type is being used by Assets. You cannot delete it.", MbCritical);
        return false;
    }
    return true;
}
