#pragma once

#include <cstddef>
#include <string>

#include "platform/system/DateTime.h"

namespace fu::db {
class Session;
}

// The text of the maintenance-due list ("Maintenance Report.Log"): every asset in
// service, its latest mileage and the schedule lines that fall due by the report date
// or within the usage window. The rules come from the shared due-maintenance module;
// this only writes them out, one line each, every line ending in CR LF.
namespace Reports {

struct MaintenanceDueListRequest {
    std::string usageText;         // the usage box, as typed (shown in the heading)
    std::string dateText;          // the date box, as typed (shown in the heading)
    float usageWindow = 0.0F;      // the usage box read as a number
    fu::sys::DateTime reportDate;  // the date box read as a date
    fu::sys::DateTime now;         // the moment of the run (heading; today for the rules)
};

struct MaintenanceDueList {
    std::size_t assets = 0;  // 0: no asset in service, and the text is empty
    std::string text;
};

// Reads the main database through session and builds the whole list in memory, so a
// failure while reading (thrown as the engine's error) leaves any earlier list file
// as it was.
MaintenanceDueList BuildMaintenanceDueList(fu::db::Session& session, const MaintenanceDueListRequest& request);

// A date of the list: the short date, with the time of day after it only when the
// value carries one.
std::string ListDateText(const fu::sys::DateTime& value);

}  // namespace Reports
