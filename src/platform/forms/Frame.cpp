/*
 * A frame constructor joining a Qt group box to the kit's control base.
 */
#include "platform/forms/Frame.h"

namespace fu::forms {

Frame::Frame(QWidget* parent, const std::string& name) : QGroupBox(parent), Control(this, ControlKind::Frame, name) {}

}  // namespace fu::forms
