#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "platform/system/DateTime.h"

// The due-maintenance rules, one pair of them for every place that shows what falls
// due: the asset window's Maintenance Due page and the maintenance-due list. Nothing
// here reads the database or formats a report line; the readers in
// DueMaintenanceData.h feed these functions and each window writes its own text.
//
// Mileages are single precision throughout (the `Mileage` columns, the extra usage,
// the due mileages, the weekly rate) so that a comparison comes out as the stored
// numbers say. Dates compare in whole days; the time of day plays no role.
namespace fu::rules::DueMaintenance {

using fu::sys::DateTime;

// The zero of the date scale, 30 December 1899: the date of a point that is unset.
DateTime zeroDate();

// A dated mileage: an odometer reading, or a transaction's date and mileage.
struct MileagePoint {
    DateTime date;
    std::optional<float> mileage;  // empty: the row carries no mileage
};

// ---------------------------------------------------------------- usage estimate

struct UsageEstimate {
    DateTime newestDate = zeroDate();
    float newestMileage = 0.0F;
    DateTime oldestDate = zeroDate();
    float oldestMileage = 0.0F;
    float miles = 0.0F;
    float weeks = 1.0F;
    float rate = 0.0F;            // miles per week
    std::int64_t extraUsage = 0;  // the two-week estimate shown in the Extra Usage box
};

// Miles per week from the latest readings, doubled for the two weeks ahead.
// readings: the asset's dated odometer readings, newest first (`Date` descending, then
// `Mileage` descending, then newer `ID` first), at most 25 of them.
// transactions: its dated transactions in the same order (`Transaction Date`,
// `Mileage`, `ID`), at most 25. A transaction only moves a point the readings set.
UsageEstimate estimateExtraUsage(const std::vector<MileagePoint>& readings,
                                 const std::vector<MileagePoint>& transactions);

// The whole number nearest to 2 x rate + 0.5, a value halfway between two whole
// numbers going to the even one (10 -> 10, 11 -> 12, 10.2 -> 11).
std::int64_t twoWeekUsage(float weeklyRate);

// ---------------------------------------------------------------- latest mileage

struct LatestMileage {
    float mileage = 0.0F;
    DateTime date;
    // No reading and no purchase date: the date is today and the report says
    // "ERROR: Purchase date missing.".
    bool purchaseDateMissing = false;
};

// newestReading: the asset's newest odometer reading with a date and a mileage.
// highestTransaction: its dated transaction with the highest mileage above 0. The
// transaction wins only when it is dated at least one day after the reading (or after
// the purchase date, or today, when there is no reading).
LatestMileage latestMileage(const std::optional<MileagePoint>& newestReading,
                            const std::optional<MileagePoint>& highestTransaction,
                            const std::optional<DateTime>& purchaseDate, const DateTime& today);

// ---------------------------------------------------------------- schedule lines

// One line of an asset's maintenance schedule with the last time its kind of work was
// done on the asset.
struct ScheduleLine {
    std::int64_t id = 0;                        // `Maintenance Schedule`.`ID`
    std::optional<std::int64_t> lineItem;       // `Line Item`
    std::optional<std::int64_t> typeId;         // `Type ID`; empty: never performed
    std::string typeDescription;                // `Maintenance Types`.`Description`; "" when missing
    std::optional<std::int64_t> months;         // `Monthly Frequently`
    std::optional<std::int64_t> miles;          // `Usage Frequency`
    std::optional<MileagePoint> lastPerformed;  // the newest performance, if any
};

enum class DueBy { NotDue, Date, Mileage };

struct LineResult {
    DueBy dueBy = DueBy::NotDue;
    DateTime dueDate;  // set when the date rule ran (months > 0)
    bool dateRuleRan = false;
    float dueMileage = 0.0F;  // set when the mileage rule ran
    bool mileageRuleRan = false;
};

// What the rules compare against: the due-by date, the extra miles, the asset's
// latest mileage, its purchase date and today.
struct DueContext {
    DateTime dueBy;
    float extraUsage = 0.0F;
    float latestMileage = 0.0F;
    std::optional<DateTime> purchaseDate;
    DateTime today;
};

// Due by date when the date it was last performed (else the purchase date, else
// today) plus the line's months falls on or before the due-by date; otherwise due by
// mileage when the extra usage plus the latest mileage reaches the mileage at which it
// was last performed (0 if never) plus the line's miles. A frequency that is empty or
// not above 0 skips its rule.
LineResult evaluateLine(const ScheduleLine& line, const DueContext& context);

// ---------------------------------------------------------------- one asset

struct AssetInput {
    std::int64_t id = 0;      // `Vehicles`.`ID`
    std::string assetId;      // `Asset ID`
    std::string description;  // `Description` ("" when empty)
    std::optional<DateTime> purchaseDate;
    std::optional<MileagePoint> newestReading;
    std::optional<MileagePoint> highestTransaction;
    std::vector<ScheduleLine> lines;  // by `Line Item`, then `ID`
};

struct DueItem {
    ScheduleLine line;
    LineResult result;
};

struct AssetDue {
    LatestMileage latest;
    bool hasScheduleLines = false;
    std::vector<DueItem> due;  // the lines that are due, in schedule order
};

// The latest mileage and every line due, for the due-by date and the extra usage.
AssetDue evaluateAsset(const AssetInput& asset, const DateTime& dueBy, float extraUsage, const DateTime& today);

// ---------------------------------------------------------------- text of a mileage

// The shortest general form of a single-precision number: at most seven significant
// digits, no grouping, no trailing zeros ("500", "87.5", "1.234568E+07").
std::string mileageText(float mileage);

}  // namespace fu::rules::DueMaintenance
