#pragma once

#include <QObject>

#include <string>

class QAction;
class QMenu;
class QMenuBar;

namespace fu::forms {

// A menu item: a command, or a submenu when it has items of its own. The caption's
// "&" marks the access key; an item captioned "-" is a separator line. Enabled, Visible and Checked change at run time.
//   auto* file = form.addMenu("KD_File", "&File");
//   auto* assets = file->add("KD_Assets", "&Assets");
//   file->addSeparator();
//   connect(assets, &MenuItem::Click, ...);
class MenuItem : public QObject {
    Q_OBJECT
public:
    MenuItem(QMenuBar* bar, const std::string& name, const std::string& caption);
    MenuItem(MenuItem* parent, const std::string& name, const std::string& caption);

    MenuItem* add(const std::string& name, const std::string& caption);
    void addSeparator();

    std::string Name() const { return objectName().toStdString(); }
    std::string Caption() const;
    void setCaption(const std::string& caption);
    bool Enabled() const;
    void setEnabled(bool on);
    bool Visible() const;
    void setVisible(bool on);
    bool Checked() const;
    void setChecked(bool on);

    QAction* action() const { return action_; }
    QMenu* submenu() const { return menu_; }
    // Runs the item as a choice of the user would (nothing when disabled or hidden).
    void trigger();

signals:
    void Click();

private:
    QMenu* ensureMenu();
    QAction* action_;
    QMenu* menu_ = nullptr;
};

}  // namespace fu::forms
