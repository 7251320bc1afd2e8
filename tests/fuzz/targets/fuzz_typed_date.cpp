// libFuzzer target: any text through the typed-date reader, with each set of the
// date-literal rules. Nothing may crash or trip a sanitizer; a date read is within the
// calendar the program keeps (years 100 to 9999) and reads back from its stored and
// shown texts.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/TypedDate.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    if (auto d = fu::sys::readTypedDate(text)) {
        check(d->year() >= 100 && d->year() <= 9999);
        check(d->hour() == 0 && d->minute() == 0 && d->second() == 0);
        if (d->year() >= 1000) {
            const auto again = fu::sys::readTypedDate(d->toShortDate());
            check(again.has_value() && again->toIso() == d->toIso());
        }
    }
    for (int rules = 0; rules < 8; ++rules) {
        fu::sys::DateTextRules r;
        r.timeAlone = rules & 1;
        r.eitherSeparator = rules & 2;
        r.hourWithMarker = rules & 4;
        if (auto d = fu::sys::readDateTime(text, r); d && d->year() >= 1000) {
            const auto again = fu::sys::readDateTime(d->toIso(), r);
            check(again.has_value() && again->toIso() == d->toIso());
        }
    }
    return 0;
}
