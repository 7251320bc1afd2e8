#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <optional>
#include <string>

#include "platform/db/JetType.h"
#include "platform/db/Variant.h"

namespace fu::forms {

class DataSource;

// One control bound to one field of a data control's current row: shows the field
// when the row is read, and puts the user's changes into the row's pending edit.
class FieldBinding : public QObject {
    Q_OBJECT
public:
    FieldBinding(DataSource* source, QWidget* control, std::string field);

    QWidget* control() const { return control_; }
    const std::string& field() const { return field_; }
    // Shows the field of the current row (empty when there is none).
    void show();

    // How a field's value is shown in a box: Null as "", dates as "M/d/yyyy" (with the
    // time when it is not midnight), booleans "True"/"False".
    static std::string displayText(const fu::db::Variant& v);
    // What a box's text stores in a field of that type: an empty box is Null, except
    // in a text field; a typed date (and time) is read by the program's date reader; a
    // number field takes a number also as it was shown ("$1,234.50"); anything else is
    // given to the engine as typed, which refuses it at Update when it does not fit.
    static fu::db::Variant valueOf(const std::string& text, std::optional<fu::db::JetType> type);

private:
    void changed();
    QPointer<DataSource> source_;
    QPointer<QWidget> control_;
    std::string field_;
    bool showing_ = false;
};

}  // namespace fu::forms
