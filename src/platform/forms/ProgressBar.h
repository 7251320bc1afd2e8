/*
 * Declares a progress bar that is both a Qt widget and a form Control, with Min, Max and Value
 * mapped onto the Qt range and value.
 */
#pragma once

#include <QProgressBar>

#include <string>

#include "platform/forms/Control.h"

namespace fu::forms {

class ProgressBar : public QProgressBar, public Control {
    Q_OBJECT
public:
    ProgressBar(QWidget* parent, const std::string& name);
    int Min() const { return minimum(); }
    int Max() const { return maximum(); }
    int Value() const { return value(); }
    void setMin(int v) { setMinimum(v); }
    void setMax(int v) { setMaximum(v); }
    void setValue(int v);  // kept within Min..Max
};

}  // namespace fu::forms
