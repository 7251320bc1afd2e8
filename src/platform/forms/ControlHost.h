#pragma once

class QWidget;

namespace fu::forms {

// The window a control sits on, as the control tells it of itself: its place in the Tab
// order changed, the focus was given to it. Form is the kit's window; a control finds it as
// its widget's window. In a header of its own: the controls lie below the window, which
// makes and walks them.
class ControlHost {
public:
    virtual ~ControlHost() = default;
    // A control's TabIndex changed: the window puts its focus order in line.
    virtual void tabIndexChanged() = 0;
    // The program gave w (a control or a part of one) the focus.
    virtual void focusGivenTo(QWidget* w) = 0;
};

}  // namespace fu::forms
