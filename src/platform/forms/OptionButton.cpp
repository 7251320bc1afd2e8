#include "platform/forms/OptionButton.h"

namespace fu::forms {

OptionButton::OptionButton(QWidget* parent, const std::string& name)
    : QRadioButton(parent), Control(this, ControlKind::OptionButton, name) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on) emit Click();
    });
}

}  // namespace fu::forms
