#include "rules/DueMaintenance.h"

#include <cmath>
#include <cstdio>

namespace fu::rules::DueMaintenance {

namespace {

bool sameDay(const DateTime& a, const DateTime& b) { return a.daysUntil(b) == 0; }
// b falls on a later calendar day than a.
bool laterDay(const DateTime& a, const DateTime& b) { return a.daysUntil(b) > 0; }
bool isUnset(const DateTime& d) { return sameDay(d, zeroDate()); }

}  // namespace

DateTime zeroDate() { return DateTime::fromParts(1899, 12, 30); }

std::int64_t twoWeekUsage(float weeklyRate) {
    const double v = static_cast<double>(2.0F * weeklyRate) + 0.5;
    if (!std::isfinite(v)) return 0;
    // The box holds a whole number of miles; a rate beyond any odometer's reach is
    // kept within what the number can hold.
    constexpr double kLimit = 1e15;
    if (v >= kLimit) return static_cast<std::int64_t>(kLimit);
    if (v <= -kLimit) return -static_cast<std::int64_t>(kLimit);
    const double whole = std::floor(v);
    const double fraction = v - whole;
    auto n = static_cast<std::int64_t>(whole);
    if (fraction > 0.5 || (fraction == 0.5 && n % 2 != 0)) ++n;
    return n;
}

UsageEstimate estimateExtraUsage(const std::vector<MileagePoint>& readings,
                                 const std::vector<MileagePoint>& transactions) {
    UsageEstimate e;
    // The newest reading sets the newest point; the earliest reading of another day
    // among the rest sets the oldest one.
    if (!readings.empty()) {
        e.newestDate = readings.front().date;
        e.newestMileage = readings.front().mileage.value_or(0.0F);
        for (std::size_t i = 1; i < readings.size(); ++i) {
            if (sameDay(readings[i].date, e.newestDate)) continue;
            e.oldestDate = readings[i].date;
            e.oldestMileage = readings[i].mileage.value_or(0.0F);
        }
    }
    // Transactions only move points the readings set: a newer newest point, an older
    // oldest point.
    if (!transactions.empty()) {
        const MileagePoint& first = transactions.front();
        if (!isUnset(e.newestDate) && laterDay(e.newestDate, first.date)) {
            e.newestDate = first.date;
            if (first.mileage) e.newestMileage = *first.mileage;
        }
        for (std::size_t i = 1; i < transactions.size(); ++i) {
            const MileagePoint& t = transactions[i];
            if (sameDay(t.date, e.newestDate)) continue;
            if (isUnset(e.oldestDate) || !laterDay(t.date, e.oldestDate)) continue;
            e.oldestDate = t.date;
            if (t.mileage) e.oldestMileage = *t.mileage;
        }
    }
    if (isUnset(e.newestDate)) e.newestMileage = 0.0F;
    if (isUnset(e.oldestDate)) e.oldestMileage = 0.0F;
    e.miles = e.newestMileage - e.oldestMileage;
    const std::int64_t wholeWeeks = e.oldestDate.daysUntil(e.newestDate) / 7;  // toward zero
    e.weeks = static_cast<float>(wholeWeeks);
    if (e.weeks == 0.0F) e.weeks = 1.0F;
    e.rate = e.miles / e.weeks;
    e.extraUsage = twoWeekUsage(e.rate);
    return e;
}

LatestMileage latestMileage(const std::optional<MileagePoint>& newestReading,
                            const std::optional<MileagePoint>& highestTransaction,
                            const std::optional<DateTime>& purchaseDate, const DateTime& today) {
    LatestMileage m;
    if (newestReading) {
        m.mileage = newestReading->mileage.value_or(0.0F);
        m.date = newestReading->date;
    } else if (purchaseDate) {
        m.date = *purchaseDate;
    } else {
        m.date = today;
        m.purchaseDateMissing = true;
    }
    // The highest mileage on a transaction counts only from the next day on: on the
    // same day the reading wins.
    if (highestTransaction && highestTransaction->mileage && laterDay(m.date, highestTransaction->date)) {
        m.mileage = *highestTransaction->mileage;
        m.date = highestTransaction->date;
    }
    return m;
}

LineResult evaluateLine(const ScheduleLine& line, const DueContext& context) {
    LineResult r;
    if (line.months && *line.months > 0) {
        const DateTime base = line.lastPerformed     ? line.lastPerformed->date
                              : context.purchaseDate ? *context.purchaseDate
                                                     : context.today;
        r.dueDate = base.addMonths(static_cast<int>(*line.months));
        r.dateRuleRan = true;
        if (r.dueDate.daysUntil(context.dueBy) >= 0) r.dueBy = DueBy::Date;
    }
    // A line due by date is listed once, by date.
    if (r.dueBy == DueBy::NotDue && line.miles && *line.miles > 0) {
        const float last = line.lastPerformed ? line.lastPerformed->mileage.value_or(0.0F) : 0.0F;
        r.dueMileage = last + static_cast<float>(*line.miles);
        r.mileageRuleRan = true;
        const float threshold = context.extraUsage + context.latestMileage;
        if (threshold >= r.dueMileage) r.dueBy = DueBy::Mileage;
    }
    return r;
}

AssetDue evaluateAsset(const AssetInput& asset, const DateTime& dueBy, float extraUsage, const DateTime& today) {
    AssetDue out;
    out.latest = latestMileage(asset.newestReading, asset.highestTransaction, asset.purchaseDate, today);
    out.hasScheduleLines = !asset.lines.empty();
    const DueContext context{dueBy, extraUsage, out.latest.mileage, asset.purchaseDate, today};
    for (const ScheduleLine& line : asset.lines) {
        LineResult r = evaluateLine(line, context);
        if (r.dueBy != DueBy::NotDue) out.due.push_back(DueItem{line, r});
    }
    return out;
}

std::string mileageText(float mileage) {
    if (mileage == 0.0F) return "0";  // never "-0"
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.7G", static_cast<double>(mileage));
    return buf;
}

}  // namespace fu::rules::DueMaintenance
