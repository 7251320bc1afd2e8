/*
 * Formats one asset's due-maintenance report as text: a dated heading, the latest mileage, a
 * separator, and then one line for each item due, either by date or by mileage.
 */
#include "assets/MaintenanceDueText.h"

#include "platform/system/ValueFormat.h"

namespace Assets {

namespace DueMaintenance = fu::rules::DueMaintenance;

std::string MaintenanceDueText(const fu::rules::AssetDueReport& report, const fu::sys::DateTime& now) {
    const std::string eol = "\r\n";
    std::string text = "Maintenance Schedule as of " + fu::sys::generalDate(now) + eol;
    const DueMaintenance::LatestMileage& latest = report.due.latest;
    // A missing purchase date adds an error line, but the mileage line still follows it.
    if (latest.purchaseDateMissing) text += "ERROR: Purchase date missing." + eol;
    text += "Latest mileage on file is " + DueMaintenance::mileageText(latest.mileage) + " on " +
            latest.date.toShortDate() + eol;
    text += "-----------------------" + eol;
    // Without schedule lines the text ends after the separator with a note instead of items.
    if (!report.due.hasScheduleLines) {
        text += "There are no scheduled maintenance items to analyze." + eol;
        return text;
    }
    for (const DueMaintenance::DueItem& item : report.due.due) {
        // An item due by neither date nor mileage adds no line.
        if (item.result.dueBy == DueMaintenance::DueBy::Date)
            text += item.line.typeDescription + " due on " + item.result.dueDate.toShortDate() + eol;
        else if (item.result.dueBy == DueMaintenance::DueBy::Mileage)
            text += item.line.typeDescription + " due on mileage " +
                    DueMaintenance::mileageText(item.result.dueMileage) + eol;
    }
    return text;
}

}  // namespace Assets
