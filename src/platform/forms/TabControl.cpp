#include "platform/forms/TabControl.h"

#include <QProxyStyle>
#include <QResizeEvent>
#include <QTabBar>

#include <algorithm>

#include "platform/forms/Screen.h"

namespace fu::forms {
namespace {

// The room around a tab's caption, on both sides together, as the style would give it,
// or less where the control is too narrow for all the tabs with that room: the tabs give
// up room, never their captions, so that every tab fits without scroll arrows hiding
// some. Only when even the captions do not fit do the arrows come.
class FittingTabStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option, const QWidget* widget) const override {
        const int base = QProxyStyle::pixelMetric(metric, option, widget);
        const auto* bar = qobject_cast<const QTabBar*>(widget);
        if (metric != PM_TabBarTabHSpace || !bar || !bar->parentWidget()) return base;
        int captions = 0;
        int shown = 0;
        for (int i = 0; i < bar->count(); ++i) {
            if (!bar->isTabVisible(i)) continue;
            QString caption = bar->tabText(i);
            caption.remove('&');
            captions += bar->fontMetrics().horizontalAdvance(caption);
            ++shown;
        }
        if (shown == 0) return base;
        const int room = (bar->parentWidget()->width() - kSpare - captions) / shown;
        return std::clamp(room, kLeastRoom, base);
    }

private:
    static constexpr int kLeastRoom = 8;  // pixels
    static constexpr int kSpare = 4;      // the control's frame
};

}  // namespace

TabControl::TabControl(QWidget* parent, const std::string& name)
    : QTabWidget(parent), Control(this, ControlKind::TabControl, name) {
    auto* style = new FittingTabStyle;
    style->setParent(tabBar());
    tabBar()->setStyle(style);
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

void TabControl::resizeEvent(QResizeEvent* e) {
    // The tabs share the room anew (the bar keeps their sizes until told).
    if (e->size().width() != e->oldSize().width()) tabBar()->setElideMode(tabBar()->elideMode());
    QTabWidget::resizeEvent(e);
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
