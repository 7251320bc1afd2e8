#pragma once

#include <QGroupBox>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A frame: a captioned container for other controls (option buttons in one frame
// form one group).
class Frame : public QGroupBox, public Control {
    Q_OBJECT
public:
    Frame(QWidget* parent, const std::string& name);
    std::string Caption() const { return title().toStdString(); }
    void setCaption(const std::string& caption) { setTitle(QString::fromStdString(caption)); }
};

}  // namespace fu::forms
