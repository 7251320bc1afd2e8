#pragma once

namespace fu::forms {
class MaskedBox;
}

// The price boxes of the price-log windows take only digits, "." and Backspace; any other
// key is dropped with a beep. The whole text is not looked at here (OK checks it).
namespace PriceBoxes {
void FilterKeys(fu::forms::MaskedBox* box);
// Whether a typed character passes the filter.
bool KeyAllowed(int keyAscii);
}  // namespace PriceBoxes
