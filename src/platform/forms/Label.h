/*
 * Declares a label control whose Caption reads and writes the label's text, with Click and
 * DblClick signals fed from its mouse overrides.
 */
#pragma once

#include <QLabel>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

class Label : public QLabel, public Control {
    Q_OBJECT
public:
    Label(QWidget* parent, const std::string& name);
    std::string Caption() const { return text().toStdString(); }
    void setCaption(const std::string& caption) { setText(QString::fromStdString(caption)); }

signals:
    void Click();
    void DblClick();

protected:
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseDoubleClickEvent(QMouseEvent* e) override;
};

}  // namespace fu::forms
