#pragma once

#include <QStatusBar>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

// A status bar showing one simple text.
class StatusBar : public QStatusBar, public Control {
    Q_OBJECT
public:
    StatusBar(QWidget* parent, const std::string& name);
    std::string SimpleText() const { return currentMessage().toStdString(); }
    void setSimpleText(const std::string& text) { showMessage(QString::fromStdString(text)); }
};

}  // namespace fu::forms
