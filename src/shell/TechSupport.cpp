/*
 * Builds the fixed help window: one word-wrapped label per entry of kSupportTexts, added to the
 * lblPrompts array in table order, then a default OK button that only unloads the window. Each
 * control is positioned by name from kPlaces, so a text added to kSupportTexts also needs its own
 * lblPrompts(n) row there.
 */
#include "shell/TechSupport.h"

#include <string>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"
#include "platform/forms/Layout.h"

namespace {

// The support texts, top to bottom.
const char* const kSupportTexts[] = {
    "Fleet Upkeep is looked after by your organisation's System Administrator.",
    "For help with the program, its data or your log-on, contact your System Administrator: by "
    "telephone or e-mail as your organisation's directory lists, or in person.",
    "Please have ready: your user name and workstation name, the window you were working in, what you "
    "were doing, and the exact text of any message (an error number such as \"Error #3260\" helps most).",
    "Your System Administrator also grants administrator rights, resets passwords, and restores the "
    "data folder from its backups; report a problem before trying the same step again.",
};

// The texts 120 twips apart, each with room for its lines at the window's width.
// clang-format off
constexpr fu::forms::Place kPlaces[] = {
    // control          left   top  width height
    {"lblPrompts(0)",    240,   240,  6000,   480},
    {"lblPrompts(1)",    240,   840,  6000,   840},
    {"lblPrompts(2)",    240,  1800,  6000,   960},
    {"lblPrompts(3)",    240,  2880,  6000,   840},
    {"OKButton",        2700,  3840,  1200,   375},
};
// clang-format on

}  // namespace

TechSupport::TechSupport() : PatternForm("TechSupport") {
    setCaption("Technical Support");
    Move(0, 0, 6600, 4920);
    int index = 0;
    // index follows the array order, so lblPrompts(n) in kPlaces lands on the n-th text: four
    // texts, four rows.
    for (const char* text : kSupportTexts) {
        auto* label = lblPrompts.add(index, add<fu::forms::Label>("lblPrompts"));
        label->setWordWrap(true);
        label->setCaption(text);
        ++index;
    }
    OKButton = add<fu::forms::CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    OKButton->setDefault(true);
    connect(OKButton, &fu::forms::CommandButton::Click, this, [this] { OKButton_Click(); });
    fu::forms::placeControls(*this, kPlaces);
}

// The window holds nothing to save, so OK just unloads it.
void TechSupport::OKButton_Click() { Unload(); }
