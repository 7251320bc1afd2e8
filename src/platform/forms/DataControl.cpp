#include "platform/forms/DataControl.h"

#include <QVariant>
#include <cmath>

#include <algorithm>

#include "platform/forms/FieldBinding.h"
#include "platform/forms/MaskedBox.h"
#include "platform/forms/RecordSourceRows.h"
#include "platform/forms/TextBox.h"
#include "platform/system/NumberRead.h"
#include "platform/system/RuntimeError.h"
#include "platform/system/TextCase.h"
#include "platform/system/TextTrim.h"

namespace fu::forms {
namespace {

// A bare table name (optionally bracketed) rather than an SQL text.
std::optional<std::string> bareTableName(const std::string& source) {
    const std::string s = fu::sys::trimRight(fu::sys::trimLeft(source, " "), " ;");
    if (s.size() >= 2 && s.front() == '[' && s.back() == ']' && s.find(']') == s.size() - 1)
        return s.substr(1, s.size() - 2);
    if (s.empty() || fu::sys::startsWithIgnoringAsciiCase(s, "select") ||
        fu::sys::startsWithIgnoringAsciiCase(s, "transform") || s.find_first_of("()[],=*'\"") != std::string::npos)
        return std::nullopt;
    return s;
}

}  // namespace

DataControl::DataControl(QWidget* parent, const std::string& name)
    : DataSource(parent),
      Control(this, ControlKind::DataControl, name),
      rows_(std::make_shared<RecordSourceRows>(this)) {
    // Never seen, never a Tab stop: it is there to be found by name.
    setTabStop(false);
    setFocusPolicy(Qt::NoFocus);
    hide();
}

DataControl::~DataControl() {
    // The reader may outlive the control in a grid; it must not read a dead session.
    rows_->clear();
}

std::shared_ptr<RowSource> DataControl::rows() const { return rows_; }

std::string DataControl::recordSql() const {
    if (auto table = bareTableName(recordSource_)) return "SELECT * FROM [" + *table + "]";
    return recordSource_;
}

bool DataControl::Refresh() {
    bool ok = true;
    try {
        openRecordset();
        rows_->run(recordSql());
    } catch (const fu::sys::RuntimeError& e) {
        try {
            closeRecordset();
        } catch (const fu::sys::RuntimeError&) {
            // nothing more to undo
        }
        rows_->run("");  // a grid's Refresh now shows nothing either
        ok = false;
        // Grids and bound controls empty first, so the message box shows them so.
        emit Refreshed();
        UpdateControls();
        reportError(e);
        return ok;
    }
    emit Refreshed();
    UpdateControls();
    return ok;
}

void DataControl::UpdateControls() {
    std::erase_if(bindings_, [](const auto& b) { return b->control() == nullptr; });
    for (auto& b : bindings_) b->show();
}

void DataControl::bind(QWidget* control, const std::string& dataField) {
    if (!control) return;
    // A control has one data source: binding it here takes it from any other.
    if (auto* previous = qobject_cast<DataControl*>(control->property("fuDataSource").value<QObject*>()))
        previous->unbind(control);
    unbind(control);
    control->setProperty("fuDataSource", QVariant::fromValue(static_cast<QObject*>(this)));
    bindings_.push_back(std::make_unique<FieldBinding>(this, control, dataField));
    connect(control, &QObject::destroyed, this, [this, control] {
        std::erase_if(bindings_, [control](const auto& b) { return b->control() == control || !b->control(); });
    });
    if (hasCurrentRow()) bindings_.back()->show();
}

void DataControl::unbind(QWidget* control) {
    std::erase_if(bindings_, [control](const auto& b) { return b->control() == control; });
    if (control && control->property("fuDataSource").value<QObject*>() == this)
        control->setProperty("fuDataSource", QVariant());
}

std::optional<DataControl::UnreadableNumber> DataControl::firstUnreadableNumber() {
    using fu::db::JetType;
    for (const auto& b : bindings_) {
        QWidget* control = b->control();
        std::string text;
        if (auto* t = qobject_cast<TextBox*>(control))
            text = t->Text();
        else if (auto* m = qobject_cast<MaskedBox*>(control))
            text = m->Text();
        else
            continue;
        if (text.empty()) continue;
        const std::optional<JetType> type = fieldType(b->field());
        if (!type) continue;
        bool whole = false;
        bool currency = false;
        switch (*type) {
            case JetType::Byte:
            case JetType::Integer:
            case JetType::Long:
                whole = true;
                break;
            case JetType::Currency:
                currency = true;
                break;
            case JetType::Single:
            case JetType::Double:
                break;
            default:
                continue;
        }
        const std::optional<double> n = fu::sys::readNumber(text, fu::sys::NumberStyle::Display);
        // A currency field holds ±922,337,203,685,477.5807; beyond it the save would
        // fail with an overflow the user cannot place, so the field is named here.
        if (!n || (whole && *n != static_cast<double>(static_cast<long long>(*n))) ||
            (currency && std::fabs(*n) > 922337203685477.5807))
            return UnreadableNumber{control, b->field(), whole};
    }
    return std::nullopt;
}

}  // namespace fu::forms
