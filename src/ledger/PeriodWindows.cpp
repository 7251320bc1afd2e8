/*
 * Registers the three fiscal-calendar window classes with the forms registry, each under a name
 * string spelled exactly like its class.
 */
#include "ledger/PeriodWindows.h"

#include "ledger/frmFiscalYearSetup.h"
#include "ledger/frmPeriodsList.h"
#include "ledger/frmPeriodsMaint.h"
#include "platform/forms/Form.h"

namespace Ledger {

void registerPeriodWindows() {
    fu::forms::Forms::registerClass<frmPeriodsList>("frmPeriodsList");
    fu::forms::Forms::registerClass<frmPeriodsMaint>("frmPeriodsMaint");
    fu::forms::Forms::registerClass<frmFiscalYearSetup>("frmFiscalYearSetup");
}

}  // namespace Ledger
