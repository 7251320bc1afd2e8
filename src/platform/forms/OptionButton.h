#pragma once

#include <QRadioButton>

#include <string>
#include <vector>

#include "platform/forms/Control.h"

namespace fu::forms {

// An option button; the buttons of one container form a group and exclude each other.
// Click follows the button becoming selected, by the user or by code. A group is one
// tab stop, its selected option (the first that can take the focus, while none is
// selected); the arrow keys go round the group, selecting the option they reach, and
// never take the focus out of it.
class OptionButton : public QRadioButton, public Control {
    Q_OBJECT
public:
    OptionButton(QWidget* parent, const std::string& name);
    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

    // The options of this one's group that can take the focus now (shown and enabled),
    // in Tab order.
    std::vector<OptionButton*> group() const;
    // Whether Tab stops here: the option the group's stop belongs to.
    bool isGroupStop() const;

signals:
    void Click();

protected:
    void keyPressEvent(QKeyEvent* e) override;
};

}  // namespace fu::forms
