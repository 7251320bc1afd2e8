#include "reports/ReportWindows.h"

#include "platform/forms/Forms.h"
#include "reports/frmMaintenanceDueReport.h"

namespace Reports {

void registerWindows() { fu::forms::Forms::registerClass<frmMaintenanceDueReport>("frmMaintenanceDueReport"); }

}  // namespace Reports
