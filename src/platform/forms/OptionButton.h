#pragma once

#include <QRadioButton>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// An option button; the buttons of one container exclude each other. Click follows
// the button becoming selected, by the user or by code.
class OptionButton : public QRadioButton, public Control {
    Q_OBJECT
public:
    OptionButton(QWidget* parent, const std::string& name);
    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    bool Value() const { return isChecked(); }
    void setValue(bool on) { setChecked(on); }

signals:
    void Click();
};

}  // namespace fu::forms
