#include "platform/forms/TabControl.h"

#include <QTabBar>

#include "platform/forms/Screen.h"

namespace fu::forms {

TabControl::TabControl(QWidget* parent, const std::string& name)
    : QTabWidget(parent), Control(this, ControlKind::TabControl, name) {
    connect(this, &QTabWidget::currentChanged, this, [this](int now) {
        const int previous = current_;
        current_ = now;
        if (previous >= 0) emit Click(previous);
    });
}

QWidget* TabControl::addTab(const std::string& caption) {
    auto* page = new QWidget(this);
    QTabWidget::addTab(page, QString::fromStdString(caption));
    if (current_ < 0) current_ = currentIndex();
    return page;
}

int TabControl::visibleTabCount() const {
    int n = 0;
    for (int i = 0; i < count(); ++i)
        if (isTabVisible(i)) ++n;
    return n;
}

int TabControl::TabHeight() const { return Screen::toTwipsY(tabBar()->sizeHint().height()); }

bool TabControl::FontBold() const { return tabBar()->font().bold(); }

void TabControl::setFontBold(bool bold) {
    // Set on the tab bar, not the control, or every page would inherit it.
    QFont f = tabBar()->font();
    f.setBold(bold);
    tabBar()->setFont(f);
}

}  // namespace fu::forms
