#pragma once

#include <string>
#include <vector>

#include <Qt>

#include "platform/forms/Constants.h"
#include "platform/forms/FocusReport.h"

class QObject;
class QWidget;

namespace fu::forms {

// What every control of the kit has besides its Qt widget: its kind, its given
// name (and index within a control array), its place in the Tab order and its
// position and size in twips within its container.
class Control {
public:
    Control(QWidget* self, ControlKind kind, const std::string& name);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    ControlKind kind() const { return kind_; }
    std::string Name() const;
    // Index within a control array; -1 for a control that is not in one.
    int Index() const { return index_; }
    void setIndex(int index);

    int TabIndex() const { return tabIndex_; }
    void setTabIndex(int index);
    // Sets TabIndex without putting the window's focus order in line; whoever sets a
    // window's tab indexes this way calls Form::applyTabOrder once after them.
    void assignTabIndex(int index) { tabIndex_ = index; }
    // Whether Tab stops at the control.
    bool TabStop() const { return tabStop_; }
    void setTabStop(bool on) { tabStop_ = on; }

    int Left() const;
    int Top() const;
    int Width() const;
    int Height() const;
    void setLeft(int twips);
    void setTop(int twips);
    void setWidth(int twips);
    void setHeight(int twips);
    // Twips; a negative width or height keeps the present one.
    void Move(int left, int top, int width = -1, int height = -1);

    // Gives the control the focus. A box the program sends the focus back to (after a
    // refusal, where it may still have it) hears GotFocus again, as its handlers expect,
    // and a box the user types into has its whole text selected, so what is typed next
    // replaces a refused value instead of running on from its end.
    void SetFocus();
    // The control's own visibility (setVisible on the widget sets it): true for a
    // shown control on a window not shown yet, false once the control was hidden.
    bool Visible() const;
    std::string Tag;

    QWidget* widget() const { return self_; }

protected:
    // SetFocus is about to give the control the focus; alreadyThere: it has it.
    virtual void focusRequested(bool /*alreadyThere*/) {}
    // Emits the control's GotFocus (in) or LostFocus signal.
    virtual void emitFocusReport(bool /*in*/) {}
    // The one rule by which every control reports its focus changes: called from the
    // widget's focus event (after Qt's own handling) with the event's direction and
    // reason. A change the rule reports (FocusReport.h) runs the control's GotFocus or
    // LostFocus once Qt has finished the focus change (TypeAhead.h), so a report may show
    // a box and send the focus back, and keys typed after the change wait for it. True
    // when the change is reported.
    bool reportFocusChange(bool in, Qt::FocusReason reason);

private:
    void postFocusReport(bool in);
    QWidget* self_;
    ControlKind kind_;
    int index_ = -1;
    int tabIndex_;
    bool tabStop_ = true;
    FocusReport focusReport_;
};

// The kit's control behind a widget, or nullptr.
Control* asControl(QObject* object);
// Every control below root, in creation order.
std::vector<Control*> controlsOf(const QWidget* root);

}  // namespace fu::forms
