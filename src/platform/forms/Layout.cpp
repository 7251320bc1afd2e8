#include "platform/forms/Layout.h"

#include <QWidget>

#include <algorithm>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/forms/Control.h"
#include "platform/forms/Form.h"

namespace fu::forms {

Control* findControl(const QWidget* root, std::string_view name) {
    std::string_view base = name;
    int index = -1;
    if (const auto open = name.find('('); open != std::string_view::npos && name.back() == ')') {
        base = name.substr(0, open);
        index = 0;
        const std::string_view digits = name.substr(open + 1, name.size() - open - 2);
        if (digits.empty()) return nullptr;
        for (char c : digits) {
            if (c < '0' || c > '9') return nullptr;
            index = index * 10 + (c - '0');
        }
    }
    for (Control* c : controlsOf(root))
        if (c->Index() == index && c->widget()->objectName().toStdString() == base) return c;
    return nullptr;
}

namespace {

// Whether Tab can stop at the control (its TabStop and its being shown and enabled apart).
bool takesFocus(const Control* c) {
    const QWidget* w = c->widget()->focusProxy() ? c->widget()->focusProxy() : c->widget();
    return w->focusPolicy() != Qt::NoFocus;
}

// Qt gives a window that opens the first widget of its focus chain that takes Tab, so
// the chain is made to start, behind the client area, with the first tab stop by
// TabIndex (where it starts otherwise depends on the order controls were made and
// numbered in).
void startFocusChainAtFirstStop(Form& form) {
    Control* first = nullptr;
    for (Control* c : controlsOf(&form)) {
        QWidget* w = c->widget()->focusProxy() ? c->widget()->focusProxy() : c->widget();
        if (w->focusPolicy() != Qt::NoFocus && (!first || c->TabIndex() < first->TabIndex())) first = c;
    }
    QWidget* client = form.client();
    if (!first || !client) return;
    QWidget* target = first->widget()->focusProxy() ? first->widget()->focusProxy() : first->widget();
    // Where the chain starts already with it, it stays as it is.
    for (QWidget* w = client->nextInFocusChain(); w && w != client && w != &form; w = w->nextInFocusChain()) {
        if (!(w->focusPolicy() & Qt::TabFocus)) continue;
        if ((w->focusProxy() ? w->focusProxy() : w) == target) return;
        break;
    }
    // Qt links only widgets that take the focus. The control goes first, the part that
    // takes its focus right after it.
    const Qt::FocusPolicy policy = client->focusPolicy();
    client->setFocusPolicy(Qt::TabFocus);
    QWidget::setTabOrder(client, first->widget());
    client->setFocusPolicy(policy);
    if (target != first->widget()) QWidget::setTabOrder(first->widget(), target);
    form.applyTabOrder();
}

}  // namespace

Control* tabStopAt(const Form& form, int tabIndex) {
    for (Control* c : controlsOf(&form))
        if (c->TabIndex() == tabIndex && takesFocus(c)) return c;
    return nullptr;
}

void placeControls(Form& form, std::span<const Place> places) {
    std::set<Control*> placed;
    int next = 0;
    for (const Place& p : places) {
        Control* c = findControl(&form, p.control);
        const std::string where = form.Name() + "." + std::string(p.control);
        if (!c) throw std::logic_error("No control " + where + " to place");
        if (!placed.insert(c).second) throw std::logic_error(where + " is placed twice");
        if (p.left != Place::kLaidOut) c->Move(p.left, p.top, p.width, p.height);
        if (takesFocus(c)) c->assignTabIndex(next++);
    }
    // The window's other stops follow, in the order they were made (their TabIndex as
    // made numbers them so).
    std::vector<Control*> others;
    for (Control* c : controlsOf(&form))
        if (!placed.contains(c) && takesFocus(c)) others.push_back(c);
    std::stable_sort(others.begin(), others.end(),
                     [](const Control* a, const Control* b) { return a->TabIndex() < b->TabIndex(); });
    for (Control* c : others) c->assignTabIndex(next++);
    form.applyTabOrder();
    startFocusChainAtFirstStop(form);
}

}  // namespace fu::forms
