#pragma once

#include <QWidget>

#include <memory>
#include <optional>
#include <string>

#include "platform/db/Cursor.h"
#include "platform/db/JetType.h"
#include "platform/db/Variant.h"

namespace fu::db {
class Session;
}
namespace fu::sys {
class RuntimeError;
}

namespace fu::forms {

class RowSource;

// A data control (DataControl.h) as the controls that read it see it: the current row
// its bound controls show and edit, the session and rows its grids and lists read, its
// refreshes and its refusals. In a header of its own: the bindings, the row reader and the
// data combos lie below the data control that makes the first two and feeds the last.
class DataSource : public QWidget {
    Q_OBJECT
public:
    explicit DataSource(QWidget* parent) : QWidget(parent) {}

    // The rows of the record source, read a page at a time on demand (grids and the
    // lists of data combos use it). The same reader for the control's whole life; each
    // Refresh re-reads it.
    virtual std::shared_ptr<RowSource> rows() const = 0;

    // The open session, or nullptr.
    virtual fu::db::Session* session() = 0;
    // A cursor over the recordset's result when it runs exactly this text, so the row
    // reader need not run it a second time; nothing otherwise.
    virtual std::optional<fu::db::Cursor> cursorOf(const std::string&) { return std::nullopt; }
    virtual bool hasCurrentRow() = 0;
    // The field's value in the current row (its pending value during an edit);
    // nothing when there is no current row or no such field.
    virtual std::optional<fu::db::Variant> currentValue(const std::string& field) = 0;
    virtual std::optional<fu::db::JetType> fieldType(const std::string& field) = 0;
    // Whether the current row has an edit pending (AddNew, Edit, or a field written).
    virtual bool editPending() = 0;
    // Puts a value into the pending edit; failures go to the Error event.
    void writeValue(const std::string& field, const fu::db::Variant& value);
    // Reports a failure through Error; shows it unless a handler cancelled the display.
    void reportError(long number, const std::string& description);
    void reportError(const fu::sys::RuntimeError& e);

signals:
    // number: the interface's error number; cancelDisplay: set it to keep the
    // control's own message box from showing.
    void Error(long number, const std::string& description, bool& cancelDisplay);
    // The record source ran again (grids and lists re-read).
    void Refreshed();

protected:
    virtual void setValue(const std::string& field, const fu::db::Variant& value) = 0;
    // The number the Error event carries for a failure of this interface.
    virtual long errorNumber(const fu::sys::RuntimeError& e) const;
};

}  // namespace fu::forms
