/*
 * Wraps each menu item in a QAction of its own. A top-level item's action is added to the menu
 * bar, and a child's action to its parent item's submenu. The action's triggered signal is passed
 * on as Click. A parent item gets its QMenu only when the first child or separator is added to it.
 * Every caption goes through applyCaption, so "-" turns the action into a separator instead of
 * text.
 */
#include "platform/forms/MenuItem.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

namespace fu::forms {
namespace {

// An item captioned "-" is a separator line. Its caption stays "-" for the program, but
// the action carries no text: styles draw a separator's text beside the line.
const QString kSeparatorCaption = QStringLiteral("-");

void applyCaption(QAction* action, const QString& caption) {
    const bool separator = caption == kSeparatorCaption;
    action->setSeparator(separator);
    action->setText(separator ? QString() : caption);
}

}  // namespace

MenuItem::MenuItem(QMenuBar* bar, const std::string& name, const std::string& caption)
    : QObject(bar), action_(new QAction(this)) {
    setObjectName(QString::fromStdString(name));
    applyCaption(action_, QString::fromStdString(caption));
    bar->addAction(action_);
    connect(action_, &QAction::triggered, this, [this] { emit Click(); });
}

MenuItem::MenuItem(MenuItem* parent, const std::string& name, const std::string& caption)
    : QObject(parent), action_(new QAction(this)) {
    setObjectName(QString::fromStdString(name));
    applyCaption(action_, QString::fromStdString(caption));
    parent->ensureMenu()->addAction(action_);
    connect(action_, &QAction::triggered, this, [this] { emit Click(); });
}

// The menu is made without a Qt parent, so its deletion is tied to the item's destroyed signal.
// Its title is taken from the caption the item has when the menu is made.
QMenu* MenuItem::ensureMenu() {
    if (!menu_) {
        menu_ = new QMenu();
        menu_->setTitle(action_->text());
        action_->setMenu(menu_);
        connect(this, &QObject::destroyed, menu_, &QObject::deleteLater);
    }
    return menu_;
}

MenuItem* MenuItem::add(const std::string& name, const std::string& caption) {
    return new MenuItem(this, name, caption);
}

void MenuItem::addSeparator() { ensureMenu()->addSeparator(); }

// A separator's action holds no text, so its caption is given back from the separator flag.
std::string MenuItem::Caption() const {
    return action_->isSeparator() ? kSeparatorCaption.toStdString() : action_->text().toStdString();
}
void MenuItem::setCaption(const std::string& caption) { applyCaption(action_, QString::fromStdString(caption)); }
bool MenuItem::Enabled() const { return action_->isEnabled(); }
void MenuItem::setEnabled(bool on) { action_->setEnabled(on); }
bool MenuItem::Visible() const { return action_->isVisible(); }
void MenuItem::setVisible(bool on) { action_->setVisible(on); }
bool MenuItem::Checked() const { return action_->isChecked(); }

// The action is made checkable first, because QAction ignores setChecked on an action that is not
// checkable. Once set, the item stays checkable.
void MenuItem::setChecked(bool on) {
    action_->setCheckable(true);
    action_->setChecked(on);
}

// Nothing runs for a disabled or hidden item, in line with what a user could choose.
void MenuItem::trigger() {
    if (action_->isEnabled() && action_->isVisible()) action_->trigger();
}

}  // namespace fu::forms
