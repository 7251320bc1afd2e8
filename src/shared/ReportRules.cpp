/*
 * Adapts the meter-reading rules to the print engine's DistanceRule interface: each override
 * forwards to a rules function or constant, and InstallDistanceRule hands one shared instance to
 * the engine.
 */
#include "shared/ReportRules.h"

#include <memory>

#include "platform/print/DistanceRule.h"
#include "rules/MeterReadings.h"

namespace ReportRules {

namespace {

// Hands the engine's chain to the rule as it stands; every decision is the rule's.
class MeterDistanceRule final : public fu::print::DistanceRule {
public:
    bool isReading(double value) const override { return fu::rules::isMeterReading(value); }
    double readingsAbove() const override { return fu::rules::kMeterNotRead; }
    std::size_t readingsBefore() const override { return fu::rules::kReadingsLookedAtBefore; }
    std::size_t readingsAfter() const override { return fu::rules::kReadingsLookedAtAfter; }
    fu::print::ChainDistance measure(const fu::print::ReadingChain& chain) const override {
        // The chain's before, range and after parts go to the rule in that order, and only its
        // distance and marked flag come back.
        const auto m = fu::rules::meterDistance(fu::rules::MeterReadings{chain.before, chain.range, chain.after});
        return fu::print::ChainDistance{m.distance, m.marked};
    }
    std::vector<std::string> note() const override { return fu::rules::meterDistanceNote(); }
};

}  // namespace

void InstallDistanceRule() { fu::print::installDistanceRule(std::make_shared<MeterDistanceRule>()); }

}  // namespace ReportRules
