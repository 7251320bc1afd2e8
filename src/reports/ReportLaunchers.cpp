/*
 * Turns menu items into report requests. A direct entry goes straight to Launch with no selection.
 * The odometer job first rebuilds the current user's rows of a work table in its own DAO session,
 * closes that session, then launches a report restricted to those rows. RegisterLaunchers binds
 * both kinds to menu item names.
 */
#include "reports/ReportLaunchers.h"

#include <memory>
#include <set>

#include "platform/db/dao/Dao.h"
#include "platform/forms/Services.h"
#include "platform/system/RuntimeError.h"
#include "reports/ReportLaunch.h"
#include "reports/ReportRequest.h"
#include "shared/GenericDAO.h"
#include "shared/GenericTools.h"
#include "shared/KDGlobals.h"
#include "shared/TollbrakenGlobals.h"

namespace ReportLaunchers {

const std::vector<CatalogueEntry>& DirectCatalogue() {
    // The text members point at string literals, so copies of an entry held by the registered
    // lambdas stay valid for the whole run.
    static const std::vector<CatalogueEntry> entries{
        {"KD_RptAssetClasses", 2, "Asset Classes Listing", "Asset Classes", "[Description]"},
        {"KD_RptDivisionCodes", 1, "Division Codes Listing", "Divisions", "[Description]"},
        {"Rpt_MaintenanceTypes", 14, "Scheduled Maintenance Types Listing", "Maintenance Types", "[Description]"},
        {"KD_RptCostLTD", 12, "Lifetime Asset Costs By Class Listing", "Assets Lifetime Costs", ""},
        {"KD_RptCostPTD", 10, "Asset Costs By Class Listing", "Assets Period Costs", ""},
        {"Rpt_MaintenanceSchedule", 15, "Asset Maintenance Schedule Listing", "Asset Maintenance Schedule", ""},
        {"KD_RptInventoryClass", 8, "Inventory By Class Listing", "Vehicles", "[Asset ID]"},
        {"KD_RptInventory", 3, "Inventory Listing", "Vehicles", "[Asset ID]"},
    };
    return entries;
}

void RunDirect(const CatalogueEntry& entry) {
    // The hourglass covers the whole Launch call; a false result, when a preview is still open, is
    // ignored, since Launch has already raised that preview.
    fu::forms::HourglassScope hourglass;
    ReportRequest::Launch(
        {entry.title, ReportRequest::ReportFilePath(entry.report), entry.tables, "", entry.sortFields});
}

namespace {

// The work table's rows of the current user become the latest reading of each asset
// in service (the latest date; of two on one day the later entry). Throws the
// database's error; false when a record operation gave up after its own message.
bool FillOdometerWorkTable(fu::dao::Database& db) {
    const std::string& user = TollbrakenGlobals::CurrentUserName;
    // Only this user's earlier rows are deleted, so other users' rows in the shared table are
    // kept; a failing delete throws to the caller.
    db.Execute("DELETE * FROM [Odometer Entry Work Table] WHERE [User Name] = ?", fu::dao::dbFailOnError,
               {fu::db::Variant(user)});
    auto work = db.OpenRecordset("Odometer Entry Work Table", fu::dao::dbOpenTable);
    // Ordering by asset, then by date and ID both descending, puts each asset's latest reading
    // first, so the first row seen per asset is the one copied: two readings on one day with IDs 7
    // and 9 give 9.
    auto readings = db.OpenRecordset(
        "SELECT [Odometer Entries].[Asset ID], [Odometer Entries].[Mileage], [Odometer Entries].[Date] "
        "FROM [Odometer Entries] INNER JOIN [Vehicles] ON [Odometer Entries].[Asset ID] = [Vehicles].[Asset ID] "
        "WHERE [Vehicles].[No_Longer_In_Service] = FALSE "
        "ORDER BY [Odometer Entries].[Asset ID], [Odometer Entries].[Date] DESC, [Odometer Entries].[ID] DESC",
        fu::dao::dbOpenDynaset, fu::dao::dbReadOnly);
    bool ok = true;
    std::set<std::string> copied;
    while (ok && !readings->Eof()) {
        const fu::db::Variant asset = readings->Fields("Asset ID").Value();
        // insert is false for an asset already seen, which skips all its older readings.
        if (copied.insert(asset.toText()).second) {
            ok = GenericDAO::DaoAddNew(*work);
            if (ok) {
                work->Fields("User Name").setValue(fu::db::Variant(user));
                work->Fields("Asset ID").setValue(asset);
                work->Fields("Mileage").setValue(readings->Fields("Mileage").Value());
                work->Fields("Date").setValue(readings->Fields("Date").Value());
                ok = GenericDAO::DaoUpdate(*work);
            }
        }
        readings->MoveNext();
    }
    GenericTools::CloseObject(work);
    GenericTools::CloseObject(readings);
    return ok;
}

}  // namespace

bool RunOdometerEntryForm() {
    fu::forms::HourglassScope hourglass;
    GenericTools::DaoObjects objects;
    auto& db = objects.db;
    if (!GenericDAO::OpenDatabaseRetry(TollbrakenGlobals::MainDBPath, false, objects)) return false;
    bool filled = false;
    try {
        filled = FillOdometerWorkTable(*db);
    } catch (const fu::sys::RuntimeError& e) {
        // The hourglass scope is still alive here, so the pointer is reset before the error
        // message is shown.
        fu::forms::setScreenPointer(fu::forms::PointerDefault);
        GenericTools::ReportError(e);
    }
    // The report reads the work table from a session of its own.
    objects.Close();
    if (!filled) return false;
    // SqlQuote escapes the user name inside the quoted literal so the report reads only this
    // user's rows; the definition is report 11, kdr011.rpt.
    return ReportRequest::Launch(
        {"Odometer Reading Entry Form", ReportRequest::ReportFilePath(11), "Odometer Entry Work Table",
         "{Odometer Entry Work Table.User Name} = '" + GenericTools::SqlQuote(TollbrakenGlobals::CurrentUserName) + "'",
         "[Asset ID]"});
}

void RegisterLaunchers() {
    for (const CatalogueEntry& entry : DirectCatalogue())
        KDGlobals::RegisterReportLauncher(entry.menuItem, [entry] { RunDirect(entry); });
    KDGlobals::RegisterReportLauncher("Rpt_OdometerEntry", [] { RunOdometerEntryForm(); });
}

}  // namespace ReportLaunchers
