#include "rules/DueMaintenanceData.h"

#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

namespace fu::rules {

namespace DueSql {

const char* const kAsset =
    "SELECT [ID], [Asset ID], [Description], [Purchase Date] FROM [Vehicles] WHERE [Asset ID] = ?";

// An asset whose flag was never set (a row from before the flag existed) is in service.
const char* const kAssetsInService =
    "SELECT [ID], [Asset ID], [Description], [Purchase Date] FROM [Vehicles] "
    "WHERE ([No_Longer_In_Service] = FALSE OR [No_Longer_In_Service] IS NULL) AND [Asset ID] IS NOT NULL "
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
    "AND [Vehicles].[Asset ID] IS NOT NULL "
    "ORDER BY [Vehicles].[ID], [Maintenance Schedule].[Line Item], [Maintenance Schedule].[ID]";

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

std::size_t FleetMaintenanceDue(Session& session, const DateTime& reportDate, float usageWindow, const DateTime& today,
                                const std::function<void(const AssetDueReport&)>& each) {
    Cursor assets = session.query(DueSql::kAssetsInService, {}, CursorKind::Snapshot);
    if (assets.size() == 0) return 0;
    // The lines of the whole list, by asset row.
    std::unordered_map<std::int64_t, std::vector<ScheduleLine>> lines;
    {
        Cursor all = session.query(DueSql::kFleetScheduleLines, {}, CursorKind::Snapshot);
        for (std::size_t i = 0; i < all.size(); ++i) {
            if (auto r = all.row(i)) lines[(*r)[0].toLong()].push_back(lineFromRow(*r, 1));
        }
    }
    std::size_t count = 0;
    for (std::size_t i = 0; i < assets.size(); ++i) {
        const auto row = assets.row(i);
        if (!row) continue;
        AssetDueReport report{assetFromRow(*row), {}};
        if (auto it = lines.find(report.asset.id); it != lines.end()) report.asset.lines = std::move(it->second);
        readAssetHistory(session, report.asset);
        report.due = DueMaintenance::evaluateAsset(report.asset, reportDate, usageWindow, today);
        ++count;
        if (each) each(report);
    }
    return count;
}

}  // namespace fu::rules
