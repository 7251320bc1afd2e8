// libFuzzer target: the Format toolbox. The input is a value's text and a format,
// split at the first line end; the value is read as a number, a decimal, a whole
// number, a currency amount, a date and a text, and each is formatted. Nothing may
// crash, hang or trip a sanitizer.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/system/NumberRead.h"
#include "platform/system/TypedDate.h"
#include "platform/system/ValueFormat.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string input(reinterpret_cast<const char*>(data), size);
    const std::size_t cut = input.find('\n');
    const std::string value = cut == std::string::npos ? input : input.substr(0, cut);
    const std::string format = cut == std::string::npos ? std::string() : input.substr(cut + 1);

    (void)fu::sys::isDateFormat(format);
    (void)fu::sys::formatText(value, format);
    if (auto d = fu::sys::readNumber(value, fu::sys::NumberStyle::Display)) {
        (void)fu::sys::formatNumber(*d, format);
        (void)fu::sys::editNumberText(*d, static_cast<int>(size % 8));
    }
    if (auto dec = fu::sys::readDecimal(value)) {
        (void)fu::sys::formatDecimal(*dec, format);
        if (auto scaled = dec->unscaled(); scaled && dec->scale == 4) (void)fu::sys::formatCurrency(*scaled, format);
    }
    if (auto whole = fu::sys::readWholeNumber(value, INT64_MIN, INT64_MAX)) {
        (void)fu::sys::formatWholeNumber(*whole, format);
        (void)fu::sys::formatCurrency(*whole, format);
    }
    fu::sys::DateTextRules all;
    all.timeAlone = all.eitherSeparator = all.hourWithMarker = true;
    if (auto date = fu::sys::readDateTime(value, all)) {
        (void)fu::sys::formatDate(*date, format);
        (void)fu::sys::generalDate(*date);
    }
    return 0;
}
