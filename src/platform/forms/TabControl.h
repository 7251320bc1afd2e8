#pragma once

#include <QTabWidget>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A tab control whose pages hold frames and controls. Click(previousTab) follows
// every change of the selected tab. Its tabs share the control's width so that every
// caption shows whole, without scroll arrows, as long as the captions themselves fit.
class TabControl : public QTabWidget, public Control {
    Q_OBJECT
public:
    TabControl(QWidget* parent, const std::string& name);

    // Adds a tab and returns its page, the container of that tab's controls.
    QWidget* addTab(const std::string& caption);
    QWidget* page(int tab) const { return QTabWidget::widget(tab); }
    int Tabs() const { return count(); }
    int Tab() const { return currentIndex(); }
    void setTab(int tab) { setCurrentIndex(tab); }
    std::string TabCaption(int tab) const { return tabText(tab).toStdString(); }
    void setTabCaption(int tab, const std::string& caption) { setTabText(tab, QString::fromStdString(caption)); }
    bool TabVisible(int tab) const { return isTabVisible(tab); }
    void setTabVisible(int tab, bool visible) { QTabWidget::setTabVisible(tab, visible); }
    int visibleTabCount() const;
    int TabsPerRow() const { return tabsPerRow_; }
    void setTabsPerRow(int n) { tabsPerRow_ = n > 0 ? n : 1; }
    // Height of one row of tabs, in twips.
    int TabHeight() const;
    // The tab captions' font only: the pages keep the window's font.
    bool FontBold() const;
    void setFontBold(bool bold);

signals:
    void Click(int previousTab);

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    int tabsPerRow_ = 5;
    int current_ = -1;
};

}  // namespace fu::forms
