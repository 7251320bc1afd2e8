#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>

#include "platform/db/Session.h"
#include "rules/DueMaintenance.h"

// The reads that feed the due-maintenance rules, for the asset window's Maintenance
// Due page and for the maintenance-due list. Each takes an open session on the main
// database (the session of a connection opened for the purpose, not of a window's
// editing connection, whose pending changes it would see) and only reads: no lock
// is taken and nothing is written, so a window's own open edit on the asset row does
// not disturb them.
//
// The asset window's page reads its asset with a fixed number of short queries
// (asset row, newest reading, highest-mileage transaction, schedule lines,
// performances), never one per schedule line; the list reads the same inputs for a
// block of assets at once, one query per kind. Every read is a search on an index of
// the delivered schema. Asset IDs always enter a query as bound values.
//
// A failure of the engine (the file gone, a damaged database) reaches the caller as
// the engine's error; nothing has been written, so there is nothing to undo.
//
// Where several rows could come first, the newer `ID` wins: readings on the same
// date, transactions of the same highest mileage, performances on the same date.
// Schedule lines come by `Line Item`, then `ID`.
namespace fu::rules {

// One asset's inputs and what falls due on it.
struct AssetDueReport {
    DueMaintenance::AssetInput asset;
    DueMaintenance::AssetDue due;
};

// The two-week usage estimate of an asset from its latest 25 dated readings and 25
// dated transactions. An asset without a reading that has both a date and a mileage
// gets 0.
DueMaintenance::UsageEstimate EstimateExtraUsage(fu::db::Session& session, const std::string& assetId);

// Everything the rules read for one asset; nullopt when no `Vehicles` row has that
// Asset ID (deleted by another workstation, say).
std::optional<DueMaintenance::AssetInput> ReadAssetDueInput(fu::db::Session& session, const std::string& assetId);

// The Maintenance Due page's report for one asset: its latest mileage and the lines
// due by the due-by date or within the extra usage. nullopt when the asset is not on
// file ("Unable to find asset to report.").
std::optional<AssetDueReport> AssetMaintenanceDue(fu::db::Session& session, const std::string& assetId,
                                                  const fu::sys::DateTime& dueBy, float extraUsage,
                                                  const fu::sys::DateTime& today);

// The maintenance-due list: every asset in service (`No_Longer_In_Service` not True,
// with an Asset ID, not the row `Parameters` reserves for removed assets), in
// `Asset ID` order, handed to `each` one at a time as it is
// read. Returns the number of assets handed over; 0 means there is none in service.
// The assets are read with one query, their schedule lines and history with one
// query per kind for each block of kDueBlockAssets assets (an Asset ID range).
inline constexpr std::size_t kDueBlockAssets = 5000;
std::size_t FleetMaintenanceDue(fu::db::Session& session, const fu::sys::DateTime& reportDate, float usageWindow,
                                const fu::sys::DateTime& today, const std::function<void(const AssetDueReport&)>& each);

// The statements above, as run: exposed so the benchmark can time them bare and
// tests can check that an index serves each one.
namespace DueSql {
extern const char* const kAsset;
extern const char* const kAssetsInService;
extern const char* const kNewestReading;
extern const char* const kHighestTransaction;
extern const char* const kScheduleLines;
extern const char* const kFleetScheduleLines;
extern const char* const kPerformances;
extern const char* const kEstimateReadings;
extern const char* const kEstimateTransactions;
extern const char* const kBlockReadings;
extern const char* const kBlockTransactions;
extern const char* const kBlockPerformances;
}  // namespace DueSql

}  // namespace fu::rules
