#include "rules/DueMaintenanceData.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/system/TextCase.h"

namespace fu::rules {

namespace DueSql {

const char* const kAsset =
    "SELECT [ID], [Asset ID], [Description], [Purchase Date] FROM [Vehicles] WHERE [Asset ID] = ?";

// An asset whose flag was never set (a row from before the flag existed) is in service.
// The row the settings reserve for the history of removed assets is no asset of the
// fleet.
const char* const kAssetsInService =
    "SELECT [ID], [Asset ID], [Description], [Purchase Date] FROM [Vehicles] "
    "WHERE ([No_Longer_In_Service] = FALSE OR [No_Longer_In_Service] IS NULL) AND [Asset ID] IS NOT NULL "
    "AND NOT EXISTS (SELECT [Parameters].[ID] FROM [Parameters] WHERE [Parameters].[ID] = 1 "
    "AND [Parameters].[Deleted Inventory ID] = [Vehicles].[ID]) "
    "ORDER BY [Asset ID], [ID]";

const char* const kNewestReading =
    "SELECT TOP 1 [Date], [Mileage] FROM [Odometer Entries] "
    "WHERE [Asset ID] = ? AND [Date] IS NOT NULL AND [Mileage] IS NOT NULL "
    "ORDER BY [Date] DESC, [ID] DESC";

const char* const kHighestTransaction =
    "SELECT TOP 1 [Transaction Date], [Mileage] FROM [Maintenance Transactions] "
    "WHERE [Asset ID] = ? AND [Mileage] > 0 AND [Transaction Date] IS NOT NULL "
    "ORDER BY [Mileage] DESC, [ID] DESC";

const char* const kScheduleLines =
    "SELECT [Maintenance Schedule].[ID], [Maintenance Schedule].[Line Item], [Maintenance Schedule].[Type ID], "
    "[Maintenance Types].[Description], [Maintenance Schedule].[Monthly Frequently], "
    "[Maintenance Schedule].[Usage Frequency] "
    "FROM [Maintenance Schedule] LEFT JOIN [Maintenance Types] "
    "ON [Maintenance Schedule].[Type ID] = [Maintenance Types].[ID] "
    "WHERE [Maintenance Schedule].[Asset ID] = ? "
    "ORDER BY [Maintenance Schedule].[Line Item], [Maintenance Schedule].[ID]";

// The schedule lines of every asset in service, for the whole list in one read:
// their number is set by the schedules, not by the history, so one query serves.
const char* const kFleetScheduleLines =
    "SELECT [Vehicles].[ID], [Maintenance Schedule].[ID], [Maintenance Schedule].[Line Item], "
    "[Maintenance Schedule].[Type ID], [Maintenance Types].[Description], "
    "[Maintenance Schedule].[Monthly Frequently], [Maintenance Schedule].[Usage Frequency] "
    "FROM ([Vehicles] INNER JOIN [Maintenance Schedule] ON [Maintenance Schedule].[Asset ID] = [Vehicles].[Asset ID]) "
    "LEFT JOIN [Maintenance Types] ON [Maintenance Schedule].[Type ID] = [Maintenance Types].[ID] "
    "WHERE ([Vehicles].[No_Longer_In_Service] = FALSE OR [Vehicles].[No_Longer_In_Service] IS NULL) "
    "AND NOT EXISTS (SELECT [Parameters].[ID] FROM [Parameters] WHERE [Parameters].[ID] = 1 "
    "AND [Parameters].[Deleted Inventory ID] = [Vehicles].[ID]) "
    "AND [Vehicles].[Asset ID] >= ? AND [Vehicles].[Asset ID] <= ? "
    "ORDER BY [Vehicles].[ID], [Maintenance Schedule].[Line Item], [Maintenance Schedule].[ID]";

// The history of a block of assets (Asset IDs from the first bound value to the
// second): every row the per-asset reads choose from, in the order that puts each
// asset's chosen row first. Each walks an index by Asset ID.
const char* const kBlockReadings =
    "SELECT [Asset ID], [Date], [Mileage] FROM [Odometer Entries] "
    "WHERE [Asset ID] >= ? AND [Asset ID] <= ? AND [Date] IS NOT NULL AND [Mileage] IS NOT NULL "
    "ORDER BY [Asset ID], [Date] DESC, [ID] DESC";

const char* const kBlockTransactions =
    "SELECT [Asset ID], [Transaction Date], [Mileage] FROM [Maintenance Transactions] "
    "WHERE [Asset ID] >= ? AND [Asset ID] <= ? AND [Mileage] > 0 AND [Transaction Date] IS NOT NULL "
    "ORDER BY [Asset ID], [Mileage] DESC, [ID] DESC";

const char* const kBlockPerformances =
    "SELECT [Maintenance Transactions].[Asset ID], [Maintenance_Performed].[Maintenance_Type_ID], "
    "[Maintenance Transactions].[Transaction Date], [Maintenance Transactions].[Mileage] "
    "FROM [Maintenance Transactions] INNER JOIN [Maintenance_Performed] "
    "ON [Maintenance Transactions].[ID] = [Maintenance_Performed].[Maintenance_Entry_ID] "
    "WHERE [Maintenance Transactions].[Asset ID] >= ? AND [Maintenance Transactions].[Asset ID] <= ? "
    "AND [Maintenance Transactions].[Transaction Date] IS NOT NULL "
    "AND [Maintenance_Performed].[Maintenance_Type_ID] IS NOT NULL "
    "ORDER BY [Maintenance Transactions].[Asset ID], [Maintenance_Performed].[Maintenance_Type_ID], "
    "[Maintenance Transactions].[Transaction Date] DESC, [Maintenance Transactions].[ID] DESC";

// Every performance of every kind of work on the asset, newest first within a kind:
// one query serves all the asset's schedule lines.
const char* const kPerformances =
    "SELECT [Maintenance_Performed].[Maintenance_Type_ID], [Maintenance Transactions].[Transaction Date], "
    "[Maintenance Transactions].[Mileage] "
    "FROM [Maintenance Transactions] INNER JOIN [Maintenance_Performed] "
    "ON [Maintenance Transactions].[ID] = [Maintenance_Performed].[Maintenance_Entry_ID] "
    "WHERE [Maintenance Transactions].[Asset ID] = ? AND [Maintenance Transactions].[Transaction Date] IS NOT NULL "
    "ORDER BY [Maintenance_Performed].[Maintenance_Type_ID], [Maintenance Transactions].[Transaction Date] DESC, "
    "[Maintenance Transactions].[ID] DESC";

const char* const kEstimateReadings =
    "SELECT TOP 25 [Date], [Mileage] FROM [Odometer Entries] "
    "WHERE [Asset ID] = ? AND [Date] IS NOT NULL AND [Mileage] IS NOT NULL "
    "ORDER BY [Date] DESC, [Mileage] DESC, [ID] DESC";

const char* const kEstimateTransactions =
    "SELECT TOP 25 [Transaction Date], [Mileage] FROM [Maintenance Transactions] "
    "WHERE [Asset ID] = ? AND [Transaction Date] IS NOT NULL "
    "ORDER BY [Transaction Date] DESC, [Mileage] DESC, [ID] DESC";

}  // namespace DueSql

namespace {

using DueMaintenance::AssetInput;
using DueMaintenance::MileagePoint;
using DueMaintenance::ScheduleLine;
using fu::db::Cursor;
using fu::db::CursorKind;
using fu::db::Row;
using fu::db::Session;
using fu::db::Variant;
using fu::sys::DateTime;

// Every read here is a snapshot: the rows are fetched at once with one short
// statement and no statement stays open afterwards.
std::vector<Row> rowsOf(Session& session, const char* sql, const std::string& assetId) {
    Cursor c = session.query(sql, {Variant(assetId)}, CursorKind::Snapshot);
    std::vector<Row> rows;
    rows.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (auto r = c.row(i)) rows.push_back(std::move(*r));
    }
    return rows;
}

std::optional<DateTime> dateOf(const Variant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toDate();
}
std::optional<float> mileageOf(const Variant& v) {
    if (v.isNull()) return std::nullopt;
    return static_cast<float>(v.toDouble());
}
std::optional<std::int64_t> longOf(const Variant& v) {
    if (v.isNull()) return std::nullopt;
    return v.toLong();
}

// Rows of (date, mileage), dated by the query's own condition.
std::vector<MileagePoint> pointsOf(const std::vector<Row>& rows) {
    std::vector<MileagePoint> out;
    out.reserve(rows.size());
    for (const Row& r : rows) out.push_back(MileagePoint{r[0].toDate(), mileageOf(r[1])});
    return out;
}

std::optional<MileagePoint> firstPoint(Session& session, const char* sql, const std::string& assetId) {
    const auto rows = rowsOf(session, sql, assetId);
    if (rows.empty()) return std::nullopt;
    return pointsOf(rows).front();
}

AssetInput assetFromRow(const Row& r) {
    AssetInput a;
    a.id = r[0].toLong();
    a.assetId = r[1].toText();
    a.description = r[2].isNull() ? std::string() : r[2].toText();
    a.purchaseDate = dateOf(r[3]);
    return a;
}

// A schedule line from its columns, starting at `first`: ID, Line Item, Type ID,
// type description, Monthly Frequently, Usage Frequency.
ScheduleLine lineFromRow(const Row& r, std::size_t first) {
    ScheduleLine line;
    line.id = r[first].toLong();
    line.lineItem = longOf(r[first + 1]);
    line.typeId = longOf(r[first + 2]);
    line.typeDescription = r[first + 3].isNull() ? std::string() : r[first + 3].toText();
    line.months = longOf(r[first + 4]);
    line.miles = longOf(r[first + 5]);
    return line;
}

// Fills in the readings and the last performance of each schedule line for an asset
// whose row and lines have been read.
void readAssetHistory(Session& session, AssetInput& a) {
    a.newestReading = firstPoint(session, DueSql::kNewestReading, a.assetId);
    a.highestTransaction = firstPoint(session, DueSql::kHighestTransaction, a.assetId);

    bool anyType = false;
    for (const ScheduleLine& line : a.lines) anyType = anyType || line.typeId.has_value();
    if (!anyType) return;  // a line without a type was never performed

    // The first row of each kind is its last performance.
    std::map<std::int64_t, MileagePoint> last;
    for (const Row& r : rowsOf(session, DueSql::kPerformances, a.assetId)) {
        if (r[0].isNull()) continue;
        last.emplace(r[0].toLong(), MileagePoint{r[1].toDate(), mileageOf(r[2])});
    }
    for (ScheduleLine& line : a.lines) {
        if (!line.typeId) continue;
        const auto it = last.find(*line.typeId);
        if (it != last.end()) line.lastPerformed = it->second;
    }
}

}  // namespace

