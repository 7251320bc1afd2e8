/*
 * Reads dates typed by users and checks date fields. Emptiness is checked before parsing, the year
 * floor after.
 */
#include "platform/forms/Constants.h"
#include "platform/forms/Dialogs.h"
#include "platform/system/TypedDate.h"
#include "shared/GenericTools.h"

namespace GenericTools {

std::optional<fu::sys::DateTime> ParseTypedDate(const std::string& text) { return fu::sys::readTypedDate(text); }

bool ValidateDate(const std::string& DateText, bool Required) {
    using namespace fu::forms;
    if (DateText.empty()) {
        if (!Required) return true;
        MsgBox(kDateRequiredMessage, MbCritical);
        return false;
    }
    const auto date = ParseTypedDate(DateText);
    if (!date) {
        MsgBox("That is not a valid date. Please try again.", MbExclamation);
        return false;
    }
    // The year 1800 itself passes, and 1799 is refused.
    if (date->year() < 1800) {
        MsgBox("Year cannot be less than 1800. Please try again.", MbExclamation);
        return false;
    }
    return true;
}

}  // namespace GenericTools
