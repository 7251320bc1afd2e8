/*
 * Supplies the internal pricing list with its detail window, the labour and oil price entry form.
 */
#include "reference/frmPricingList.h"

#include "platform/forms/Form.h"
#include "reference/frmPricingMaint.h"

using namespace fu::forms;

frmPricingList::frmPricingList()
    : ReferenceListForm("frmPricingList", "Internal Pricing", "grdPricing", "adoInternalPricing") {}

Form& frmPricingList::DetailWindow() { return Forms::get<frmPricingMaint>(); }