DueMaintenance::UsageEstimate EstimateExtraUsage(Session& session, const std::string& assetId) {
    const auto readings = pointsOf(rowsOf(session, DueSql::kEstimateReadings, assetId));
    // Without a reading no transaction can set a point: spare the second query.
    if (readings.empty()) return DueMaintenance::estimateExtraUsage({}, {});
    const auto transactions = pointsOf(rowsOf(session, DueSql::kEstimateTransactions, assetId));
    return DueMaintenance::estimateExtraUsage(readings, transactions);
}

std::optional<AssetInput> ReadAssetDueInput(Session& session, const std::string& assetId) {
    const auto rows = rowsOf(session, DueSql::kAsset, assetId);
    if (rows.empty()) return std::nullopt;
    AssetInput a = assetFromRow(rows.front());
    for (const Row& r : rowsOf(session, DueSql::kScheduleLines, a.assetId)) a.lines.push_back(lineFromRow(r, 0));
    readAssetHistory(session, a);
    return a;
}

std::optional<AssetDueReport> AssetMaintenanceDue(Session& session, const std::string& assetId, const DateTime& dueBy,
                                                  float extraUsage, const DateTime& today) {
    auto input = ReadAssetDueInput(session, assetId);
    if (!input) return std::nullopt;
    AssetDueReport report{std::move(*input), {}};
    report.due = DueMaintenance::evaluateAsset(report.asset, dueBy, extraUsage, today);
    return report;
}

