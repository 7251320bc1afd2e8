/*
 * Creates the status bar as a StatusBar-kind Control, with no size grip in its corner.
 */
#include "platform/forms/StatusBar.h"

namespace fu::forms {

StatusBar::StatusBar(QWidget* parent, const std::string& name)
    : QStatusBar(parent), Control(this, ControlKind::StatusBar, name) {
    setSizeGripEnabled(false);
}

}  // namespace fu::forms
