// libFuzzer target: any text through the number reader in each of its forms. Nothing
// may crash or trip a sanitizer, and what is read must read back the same: a decimal's
// plain text is the same decimal, a whole number stays within the asked range, and a
// Single is never beyond a float.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <string>

#include "platform/system/NumberRead.h"

namespace {
void check(bool ok) {
    if (!ok) __builtin_trap();
}
}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    using fu::sys::NumberStyle;
    for (NumberStyle style : {NumberStyle::Plain, NumberStyle::Display}) {
        if (auto d = fu::sys::readNumber(text, style)) check(std::isfinite(*d));
        if (auto f = fu::sys::readSingle(text, style)) check(std::isfinite(*f));
        if (auto dec = fu::sys::readDecimal(text, style)) {
            const auto again = fu::sys::readDecimal(dec->toText());
            check(again.has_value() && *again == *dec);
            (void)dec->unscaled();
            (void)dec->toDouble();
        }
    }
    for (auto [lo, hi] : {std::pair<std::int64_t, std::int64_t>{fu::sys::kIntegerMin, fu::sys::kIntegerMax},
                          {fu::sys::kLongMin, fu::sys::kLongMax},
                          {std::numeric_limits<std::int64_t>::min(), std::numeric_limits<std::int64_t>::max()}}) {
        if (auto w = fu::sys::readWholeNumber(text, lo, hi)) check(*w >= lo && *w <= hi);
    }
    // The double a text holds seen as the runtime sees it, and back.
    if (auto d = fu::sys::readNumber(text)) {
        if (auto dec = fu::sys::decimalFromDouble(*d)) (void)fu::sys::readNumber(dec->toText());
    }
    return 0;
}
