/*
 * Registers each reference window class with the forms registry under a string equal to its class
 * name. There are sixteen calls, covering division, class, schedule type, fuel type, pricing and
 * price-log lists and details, options and the lookup lists. A window is found by that name only
 * after registerWindows has run.
 */
#include "reference/ReferenceWindows.h"

#include "platform/forms/Form.h"
#include "reference/ListEntryDetail.h"
#include "reference/ListsList.h"
#include "reference/ListsMaint.h"
#include "reference/frmClassList.h"
#include "reference/frmClassMaint.h"
#include "reference/frmDivisionList.h"
#include "reference/frmDivisionMaint.h"
#include "reference/frmFuelPriceLogMaint.h"
#include "reference/frmFuelTypeMaint.h"
#include "reference/frmFuelTypesList.h"
#include "reference/frmOptions.h"
#include "reference/frmPriceLogList.h"
#include "reference/frmPricingList.h"
#include "reference/frmPricingMaint.h"
#include "reference/frmScheduleTypeMaint.h"
#include "reference/frmScheduleTypesList.h"

namespace Reference {

void registerWindows() {
    using fu::forms::Forms;
    Forms::registerClass<frmDivisionList>("frmDivisionList");
    Forms::registerClass<frmDivisionMaint>("frmDivisionMaint");
    Forms::registerClass<frmClassList>("frmClassList");
    Forms::registerClass<frmClassMaint>("frmClassMaint");
    Forms::registerClass<frmScheduleTypesList>("frmScheduleTypesList");
    Forms::registerClass<frmScheduleTypeMaint>("frmScheduleTypeMaint");
    Forms::registerClass<frmFuelTypesList>("frmFuelTypesList");
    Forms::registerClass<frmFuelTypeMaint>("frmFuelTypeMaint");
    Forms::registerClass<frmPricingList>("frmPricingList");
    Forms::registerClass<frmPricingMaint>("frmPricingMaint");
    // The price log list pairs with the fuel price log detail window, whose names differ.
    Forms::registerClass<frmPriceLogList>("frmPriceLogList");
    Forms::registerClass<frmFuelPriceLogMaint>("frmFuelPriceLogMaint");
    Forms::registerClass<frmOptions>("frmOptions");
    // The lookup list windows use names without the frm prefix; each string still matches its
    // class.
    Forms::registerClass<ListsList>("ListsList");
    Forms::registerClass<ListsMaint>("ListsMaint");
    Forms::registerClass<ListEntryDetail>("ListEntryDetail");
}

}  // namespace Reference
