#include "shell/TechSupport.h"

#include <string>

#include "platform/forms/CommandButton.h"
#include "platform/forms/Label.h"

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

}  // namespace

TechSupport::TechSupport() : PatternForm("TechSupport") {
    setCaption("Technical Support");
    Move(0, 0, 6600, 4920);
    // Room for each text's lines at the window's width.
    const int heights[] = {480, 840, 960, 840};
    int top = 240;
    int index = 0;
    for (const char* text : kSupportTexts) {
        auto* label = lblPrompts.add(index, add<fu::forms::Label>("lblPrompts"));
        label->setWordWrap(true);
        label->setCaption(text);
        label->Move(240, top, 6000, heights[index]);
        top += heights[index] + 120;
        ++index;
    }
    OKButton = add<fu::forms::CommandButton>("OKButton");
    OKButton->setCaption("&OK");
    OKButton->setDefault(true);
    OKButton->Move(2700, top, 1200, 375);
    connect(OKButton, &fu::forms::CommandButton::Click, this, [this] { OKButton_Click(); });
}

void TechSupport::OKButton_Click() { Unload(); }
