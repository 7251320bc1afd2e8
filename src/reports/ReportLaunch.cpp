/*
 * Checks for an open report window and then writes the request globals. An idle window is unloaded
 * before the globals change, and a window still waiting on its preview blocks the new request.
 */
#include "reports/ReportLaunch.h"

#include "platform/forms/Form.h"
#include "reports/ReportForm.h"
#include "reports/ReportRequest.h"

namespace ReportRequest {

bool PrepareForNewRequest() {
    ReportForm* open = fu::forms::Forms::existing<ReportForm>();
    if (!open || !open->isLoaded()) return true;
    if (open->WaitingOnPreview()) {
        open->RaisePreview();
        return false;
    }
    open->Unload();
    return true;
}

bool Launch(const Request& request) {
    if (!PrepareForNewRequest()) return false;
    ReportTitle = request.title;
    ReportFile = request.file;
    ReportTables = request.tables;
    // ReportSpare is always written empty, because Request has no field for it.
    ReportSpare = "";
    ReportSelection = request.selection;
    ReportSortFields = request.sortFields;
    fu::forms::Forms::get<ReportForm>().Show(fu::forms::Modeless);
    return true;
}

}  // namespace ReportRequest
