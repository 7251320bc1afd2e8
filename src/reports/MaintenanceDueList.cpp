/*
 * Builds the maintenance-due list text in two passes. The shared due-maintenance rules walk the
 * fleet and call back once per asset, and the callback appends that asset's block to a separate
 * body buffer. Only when at least one asset was reported is the heading written, the body appended
 * after it and the closing rule lines added. Every line goes through line(), so each one ends in
 * CR LF.
 */
#include "reports/MaintenanceDueList.h"

#include "platform/db/Session.h"
#include "platform/system/ValueFormat.h"
#include "rules/DueMaintenance.h"
#include "rules/DueMaintenanceData.h"

namespace Reports {

namespace DueMaintenance = fu::rules::DueMaintenance;

namespace {

constexpr const char* kRule = "-----------------------";

// Appends the text and a CR LF pair, so an empty text gives a blank line.
void line(std::string& out, const std::string& text) {
    out += text;
    out += "\r\n";
}

}  // namespace

std::string ListDateText(const fu::sys::DateTime& value) { return fu::sys::generalDate(value); }

MaintenanceDueList BuildMaintenanceDueList(fu::db::Session& session, const MaintenanceDueListRequest& request) {
    MaintenanceDueList list;
    std::string body;
    // The rules get the run's date without its time of day, while the heading below shows
    // request.now in full.
    const fu::sys::DateTime today = request.now.date();
    // The callback appends to body by reference and runs once per asset the rules report; assets
    // receives the count they return.
    list.assets = fu::rules::FleetMaintenanceDue(
        session, request.reportDate, request.usageWindow, today, [&body](const fu::rules::AssetDueReport& r) {
            line(body, kRule);
            line(body, "Asset ID: " + r.asset.assetId);
            line(body, r.asset.description);
            // A missing purchase date is flagged, but the rest of the asset's block is still
            // written.
            if (r.due.latest.purchaseDateMissing) line(body, "ERROR: Purchase date missing.");
            line(body, "Latest mileage on file is " + DueMaintenance::mileageText(r.due.latest.mileage) + " on " +
                           ListDateText(r.due.latest.date));
            line(body, "");
            if (!r.due.hasScheduleLines) line(body, "There are no scheduled maintenance items to analyze.");
            for (const auto& item : r.due.due) {
                const std::string& what = item.line.typeDescription;
                // A due item whose dueBy is neither Date nor Mileage writes no line.
                if (item.result.dueBy == DueMaintenance::DueBy::Date)
                    line(body, what + " due on " + ListDateText(item.result.dueDate));
                else if (item.result.dueBy == DueMaintenance::DueBy::Mileage)
                    line(body, what + " due on mileage " + DueMaintenance::mileageText(item.result.dueMileage));
            }
        });
    // With no asset reported, the list keeps assets 0 and an empty text, and the heading is never
    // written.
    if (list.assets == 0) return list;

    line(list.text, "Maintenance Schedule as of " + ListDateText(request.now));
    line(list.text, kRule);
    line(list.text, "Items due in the next " + request.usageText + " mile(s) or by " + request.dateText);
    line(list.text, kRule);
    line(list.text, "");
    list.text += body;
    line(list.text, kRule);
    line(list.text, "--- End of Schedule ---");
    line(list.text, kRule);
    return list;
}

}  // namespace Reports
