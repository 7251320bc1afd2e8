/*
 * Keeps the SQL select texts of the report views in one named list and returns a view's text by
 * its name, searching that list; both functions read the same static list, so a name and its text
 * always come from one place.
 */
#include "rules/ReportViews.h"

namespace fu::rules {

const std::vector<ReportViewText>& reportViews() {
    // Built once, on the first call, and handed out by reference afterwards, so each caller sees
    // the same two entries in this order.
    static const std::vector<ReportViewText> views{
        {"Asset Classes",
         "SELECT [Inventory Classes].[ID], [Inventory Classes].[Class ID], [Inventory Classes].[Description], "
         "[Inventory Classes].[Notes], [Inventory Classes].[Created By], [Inventory Classes].[Date Created], "
         "[Inventory Classes].[Updated By], [Inventory Classes].[Last Updated] FROM [Inventory Classes]"},
        {"Asset Maintenance Schedule",
         "SELECT [Maintenance Schedule].[ID], [Maintenance Schedule].[Asset ID], "
         "[Vehicles].[Description] AS [Asset Description], [Vehicles].[Division ID], [Vehicles].[Class ID], "
         "[Vehicles].[No_Longer_In_Service], [Maintenance Schedule].[Line Item], [Maintenance Schedule].[Type ID], "
         "[Maintenance Types].[Description] AS [Maintenance Type], [Maintenance Schedule].[Description], "
         "[Maintenance Schedule].[Monthly Frequently], [Maintenance Schedule].[Usage Frequency], "
         "[Maintenance Schedule].[Estimated Cost], [Maintenance Schedule].[Notes] "
         "FROM ([Maintenance Schedule] LEFT JOIN [Vehicles] ON [Maintenance Schedule].[Asset ID] = "
         "[Vehicles].[Asset ID]) LEFT JOIN [Maintenance Types] ON [Maintenance Schedule].[Type ID] = "
         "[Maintenance Types].[ID]"},
    };
    return views;
}

std::string reportViewSql(const std::string& name) {
    // A linear scan in list order; the first entry whose name compares equal wins, and the
    // comparison is case-sensitive, so "asset classes" matches neither entry.
    for (const ReportViewText& v : reportViews())
        if (v.name == name) return v.selectSql;
    return "";
}

}  // namespace fu::rules
