/*
 * Hooks a masked box's KeyPress so Backspace (8), the point and digits pass. Any other key is set
 * to 0 to drop it, with a beep.
 */
#include "reference/PriceBoxes.h"

#include "platform/forms/MaskedBox.h"
#include "platform/forms/Services.h"

namespace PriceBoxes {

bool KeyAllowed(int keyAscii) { return keyAscii == 8 || keyAscii == '.' || (keyAscii >= '0' && keyAscii <= '9'); }

void FilterKeys(fu::forms::MaskedBox* box) {
    QObject::connect(box, &fu::forms::MaskedBox::KeyPress, box, [](int& keyAscii) {
        if (KeyAllowed(keyAscii)) return;
        keyAscii = 0;
        fu::forms::Beep();
    });
}

}  // namespace PriceBoxes
