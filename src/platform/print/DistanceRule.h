#pragma once

// How a DISTANCE total measures the readings of a meter. The engine gathers them (see
// ReportDefinition.h: each group's readings in reading order, with those just before
// and after the range the rule asks for) and prints what the rule answers; the rule
// itself (which values are readings, the distance they give, when it is marked, the
// note under a marked summary) is the program's, which installs it at start-up, as it
// installs the engine's other services from above. Until one is installed a report
// with a DISTANCE total does not run: its job fails saying so.
#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fu::print {

// One group's readings, each part in reading order: the last readingsBefore() dated
// before the range's first day (none when the range has no start), those of the range,
// and the first readingsAfter() dated after its last day (none when it has no end).
struct ReadingChain {
    std::vector<double> before, range, after;
};

struct ChainDistance {
    std::optional<double> distance;  // nothing: unknown, printed empty
    bool marked = false;             // printed with "*" and the rule's note under the summary
};

class DistanceRule {
public:
    virtual ~DistanceRule() = default;
    // Whether a value read is a reading at all; the others are passed over.
    virtual bool isReading(double value) const = 0;
    // No value at or below this is a reading: the statements that read them leave such
    // values out (each value kept is still asked isReading).
    virtual double readingsAbove() const = 0;
    virtual std::size_t readingsBefore() const = 0;
    virtual std::size_t readingsAfter() const = 0;
    virtual ChainDistance measure(const ReadingChain& chain) const = 0;
    // The lines under a summary whose distance is marked.
    virtual std::vector<std::string> note() const = 0;
};

// The rule every report run from now on measures its distances by (nullptr: none).
void installDistanceRule(std::shared_ptr<const DistanceRule> rule);
std::shared_ptr<const DistanceRule> installedDistanceRule();

}  // namespace fu::print
