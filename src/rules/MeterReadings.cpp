/*
 * Measures a meter's distance by building one chain of readings: up to two before the range, the
 * range itself, and one after. The count's ends are then moved past typing slips and slips inside
 * are dropped. Finally the distance is either last minus first, or the sum of the rises.
 * isMeterReading decides which values count as readings.
 */
#include "rules/MeterReadings.h"

#include <cmath>

namespace fu::rules {

// NaN and infinities fail isfinite, and 0 or a negative value is not above kMeterNotRead, so none
// of these is a reading.
bool isMeterReading(double value) { return std::isfinite(value) && value > kMeterNotRead; }

MeterDistance meterDistance(const MeterReadings& readings) {
    // The chain the rule looks at, and where the count starts and ends in it.
    std::vector<double> chain;
    const std::size_t fromBefore = std::min(readings.before.size(), kReadingsLookedAtBefore);
    chain.insert(chain.end(), readings.before.end() - static_cast<std::ptrdiff_t>(fromBefore), readings.before.end());
    chain.insert(chain.end(), readings.range.begin(), readings.range.end());
    const std::size_t fromAfter = std::min(readings.after.size(), kReadingsLookedAtAfter);
    chain.insert(chain.end(), readings.after.begin(), readings.after.begin() + static_cast<std::ptrdiff_t>(fromAfter));
    if (readings.range.empty()) return {};  // no reading of the range: at most one in reach
    // With before {100,200}, range {300,400} and after {500}, start is 1 (200) and end is 3 (400).
    // With no readings before, start is the range's first reading.
    const std::size_t start = fromBefore > 0 ? fromBefore - 1 : 0;
    const std::size_t end = fromBefore + readings.range.size() - 1;

    // Out of line with both neighbours, which are in order themselves: a typing error.
    auto slip = [&](std::size_t i) {
        // The chain's ends have only one neighbour, so they can never be slips.
        if (i == 0 || i + 1 >= chain.size()) return false;
        return chain[i - 1] <= chain[i + 1] && (chain[i] < chain[i - 1] || chain[i] > chain[i + 1]);
    };
    std::size_t first = start, last = end;
    while (first > 0 && slip(first)) --first;
    while (last > first && slip(last)) --last;
    // Both ends landed on one reading, so the distance is unknown.
    if (last == first) return {};

    std::vector<double> counted;
    for (std::size_t i = first; i <= last; ++i)
        if (i == first || i == last || !slip(i)) counted.push_back(chain[i]);
    // For counted readings 900,950,20,80, last minus first is negative, so the rises are summed
    // instead: 50+0+60 = 110.
    double distance = counted.back() - counted.front();
    if (distance < 0) {
        distance = 0;
        for (std::size_t i = 1; i < counted.size(); ++i) distance += std::max(0.0, counted[i] - counted[i - 1]);
    }
    MeterDistance out;
    out.distance = distance;
    // The mark looks at the whole chain, including the readings outside the count.
    for (std::size_t i = 1; i < chain.size() && !out.marked; ++i) out.marked = chain[i] < chain[i - 1];
    return out;
}

const std::vector<std::string>& meterDistanceNote() {
    static const std::vector<std::string> note{
        "* A reading is lower than the one before it (a replaced meter, a typing error): check the readings.",
        "   A reading out of line with those on both sides of it (the last before the range and the first",
        "   after it included) counts for nothing; the distance is the last reading less the first, or where",
        "   the last is the lower, the rises from each reading to the next."};
    return note;
}

}  // namespace fu::rules
