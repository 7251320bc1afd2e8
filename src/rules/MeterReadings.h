#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

// The distance an asset's meter covered in a date range, as the mileage reports (Gas
// Mileage Costs, Odometer Listing by Asset) give it, from the asset's readings: its
// odometer readings and the meter of each of its transactions, in reading order (by
// date and, within a day, by when each was entered).
//
// The count runs from the reading that starts it (the last before the range; the first
// of the range where there is none before) to the last reading of the range. The rule
// also looks one reading further each way: at the reading before the one that starts
// the count, and at the first reading after the range, so a reading mistyped just
// before the range or as the range's last is seen like one inside it.
//
// - A reading lower than the one before it, anywhere in that chain, marks the distance.
// - A reading out of line with both its neighbours (lower than the one before it, or
//   higher than the one after it, while those two neighbours are in order) is a typing
//   error and counts for nothing: the count starts or ends at the reading beside it.
// - The distance is then the last reading less the first where that is not below 0;
//   otherwise (a replaced meter, whose last reading is below the first) the rises from
//   each reading to the next, added up, the fall left out.
// - A single reading in reach (the count starts and ends on one reading) or none gives
//   no distance: it is unknown, never a measured 0.
namespace fu::rules {

// A meter at 0 was not read: only a value above this is a reading.
inline constexpr double kMeterNotRead = 0.0;

// Whether a meter value is a reading (a number above kMeterNotRead).
bool isMeterReading(double value);

// How far the rule looks beyond the count: readings before the range (the one that
// starts the count and the one before it) and after it (the first).
inline constexpr std::size_t kReadingsLookedAtBefore = 2;
inline constexpr std::size_t kReadingsLookedAtAfter = 1;

// One asset's readings around a range, each in reading order; values that are no
// readings are left out. Only the last kReadingsLookedAtBefore of `before` and the first
// kReadingsLookedAtAfter of `after` are looked at.
struct MeterReadings {
    std::vector<double> before;  // dated before the range's first day
    std::vector<double> range;   // in the range
    std::vector<double> after;   // dated after the range's last day
};

struct MeterDistance {
    std::optional<double> distance;  // nothing: unknown
    bool marked = false;             // a reading fell: the distance asks for a check
};

MeterDistance meterDistance(const MeterReadings& readings);

// The lines printed under a report's summary when a distance in it is marked; the
// first starts with the mark.
const std::vector<std::string>& meterDistanceNote();

}  // namespace fu::rules
