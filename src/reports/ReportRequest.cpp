#include "reports/ReportRequest.h"

#include <cstdio>

#include "platform/forms/Forms.h"
#include "platform/system/ProgramFolder.h"
#include "reports/ReportForm.h"
#include "shared/GenericTools.h"

namespace ReportRequest {

std::string PrimaryTable(const std::string& tables) {
    std::string first = tables.substr(0, tables.find(','));
    const auto b = first.find_first_not_of(' ');
    if (b == std::string::npos) return "";
    first = first.substr(b, first.find_last_not_of(' ') - b + 1);
    return GenericTools::StripBrackets(first);
}

std::string ReportFilePath(int number) {
    char name[16];
    std::snprintf(name, sizeof name, "kdr%03d.rpt", number % 1000);
    std::string folder = fu::sys::programFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + name;
}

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
    ReportSpare = "";
    ReportSelection = request.selection;
    ReportSortFields = request.sortFields;
    fu::forms::Forms::get<ReportForm>().Show(fu::forms::Modeless);
    return true;
}

}  // namespace ReportRequest
