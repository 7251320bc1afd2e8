/*
 * Registers the twelve report window classes, each under the text of its own class name so a
 * window can be found by that string. It then adds the launchers of the direct menu items.
 */
#include "reports/ReportWindows.h"

#include "platform/forms/Form.h"
#include "reports/ReportForm.h"
#include "reports/ReportLaunchers.h"
#include "reports/frmCriteriaList.h"
#include "reports/frmCriteriaMaint.h"
#include "reports/frmMaintenanceDueReport.h"
#include "reports/frmRptKDR004.h"
#include "reports/frmRptKDR006.h"
#include "reports/frmRptKDR009.h"
#include "reports/frmRptKDR013.h"
#include "reports/frmRptKDR016.h"
#include "reports/frmRptKDR017.h"
#include "reports/frmSelectMaint.h"
#include "reports/frmSortMaint.h"

namespace Reports {

void registerWindows() {
    using fu::forms::Forms;
    Forms::registerClass<frmMaintenanceDueReport>("frmMaintenanceDueReport");
    Forms::registerClass<ReportForm>("ReportForm");
    Forms::registerClass<frmCriteriaList>("frmCriteriaList");
    Forms::registerClass<frmCriteriaMaint>("frmCriteriaMaint");
    Forms::registerClass<frmSelectMaint>("frmSelectMaint");
    Forms::registerClass<frmSortMaint>("frmSortMaint");
    Forms::registerClass<frmRptKDR004>("frmRptKDR004");
    Forms::registerClass<frmRptKDR006>("frmRptKDR006");
    Forms::registerClass<frmRptKDR009>("frmRptKDR009");
    Forms::registerClass<frmRptKDR013>("frmRptKDR013");
    Forms::registerClass<frmRptKDR016>("frmRptKDR016");
    Forms::registerClass<frmRptKDR017>("frmRptKDR017");
    // RegisterLaunchers adds one launcher per DirectCatalogue entry plus the odometer entry form,
    // keyed by menu item name rather than by class name.
    ReportLaunchers::RegisterLaunchers();
}

}  // namespace Reports
