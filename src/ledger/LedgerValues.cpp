/*
 * Converts between box text and stored values for the ledger windows. Every read uses the Display
 * number style. TypedMoney builds on TypedDecimal, the Stored functions turn a failed read into 0
 * or Null, and BoxText goes the other way, showing currency through MoneyText.
 */
#include "ledger/LedgerValues.h"

#include <charconv>

#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"

namespace LedgerValues {

std::optional<fu::rules::Decimal> TypedDecimal(const std::string& text) {
    const auto read = fu::sys::readDecimal(text, fu::sys::NumberStyle::Display);
    if (!read) return std::nullopt;
    const auto digits = read->unscaled();
    // unscaled gives nothing when the digits do not fit, which ends the read as no number.
    if (!digits) return std::nullopt;
    return fu::rules::Decimal{*digits, read->scale};
}

std::optional<fu::rules::Money> TypedMoney(const std::string& text) {
    const auto decimal = TypedDecimal(text);
    if (!decimal) return std::nullopt;
    try {
        // ccur throws for an amount outside the currency range; that is caught and returned as
        // nothing.
        return fu::rules::ccur(*decimal);
    } catch (const fu::sys::RuntimeError&) {
        return std::nullopt;  // beyond the currency range
    }
}

bool IsQuantity(const std::string& text) {
    return fu::sys::readNumber(text, fu::sys::NumberStyle::Display).has_value();
}

fu::db::Variant StoredMoney(const std::string& text) {
    // A failed read stores a default-constructed Money, not Null.
    return TypedMoney(text).value_or(fu::rules::Money()).toVariant();
}

fu::db::Variant StoredQuantity(const std::string& text) {
    return fu::db::Variant(fu::sys::readNumber(text, fu::sys::NumberStyle::Display).value_or(0.0));
}

fu::db::Variant StoredNumberOrNull(const std::string& text) {
    const auto number = fu::sys::readNumber(text, fu::sys::NumberStyle::Display);
    return number ? fu::db::Variant(*number) : fu::db::Variant();
}

std::string MoneyText(const fu::rules::Money& amount) {
    // Money's scaled value counts ten-thousandths, so 123450 becomes 12.345.
    return fu::sys::decimalFromScaled(amount.scaled(), 4).toText();
}

std::string BoxText(const fu::db::Variant& value) {
    using Kind = fu::db::Variant::Kind;
    switch (value.kind()) {
        case Kind::Null:
            return "";
        case Kind::Currency:
            return MoneyText(fu::rules::Money::fromScaled(value.currencyScaled()));
        case Kind::Double: {
            char buffer[64];
            // Narrowing to float and using fixed format without a precision gives the shortest
            // text that reads back as the same float: 12.300000190734863 becomes "12.3".
            const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, static_cast<float>(value.toDouble()),
                                                 std::chars_format::fixed);
            // If to_chars fails, the variant's own text is used instead.
            if (ec != std::errc()) return value.toText();
            return std::string(buffer, end);
        }
        default:
            return value.toText();
    }
}

}  // namespace LedgerValues
