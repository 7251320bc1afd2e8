/*
 * Holds the installed DistanceRule behind a mutex. Installing replaces the pointer, and the getter
 * returns a shared copy, so a run keeps its rule even when another is installed meanwhile.
 */
#include "platform/print/DistanceRule.h"

#include <mutex>

namespace fu::print {

namespace {

std::mutex& ruleMutex() {
    static std::mutex m;
    return m;
}

std::shared_ptr<const DistanceRule>& rule() {
    static std::shared_ptr<const DistanceRule> r;
    return r;
}

}  // namespace

void installDistanceRule(std::shared_ptr<const DistanceRule> r) {
    const std::lock_guard lock(ruleMutex());
    rule() = std::move(r);
}

std::shared_ptr<const DistanceRule> installedDistanceRule() {
    const std::lock_guard lock(ruleMutex());
    return rule();
}

}  // namespace fu::print