namespace {

// An Asset ID as the file compares it (no regard to ASCII case), for matching a
// block's history to its assets.
std::string assetKey(const std::string& assetId) { return fu::sys::upperAscii(assetId); }

std::vector<Row> blockRows(Session& session, const char* sql, const std::string& low, const std::string& high) {
    Cursor c = session.query(sql, {Variant(low), Variant(high)}, CursorKind::Snapshot);
    std::vector<Row> rows;
    rows.reserve(c.size());
    for (std::size_t i = 0; i < c.size(); ++i) {
        if (auto r = c.row(i)) rows.push_back(std::move(*r));
    }
    return rows;
}

// The first row of each asset (its rows come together, the chosen one first): the
// point of the remaining columns.
std::unordered_map<std::string, MileagePoint> firstOfEachAsset(const std::vector<Row>& rows) {
    std::unordered_map<std::string, MileagePoint> out;
    for (const Row& r : rows) out.emplace(assetKey(r[0].toText()), MileagePoint{r[1].toDate(), mileageOf(r[2])});
    return out;
}

}  // namespace

std::size_t FleetMaintenanceDue(Session& session, const DateTime& reportDate, float usageWindow, const DateTime& today,
                                const std::function<void(const AssetDueReport&)>& each) {
    Cursor assets = session.query(DueSql::kAssetsInService, {}, CursorKind::Snapshot);
    if (assets.size() == 0) return 0;
    std::vector<AssetInput> all;
    all.reserve(assets.size());
    for (std::size_t i = 0; i < assets.size(); ++i) {
        if (const auto row = assets.row(i)) all.push_back(assetFromRow(*row));
    }
    assets = Cursor();
    // The history is read a block of assets at a time with one query per kind, so
    // the cost does not grow with a query per asset and what is held in memory does
    // not grow with the fleet.
    std::size_t count = 0;
    for (std::size_t first = 0; first < all.size();) {
        std::size_t end = std::min(first + kDueBlockAssets, all.size());
        // Assets the file takes for one Asset ID stay in one block.
        while (end < all.size() && assetKey(all[end].assetId) == assetKey(all[end - 1].assetId)) ++end;
        const std::string& low = all[first].assetId;
        const std::string& high = all[end - 1].assetId;
        std::unordered_map<std::int64_t, std::vector<ScheduleLine>> lines;
        for (const Row& r : blockRows(session, DueSql::kFleetScheduleLines, low, high))
            lines[r[0].toLong()].push_back(lineFromRow(r, 1));
        const auto readings = firstOfEachAsset(blockRows(session, DueSql::kBlockReadings, low, high));
        const auto transactions = firstOfEachAsset(blockRows(session, DueSql::kBlockTransactions, low, high));
        // The last performance of each kind of work, by asset.
        std::unordered_map<std::string, std::map<std::int64_t, MileagePoint>> performed;
        for (const Row& r : blockRows(session, DueSql::kBlockPerformances, low, high))
            performed[assetKey(r[0].toText())].emplace(r[1].toLong(), MileagePoint{r[2].toDate(), mileageOf(r[3])});
        for (std::size_t i = first; i < end; ++i) {
            AssetDueReport report{std::move(all[i]), {}};
            AssetInput& a = report.asset;
            if (auto it = lines.find(a.id); it != lines.end()) a.lines = std::move(it->second);
            const std::string key = assetKey(a.assetId);
            if (auto it = readings.find(key); it != readings.end()) a.newestReading = it->second;
            if (auto it = transactions.find(key); it != transactions.end()) a.highestTransaction = it->second;
            if (auto it = performed.find(key); it != performed.end()) {
                for (ScheduleLine& line : a.lines) {
                    if (!line.typeId) continue;
                    const auto p = it->second.find(*line.typeId);
                    if (p != it->second.end()) line.lastPerformed = p->second;
                }
            }
            report.due = DueMaintenance::evaluateAsset(a, reportDate, usageWindow, today);
            ++count;
            if (each) each(report);
        }
        first = end;
    }
    return count;
}

}  // namespace fu::rules
