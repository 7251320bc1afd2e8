/*
 * Routes a data control's failures to its Error signal and then shows them in a message box unless
 * a handler asked it not to.
 */
#include "platform/forms/DataSource.h"

#include "platform/forms/Dialogs.h"
#include "platform/system/RuntimeError.h"

namespace fu::forms {

void DataSource::writeValue(const std::string& field, const fu::db::Variant& value) {
    try {
        setValue(field, value);
    } catch (const fu::sys::RuntimeError& e) {
        reportError(e);
    }
}

long DataSource::errorNumber(const fu::sys::RuntimeError& e) const { return e.number(); }

void DataSource::reportError(const fu::sys::RuntimeError& e) { reportError(errorNumber(e), e.description()); }

void DataSource::reportError(long number, const std::string& description) {
    // A handler connected to Error may set this through its reference; a handler that sets it true
    // keeps the message box from showing.
    bool cancelDisplay = false;
    emit Error(number, description, cancelDisplay);
    if (!cancelDisplay) MsgBox(description, MbOKOnly | MbExclamation);
}

}  // namespace fu::forms
