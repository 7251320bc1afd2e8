/*
 * Supplies the fuel price log list with its detail window. The Delete key in the grid only shows a
 * not-implemented notice.
 */
#include "reference/frmPriceLogList.h"

#include "platform/forms/Dialogs.h"
#include "platform/forms/Form.h"
#include "reference/frmFuelPriceLogMaint.h"

using namespace fu::forms;

frmPriceLogList::frmPriceLogList()
    : ReferenceListForm("frmPriceLogList", "Internal Fuel Price Log", "grdPricing", "adoInternalPricing") {}

Form& frmPriceLogList::DetailWindow() { return Forms::get<frmFuelPriceLogMaint>(); }

// Returning true marks Delete as handled; every other key returns false and is left to the base.
bool frmPriceLogList::GridKeyHandled(int keyCode) {
    if (keyCode != KeyDelete) return false;
    MsgBox("Not Yet Implemented.", MbOKOnly);
    return true;
}
