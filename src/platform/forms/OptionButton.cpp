/*
 * Gives option buttons a Click on becoming checked, a group made of the sibling OptionButtons
 * under the same parent widget, and arrow keys that go round that group. group() keeps only the
 * enabled buttons shown within the window, sorted by TabIndex. isGroupStop and the arrow handling
 * both work from that list.
 */
#include "platform/forms/OptionButton.h"

#include <QKeyEvent>

#include <algorithm>

namespace fu::forms {

OptionButton::OptionButton(QWidget* parent, const std::string& name)
    : QRadioButton(parent), Control(this, ControlKind::OptionButton, name) {
    connect(this, &QRadioButton::toggled, this, [this](bool on) {
        if (on) emit Click();
    });
}

std::vector<OptionButton*> OptionButton::group() const {
    std::vector<OptionButton*> out;
    const QWidget* container = parentWidget();
    if (!container) return out;
    for (auto* o : container->findChildren<OptionButton*>(QString(), Qt::FindDirectChildrenOnly))
        if (o->isEnabled() && o->isVisibleTo(window())) out.push_back(o);
    // The sort is stable, so options with equal TabIndex keep the order findChildren gives them.
    std::stable_sort(out.begin(), out.end(),
                     [](const OptionButton* a, const OptionButton* b) { return a->TabIndex() < b->TabIndex(); });
    return out;
}

// A checked option in the group decides the stop. When none is checked, the stop is the first
// option in Tab order.
bool OptionButton::isGroupStop() const {
    const std::vector<OptionButton*> options = group();
    for (OptionButton* o : options)
        if (o->isChecked()) return o == this;
    return !options.empty() && options.front() == this;
}

void OptionButton::keyPressEvent(QKeyEvent* e) {
    int step = 0;
    switch (e->key()) {
        case Qt::Key_Down:
        case Qt::Key_Right:
            step = 1;
            break;
        case Qt::Key_Up:
        case Qt::Key_Left:
            step = -1;
            break;
        default:
            QRadioButton::keyPressEvent(e);
            return;
    }
    // Qt would pass an arrow at the group's end on to the window; here it goes round.
    e->accept();
    const std::vector<OptionButton*> options = group();
    const auto at = std::find(options.begin(), options.end(), this);
    if (options.size() < 2 || at == options.end()) return;
    const auto n = static_cast<long>(options.size());
    // The step wraps at both ends. With 3 options and this one first, Up gives (0 - 1 + 3) % 3 =
    // 2, the last option.
    const long next = ((at - options.begin()) + step + n) % n;
    OptionButton* to = options[static_cast<std::size_t>(next)];
    // The reached option takes the focus and is then checked, which fires its Click through
    // toggled.
    to->setFocus(step > 0 ? Qt::TabFocusReason : Qt::BacktabFocusReason);
    to->setChecked(true);
}

}  // namespace fu::forms
