// The meter rule the mileage reports count by: which values are readings, the distance
// a chain of readings gives (from the reading that starts the count to the last of the
// range, a typing error beside either end or between them counting for nothing, a
// replaced meter by its rises), when it is marked (a fall anywhere from the reading
// before the one that starts the count to the first after the range) and when it is
// unknown (a single reading in reach).

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "rules/MeterReadings.h"

namespace {

using fu::rules::MeterReadings;

std::string list(const std::vector<double>& v) {
    std::string out;
    for (double d : v) out += (out.empty() ? "" : ", ") + std::to_string(static_cast<long long>(d));
    return "[" + out + "]";
}

struct ChainCase {
    const char* what;
    MeterReadings readings;
    std::optional<double> distance;  // nothing: unknown
    bool marked;
};
void PrintTo(const ChainCase& c, std::ostream* os) {
    *os << c.what << ": before " << list(c.readings.before) << ", range " << list(c.readings.range) << ", after "
        << list(c.readings.after);
}

TEST(MeterReadings, TheDistanceRunsFromTheReadingThatStartsTheCountToTheLastOfTheRange) {
    const ChainCase cases[] = {
        {"no reading before the range: from its first", {{}, {100, 200, 350}, {}}, 250, false},
        {"from the last reading before the range", {{800, 850}, {1000, 1300, 1400}, {2000}}, 550, false},
        {"only the last two before and the first after are looked at",
         {{5, 90000, 500, 600}, {700}, {800, 5}},
         100,
         false},
        {"two readings of one value: a measured 0", {{}, {700, 700}, {}}, 0, false},
        // A single reading in reach: unknown, never a measured 0.
        {"one reading of the range and none before", {{}, {700}, {}}, std::nullopt, false},
        {"a reading before the range and none in it", {{400, 500}, {}, {900}}, std::nullopt, false},
        {"no reading at all", {{}, {}, {}}, std::nullopt, false},
        // A mistyped reading between the two that bound the count counts for nothing.
        {"21,500 typed for 2,150 inside the range", {{2000}, {2100, 21500, 2200}, {}}, 200, true},
        {"two mistyped readings in a row", {{100}, {5, 6, 200}, {}}, 100, true},
        // A mistyped reading that starts the count: the count starts at the one before it.
        {"3,800 typed for 38,000 just before the range", {{37583, 3800}, {38646, 38683}, {}}, 1100, true},
        // The last reading of the range mistyped high: the count ends at the one before it.
        {"499,330 typed for 49,933 as the range's last", {{47933, 48033}, {48933, 49033, 499330}, {50033}}, 1000, true},
        {"the range's only reading mistyped high", {{100}, {5000}, {200}}, std::nullopt, false},
        // A reading after the range lower than the last in it shows the end may be wrong.
        {"the first reading after the range mistyped low", {{48033}, {49033}, {4990}}, 1000, true},
        // A replaced meter: its last reading below the first, the rises added up.
        {"the meter replaced in the range", {{90000}, {90500, 120, 520}, {}}, 900, true},
        {"the meter replaced just before the range", {{90000, 120}, {300, 520}, {}}, 400, true},
        {"the meter replaced just after the range", {{1000}, {1500, 2000}, {40}}, 1000, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c));
        const auto d = fu::rules::meterDistance(c.readings);
        EXPECT_EQ(d.distance.has_value(), c.distance.has_value());
        if (d.distance && c.distance) {
            EXPECT_DOUBLE_EQ(*d.distance, *c.distance);
        }
        EXPECT_EQ(d.marked, c.marked);
    }
}

TEST(MeterReadings, AMeterAtZeroIsNoReading) {
    const struct {
        double value;
        bool reading;
    } cases[] = {{0.0, false}, {-12.0, false}, {std::nan(""), false}, {std::numeric_limits<double>::infinity(), false},
                 {0.1, true},  {49933.0, true}};
    for (const auto& c : cases) EXPECT_EQ(fu::rules::isMeterReading(c.value), c.reading) << c.value;
}

TEST(MeterReadings, TheNoteUnderAMarkedSummaryStartsWithTheMark) {
    const auto& note = fu::rules::meterDistanceNote();
    ASSERT_FALSE(note.empty());
    EXPECT_EQ(note.front().rfind("* A reading is lower than the one before it", 0), 0u) << note.front();
}

}  // namespace
