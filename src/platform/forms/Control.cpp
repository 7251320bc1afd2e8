#include "platform/forms/Control.h"

#include <QWidget>

#include "platform/forms/ControlHost.h"
#include "platform/forms/Screen.h"
#include "platform/forms/TypeAhead.h"

namespace fu::forms {

namespace {
// The window w sits on, when it is one that hears of its controls (a Form).
ControlHost* controlHostOf(const QWidget* w) { return dynamic_cast<ControlHost*>(w->window()); }
}  // namespace

Control::Control(QWidget* self, ControlKind kind, const std::string& name) : self_(self), kind_(kind), tabIndex_(0) {
    // Numbered in the order the window's controls are made: 0, 1, 2 ...
    tabIndex_ = static_cast<int>(controlsOf(self_->window()).size());
    self_->setObjectName(QString::fromStdString(name));
    // Found again through the widget by services that walk a window's controls.
    self_->setProperty("fuControl", QVariant::fromValue(static_cast<void*>(this)));
    // The window hands the focus on when the control that has it is disabled or hidden.
    if (controlHostOf(self_)) self_->installEventFilter(self_->window());
}

std::string Control::Name() const { return self_->objectName().toStdString(); }

void Control::setIndex(int index) {
    index_ = index;
    self_->setProperty("Index", index);
}

void Control::setTabIndex(int index) {
    tabIndex_ = index;
    if (ControlHost* host = controlHostOf(self_)) host->tabIndexChanged();
}

int Control::Left() const { return Screen::toTwipsX(self_->x()); }
int Control::Top() const { return Screen::toTwipsY(self_->y()); }
int Control::Width() const { return Screen::toTwipsX(self_->width()); }
int Control::Height() const { return Screen::toTwipsY(self_->height()); }
void Control::setLeft(int twips) { self_->move(Screen::toPixelsX(twips), self_->y()); }
void Control::setTop(int twips) { self_->move(self_->x(), Screen::toPixelsY(twips)); }
void Control::setWidth(int twips) { self_->resize(Screen::toPixelsX(twips), self_->height()); }
void Control::setHeight(int twips) { self_->resize(self_->width(), Screen::toPixelsY(twips)); }

void Control::Move(int left, int top, int width, int height) {
    self_->setGeometry(Screen::toPixelsX(left), Screen::toPixelsY(top),
                       width < 0 ? self_->width() : Screen::toPixelsX(width),
                       height < 0 ? self_->height() : Screen::toPixelsY(height));
}

void Control::SetFocus() {
    QWidget* target = self_->focusProxy() ? self_->focusProxy() : self_;
    const bool alreadyThere = target->hasFocus();
    focusRequested(alreadyThere);
    // A control the program sends the focus back to hears GotFocus again, as its
    // handlers expect after a refusal; one that takes the focus while its window is
    // inactive (behind a box) reports it when the window comes back.
    if (alreadyThere)
        postFocusReport(true);
    else
        focusReport_.requested();
    self_->setFocus(Qt::OtherFocusReason);
    if (ControlHost* host = controlHostOf(self_)) host->focusGivenTo(target);
}

bool Control::reportFocusChange(bool in, Qt::FocusReason reason) {
    if (!(in ? focusReport_.in(reason) : focusReport_.out(reason))) return false;
    postFocusReport(in);
    return true;
}

void Control::postFocusReport(bool in) {
    afterFocusChange(self_, [this, in] { emitFocusReport(in); });
}

bool Control::Visible() const {
    return !self_->testAttribute(Qt::WA_WState_ExplicitShowHide) || !self_->testAttribute(Qt::WA_WState_Hidden);
}

Control* asControl(QObject* object) {
    if (!object) return nullptr;
    const QVariant v = object->property("fuControl");
    return v.isValid() ? static_cast<Control*>(v.value<void*>()) : nullptr;
}

std::vector<Control*> controlsOf(const QWidget* root) {
    std::vector<Control*> out;
    if (!root) return out;
    for (QWidget* w : root->findChildren<QWidget*>())
        if (Control* c = asControl(w)) out.push_back(c);
    return out;
}

}  // namespace fu::forms
