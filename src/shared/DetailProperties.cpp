/*
 * Gives every property setter of DetailProperties a default body that raises error 438 through
 * noSuchProperty, so a setter accepts a value only where a derived window overrides it.
 */
#include "shared/DetailProperties.h"

#include "platform/system/RuntimeError.h"

// Throws fu::sys::RuntimeError with code kNoSuchProperty, so a caller gets the same error for any
// property the window lacks.
void DetailProperties::noSuchProperty() {
    throw fu::sys::RuntimeError(kNoSuchProperty, "Object doesn't support this property or method");
}

void DetailProperties::setDataID(long) { noSuchProperty(); }
void DetailProperties::setDataIDText(const std::string&) { noSuchProperty(); }
void DetailProperties::setAddMode(bool) { noSuchProperty(); }
void DetailProperties::setAssetID(const std::string&) { noSuchProperty(); }
void DetailProperties::setQueryID(long) { noSuchProperty(); }
void DetailProperties::setReportID(const std::string&) { noSuchProperty(); }
void DetailProperties::setTableID(const std::string&) { noSuchProperty(); }
void DetailProperties::setPositionID(int) { noSuchProperty(); }
void DetailProperties::setUserID(long) { noSuchProperty(); }
void DetailProperties::setWorkstationID(long) { noSuchProperty(); }
void DetailProperties::setMaintenanceID(long) { noSuchProperty(); }
