#pragma once

#include <QCheckBox>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A check box: unchecked, checked, or grey (set by code only; a click on a grey box
// checks it). Click follows every change of Value, by the user or by code. The arrow
// keys leave the focus where it is.
class CheckBox : public QCheckBox, public Control {
    Q_OBJECT
public:
    CheckBox(QWidget* parent, const std::string& name);
    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }
    CheckValue Value() const;
    void setValue(CheckValue value);

signals:
    void Click();
    void GotFocus();
    void LostFocus();

protected:
    void nextCheckState() override;
    void keyPressEvent(QKeyEvent* e) override;
    void focusInEvent(QFocusEvent* e) override;
    void focusOutEvent(QFocusEvent* e) override;
    void emitFocusReport(bool in) override;
};

}  // namespace fu::forms
