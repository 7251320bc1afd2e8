/*
 * Derives the primary table name from a table list and the definition file path from a report
 * number.
 */
#include "reports/ReportRequest.h"

#include <cstdio>

#include "platform/system/ProgramFolder.h"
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
    // Only the last three digits are kept: 3 gives kdr003.rpt and 1012 gives kdr012.rpt.
    std::snprintf(name, sizeof name, "kdr%03d.rpt", number % 1000);
    std::string folder = fu::sys::programFolder();
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder + name;
}

}  // namespace ReportRequest
